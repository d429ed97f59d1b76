/*
 * Checks how a Color Clash client takes a host's frames, from the room announcement through join,
 * play and rematch to the closing of the table. Table joins an engine, a host binding and a
 * client, and the tests carry frames between the two bindings by hand, with frameFrom naming the
 * sending device. A table becomes active in a fixed order: announcement, join request, the host's
 * answer. In handleFrame, true means the frame was taken, false that it was ignored, and a
 * FormatError that its content was malformed. Pending joins and actions are slots which only a
 * matching answer or a later snapshot clears, or the end of the table.
 */
#include "application/colorclash/color_clash_lan_client_binding.h"
#include "application/colorclash/color_clash_lan_host_binding.h"
#include "application/colorclash/color_clash_session_controller.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/errors.h"

#include "support/game_frames.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// A host "h" with its engine, and a client "me" that joined seat player-2.
struct Table
{
    // The engine is declared before the host binding, which is constructed from it; members are
    // initialised in the order of their declaration.
    ColorClashSessionController engine{u"room"_s, ColorClashSessionController::documentedSeeds()};
    // The seat map gives player-1 to the host itself, so the first device to join becomes
    // player-2.
    ColorClashLanHostBinding host{engine, std::nullopt, LanSeatMap({{u"h"_s, u"player-1"_s}}),
                                  u"tok"_s};
    ColorClashLanClientBinding client;

    // Lists the room at the client first, because a join request can only be made from an
    // announcement.
    ColorClashLanRoomAnnouncement announcement()
    {
        EXPECT_TRUE(
            client.handleFrame(frameFrom(u"h"_s, host.roomFrame(u"h"_s, u"Desk"_s, u"T"_s))));
        return client.rooms().first();
    }

    void join()
    {
        // Building the request also marks the join as pending at the client. Without that the
        // host's acceptance would have nothing to match.
        const Json request = client.joinRequestFrameFor(announcement(), u"me"_s);
        LanGameFrame envelope = frameFrom(u"me"_s, request);
        // The host seats the device while making its answer, and the acceptance brings the first
        // snapshot, so the table is active right after this frame.
        ASSERT_TRUE(client.handleFrame(frameFrom(u"h"_s, host.joinResponseFrameFor(envelope))));
        ASSERT_TRUE(client.hasActiveTable());
    }

    Json snapshotFor(const QString &device) { return host.snapshotFrame(device); }
};

// Builds the smallest room frame the client accepts: a header, an id and a title. Without
// hostDeviceId the sender counts as the host.
Json roomFrame(const char *title, const std::optional<QString> &hostDeviceId = std::nullopt)
{
    Json frame = LanGameProtocol::frameHeader(LanFrameType::room, u"r"_s, u"t"_s);
    frame["room"] = Json::object();
    frame["room"]["id"] = "r";
    frame["room"]["title"] = title;
    if (hostDeviceId)
        frame["room"]["hostDeviceId"] = *hostDeviceId;
    return frame;
}

} // namespace

