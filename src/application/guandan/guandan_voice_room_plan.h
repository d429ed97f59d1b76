// Whether a four-player table can start its voice call, and with whom: a
// pure function that answers a plan (the local player and one peer per other
// player with its device) or the first reason why not; and which of those
// peers a device asks into the call, so that everyone hears everyone.
#pragma once

#include "domain/core/remote_device.h"
#include "domain/guandan/guandan_participant.h"
#include "platform/insertion_ordered_map.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace vantrel {

// In the order they are tested.
enum class GuandanVoiceRoomPlanFailure
{
    missingRoomId,
    incompleteLineup,
    missingPlayerDevice,
    missingLocalParticipant,
    missingRemoteDevice
};
// "GuandanVoiceRoomPlanFailure.missingRoomId".
QString textForm(GuandanVoiceRoomPlanFailure failure);

struct GuandanVoiceRoomPeerPlan
{
    GuandanParticipant participant;
    RemoteDevice device;
};

struct GuandanVoiceRoomPlan
{
    // Trimmed.
    QString roomId;
    QString callId;
    GuandanParticipant localParticipant;
    // One per other player, in the order of the participants.
    QList<GuandanVoiceRoomPeerPlan> peers;
};

struct GuandanVoiceRoomPlanResult
{
    std::optional<GuandanVoiceRoomPlan> plan;
    std::optional<GuandanVoiceRoomPlanFailure> failure;
    QStringList missingPlayerIds;
    QStringList missingDeviceIds;

    static GuandanVoiceRoomPlanResult ready(GuandanVoiceRoomPlan plan);
    static GuandanVoiceRoomPlanResult blocked(GuandanVoiceRoomPlanFailure failure,
                                              QStringList missingPlayerIds = {},
                                              QStringList missingDeviceIds = {});
};

// `deviceAssignments`: device id to the player id that device plays.
GuandanVoiceRoomPlanResult
buildGuandanVoiceRoomPlan(const InsertionOrderedMap<QString> &deviceAssignments,
                          const QString &callId, const QList<RemoteDevice> &knownDevices,
                          const QString &localDeviceId,
                          const QList<GuandanParticipant> &participants, const QString &roomId);

// The peers of a plan this device brings into the table's call itself: the
// host all of them; a guest those whose device id sorts after its own, the
// host excepted (it brought everyone), so that each pair is asked once, by
// the same side on both devices.
QList<GuandanVoiceRoomPeerPlan> guandanVoiceRoomPeersToInvite(const GuandanVoiceRoomPlan &plan,
                                                              const QString &localDeviceId,
                                                              const QString &hostDeviceId);

} // namespace vantrel
