// Everything another device needs to reach this one without discovery: an
// endpoint, optionally a room on the room server, an expiry and the offering
// device's identity fields. Travels as a "vantrel://connect" link
// (ConnectionPayload) and as JSON in room server requests.
#pragma once

#include "domain/connection/remote_connection_room.h"
#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "platform/json_fwd.h"
#include "platform/link_uri.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

struct ConnectionOffer
{
    // Host, ":" and port, or a URL with scheme, host and port.
    std::optional<QString> endpoint;
    std::optional<RemoteConnectionRoom> room;
    std::optional<QDateTime> expiresAt;
    std::optional<QString> deviceId;
    std::optional<QString> deviceName;
    std::optional<QString> platform;
    std::optional<QString> publicKey;
    std::optional<QString> signingPublicKey;
    std::optional<QString> avatarEmoji;
    std::optional<QString> avatarImageVersion;
    std::optional<QString> instanceId;
    // 2 for every offer this system makes; 1 where a JSON or link form does
    // not say.
    int version = 2;

    // Keys only when their value exists; "expiresAt" is the offer's own expiry.
    Json toJson() const;
    // Throws FormatError when a field has the wrong JSON type or a present
    // room lacks its required fields. Texts are taken as they are.
    static ConnectionOffer fromJson(const Json &json);
    // The offer of a device with this identity at `endpoint`, without expiry
    // or room.
    static ConnectionOffer ofIdentity(const DeviceIdentity &identity,
                                      const std::optional<QString> &endpoint,
                                      const QString &instanceId);

    // The offering device, reachable at the endpoint (a bare "host:port" is
    // http). Nothing without an endpoint with host and port, id, name,
    // platform and public key.
    std::optional<RemoteDevice> toRemoteDevice() const;

    // Whether `device` (an identity proven at the offer's endpoint) is the
    // device the offer names: every id, key and signing key the offer
    // carries, trimmed and not blank, must be the device's own.
    bool isAnsweredBy(const RemoteDevice &device) const;

    // The offer's expiry, else its room's; none when neither has one.
    std::optional<QDateTime> effectiveExpiry() const;
    bool isExpiredAt(const QDateTime &time) const;
    bool isExpired() const;

    // The endpoint as an address with host and explicit port; a bare
    // "host:port" counts as http. Nothing when it has no usable host or port.
    static std::optional<LinkUri> parseEndpoint(const QString &endpoint);
    // The address carries a port written in the text (the scheme's default
    // port written out counts) in the range 1 to 65535.
    static bool hasExplicitPort(const LinkUri &uri);

    bool operator==(const ConnectionOffer &) const = default;
};

} // namespace vantrel
