// The signalling message of an audio group call (the voice room of a game
// table): the sending participant, an optional target, and the same sender
// fields and reading rules as LanCallSignal.
#pragma once

#include "domain/calls/lan_call_signal.h"

namespace vantrel {

enum class LanGroupCallAction
{
    invite,
    join,
    leave,
    offer,
    answer,
    candidate,
    mute,
    end
};
QString toWire(LanGroupCallAction action);
// Unknown texts read as invite.
LanGroupCallAction lanGroupCallActionFromWire(const QString &text);

struct LanGroupCallSignal
{
    QString callId;
    QString roomId;
    QString senderDeviceId;
    QString senderDeviceName;
    QString senderPlatform;
    QString senderPublicKey;
    QString senderAvatarEmoji;
    std::optional<QString> senderEndpoint;
    QString participantId;
    // Null is written as JSON null and read as "Player".
    std::optional<QString> participantName;
    std::optional<QString> targetDeviceId;
    std::optional<QString> targetParticipantId;
    std::optional<QString> targetParticipantName;
    LanCallKind kind = LanCallKind::audio;
    LanGroupCallAction action = LanGroupCallAction::invite;
    QDateTime sentAt;
    std::optional<Json> sessionDescription;
    std::optional<Json> candidate;
    std::optional<bool> isMuted;
    std::optional<QString> reason;

    static LanGroupCallSignal fromIdentity(
        LanGroupCallAction action, const QString &callId, const QString &roomId, LanCallKind kind,
        const DeviceIdentity &identity, const std::optional<QString> &localEndpoint,
        const QDateTime &sentAt, const QString &participantId,
        const std::optional<QString> &participantName, const std::optional<QString> &targetDeviceId,
        std::optional<QString> targetParticipantId = std::nullopt,
        std::optional<QString> targetParticipantName = std::nullopt,
        std::optional<Json> sessionDescription = std::nullopt,
        std::optional<Json> candidate = std::nullopt, std::optional<bool> isMuted = std::nullopt);

    // Throws FormatError for a present key of the wrong JSON type.
    static LanGroupCallSignal fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const LanGroupCallSignal &) const = default;
};

} // namespace vantrel