TEST(ColorClashLanClientBinding, RoomFramesKeepOneAnnouncementPerHost)
{
    ColorClashLanClientBinding client;
    // Device a announces a room in the name of b, and the frame is ignored: a stated host must be
    // the sender.
    EXPECT_FALSE(client.handleFrame(frameFrom(u"a"_s, roomFrame("Zed", u"b"_s))));
    EXPECT_TRUE(client.rooms().isEmpty());
    EXPECT_TRUE(client.handleFrame(frameFrom(u"a"_s, roomFrame("zebra"))));
    EXPECT_TRUE(client.handleFrame(frameFrom(u"c"_s, roomFrame("Zed", u"c"_s))));
    EXPECT_TRUE(client.handleFrame(frameFrom(u"d"_s, roomFrame("apple"))));
    // The second room from a replaces "zebra", so four accepted frames leave three rooms.
    EXPECT_TRUE(client.handleFrame(frameFrom(u"a"_s, roomFrame("Alpha"))));
    QStringList titles;
    for (const auto &room : client.rooms())
        titles.append(room.room.title);
    // The titles sort by character code, capitals before small letters: A is 65, Z is 90 and a is
    // 97. An order that ignored case would put apple before Zed.
    EXPECT_EQ(titles, (QStringList{u"Alpha"_s, u"Zed"_s, u"apple"_s}));
    // The room frame carries no host name here, so the name comes from the envelope around it.
    EXPECT_EQ(client.rooms().first().hostName, u"Desk a"_s);

    Json noRoom = roomFrame("x");
    noRoom.erase("room");
    EXPECT_THROW(client.handleFrame(frameFrom(u"e"_s, noRoom)), FormatError);
    Json badMap = roomFrame("x");
    // A seat must map to a device id in text; the number 3 makes the whole frame malformed.
    badMap["playerDeviceIds"] = Json::object({{"player-1", 3}});
    EXPECT_THROW(client.handleFrame(frameFrom(u"e"_s, badMap)), FormatError);
    Json badCount = roomFrame("x");
    // A count has to be a whole number, so 1.5 is an error and is not rounded.
    badCount["room"]["playerCount"] = 1.5;
    EXPECT_THROW(client.handleFrame(frameFrom(u"e"_s, badCount)), FormatError);
    Json otherVersion = roomFrame("x");
    // A frame of another protocol version is ignored, not treated as malformed, so devices with
    // different versions can share a network.
    otherVersion["protocolVersion"] = 2;
    EXPECT_FALSE(client.handleFrame(frameFrom(u"e"_s, otherVersion)));
    // None of the frames from e left a room behind, including those that threw.
    EXPECT_EQ(client.rooms().size(), 3);

    // The argument lists the hosts to keep, not those to remove: passing c drops a and d.
    client.pruneRoomsForHostDeviceIds({u"c"_s});
    ASSERT_EQ(client.rooms().size(), 1);
    EXPECT_EQ(client.rooms().first().hostDeviceId, u"c"_s);
}

// The names a host gives its seats are read leniently (an older host sends
// none, an odd one never costs the room) and within what a table can hold.
TEST(ColorClashLanClientBinding, TheHostsSeatNamesAreReadLenientlyAndBounded)
{
    using Names = QList<std::pair<QString, QString>>;
    // Seven names are more than a table can have, and the expected result is empty: the map is
    // dropped as a whole, not cut down to the limit.
    Json tooMany = Json::object();
    for (int seat = 1; seat <= 7; ++seat)
        tooMany["player-" + std::to_string(seat)] = "Ann";
    // A name of 60 characters is cut to 47 plus an ellipsis, 48 in all. An id that is too long is
    // passed over instead, since a shortened id would name no seat.
    const QString longName(60, u'n');
    const std::string longId(200, 'p');
    struct Case
    {
        const char *what;
        Json names;
        Names read;
    };
    // A null value stands for a frame without the key. Names are trimmed, so "  Ann  " is read as
    // Ann, while a blank name and a number drop their own entry and leave the others.
    const Case cases[] = {
        {"absent", Json(), {}},
        {"not a map", Json("Ann"), {}},
        {"odd entries passed over",
         Json::object({{"player-2", "  Ann  "}, {"player-3", 4}, {"player-4", "  "}}),
         {{u"player-2"_s, u"Ann"_s}}},
        {"more than a table's seats", tooMany, {}},
        {"a name cut, an id too long passed over",
         Json::object({{"player-2", longName}, {longId, "Bo"}}),
         {{u"player-2"_s, longName.left(47) + u"…"_s}}},
    };
    for (const Case &c : cases) {
        // Each case has a new client, so the single room listed comes from this case's frame.
        ColorClashLanClientBinding client;
        Json frame = roomFrame("x");
        if (!c.names.is_null())
            frame["playerNames"] = c.names;
        ASSERT_TRUE(client.handleFrame(frameFrom(u"e"_s, frame))) << c.what;
        ASSERT_EQ(client.rooms().size(), 1) << c.what;
        EXPECT_EQ(client.rooms().first().playerNames, c.read) << c.what;
    }
}

TEST(ColorClashLanClientBinding, AHostsRoomIsListedWithItsCountsOnceItCrossedTheNetwork)
{
    // Counts read from JSON text are unsigned integers; the room must still list.
    Table table;
    const ColorClashLanRoomAnnouncement announced = table.announcement();
    // Only the host is in the seat map, so one player is counted before anyone joins.
    EXPECT_EQ(announced.room.playerCount, 1);
    EXPECT_EQ(announced.room.capacity, table.engine.seatCapacity());
    EXPECT_EQ(announced.room.settings, table.engine.state().settings);
}

