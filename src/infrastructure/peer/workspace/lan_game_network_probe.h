// The LAN game network probe: a caller asks this device (the collector) to
// fetch another device's "/web/status" from its own network position and
// gets back the observation signed with the collector's Ed25519 key. Only
// plain-http targets on private LAN addresses are fetched, with a connection
// time-out, an overall deadline and a cap on the reply.
#pragma once

#include "domain/core/device_identity.h"
#include "platform/json.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameNetworkProbe
{
public:
    static constexpr std::chrono::milliseconds connectTimeout{5000};
    // A target that accepts the connection and then stays silent must not
    // hold the request open for ever.
    static constexpr std::chrono::milliseconds fetchDeadline{15000};
    static constexpr qint64 maxStatusBytes = 65536;

    // Answers one probe request body for the purpose label
    // ("texas-holdem-lan-network-probe" or "color-clash-lan-network-probe").
    // Throws HttpRouteError for a refused probe and FormatError for fields
    // of the wrong JSON type.
    static QCoro::Task<Json> run(DeviceIdentity collector, Json request, QString purpose);

    // The "/web/status" address of a target endpoint, or nothing when the
    // endpoint is not an http address of a LAN host with a port.
    static std::optional<QUrl> webStatusUrlFor(const QString &targetEndpoint);
    // Private IPv4 ranges, link-local, "*.local" and fe80: hosts; never
    // loopback or the cloud metadata address.
    static bool isLanProbeHost(const QString &host);
};

} // namespace vantrel
