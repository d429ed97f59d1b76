// The credentials of a temporary hotspot another device opened; it travels
// inside face-to-face invitations and can sit on a RemoteDevice.
#pragma once

#include "platform/json_fwd.h"

#include <QString>
#include <optional>

namespace vantrel {

struct LocalOnlyHotspotSession
{
    QString ssid;
    QString password;
    QString securityType = QStringLiteral("WPA2");
    std::optional<QString> message;

    // "ssid", "password", "securityType"; the message is not written.
    Json toJson() const;

    bool operator==(const LocalOnlyHotspotSession &) const = default;
};

} // namespace vantrel