TEST(ColorClashLanClientBinding, JoinAnswersMustMatchThePendingJoin)
{
    Table table;
    const auto announcement = table.announcement();
    const Json request = table.client.joinRequestFrameFor(announcement, u" me "_s);
    // The request id is made of the room id, the trimmed device id and a running number, which
    // then moves from 1 to 2.
    EXPECT_EQ(request["requestId"], "room-me-join-1");
    EXPECT_EQ(table.client.nextJoinRequestNumber(), 2);
    // The host answers once, and the altered answers below are copies of that one, each wrong in a
    // single point.
    const Json accepted = table.host.joinResponseFrameFor(frameFrom(u"me"_s, request));

    Json otherToken = accepted;
    otherToken["roomToken"] = "old";
    Json otherTarget = accepted;
    otherTarget["targetDeviceId"] = "you";
    Json noPlayer = accepted;
    noPlayer.erase("playerId");
    EXPECT_FALSE(table.client.handleFrame(frameFrom(u"h"_s, otherToken)));
    EXPECT_FALSE(table.client.handleFrame(frameFrom(u"h"_s, otherTarget)));
    // The answer itself is right here, but it comes from a device that is not the host.
    EXPECT_FALSE(table.client.handleFrame(frameFrom(u"x"_s, accepted)));
    EXPECT_THROW(table.client.handleFrame(frameFrom(u"h"_s, noPlayer)), FormatError);
    // Neither the ignored answers nor the malformed one may use up the pending join, or the real
    // answer could no longer be taken.
    EXPECT_TRUE(table.client.hasPendingJoin());

    // An answer that leaves out the target and the request id is still accepted, although one
    // naming another target was refused.
    Json bare = accepted;
    bare.erase("targetDeviceId");
    bare.erase("requestId");
    ASSERT_TRUE(table.client.handleFrame(frameFrom(u"h"_s, bare)));
    EXPECT_EQ(table.client.activePlayerId(), u"player-2"_s);
    // The seven cards show that the acceptance delivered the player's hand, with no separate
    // snapshot frame.
    EXPECT_EQ(table.client.activeSnapshot()->viewerHand.size(), 7);
    EXPECT_FALSE(table.client.hasPendingJoin());

    // A second acceptance while a table is active changes nothing.
    table.client.joinRequestFrameFor(announcement, u"me"_s);
    EXPECT_FALSE(table.client.handleFrame(frameFrom(u"h"_s, bare)));
}

TEST(ColorClashLanClientBinding, ARejectedJoinRecordsItsReason)
{
    Table table;
    const auto announcement = table.announcement();
    table.client.joinRequestFrameFor(announcement, u"me"_s);
    Json rejected = table.host.joinRejectedFrame(u"table_full"_s, std::nullopt, u"me"_s);
    // Without a reason in the frame the client records a general one, so there is still something
    // to report.
    rejected.erase("reason");
    ASSERT_TRUE(table.client.handleFrame(frameFrom(u"h"_s, rejected)));
    EXPECT_EQ(table.client.lastRejectionReason(), u"join_rejected"_s);
    EXPECT_FALSE(table.client.hasPendingJoin());
    // A rejection ends the pending join but keeps the room listed, so the user can try again.
    EXPECT_EQ(table.client.rooms().size(), 1);
}

