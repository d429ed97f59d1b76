/*
 * Reads untrusted request fields into plain values, mostly falling back to a default or to nothing
 * instead of failing. The version readers share one lenient integer rule, and both endpointUrl
 * forms end in the same parse and host-and-port check. senderMustSeal joins the version rule with
 * the codec's key check.
 */
#include "infrastructure/peer/peer_request.h"

#include "domain/core/record_json.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "platform/json.h"

#include <limits>

namespace vantrel::peer_request {

std::optional<QString> trimmedText(const Json &object, std::string_view key)
{
    const auto value = readOptionalString(object, key);
    return value ? std::optional<QString>(value->trimmed()) : std::nullopt;
}

int versionOf(const Json *value)
{
    const auto version = lenientInteger(value);
    // The range check comes before the narrowing cast: 3000000000 gives 1, not a wrapped negative
    // number.
    if (!version || *version < std::numeric_limits<int>::min() ||
        *version > std::numeric_limits<int>::max())
        return 1;
    return int(*version);
}

int protocolVersion(const Json &body)
{
    // A "protocolVersion" that is present but unreadable gives 1; "version" is not tried then.
    if (const Json *value = findKey(body, "protocolVersion"))
        return versionOf(value);
    return versionOf(findKey(body, "version"));
}

QUrl endpointAddress(const QString &text)
{
    // Without a scheme in front, a text like "myhost:8080" could be read as scheme "myhost", so
    // the test looks for "://" and not for a colon.
    const QString trimmed = text.trimmed();
    return QUrl(trimmed.contains(QStringLiteral("://")) ? trimmed
                                                        : QStringLiteral("http://") + trimmed,
                QUrl::StrictMode);
}

bool namesHostAndPort(const QUrl &url)
{
    // QUrl keeps a written port, the scheme's default included.
    return url.isValid() && !url.host().isEmpty() && url.port() >= 0;
}

std::optional<QUrl> endpointUrl(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QUrl url = endpointAddress(text);
    return namesHostAndPort(url) ? std::optional<QUrl>(url) : std::nullopt;
}

std::optional<QUrl> endpointUrl(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return endpointUrl(fromUtf8String(value->get_ref<const std::string &>()));
}

bool senderMustSeal(const DeviceIdentity &local, const Json &sender,
                    std::optional<int> protocolVersion)
{
    int version = versionOf(findKey(sender, "version"));
    // The request's version can raise the sender's but not lower it: sender 1 with request 2 gives
    // 2, and sender 2 with request 1 stays 2.
    if (protocolVersion && *protocolVersion >= version)
        version = *protocolVersion;
    const auto key = readOptionalString(sender, "publicKey");
    return version >= 2 && key && SecureTransferCodec::canEncrypt(local, *key);
}

} // namespace vantrel::peer_request
