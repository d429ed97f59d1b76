// The controller's records of the current audio group call (the voice room of
// a game table) and of each peer in it.
#pragma once

#include "domain/calls/lan_call_signal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

enum class LanGroupCallPeerStatus
{
    invited,
    connecting,
    active,
    left,
    failed
};

struct LanGroupCallPeer
{
    QString deviceId;
    QString deviceName;
    QString participantId;
    std::optional<QString> participantName;
    LanGroupCallPeerStatus status = LanGroupCallPeerStatus::invited;
    // What the peer last reported about its microphone.
    bool isMuted = false;

    struct Changes
    {
        std::optional<LanGroupCallPeerStatus> status;
        std::optional<bool> isMuted;
    };
    LanGroupCallPeer copyWith(const Changes &changes) const;

    bool operator==(const LanGroupCallPeer &) const = default;
};

struct LanGroupCallSession
{
    QString callId;
    QString roomId;
    LanCallKind kind = LanCallKind::audio;
    // The local participant.
    QString participantId;
    std::optional<QString> participantName;
    QDateTime startedAt;
    // One entry per peer device, in the order the peers joined the record.
    QList<LanGroupCallPeer> peers;
    // The local microphone.
    bool isMuted = false;

    const LanGroupCallPeer *peer(const QString &deviceId) const;
    // The peers with `peer` replacing the entry of its device in place, or
    // appended when the device had none.
    QList<LanGroupCallPeer> peersWith(const LanGroupCallPeer &peer) const;

    struct Changes
    {
        std::optional<QList<LanGroupCallPeer>> peers;
        std::optional<bool> isMuted;
    };
    LanGroupCallSession copyWith(const Changes &changes) const;

    bool operator==(const LanGroupCallSession &) const = default;
};

} // namespace vantrel
