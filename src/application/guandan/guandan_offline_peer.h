// One device heard on the Guandan nearby link.
#pragma once

#include "domain/guandan/guandan_enums.h"
#include "domain/guandan/guandan_offline_room.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace vantrel {

struct GuandanOfflinePeer
{
    QString endpointId;
    // From the hello, else the endpoint id.
    QString deviceId;
    // The participant's name, else the device's, else the endpoint id.
    QString displayName;
    GuandanParticipantRole role = GuandanParticipantRole::player;
    std::optional<QString> participantId;
    std::optional<GuandanSeat> seat;
    std::optional<QString> teamId;
    // Kept only when its id is not empty.
    std::optional<GuandanOfflineRoom> room;
    std::optional<QString> publicKey;

    friend bool operator==(const GuandanOfflinePeer &, const GuandanOfflinePeer &) = default;
};

} // namespace vantrel

Q_DECLARE_METATYPE(vantrel::GuandanOfflinePeer)
