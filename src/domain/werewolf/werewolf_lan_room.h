// The Werewolf room as a host describes it in its room frame, and as a client
// last saw it announced.
#pragma once

#include "domain/werewolf/werewolf_room_settings.h"
#include "platform/insertion_ordered_map.h"
#include "platform/json_fwd.h"

#include <QString>
#include <optional>

namespace vantrel {

struct WerewolfLanRoom
{
    QString id;
    QString packageId = QStringLiteral("werewolf");
    QString title = QStringLiteral("Werewolf");
    QString titleKey = QStringLiteral("werewolf");
    QString hostName = QStringLiteral("Vantrel");
    // Distinct seats bound to devices.
    qint64 playerCount = 0;
    // Seats of the dealt game.
    qint64 capacity = 10;
    WerewolfRoomSettings settings;
    std::optional<QString> hostDeviceId;
    // Written only when true.
    bool requiresPassword = false;

    Json toJson() const;
    // Lenient: missing keys take the defaults above; a present key of the
    // wrong kind fails; the settings are validated.
    static WerewolfLanRoom fromJson(const Json &json);

    bool operator==(const WerewolfLanRoom &) const = default;
};

struct WerewolfLanRoomAnnouncement
{
    WerewolfLanRoom room;
    QString roomToken;
    // The device that sent the room frame (not the descriptor's own host id).
    QString hostDeviceId;
    QString hostName;
    // Player id to device id of every bound seat, as announced.
    InsertionOrderedMap<QString> playerDeviceIds;
    // Set only for a room that comes from a chat game invite.
    std::optional<QString> joinSecret;

    // The room frame the announcement stands for, as its host would send it
    // (without a variant): what a joining device starts from.
    Json roomFrame() const;

    bool operator==(const WerewolfLanRoomAnnouncement &) const = default;
};

} // namespace vantrel
