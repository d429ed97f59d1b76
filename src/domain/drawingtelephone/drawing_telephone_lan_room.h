// What a Drawing Telephone room frame says about its room, under "room", and
// a room as a client binding last saw it.
#pragma once

#include "domain/drawingtelephone/drawing_telephone_records.h"

#include <QString>
#include <optional>

namespace vantrel {

struct DrawingTelephoneLanRoom
{
    static constexpr int maxDevices = 8;

    QString id;
    QString packageId = QStringLiteral("drawing_telephone");
    QString title = QStringLiteral("Drawing Telephone");
    QString hostName = QStringLiteral("Vantrel");
    int playerCount = 0; // joined devices, the host included
    int capacity = maxDevices;
    DrawingTelephoneSettings settings;
    std::optional<QString> hostDeviceId;
    QString statusLabel = QStringLiteral("Lobby");

    Json toJson() const;
    // Lenient: texts trimmed or their defaults, numbers cut toward zero or
    // their defaults; the settings are read strictly. Counts no room can have
    // are refused (FormatError).
    static DrawingTelephoneLanRoom fromJson(const Json &json);

    bool operator==(const DrawingTelephoneLanRoom &) const = default;
};

struct DrawingTelephoneLanRoomAnnouncement
{
    DrawingTelephoneLanRoom room;
    QString roomToken;
    QString hostDeviceId; // the frame's sender
    QString hostName;

    bool operator==(const DrawingTelephoneLanRoomAnnouncement &) const = default;
};

} // namespace vantrel
