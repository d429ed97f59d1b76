// What a Color Clash room frame says about its room, under "room".
#pragma once

#include "domain/colorclash/color_clash_room_settings.h"

#include <QString>
#include <optional>

namespace vantrel {

struct ColorClashLanRoom
{
    QString id;
    QString packageId = QStringLiteral("color_clash");
    QString title = QStringLiteral("Color Clash");
    QString hostName = QStringLiteral("Vantrel");
    int playerCount = 0; // seats bound to devices, the host's included
    int capacity = 6;    // the host's seat plus the robot seats
    ColorClashRoomSettings settings;
    std::optional<QString> hostDeviceId;
    bool requiresPassword = false;

    // Keys in this order; "hostDeviceId" only when known, "requiresPassword"
    // only when true.
    Json toJson() const;
    // Strict about types (FormatError naming the key); absent keys take the
    // defaults; the settings are read and validated. Counts that no table can
    // have are refused.
    static ColorClashLanRoom fromJson(const Json &json);

    bool operator==(const ColorClashLanRoom &) const = default;
};

} // namespace vantrel
