// A Color Clash room as a client binding last saw it: the descriptor of the
// host's last room frame, or one built from a chat game invitation.
#pragma once

#include "domain/colorclash/color_clash_lan_room.h"

#include <QList>
#include <utility>

namespace vantrel {

struct ColorClashLanRoomAnnouncement
{
    ColorClashLanRoom room;
    QString roomToken;
    QString hostDeviceId;                               // the device that sent the room frame
    QString hostName;                                   // the sender's name from the envelope
    QList<std::pair<QString, QString>> playerDeviceIds; // player id to device id
    // Player id to the name of the person whose device holds the seat, as
    // the host knows it (the host's own seat aside).
    QList<std::pair<QString, QString>> playerNames;
    std::optional<QString> joinSecret; // only from an invitation

    bool operator==(const ColorClashLanRoomAnnouncement &) const = default;
};

} // namespace vantrel
