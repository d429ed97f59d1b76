/*
 * Tracks announced rooms and the one room this device has asked to join, and turns that state into
 * outgoing frames. joinRequestFrame records the room, its token, its host and a pending request
 * id; later frames take room and token from that record. Incoming frames are matched against the
 * same record, so an answer or snapshot counts only from the joined room's host with the right
 * token. handleFrame updates rooms and join state but stores no snapshot: it only reports that the
 * frame is relevant.
 */
#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"

#include "application/drawingtelephone/drawing_telephone_lan_host_binding.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"

namespace vantrel {

namespace {

bool isDrawingTelephoneFrame(const Json &frame)
{
    return LanGameProtocol::isCurrentProtocolFrame(frame) &&
           gamejson::frameText(frame, "packageId") == DrawingTelephoneLanHostBinding::packageId;
}

} // namespace

DrawingTelephoneLanClientBinding::DrawingTelephoneLanClientBinding(QString instance,
                                                                   qint64 firstJoinNumber)
    : _instance(std::move(instance)), _nextJoinNumber(firstJoinNumber)
{
}

bool DrawingTelephoneLanClientBinding::isJoinedRoom(const QString &roomId,
                                                    const QString &roomToken) const
{
    // Both parts must match; with no joined room the optionals are empty and equal no text, not
    // even an empty one.
    return _joinedRoomId == roomId && _joinedRoomToken == roomToken;
}

// Only a contradiction excludes a frame: a missing or empty device or request id passes, and so
// does any request id once no join is pending.
bool DrawingTelephoneLanClientBinding::isMeantForMe(const Json &frame) const
{
    const auto device = readOptionalString(frame, "deviceId");
    const auto request = readOptionalString(frame, "requestId");
    if (device && !device->isEmpty() && _localDeviceId && *device != *_localDeviceId)
        return false;
    return !(request && !request->isEmpty() && _pendingJoin && *request != *_pendingJoin);
}

// The announced rooms and the join counter stay, so the room can be joined again under a fresh
// request id.
void DrawingTelephoneLanClientBinding::forgetJoinedRoom()
{
    _joinedRoomId.reset();
    _joinedRoomToken.reset();
    _joinedHostDeviceId.reset();
    _localDeviceId.reset();
    _pendingJoin.reset();
}

bool DrawingTelephoneLanClientBinding::handleFrame(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!isDrawingTelephoneFrame(frame))
        return false;
    const auto roomId = readOptionalString(frame, "roomId");
    const auto roomToken = readOptionalString(frame, "roomToken");
    const auto type = readOptionalString(frame, "type");
    if (!roomId || !roomToken || !type)
        return false;
    const QString &sender = envelope.senderDeviceId;

    if (*type == QStringView(LanFrameType::roomClosed)) {
        // Only the device that announced a room may close it.
        if (const auto *held = _rooms.find(*roomId); held && held->hostDeviceId == sender)
            _rooms.remove(*roomId);
        // Checked apart from the list, since the joined room may already have been pruned from it.
        // The token must match too, so a closing with another token leaves the join standing.
        if (isJoinedRoom(*roomId, *roomToken) && _joinedHostDeviceId == sender)
            forgetJoinedRoom();
        return true;
    }
    if (*type == QStringView(LanFrameType::room)) {
        const Json *descriptor = gamejson::fieldValue(frame, "room");
        if (!descriptor || !descriptor->is_object())
            return false;
        // Reading the descriptor can raise, which happens before the list is changed, so a
        // malformed announcement leaves the known rooms as they were.
        DrawingTelephoneLanRoom room = DrawingTelephoneLanRoom::fromJson(*descriptor);
        if (room.hostDeviceId && *room.hostDeviceId != sender)
            return false;
        // Another device may not take over a room someone else announced.
        const auto *held = _rooms.find(room.id);
        if (held && held->hostDeviceId != sender)
            return false;
        // Copied first because the room is moved into the announcement within the same call that
        // needs its id as the key.
        const QString id = room.id;
        _rooms.put(id, {std::move(room), *roomToken, sender, envelope.senderName});
        return true;
    }
    const bool fromJoinedHost = isJoinedRoom(*roomId, *roomToken) && _joinedHostDeviceId == sender;
    if (*type == QStringView(LanFrameType::joinAccepted)) {
        if (fromJoinedHost && isMeantForMe(frame)) {
            // Only the waiting ends here; room, token and host were already recorded when the
            // request was built.
            _pendingJoin.reset();
            return true;
        }
        return false;
    }
    if (*type == QStringView(LanFrameType::snapshot)) {
        // The table is looked for under "snapshot" first and under "game" only when that key
        // yields nothing.
        const Json *snapshot = gamejson::fieldValue(frame, "snapshot");
        if (!snapshot)
            snapshot = gamejson::fieldValue(frame, "game");
        return fromJoinedHost && snapshot && snapshot->is_object();
    }
    return false;
}

