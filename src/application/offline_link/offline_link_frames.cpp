/*
 * Builds, encodes and reads the JSON frames that offline peers exchange. Bytes that are no JSON
 * object are turned away at decoding; the field readers then work on the object and either give
 * nothing, use a fallback or throw for a wrong type, so callers need to know which kind they use.
 * The text helpers at the end prepare received strings and file names for display and storage.
 * Nothing here keeps state.
 */
#include "application/offline_link/offline_link_frames.h"

#include "domain/core/record_json.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/json.h"

namespace vantrel::offline_link {

using namespace Qt::StringLiterals;

Json identityMetadata(const DeviceIdentity &identity, const std::optional<QString> &localEndpoint)
{
    Json sender = Json::object();
    sender["id"] = identity.id;
    sender["name"] = identity.name;
    sender["platform"] = identity.platform;
    sender["publicKey"] = identity.publicKey;
    // Optional fields are left out rather than sent as null or blank, so a receiver sees a missing
    // key.
    if (identity.signingPublicKey)
        sender["signingPublicKey"] = *identity.signingPublicKey;
    sender["avatarEmoji"] = identity.avatarEmoji;
    const QString instanceId = identity.instanceId.trimmed();
    if (!instanceId.isEmpty())
        sender["instanceId"] = instanceId;
    sender["version"] = 2;
    if (localEndpoint)
        sender["localEndpoint"] = *localEndpoint;
    return sender;
}

QByteArray encodeFrame(const Json &frame)
{
    return compactJson(frame);
}

std::optional<Json> decodeFrame(const QByteArray &bytes)
{
    try {
        // Parse failures end here as an empty result; valid JSON that is no object, such as [1],
        // ends the same way.
        Json frame = parseJson(bytes);
        if (!frame.is_object())
            return std::nullopt;
        return frame;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<PeerIdentity> senderFromFrame(const Json &frame)
{
    const auto it = frame.find("sender");
    if (it == frame.end() || !it->is_object())
        return std::nullopt;
    const Json &sender = *it;
    const auto id = readOptionalString(sender, "id");
    const auto name = readOptionalString(sender, "name");
    // Id and name are the only required fields, since devices are keyed by the id and shown by the
    // name. The others fall back: a missing platform becomes "unknown", a missing key the empty
    // text.
    if (!id || id->isEmpty() || !name || name->isEmpty())
        return std::nullopt;
    PeerIdentity identity;
    identity.id = *id;
    identity.name = *name;
    identity.platform = readOptionalString(sender, "platform").value_or(u"unknown"_s);
    identity.publicKey = readOptionalString(sender, "publicKey").value_or(QString());
    identity.signingPublicKey = readOptionalString(sender, "signingPublicKey").value_or(QString());
    identity.avatarEmoji =
        readOptionalString(sender, "avatarEmoji").value_or(QString::fromUtf16(defaultAvatarEmoji));
    identity.instanceId = readOptionalString(sender, "instanceId");
    identity.localEndpoint = readOptionalString(sender, "localEndpoint");
    return identity;
}

std::optional<qint64> optionalFrameInt(const Json &frame, std::string_view key)
{
    return truncatedInteger(findKey(frame, key));
}

qint64 frameInt(const Json &frame, std::string_view key, qint64 fallback)
{
    // A missing key and a value that is no number both give the fallback; a caller that must tell
    // them apart has to check the field itself.
    return optionalFrameInt(frame, key).value_or(fallback);
}

std::optional<qint64> optionalPositiveFrameInt(const Json &frame, std::string_view key)
{
    const auto value = optionalFrameInt(frame, key);
    // The test follows the cut toward zero, so 0.9 becomes 0 and gives nothing, while 1.7 gives 1.
    if (!value || *value < 1)
        return std::nullopt;
    return value;
}

Json taskFrame(std::string_view type, const QString &taskId)
{
    Json frame = Json::object();
    frame["type"] = type;
    frame["taskId"] = taskId;
    return frame;
}

Json cancelFrame(const QString &taskId)
{
    Json frame = taskFrame(frame_type::fileCancel, taskId);
    frame["reason"] = "cancelled";
    return frame;
}

QString frameTaskId(const Json &frame)
{
    return readOptionalString(frame, "taskId").value_or(QString());
}

std::optional<QString> cleanFrameString(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    // Control characters go first, so that blanks they were hiding at the ends are trimmed too.
    const QString cleaned = file_names::withoutControlCharacters(*value).trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

std::optional<QString> cleanFramePath(const std::optional<QString> &value)
{
    auto cleaned = cleanFrameString(value);
    if (!cleaned)
        return std::nullopt;
    cleaned->replace(u'\\', u'/');
    if (*cleaned == u"."_s || *cleaned == u".."_s)
        return std::nullopt;
    return cleaned;
}

QString displayFileName(const std::optional<QString> &name)
{
    return file_names::fileName(name.value_or(QString()), file_names::offlineLink());
}

QString localFileName(const QString &path)
{
    QString text = path;
    text.replace(u'\\', u'/');
    // "C:\tmp\a.png" gives "a.png"; a path that ends in a slash gives the empty text.
    return text.section(u'/', -1);
}

QString uniqueDestination(const QString &folder, const QString &name,
                          const std::function<bool(const QString &)> &isTaken)
{
    // Numbering starts at 2: with "a.txt" taken, "a (2).txt" is tried next.
    return unusedFilePath(folder, name, {2, false}, isTaken);
}

} // namespace vantrel::offline_link
