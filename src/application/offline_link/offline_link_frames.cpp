#include "application/offline_link/offline_link_frames.h"

#include "platform/errors.h"
#include "platform/json.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace vantrel::offline_link {

using namespace Qt::StringLiterals;

Json identityMetadata(const DeviceIdentity &identity, const std::optional<QString> &localEndpoint)
{
    Json sender = Json::object();
    sender["id"] = identity.id;
    sender["name"] = identity.name;
    sender["platform"] = identity.platform;
    sender["publicKey"] = identity.publicKey;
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
        Json frame = parseJson(bytes);
        if (!frame.is_object())
            return std::nullopt;
        return frame;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> frameText(const Json &frame, std::string_view key)
{
    return readOptionalString(frame, key);
}

std::optional<PeerIdentity> senderFromFrame(const Json &frame)
{
    const auto it = frame.find("sender");
    if (it == frame.end() || !it->is_object())
        return std::nullopt;
    const Json &sender = *it;
    const auto id = frameText(sender, "id");
    const auto name = frameText(sender, "name");
    if (!id || id->isEmpty() || !name || name->isEmpty())
        return std::nullopt;
    PeerIdentity identity;
    identity.id = *id;
    identity.name = *name;
    identity.platform = frameText(sender, "platform").value_or(u"unknown"_s);
    identity.publicKey = frameText(sender, "publicKey").value_or(QString());
    identity.signingPublicKey = frameText(sender, "signingPublicKey").value_or(QString());
    identity.avatarEmoji =
        frameText(sender, "avatarEmoji").value_or(QString::fromUtf16(defaultAvatarEmoji));
    identity.instanceId = frameText(sender, "instanceId");
    identity.localEndpoint = frameText(sender, "localEndpoint");
    return identity;
}

std::optional<qint64> optionalFrameInt(const Json &frame, std::string_view key)
{
    const auto it = frame.find(key);
    if (it == frame.end() || !it->is_number())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    const double value = std::trunc(it->get<double>());
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<qint64>::max() / 2))
        return std::nullopt;
    return qint64(value);
}

qint64 frameInt(const Json &frame, std::string_view key, qint64 fallback)
{
    return optionalFrameInt(frame, key).value_or(fallback);
}

std::optional<qint64> optionalPositiveFrameInt(const Json &frame, std::string_view key)
{
    const auto value = optionalFrameInt(frame, key);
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
    return frameText(frame, "taskId").value_or(QString());
}

namespace {

QString withoutControlCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 0x1F)
            result.append(c);
    }
    return result;
}

} // namespace

std::optional<QString> cleanFrameString(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString cleaned = withoutControlCharacters(*value).trimmed();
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
    QString text = name.value_or(QString());
    text.replace(u'\\', u'/');
    text = withoutControlCharacters(text.section(u'/', -1).trimmed());
    if (text.isEmpty() || text == u"."_s || text == u".."_s)
        return u"Nearby file"_s;
    if (text.startsWith(u".vantrel-"_s, Qt::CaseInsensitive))
        text.prepend(u'_');
    return text;
}

QString localFileName(const QString &path)
{
    QString text = path;
    text.replace(u'\\', u'/');
    return text.section(u'/', -1);
}

QString uniqueDestination(const QString &folder, const QString &name,
                          const std::function<bool(const QString &)> &isTaken)
{
    const QDir dir(folder);
    const auto taken = [&](const QString &path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink() || (isTaken && isTaken(path));
    };
    const QString first = dir.filePath(name);
    if (!taken(first))
        return first;
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool split = dot > 0 && dot < name.size() - 1;
    const QString base = split ? name.left(dot) : name;
    const QString extension = split ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate =
            dir.filePath(base + u" ("_s + QString::number(n) + u")"_s + extension);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace vantrel::offline_link
