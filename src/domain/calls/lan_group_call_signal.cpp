/*
 * Turns group call signals into JSON and back, and builds outgoing ones from the local device's
 * identity. Both directions use the same key names and the same action texts, so a key or action
 * added on one side needs its match on the other. Reading fills gaps with defaults, while writing
 * leaves out most optional fields that are unset. The sender, call id, time and object fields are
 * read through helpers shared with the one-to-one call signal.
 */
#include "domain/calls/lan_group_call_signal.h"

namespace vantrel {

QString toWire(LanGroupCallAction action)
{
    switch (action) {
    case LanGroupCallAction::invite:
        return QStringLiteral("invite");
    case LanGroupCallAction::join:
        return QStringLiteral("join");
    case LanGroupCallAction::leave:
        return QStringLiteral("leave");
    case LanGroupCallAction::offer:
        return QStringLiteral("offer");
    case LanGroupCallAction::answer:
        return QStringLiteral("answer");
    case LanGroupCallAction::candidate:
        return QStringLiteral("candidate");
    case LanGroupCallAction::mute:
        return QStringLiteral("mute");
    case LanGroupCallAction::end:
        return QStringLiteral("end");
    }
    // Reached only when the value is none of the enumerators, for example after a cast. It gives
    // the same text that the reader falls back to.
    return QStringLiteral("invite");
}

LanGroupCallAction lanGroupCallActionFromWire(const QString &text)
{
    // The list leaves out invite because that is the result when nothing matches. The comparison
    // is exact, so "join" gives join but "Join" gives invite. An action added to toWire but not
    // here would be written correctly and read back as invite.
    for (const auto action :
         {LanGroupCallAction::join, LanGroupCallAction::leave, LanGroupCallAction::offer,
          LanGroupCallAction::answer, LanGroupCallAction::candidate, LanGroupCallAction::mute,
          LanGroupCallAction::end}) {
        if (text == toWire(action))
            return action;
    }
    return LanGroupCallAction::invite;
}

// Copies the identity's fields into the sender fields, so the signal does not change if the
// identity is edited later. There is no parameter for reason, which stays unset unless the caller
// assigns it on the result.
LanGroupCallSignal LanGroupCallSignal::fromIdentity(
    LanGroupCallAction action, const QString &callId, const QString &roomId, LanCallKind kind,
    const DeviceIdentity &identity, const std::optional<QString> &localEndpoint,
    const QDateTime &sentAt, const QString &participantId,
    const std::optional<QString> &participantName, const std::optional<QString> &targetDeviceId,
    std::optional<QString> targetParticipantId, std::optional<QString> targetParticipantName,
    std::optional<Json> sessionDescription, std::optional<Json> candidate,
    std::optional<bool> isMuted)
{
    LanGroupCallSignal signal;
    signal.callId = callId;
    signal.roomId = roomId;
    signal.senderDeviceId = identity.id;
    signal.senderDeviceName = identity.name;
    signal.senderPlatform = identity.platform;
    signal.senderPublicKey = identity.publicKey;
    signal.senderAvatarEmoji = identity.avatarEmoji;
    signal.senderEndpoint = localEndpoint;
    signal.participantId = participantId;
    signal.participantName = participantName;
    signal.targetDeviceId = targetDeviceId;
    signal.targetParticipantId = std::move(targetParticipantId);
    signal.targetParticipantName = std::move(targetParticipantName);
    signal.kind = kind;
    signal.action = action;
    signal.sentAt = sentAt;
    signal.sessionDescription = std::move(sessionDescription);
    signal.candidate = std::move(candidate);
    signal.isMuted = isMuted;
    return signal;
}

LanGroupCallSignal LanGroupCallSignal::fromJson(const Json &json)
{
    // The reads below look up keys by name, so the value has to be an object before any of them
    // runs.
    requireObject(json, "group call signal");
    LanGroupCallSignal signal;
    signal.callId = detail::signalCallId(json);
    // A missing room id becomes an empty string, so after reading it cannot be told apart from one
    // that was sent empty.
    signal.roomId = readOptionalString(json, "roomId").value_or(QString());
    const auto sender = LanSignalSender::fromJson(json);
    signal.senderDeviceId = sender.deviceId;
    signal.senderDeviceName = sender.deviceName;
    signal.senderPlatform = sender.platform;
    signal.senderPublicKey = sender.publicKey;
    signal.senderAvatarEmoji = sender.avatarEmoji;
    signal.senderEndpoint = readOptionalString(json, "senderEndpoint");
    signal.participantId = readOptionalString(json, "participantId").value_or(QString());
    // Because of this default a signal with no name does not survive a round trip unchanged: it is
    // written as null, comes back as "Player" and no longer compares equal to the original.
    signal.participantName =
        readOptionalString(json, "participantName").value_or(QStringLiteral("Player"));
    signal.targetDeviceId = readOptionalString(json, "targetDeviceId");
    signal.targetParticipantId = readOptionalString(json, "targetParticipantId");
    signal.targetParticipantName = readOptionalString(json, "targetParticipantName");
    // A missing kind is passed on as empty text, which reads as audio. In the same way a missing
    // action below reads as invite.
    signal.kind = lanCallKindFromWire(readOptionalString(json, "kind").value_or(QString()));
    signal.action =
        lanGroupCallActionFromWire(readOptionalString(json, "action").value_or(QString()));
    signal.sentAt = detail::signalSentAt(json);
    signal.sessionDescription = detail::signalObject(json, "sessionDescription");
    signal.candidate = detail::signalObject(json, "candidate");
    // Kept optional so that a signal that says nothing about the microphone differs from one that
    // reports it as not muted.
    signal.isMuted = readOptionalBool(json, "isMuted");
    signal.reason = readOptionalString(json, "reason");
    return signal;
}

Json LanGroupCallSignal::toJson() const
{
    Json json = Json::object();
    json["callId"] = callId;
    json["roomId"] = roomId;
    json["senderDeviceId"] = senderDeviceId;
    json["senderDeviceName"] = senderDeviceName;
    json["senderPlatform"] = senderPlatform;
    json["senderPublicKey"] = senderPublicKey;
    json["senderAvatarEmoji"] = senderAvatarEmoji;
    // Unset optional fields get no key at all, so the reader finds them unset again instead of
    // empty.
    if (senderEndpoint)
        json["senderEndpoint"] = *senderEndpoint;
    json["participantId"] = participantId;
    // Unlike the other optional fields, the name keeps its key when unset. Both branches are
    // wrapped in Json because the conditional operator needs a common type.
    json["participantName"] = participantName ? Json(*participantName) : Json(nullptr);
    if (targetDeviceId)
        json["targetDeviceId"] = *targetDeviceId;
    if (targetParticipantId)
        json["targetParticipantId"] = *targetParticipantId;
    if (targetParticipantName)
        json["targetParticipantName"] = *targetParticipantName;
    json["kind"] = toWire(kind);
    json["action"] = toWire(action);
    json["sentAt"] = sentAt;
    if (sessionDescription)
        json["sessionDescription"] = *sessionDescription;
    if (candidate)
        json["candidate"] = *candidate;
    if (isMuted)
        json["isMuted"] = *isMuted;
    if (reason)
        json["reason"] = *reason;
    return json;
}

} // namespace vantrel
