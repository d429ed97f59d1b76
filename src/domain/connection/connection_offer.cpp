/*
 * Converts an offer between its JSON form, a device's identity and a device record that can be
 * contacted, and judges its expiry and who may answer it. Its fields are mostly optional, and each
 * conversion decides for itself what an absent one means: toJson leaves the key out, while
 * toRemoteDevice gives no device if an essential one is missing. Endpoints pass through
 * parseEndpoint, which insists on a written port.
 */
#include "domain/connection/connection_offer.h"

#include "domain/core/record_json.h"
#include "platform/iso_time.h"
#include "platform/json.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

void writeIfPresent(Json &json, const char *key, const std::optional<QString> &value)
{
    if (value)
        json[key] = *value;
}

// A claim that is absent or blank contradicts nothing, so an offer without id and keys is answered
// by any device. A claim that is not blank must match after trimming: " ab " agrees with "ab", but
// not with an empty proven value.
bool namesOther(const std::optional<QString> &claimed, const QString &proven)
{
    return claimed && !claimed->trimmed().isEmpty() && claimed->trimmed() != proven.trimmed();
}

} // namespace

Json ConnectionOffer::toJson() const
{
    Json json = Json::object();
    writeIfPresent(json, "endpoint", endpoint);
    if (room)
        json["room"] = room->toJson();
    if (expiresAt)
        json["expiresAt"] = formatIso8601(*expiresAt);
    writeIfPresent(json, "deviceId", deviceId);
    writeIfPresent(json, "deviceName", deviceName);
    writeIfPresent(json, "platform", platform);
    writeIfPresent(json, "publicKey", publicKey);
    writeIfPresent(json, "signingPublicKey", signingPublicKey);
    writeIfPresent(json, "avatarEmoji", avatarEmoji);
    writeIfPresent(json, "avatarImageVersion", avatarImageVersion);
    json["version"] = version;
    // Trimmed on writing, and a blank id is left out, so an offer holding one reads back without
    // an instance id.
    if (instanceId && !instanceId->trimmed().isEmpty())
        json["instanceId"] = instanceId->trimmed();
    return json;
}

ConnectionOffer ConnectionOffer::fromJson(const Json &json)
{
    requireObject(json, "connection offer");
    ConnectionOffer offer;
    if (const auto it = json.find("room"); it != json.end() && it->is_object())
        offer.room = RemoteConnectionRoom::fromJson(*it);
    if (const auto text = readOptionalString(json, "expiresAt"))
        offer.expiresAt = parseIso8601(*text);
    offer.endpoint = readOptionalString(json, "endpoint");
    offer.deviceId = readOptionalString(json, "deviceId");
    offer.deviceName = readOptionalString(json, "deviceName");
    offer.platform = readOptionalString(json, "platform");
    offer.publicKey = readOptionalString(json, "publicKey");
    offer.signingPublicKey = readOptionalString(json, "signingPublicKey");
    offer.avatarEmoji = readOptionalString(json, "avatarEmoji");
    offer.avatarImageVersion = readOptionalString(json, "avatarImageVersion");
    offer.instanceId = readOptionalString(json, "instanceId");
    offer.version = readVersion(json);
    return offer;
}

std::optional<RemoteDevice> ConnectionOffer::toRemoteDevice() const
{
    if (!endpoint || !deviceId || !deviceName || !platform || !publicKey)
        return std::nullopt;
    const auto uri = parseEndpoint(*endpoint);
    if (!uri)
        return std::nullopt;
    RemoteDevice device;
    device.id = *deviceId;
    device.name = *deviceName;
    device.platform = *platform;
    device.host = uri->host;
    device.port = uri->effectivePort();
    device.publicKey = *publicKey;
    device.version = version;
    device.lastSeenAt = QDateTime::currentDateTime();
    // Without an emoji in the offer, the device keeps the default of its own type.
    if (avatarEmoji)
        device.avatarEmoji = *avatarEmoji;
    device.signingPublicKey = signingPublicKey.value_or(QString());
    device.avatarImageVersion = avatarImageVersion;
    device.scheme = uri->scheme;
    device.expiresWhenStale = false;
    device.discoverySource = u"lan"_s;
    device.instanceId = instanceId;
    return device;
}

// Room and expiry stay unset, so the offer never counts as expired until a caller adds one of
// them.
ConnectionOffer ConnectionOffer::ofIdentity(const DeviceIdentity &identity,
                                            const std::optional<QString> &endpoint,
                                            const QString &instanceId)
{
    ConnectionOffer offer;
    offer.endpoint = endpoint;
    offer.deviceId = identity.id;
    offer.deviceName = identity.name;
    offer.platform = identity.platform;
    offer.publicKey = identity.publicKey;
    offer.signingPublicKey = identity.signingPublicKey;
    offer.avatarEmoji = identity.avatarEmoji;
    offer.avatarImageVersion = identity.avatarImageVersion();
    offer.instanceId = instanceId;
    offer.version = 2;
    return offer;
}

bool ConnectionOffer::isAnsweredBy(const RemoteDevice &device) const
{
    return !namesOther(deviceId, device.id) && !namesOther(publicKey, device.publicKey) &&
           !namesOther(signingPublicKey, device.signingPublicKey);
}

std::optional<QDateTime> ConnectionOffer::effectiveExpiry() const
{
    // The offer's own expiry wins even when the room's is earlier: with 12:00 on the offer and
    // 11:00 on the room, the result is 12:00.
    if (expiresAt)
        return expiresAt;
    if (room)
        return room->expiresAt;
    return std::nullopt;
}

// The expiry moment itself already counts as expired: for 12:00:00, a time of 11:59:59 is still
// valid and 12:00:00 is not. Without an expiry the answer is false. QDateTime compares points in
// time, so UTC and local values can be mixed.
bool ConnectionOffer::isExpiredAt(const QDateTime &time) const
{
    const auto expiry = effectiveExpiry();
    return expiry && !(time < *expiry);
}

bool ConnectionOffer::isExpired() const
{
    return isExpiredAt(QDateTime::currentDateTimeUtc());
}

std::optional<LinkUri> ConnectionOffer::parseEndpoint(const QString &endpoint)
{
    const QString text = endpoint.contains(u"://"_s) ? endpoint : QString(u"http://"_s + endpoint);
    auto uri = LinkUri::parse(text);
    if (!uri || uri->host.isEmpty() || !hasExplicitPort(*uri))
        return std::nullopt;
    return uri;
}

// Looks at the written port, not the effective one, so an https address without a port fails
// although its scheme has a default.
bool ConnectionOffer::hasExplicitPort(const LinkUri &uri)
{
    // Port 0 names no service a peer could reach.
    return uri.port && *uri.port >= 1;
}

} // namespace vantrel
