/*
 * Turns a table's device assignments and participants into a voice call plan, or into the first
 * obstacle found. The build function narrows the participants to players, inverts the assignments
 * to look up a device by player, finds the local player, then pairs each other player with a known
 * device. A second function picks from the finished plan the peers this device asks itself.
 * Nothing is kept between calls.
 */
#include "application/guandan/guandan_voice_room_plan.h"

#include "domain/guandan/guandan_lineup.h"

#include <QHash>

namespace vantrel {

using namespace Qt::StringLiterals;

QString textForm(GuandanVoiceRoomPlanFailure failure)
{
    // Indexed by the enum's value, so the names must stay in the enum's order and a new failure
    // needs its name at the same position.
    static const QString names[] = {u"missingRoomId"_s, u"incompleteLineup"_s,
                                    u"missingPlayerDevice"_s, u"missingLocalParticipant"_s,
                                    u"missingRemoteDevice"_s};
    return u"GuandanVoiceRoomPlanFailure."_s + names[int(failure)];
}

GuandanVoiceRoomPlanResult GuandanVoiceRoomPlanResult::ready(GuandanVoiceRoomPlan plan)
{
    GuandanVoiceRoomPlanResult result;
    result.plan = std::move(plan);
    return result;
}

GuandanVoiceRoomPlanResult GuandanVoiceRoomPlanResult::blocked(GuandanVoiceRoomPlanFailure failure,
                                                               QStringList missingPlayerIds,
                                                               QStringList missingDeviceIds)
{
    GuandanVoiceRoomPlanResult result;
    result.failure = failure;
    result.missingPlayerIds = std::move(missingPlayerIds);
    result.missingDeviceIds = std::move(missingDeviceIds);
    return result;
}

GuandanVoiceRoomPlanResult
buildGuandanVoiceRoomPlan(const InsertionOrderedMap<QString> &deviceAssignments,
                          const QString &callId, const QList<RemoteDevice> &knownDevices,
                          const QString &localDeviceId,
                          const QList<GuandanParticipant> &participants, const QString &roomId)
{
    using Failure = GuandanVoiceRoomPlanFailure;
    const QString room = roomId.trimmed();
    if (room.isEmpty())
        return GuandanVoiceRoomPlanResult::blocked(Failure::missingRoomId);
    // Participants who are not players are dropped first, so they neither count toward the lineup
    // nor become peers.
    QList<GuandanParticipant> players;
    for (const auto &participant : participants) {
        if (participant.isPlayer())
            players.append(participant);
    }
    if (!guandanLineupIsComplete(players))
        return GuandanVoiceRoomPlanResult::blocked(Failure::incompleteLineup);

    InsertionOrderedMap<QString> deviceByPlayer;
    std::optional<QString> localPlayerId;
    // Entries with a blank id are skipped. Other ids are kept untrimmed, because the lookups below
    // compare them exactly.
    for (const auto &[deviceId, playerId] : deviceAssignments) {
        if (deviceId.trimmed().isEmpty() || playerId.trimmed().isEmpty())
            continue;
        deviceByPlayer.insert(playerId, deviceId);
        if (deviceId == localDeviceId)
            localPlayerId = playerId;
    }
    QStringList missingPlayers;
    for (const auto &player : players) {
        if (!deviceByPlayer.contains(player.id))
            missingPlayers.append(player.id);
    }
    if (!missingPlayers.isEmpty())
        return GuandanVoiceRoomPlanResult::blocked(Failure::missingPlayerDevice, missingPlayers);

    // When this device has no assignment, localPlayerId is empty and equals no id, so the search
    // ends at end(). The same happens when it is assigned to someone who is not a player.
    const auto local = std::find_if(players.begin(), players.end(),
                                    [&](const auto &player) { return player.id == localPlayerId; });
    if (local == players.end())
        return GuandanVoiceRoomPlanResult::blocked(Failure::missingLocalParticipant);

    QHash<QString, RemoteDevice> devices;
    for (const auto &device : knownDevices)
        devices.insert(device.id, device);
    QList<GuandanVoiceRoomPeerPlan> peers;
    QStringList missingDevices;
    // The loop goes on after an unknown device, so a blocked result lists all of them at once. The
    // lookup by player cannot miss, since missing players were answered above.
    for (const auto &player : players) {
        if (player.id == local->id)
            continue;
        const QString deviceId = deviceByPlayer.valueOr(player.id, {});
        const auto found = devices.constFind(deviceId);
        if (found == devices.constEnd())
            missingDevices.append(deviceId);
        else
            peers.append({player, *found});
    }
    if (!missingDevices.isEmpty())
        return GuandanVoiceRoomPlanResult::blocked(Failure::missingRemoteDevice, {},
                                                   missingDevices);
    return GuandanVoiceRoomPlanResult::ready({room, callId, *local, peers});
}

QList<GuandanVoiceRoomPeerPlan> guandanVoiceRoomPeersToInvite(const GuandanVoiceRoomPlan &plan,
                                                              const QString &localDeviceId,
                                                              const QString &hostDeviceId)
{
    QList<GuandanVoiceRoomPeerPlan> peers;
    for (const auto &peer : plan.peers) {
        const QString &id = peer.device.id;
        // With host b and guests a, c and d, b asks a, c and d, a asks c and d, c asks d, and d
        // asks nobody: six pairs, each asked once.
        if (localDeviceId == hostDeviceId || (id != hostDeviceId && localDeviceId < id))
            peers.append(peer);
    }
    return peers;
}

} // namespace vantrel