void DrawingTelephoneLanClientBinding::pruneRoomsForHostDeviceIds(const QSet<QString> &deviceIds)
{
    _rooms.keepHosts(deviceIds);
}

Json DrawingTelephoneLanClientBinding::header(const char16_t *type) const
{
    Json package = Json::object();
    package["packageId"] = DrawingTelephoneLanHostBinding::packageId;
    // Without a joined room the header carries an empty room id and token.
    return LanGameProtocol::frameHeader(QStringView(type), _joinedRoomId.value_or(QString()),
                                        _joinedRoomToken.value_or(QString()), package);
}

Json DrawingTelephoneLanClientBinding::joinRequestFrame(
    const DrawingTelephoneLanRoomAnnouncement &announcement, const QString &localDeviceId,
    const QString &playerName)
{
    // Recorded before header() is called below, since it reads the joined room from these fields.
    // A new request replaces the earlier join and its pending id.
    _joinedRoomId = announcement.room.id;
    _joinedRoomToken = announcement.roomToken;
    _joinedHostDeviceId = announcement.hostDeviceId;
    _localDeviceId = localDeviceId;
    QString id = localDeviceId + QStringLiteral("-join-");
    // Device "d1" with instance "s2" and number 3 gives "d1-join-s2-3", and the next request takes
    // 4; without an instance it is "d1-join-3".
    if (!_instance.isEmpty())
        id += _instance + u'-';
    _pendingJoin = id + QString::number(_nextJoinNumber);
    ++_nextJoinNumber;
    Json frame = header(LanFrameType::joinRequest);
    frame["deviceId"] = localDeviceId;
    frame["requestId"] = *_pendingJoin;
    frame["playerName"] = playerName;
    return frame;
}

// Builds the frame without forgetting the room, so it has to be called before forgetJoinedRoom, or
// the header would name no room.
Json DrawingTelephoneLanClientBinding::leaveRequestFrame(const QString &deviceId) const
{
    Json frame = header(LanFrameType::leaveRequest);
    frame["deviceId"] = deviceId;
    return frame;
}

Json DrawingTelephoneLanClientBinding::presenceFrame() const
{
    return header(LanFrameType::presence);
}

Json DrawingTelephoneLanClientBinding::newRoundRequestFrame(const QString &deviceId) const
{
    Json frame = header(u"new-round");
    frame["deviceId"] = deviceId;
    frame["intent"] = "request";
    return frame;
}

Json DrawingTelephoneLanClientBinding::submitStepFrame(const QString &chainId,
                                                       const QString &deviceId,
                                                       const QString &stepKind,
                                                       const QString &payload,
                                                       const QString &playerId, int stepIndex) const
{
    Json frame = header(u"submit-step");
    frame["deviceId"] = deviceId;
    frame["playerId"] = playerId;
    frame["chainId"] = chainId;
    frame["stepIndex"] = stepIndex;
    frame["kind"] = stepKind;
    frame["payload"] = payload;
    return frame;
}

} // namespace vantrel