TEST(ColorClashLanClientBinding, SnapshotsPassTheViewerCheckAndTheFreshnessOrder)
{
    Table table;
    table.join();
    const ColorClashTableSnapshot held = *table.client.activeSnapshot();

    Json other = table.snapshotFor(u"h"_s); // the host's own seat
    EXPECT_FALSE(table.client.handleFrame(frameFrom(u"h"_s, other)));
    // A device without a seat gets a view with no hand of its own. One is put in here, and the
    // client refuses a hand that belongs to no viewer.
    Json peeking = table.snapshotFor(u"nobody"_s);
    peeking["snapshot"]["viewerHand"] = Json::array({held.viewerHand.first().toJson()});
    EXPECT_FALSE(table.client.handleFrame(frameFrom(u"h"_s, peeking)));
    // The opposite case: the viewer is right but the hand is missing, and taking it would leave
    // the player without cards.
    Json hiddenOwn = table.snapshotFor(u"me"_s);
    hiddenOwn["snapshot"].erase("viewerHand");
    EXPECT_FALSE(table.client.handleFrame(frameFrom(u"h"_s, hiddenOwn)));
    Json noPayload = table.snapshotFor(u"me"_s);
    noPayload["snapshot"] = "x";
    EXPECT_THROW(table.client.handleFrame(frameFrom(u"h"_s, noPayload)), FormatError);

    // The state has not changed since the join. An equal snapshot is not older, so it is taken.
    EXPECT_TRUE(table.client.handleFrame(frameFrom(u"h"_s, table.snapshotFor(u"me"_s))));
    ASSERT_TRUE(table.engine.drawCard());
    const Json newer = table.snapshotFor(u"me"_s);
    // The copy differs from the newer snapshot only in round and turn, so its refusal can come
    // from nothing but the order.
    Json older = newer;
    older["snapshot"]["turnSequence"] = 0;
    older["snapshot"]["roundNumber"] = 1;
    ASSERT_TRUE(table.client.handleFrame(frameFrom(u"h"_s, newer)));
    EXPECT_FALSE(table.client.handleFrame(frameFrom(u"h"_s, older)));
    EXPECT_EQ(table.client.activeSnapshot()->turnSequence, newer["snapshot"]["turnSequence"]);
}

TEST(ColorClashLanClientBinding, FreshnessTakesANewMatchAfterAMatchWin)
{
    // The held state is a match won in round 6 at turn 30; the incoming one is in play and has no
    // winner.
    ColorClashTableSnapshot held;
    held.roundNumber = 6;
    held.turnSequence = 30;
    held.phase = ColorClashPhase::roundOver;
    held.matchWinnerPlayerId = u"player-3"_s;
    ColorClashTableSnapshot next = held;
    next.matchWinnerPlayerId.reset();
    next.phase = ColorClashPhase::playing;
    // The round is compared first, then the turn: 7/0 is newer than 6/30, and 5/99 is older. Round
    // 1 would be older too, but after a match win it starts a new match, so 1/5 is taken with a
    // winner held and refused without one.
    const struct
    {
        int round, turn;
        bool heldHasWinner;
        bool older;
    } cases[] = {
        {6, 30, true, false}, {6, 29, true, true},  {1, 0, true, false},  {1, 5, true, false},
        {1, 5, false, true},  {7, 0, false, false}, {5, 99, false, true},
    };
    for (const auto &c : cases) {
        // Each case works on a copy, so clearing the winner does not carry over to the next case.
        ColorClashTableSnapshot base = held;
        if (!c.heldHasWinner)
            base.matchWinnerPlayerId.reset();
        next.roundNumber = c.round;
        next.turnSequence = c.turn;
        EXPECT_EQ(ColorClashLanClientBinding::isOlder(next, base), c.older)
            << c.round << "/" << c.turn << " winner " << c.heldHasWinner;
    }
}

TEST(ColorClashLanClientBinding, ActionAndRematchSlotsTakeOnlyTheirOwnAnswers)
{
    Table table;
    table.join();
    // A client can only act for its own seat. The refused intent leaves the slot free, as the next
    // call shows.
    EXPECT_THROW(
        table.client.actionIntentFrame(ColorClashActionIntent::draw(u"player-3"_s, u"a"_s)),
        StateError);
    const Json intent =
        table.client.actionIntentFrame(ColorClashActionIntent::draw(u"player-2"_s, u"a-1"_s));
    EXPECT_EQ(intent["action"]["actionId"], "a-1");
    // One action may wait at a time; a second is refused until the first is answered or overtaken
    // by a snapshot.
    EXPECT_THROW(
        table.client.actionIntentFrame(ColorClashActionIntent::draw(u"player-2"_s, u"a-2"_s)),
        StateError);
    EXPECT_THROW(table.client.rematchRequestFrame(u"r-1"_s), StateError);

    // The answer names a-0 while a-1 is waiting, so it is ignored and the slot stays taken.
    EXPECT_FALSE(
        table.client.handleFrame(frameFrom(u"h"_s, table.host.actionRejectedFrame(u"a-0"_s))));
    ASSERT_TRUE(
        table.client.handleFrame(frameFrom(u"h"_s, table.host.actionRejectedFrame(u"a-1"_s))));
    EXPECT_EQ(table.client.lastRejectionReason(), u"invalid_action"_s);
    EXPECT_FALSE(table.client.pendingActionId().has_value());

    // The message is compared as well, which EXPECT_THROW cannot do. The action slot is free by
    // now, so the unfinished round is what stops the rematch.
    try {
        table.client.rematchRequestFrame(u"r-1"_s);
        FAIL();
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Wait for the current Color Clash round to finish."_s);
    }
    EXPECT_THROW(table.client.quickReactionFrame(u"e"_s, u"wow"_s), ArgumentError);
    // The event id is trimmed before it goes into the frame.
    EXPECT_EQ(table.client.quickReactionFrame(u" e "_s, u"oops"_s)["reactionEventId"], "e");
}

