/*
 * Builds and checks the frames that the room games exchange. The class keeps no state: room,
 * token, secret and device records come in with each call. A frame starts in frameHeader, and the
 * join builders add their keys to that header. On receipt joinRefusal tests type, version, room
 * and token through the smaller predicates before it looks at the secret, while repliesTo matches
 * an answer to its request. Fields are read with readers that give nothing for a missing or
 * wrongly typed text, so a malformed frame fails a check without throwing.
 */
#include "domain/gamehub/lan_game_protocol.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/secure_random.h"

namespace vantrel {

Json LanGameProtocol::frameHeader(QStringView type, const QString &roomId, const QString &roomToken,
                                  const Json &beforeRoom)
{
    Json frame = Json::object();
    frame["type"] = type.toString();
    frame["protocolVersion"] = protocolVersion;
    // The default argument is JSON null, not an object, and adds nothing.
    if (beforeRoom.is_object()) {
        for (auto entry = beforeRoom.begin(); entry != beforeRoom.end(); ++entry)
            frame[entry.key()] = entry.value();
    }
    // Set after the extra keys, so a "roomId" or "roomToken" among those cannot replace the room's
    // own.
    frame["roomId"] = roomId;
    frame["roomToken"] = roomToken;
    return frame;
}

bool LanGameProtocol::isCurrentProtocolFrame(const Json &frame)
{
    const Json *version = gamejson::fieldValue(frame, "protocolVersion");
    // The type is tested before the value is converted, so the text "1" or the real 1.0 gives
    // false.
    return version && version->is_number_integer() && version->get<qint64>() == protocolVersion;
}

bool LanGameProtocol::isCurrentProtocolFrame(const LanGameFrame &envelope)
{
    return isCurrentProtocolFrame(envelope.frame);
}

bool LanGameProtocol::isFrameForRoom(const Json &frame, const QString &roomId,
                                     const QString &roomToken)
{
    // A missing text is an empty optional, which equals no room id or token, not even an empty
    // one.
    return isCurrentProtocolFrame(frame) && gamejson::frameText(frame, "roomId") == roomId &&
           gamejson::frameText(frame, "roomToken") == roomToken;
}

bool LanGameProtocol::hasType(const Json &frame, QStringView type)
{
    const auto text = gamejson::frameText(frame, "type");
    return text && *text == type;
}

bool LanGameProtocol::isFromActiveHost(const LanGameFrame &envelope,
                                       const std::optional<QString> &activeHostDeviceId,
                                       const std::optional<QString> &activeRoomId,
                                       const std::optional<QString> &activeRoomToken)
{
    // All three values must be set; while one is missing, no sender counts as the host. Neither
    // the type nor the protocol version is compared here.
    if (!activeHostDeviceId || !activeRoomId || !activeRoomToken)
        return false;
    return envelope.senderDeviceId == *activeHostDeviceId &&
           gamejson::frameText(envelope.frame, "roomId") == *activeRoomId &&
           gamejson::frameText(envelope.frame, "roomToken") == *activeRoomToken;
}

bool LanGameProtocol::repliesTo(const Json &frame, const std::optional<QString> &localDeviceId,
                                const std::optional<QString> &requestId)
{
    // Only the frame's side is trimmed. An answer with neither key matches any request, while one
    // carrying "r1-d1-join-2" is refused when "r1-d1-join-3" is awaited.
    const auto target = gamejson::cleanString(gamejson::fieldValue(frame, "targetDeviceId"));
    if (target && localDeviceId && *target != *localDeviceId)
        return false;
    const auto request = gamejson::cleanString(gamejson::fieldValue(frame, "requestId"));
    if (request && requestId && *request != *requestId)
        return false;
    return true;
}

QString LanGameProtocol::newRoomToken(const QString &roomId)
{
    // The token only has to differ between openings; the secure source is
    // simply the one generator that needs no seeding.
    const quint32 number = secureRandomBelow(2147483647u);
    // The number is not padded: 35 gives "z" and 36 gives "10", so the suffix has one to six
    // characters.
    return roomId + u'-' + QString::number(number, 36);
}

QString LanGameProtocol::actionDedupeKey(const QString &deviceId, const QString &roomId,
                                         const QString &roomToken,
                                         std::optional<qint64> roundNumber, const QString &actionId)
{
    // With round 3 the key reads "d|r|t|3|a", without a round "d|r|t|a". As the token is part of
    // it, an action id used again in a later opening of the room gives a new key.
    QString key = deviceId + u'|' + roomId + u'|' + roomToken + u'|';
    if (roundNumber)
        key += QString::number(*roundNumber) + u'|';
    return key + actionId;
}

QString LanGameProtocol::joinRequestId(const QString &roomId,
                                       const std::optional<QString> &localDeviceId, qint64 number)
{
    // A blank device id is treated like a missing one: room "r1" and number 2 give
    // "r1-device-join-2".
    const QString device = gamejson::cleanString(localDeviceId).value_or(QStringLiteral("device"));
    return roomId + u'-' + device + QStringLiteral("-join-") + QString::number(number);
}

// The header is taken by value, so the keys go into this function's own copy and a caller can
// reuse its header.
Json LanGameProtocol::joinRequestFrame(Json header, const std::optional<QString> &joinSecret,
                                       const std::optional<QString> &requestId)
{
    if (const auto secret = gamejson::cleanString(joinSecret))
        header["joinSecret"] = *secret;
    if (const auto request = gamejson::cleanString(requestId))
        header["requestId"] = *request;
    return header;
}

Json LanGameProtocol::joinAcceptedFrame(Json header, const std::optional<QString> &targetDeviceId,
                                        const std::optional<QString> &requestId,
                                        const QString &playerId, const Json *snapshot,
                                        const Json &playerDeviceIds)
{
    // A blank target is written too, but repliesTo reads it as absent and so does not compare it.
    if (targetDeviceId)
        header["targetDeviceId"] = *targetDeviceId;
    if (const auto request = gamejson::cleanString(requestId))
        header["requestId"] = *request;
    header["playerId"] = playerId;
    // A null pointer leaves the key out, so the receiver sees no "snapshot" rather than a null
    // one.
    if (snapshot)
        header["snapshot"] = *snapshot;
    header["playerDeviceIds"] = playerDeviceIds;
    return header;
}

Json LanGameProtocol::joinRejectedFrame(Json header, const QString &reason,
                                        const std::optional<QString> &requestId,
                                        const std::optional<QString> &targetDeviceId)
{
    // The reason is written unchanged, so a text returned by joinRefusal can be passed on
    // directly.
    header["reason"] = reason;
    if (const auto target = gamejson::cleanString(targetDeviceId))
        header["targetDeviceId"] = *target;
    if (const auto request = gamejson::cleanString(requestId))
        header["requestId"] = *request;
    return header;
}

std::optional<QString> LanGameProtocol::joinRefusal(const Json &frame, const QString &roomId,
                                                    const QString &roomToken,
                                                    const std::optional<QString> &joinSecret)
{
    // This check comes first, so a request for another room is answered "invalid_room" whatever
    // secret it carries.
    if (!hasType(frame, LanFrameType::joinRequest) || !isFrameForRoom(frame, roomId, roomToken))
        return QString::fromUtf16(LanRejectionReason::invalidRoom);
    // A request without a secret compares as an empty optional and is refused like a wrong one. A
    // room without a secret ignores whatever the request sends.
    if (joinSecret && gamejson::frameText(frame, "joinSecret") != *joinSecret)
        return QString::fromUtf16(LanRejectionReason::inviteRequired);
    return std::nullopt;
}

std::optional<RemoteDevice> LanGameProtocol::knownDevice(const QList<RemoteDevice> &devices,
                                                         const QString &deviceId)
{
    // The first match wins, and the caller gets a copy that does not follow later changes to the
    // list.
    for (const RemoteDevice &device : devices) {
        if (device.id == deviceId)
            return device;
    }
    return std::nullopt;
}

// The sender's details come from the device record, not from the frame's content. The remote
// address, envelope nonce and seal stay unset, since they belong to pushed frames.
LanGameFrame LanGameProtocol::pulledFrame(const RemoteDevice &device, Json frame)
{
    LanGameFrame envelope;
    envelope.senderDeviceId = device.id;
    envelope.senderName = device.name;
    envelope.frame = std::move(frame);
    envelope.senderEndpoint = device.host + u':' + QString::number(device.port);
    envelope.senderInstanceId = device.instanceId;
    envelope.senderPlatform = device.platform;
    envelope.senderPublicKey = device.publicKey;
    return envelope;
}

bool LanGameProtocol::isTrustedSender(const LanGameFrame &envelope,
                                      const std::optional<RemoteDevice> &listed,
                                      const QString &localDeviceId)
{
    if (envelope.senderDeviceId == localDeviceId || !listed ||
        listed->id != envelope.senderDeviceId)
        return false;
    const QString held = listed->publicKey.trimmed();
    // The held key must not be blank, as otherwise two blank keys would count as equal. A frame
    // that brings no key fails as well.
    return !held.isEmpty() && envelope.senderPublicKey &&
           envelope.senderPublicKey->trimmed() == held;
}

bool LanGameProtocol::mayPullSeatView(const QString &viewerDeviceId, const QString &viewerPublicKey,
                                      const std::optional<RemoteDevice> &listed,
                                      const std::optional<QString> &joinedKey)
{
    const QString presented = viewerPublicKey.trimmed();
    // Three keys must agree after trimming: the presented, the listed and the joined one. If the
    // listed key has changed since the device joined, no presented key can match both, and the
    // view is withheld.
    return listed && listed->id == viewerDeviceId && joinedKey && !presented.isEmpty() &&
           listed->publicKey.trimmed() == presented && joinedKey->trimmed() == presented;
}

} // namespace vantrel
