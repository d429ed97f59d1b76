// A hosted Hold'em table as advertised in the room frame, and as a client
// knows it from the last room frame of its host.
#pragma once

#include "platform/json_fwd.h"

#include <QString>
#include <optional>

namespace vantrel {

struct TexasHoldemLanRoom
{
    QString id;
    QString title = QStringLiteral("Texas Holdem");
    QString hostName = QStringLiteral("Vantrel");
    // Seats held by devices, the host's own included once bound.
    qint64 playerCount = 0;
    qint64 capacity = 10;
    std::optional<QString> hostDeviceId;
    // Written only when true.
    bool requiresPassword = false;
    // The table has dealt its first hand; written only when true.
    bool started = false;

    Json toJson() const;
    // Lenient: a missing or null key takes its default; a present value of
    // another type, or a count beyond ten seats, fails.
    static TexasHoldemLanRoom fromJson(const Json &json);

    bool operator==(const TexasHoldemLanRoom &) const = default;
};

struct TexasHoldemLanRoomAnnouncement
{
    TexasHoldemLanRoom room;
    QString roomToken;
    // The device that sent the room frame.
    QString hostDeviceId;

    bool operator==(const TexasHoldemLanRoomAnnouncement &) const = default;
};

} // namespace vantrel