TEST(ColorClashLanClientBinding, ASnapshotPastThePendingActionsTurnSettlesIt)
{
    Table table;
    table.join();
    ASSERT_TRUE(table.engine.drawCard()); // player-2 is on turn
    // The client must hold the snapshot of player-2's turn before it acts, since the pending
    // action is measured against the turn held at that time.
    ASSERT_TRUE(table.client.handleFrame(frameFrom(u"h"_s, table.snapshotFor(u"me"_s))));
    const Json first =
        table.client.actionIntentFrame(ColorClashActionIntent::draw(u"player-2"_s, u"a-1"_s));
    // A snapshot of the same turn leaves it waiting.
    ASSERT_TRUE(table.client.handleFrame(frameFrom(u"h"_s, table.snapshotFor(u"me"_s))));
    EXPECT_EQ(table.client.pendingActionId(), u"a-1"_s);

    // The host applies it; its snapshot arrives before its answer.
    ASSERT_TRUE(table.host.handleFrame(frameFrom(u"me"_s, first)));
    // The answer is made now but delivered only after the snapshot, to bring the two in the less
    // usual order.
    const Json answer = table.host.actionAcceptedFrame(u"a-1"_s, u"me"_s);
    ASSERT_TRUE(table.client.handleFrame(frameFrom(u"h"_s, table.snapshotFor(u"me"_s))));
    EXPECT_FALSE(table.client.pendingActionId().has_value());

    // The seat acts again at once, and the late answer is not taken for the new action.
    EXPECT_NO_THROW(
        table.client.actionIntentFrame(ColorClashActionIntent::draw(u"player-2"_s, u"a-2"_s)));
    EXPECT_FALSE(table.client.handleFrame(frameFrom(u"h"_s, answer)));
    EXPECT_EQ(table.client.pendingActionId(), u"a-2"_s);
}

TEST(ColorClashLanClientBinding, ClosingAndPruningEndTheTable)
{
    Table table;
    table.join();
    // An action is left waiting so that the end of the table has to clear it too.
    table.client.actionIntentFrame(ColorClashActionIntent::draw(u"player-2"_s, u"a-1"_s));
    // The list of hosts to keep lacks h, so its room goes and the active table and pending action
    // go with it.
    table.client.pruneRoomsForHostDeviceIds({u"me"_s});
    EXPECT_FALSE(table.client.hasActiveTable());
    EXPECT_FALSE(table.client.pendingActionId().has_value());
    EXPECT_TRUE(table.client.rooms().isEmpty());

    Table closing;
    closing.join();
    // The closing frame comes from the right host but has another token, so it belongs to a
    // different room and must not end this one.
    Json stale = closing.host.roomClosedFrame();
    stale["roomToken"] = "older";
    EXPECT_FALSE(closing.client.handleFrame(frameFrom(u"h"_s, stale)));
    EXPECT_TRUE(closing.client.handleFrame(frameFrom(u"h"_s, closing.host.roomClosedFrame())));
    EXPECT_FALSE(closing.client.hasActiveTable());
    EXPECT_TRUE(closing.client.rooms().isEmpty());

    // Here the room is listed but not joined. Its host's closing frame removes the listing, while
    // the same frame from x does nothing.
    Table listed;
    listed.announcement();
    EXPECT_FALSE(listed.client.handleFrame(frameFrom(u"x"_s, listed.host.roomClosedFrame())));
    EXPECT_TRUE(listed.client.handleFrame(frameFrom(u"h"_s, listed.host.roomClosedFrame())));
    EXPECT_TRUE(listed.client.rooms().isEmpty());
}
