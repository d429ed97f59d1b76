// The text forms of connection offers: the "vantrel://connect" link written
// for QR codes, copied links and BLE payloads, and the reader of every text a
// user may scan, paste or open (links, bare "host:port" endpoints, http URLs).
#pragma once

#include "domain/connection/connection_offer.h"
#include "domain/core/device_identity.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace vantrel {

class ConnectionPayload
{
public:
    // How long the local offer and the endpoint-only link stay valid.
    static constexpr std::chrono::seconds localOfferLifetime{900};
    // Longer texts are not read: no offer this system writes comes near it.
    static constexpr qsizetype maxTextLength = 16384;

    static QString encodeOffer(const ConnectionOffer &offer);
    // The local device's offer: valid until `expiresAt`, or 900 s from now.
    static QString encodeLocalOffer(const QString &endpoint, const DeviceIdentity &identity,
                                    const QString &instanceId,
                                    std::optional<QDateTime> expiresAt = std::nullopt);
    // A link with only "endpoint" and "expiresAt".
    static QString encodeEndpoint(const QString &endpoint, const QDateTime &expiresAt);

    // Never fails: a text it cannot use gives nothing. Expiry is not checked.
    static std::optional<ConnectionOffer> decodeOffer(const QString &text);
    // The endpoint of the decoded offer, an http(s) URL shortened to host and port.
    static std::optional<QString> decodeEndpoint(const QString &text);
};

} // namespace vantrel
