/*
 * Turns a trusted device into JSON and back, and builds one from a RemoteDevice. Reading fills
 * gaps: a missing text takes the struct's default or stays empty, a missing first-trusted date
 * becomes the current time, and a missing last-seen date takes the first-trusted one. Refreshing a
 * stored entry runs through the same conversion as creating one, so both copy the same fields.
 */
#include "domain/core/trusted_device.h"

#include "domain/core/record_json.h"
#include "platform/iso_time.h"
#include "platform/json.h"

namespace vantrel {

namespace {

// A date that is not a text or does not parse counts as missing.
std::optional<QDateTime> lenientDateTime(const Json &object, std::string_view key)
{
    const Json *value = presentValue(object, key);
    // The kind is checked before get_ref, which throws for a value that is not a text; a number in
    // a date field thus ends as missing and not as an error.
    if (!value || !value->is_string())
        return std::nullopt;
    return parseIso8601(fromUtf8String(value->get_ref<const std::string &>()));
}

} // namespace

TrustedDevice TrustedDevice::fromJson(const Json &json)
{
    requireObject(json, "trusted device");
    const QDateTime now = QDateTime::currentDateTime();
    TrustedDevice device;
    device.id = readOptionalString(json, "id").value_or(QString());
    device.name = readOptionalString(json, "name").value_or(device.name);
    device.platform = readOptionalString(json, "platform").value_or(device.platform);
    device.publicKey = readOptionalString(json, "publicKey").value_or(QString());
    const auto firstTrustedAt = lenientDateTime(json, "firstTrustedAt");
    device.firstTrustedAt = firstTrustedAt.value_or(now);
    // Must come after firstTrustedAt, on which it falls back: with neither date present, both hold
    // the one clock reading taken above.
    device.lastSeenAt = lenientDateTime(json, "lastSeenAt").value_or(device.firstTrustedAt);
    device.avatarEmoji = readOptionalString(json, "avatarEmoji").value_or(device.avatarEmoji);
    device.host = readOptionalString(json, "host").value_or(QString());
    device.port = readOptionalInt32(json, "port").value_or(0);
    device.scheme = readOptionalString(json, "scheme").value_or(device.scheme);
    return device;
}

Json TrustedDevice::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["platform"] = platform;
    json["publicKey"] = publicKey;
    json["firstTrustedAt"] = firstTrustedAt;
    json["lastSeenAt"] = lastSeenAt;
    json["avatarEmoji"] = avatarEmoji;
    json["host"] = host;
    json["port"] = port;
    json["scheme"] = scheme;
    return json;
}

TrustedDevice TrustedDevice::fromRemoteDevice(const RemoteDevice &device,
                                              std::optional<QDateTime> firstTrustedAt,
                                              std::optional<QDateTime> trustedAt)
{
    TrustedDevice trusted;
    trusted.id = device.id;
    trusted.name = device.name;
    trusted.platform = device.platform;
    trusted.publicKey = device.publicKey;
    trusted.firstTrustedAt =
        firstTrustedAt ? *firstTrustedAt : trustedAt.value_or(QDateTime::currentDateTime());
    trusted.lastSeenAt = device.lastSeenAt;
    trusted.avatarEmoji = device.avatarEmoji;
    trusted.host = device.host;
    trusted.port = device.port;
    trusted.scheme = device.scheme;
    return trusted;
}

TrustedDevice TrustedDevice::updateFromRemoteDevice(const RemoteDevice &device) const
{
    // The stored first-trusted time goes in as the given one and so wins over the current time;
    // without it a refresh would restart the trust date.
    return fromRemoteDevice(device, firstTrustedAt, QDateTime::currentDateTime());
}

} // namespace vantrel
