/*
 * Works on group call records by value: a change yields a new peer, list or session and leaves the
 * original as it was. A peer changed by its copyWith can go through peersWith into a new list,
 * which the session's copyWith then takes.
 */
#include "domain/calls/lan_group_call_session.h"

namespace vantrel {

LanGroupCallPeer LanGroupCallPeer::copyWith(const Changes &changes) const
{
    LanGroupCallPeer copy = *this;
    if (changes.status)
        copy.status = *changes.status;
    if (changes.isMuted)
        copy.isMuted = *changes.isMuted;
    return copy;
}

// The result points into peers, so it must not be kept once that list changes or the session is
// gone.
const LanGroupCallPeer *LanGroupCallSession::peer(const QString &deviceId) const
{
    for (const LanGroupCallPeer &entry : peers) {
        if (entry.deviceId == deviceId)
            return &entry;
    }
    return nullptr;
}

QList<LanGroupCallPeer> LanGroupCallSession::peersWith(const LanGroupCallPeer &peer) const
{
    QList<LanGroupCallPeer> result = peers;
    for (LanGroupCallPeer &entry : result) {
        if (entry.deviceId == peer.deviceId) {
            entry = peer;
            return result;
        }
    }
    result.append(peer);
    return result;
}

LanGroupCallSession LanGroupCallSession::copyWith(const Changes &changes) const
{
    LanGroupCallSession copy = *this;
    if (changes.peers)
        copy.peers = *changes.peers;
    if (changes.isMuted)
        copy.isMuted = *changes.isMuted;
    return copy;
}

} // namespace vantrel
