// The controller's call records change only where a call changes.
#include "domain/calls/lan_call_session.h"
#include "domain/calls/lan_group_call_session.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(LanCallRecords, ACallKeepsItsStartWhenItsStatusChanges)
{
    // A fixed UTC start keeps the comparisons below independent of the clock and the local time
    // zone.
    LanCallSession call{u"c1"_s,
                        u"peer"_s,
                        u"Peer"_s,
                        LanCallKind::video,
                        LanCallDirection::incoming,
                        LanCallStatus::ringing,
                        QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC)};
    EXPECT_TRUE(call.isIncomingRinging());
    const LanCallSession active = call.copyWith(LanCallStatus::active);
    EXPECT_FALSE(active.isIncomingRinging());
    EXPECT_EQ(active.startedAt, call.startedAt);
    // Setting the status back must give a record equal to the first one, which shows that
    // copyWith() touched no other compared field.
    EXPECT_EQ(active.copyWith(LanCallStatus::ringing), call);
}

TEST(LanCallRecords, AGroupCallKeepsItsPeersInTheOrderTheyCame)
{
    LanGroupCallSession call;
    call.callId = u"g1"_s;
    call.peers = {LanGroupCallPeer{u"a"_s, u"A"_s, u"pa"_s, std::nullopt},
                  LanGroupCallPeer{u"b"_s, u"B"_s, u"pb"_s, u"Bee"_s}};
    // Only the named fields change. The participant name is left out here and must still be "Bee"
    // at the end.
    const LanGroupCallPeer bActive =
        call.peer(u"b"_s)->copyWith({.status = LanGroupCallPeerStatus::active, .isMuted = true});
    // Gives a new list in which the changed peer stands in for the old entry with its device id.
    // Were it added instead, the order below would read a, b, b, c.
    QList<LanGroupCallPeer> peers = call.peersWith(bActive);
    peers.append(LanGroupCallPeer{u"c"_s});
    const LanGroupCallSession updated = call.copyWith({.peers = peers});
    QStringList order;
    for (const LanGroupCallPeer &peer : updated.peers)
        order.append(peer.deviceId);
    EXPECT_EQ(order, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(updated.peer(u"b"_s)->status, LanGroupCallPeerStatus::active);
    EXPECT_TRUE(updated.peer(u"b"_s)->isMuted);
    EXPECT_EQ(updated.peer(u"b"_s)->participantName, u"Bee");
    EXPECT_EQ(updated.callId, u"g1");
    // Looking up a device that is not in the call gives an empty result.
    EXPECT_FALSE(updated.peer(u"x"_s));
}
