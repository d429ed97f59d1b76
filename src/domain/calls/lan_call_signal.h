// The signalling message of a one-to-one call, as it travels between devices.
// Reading is lenient about missing keys (sender fields have aliases and
// defaults) and strict about present keys of the wrong JSON type.
#pragma once

#include "domain/core/device_identity.h"
#include "platform/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

enum class LanCallKind
{
    audio,
    video
};
QString toWire(LanCallKind kind);
// Exactly "video" is video; anything else audio.
LanCallKind lanCallKindFromWire(const QString &text);

enum class LanCallAction
{
    invite,
    accept,
    reject,
    end,
    offer,
    answer,
    candidate
};
QString toWire(LanCallAction action);
// Unknown texts read as invite.
LanCallAction lanCallActionFromWire(const QString &text);

// Sender fields shared by both signal kinds, read with their aliases.
struct LanSignalSender
{
    QString deviceId;
    QString deviceName;
    QString platform;
    QString publicKey;
    QString avatarEmoji;

    static LanSignalSender fromJson(const Json &object);
};

struct LanCallSignal
{
    QString callId;
    QString senderDeviceId;
    QString senderDeviceName;
    QString senderPlatform;
    QString senderPublicKey;
    QString senderAvatarEmoji;
    std::optional<QString> senderEndpoint;
    LanCallKind kind = LanCallKind::audio;
    LanCallAction action = LanCallAction::invite;
    QDateTime sentAt;
    std::optional<Json> sessionDescription;
    std::optional<Json> candidate;
    std::optional<QString> reason;

    // 12 secure-random bytes as 24 lowercase hexadecimal digits.
    static QString newCallId();

    static LanCallSignal fromIdentity(LanCallAction action, const QString &callId, LanCallKind kind,
                                      const DeviceIdentity &identity,
                                      const std::optional<QString> &localEndpoint,
                                      const QDateTime &sentAt,
                                      std::optional<Json> sessionDescription = std::nullopt,
                                      std::optional<Json> candidate = std::nullopt,
                                      std::optional<QString> reason = std::nullopt);

    // Throws FormatError for a present key of the wrong JSON type.
    static LanCallSignal fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const LanCallSignal &) const = default;
};

namespace detail {
// Helpers shared with LanGroupCallSignal.
QDateTime signalSentAt(const Json &object);
std::optional<Json> signalObject(const Json &object, std::string_view key);
QString signalCallId(const Json &object);
} // namespace detail

} // namespace vantrel
