/*
 * Drives ColorClashLanHostBinding directly, with no network: each test hands it frames wrapped
 * with a sender's device id and checks the returned frame, bool or exception. Most tests use Room,
 * whose helpers build those frames. The binding works on the same engine the test holds, so a test
 * can move the table through either one and read the result from the engine's state. Order
 * matters: a device must join before its moves, rematches or reactions count, and a round must be
 * over before a rematch is taken.
 */
#include "application/colorclash/color_clash_lan_host_binding.h"
#include "application/colorclash/color_clash_session_controller.h"
#include "color_clash_moves.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/errors.h"

#include "support/game_frames.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

struct Room
{
    // Must stay declared before binding: members are initialised in declaration order, and binding
    // is constructed from engine.
    ColorClashSessionController engine{u"room"_s, ColorClashSessionController::documentedSeeds()};
    // The host holds player-1 from the start, so the first device to join gets player-2. The token
    // is padded on purpose: the frames below carry it without spaces and match because the binding
    // trims its own copy.
    ColorClashLanHostBinding binding{engine, std::nullopt, LanSeatMap({{u"host"_s, u"player-1"_s}}),
                                     u" token "_s};

    Json joinRequest(const std::optional<QString> &secret = std::nullopt,
                     const QString &token = u"token"_s) const
    {
        Json frame = LanGameProtocol::frameHeader(LanFrameType::joinRequest, u"room"_s, token);
        // Without a secret the field is left out altogether, which is how a device without an
        // invitation asks.
        if (secret)
            frame["joinSecret"] = *secret;
        frame["requestId"] = "room-dev-join-1";
        return frame;
    }

    Json seatFrame(const char16_t *type) const
    {
        return LanGameProtocol::frameHeader(type, u"room"_s, u"token"_s);
    }

    Json intentFrame(const ColorClashActionIntent &intent) const
    {
        Json frame = seatFrame(LanFrameType::actionIntent);
        frame["action"] = intent.toJson();
        return frame;
    }

    Json rematchFrame(int round, const QString &requestId = u"room-rematch-1"_s) const
    {
        Json frame = seatFrame(LanFrameType::rematchRequest);
        frame["requestId"] = requestId;
        frame["roundNumber"] = round;
        return frame;
    }

    // Gives the seat id when accepted and the rejection reason otherwise, so one comparison covers
    // both outcomes, such as "player-2" or "table_full".
    QString join(const QString &device)
    {
        const Json answer = binding.joinResponseFrameFor(frameFrom(device, joinRequest()));
        return answer["type"] == "join-accepted" ? answer["playerId"].get<QString>()
                                                 : answer["reason"].get<QString>();
    }

    // Every seat plays first-fit (the host through the engine, devices
    // through their frames) until the round is over.
    void finishRound()
    {
        // Numbers the actions a-1, a-2 and so on, because a repeated id would be acknowledged
        // without a move. It also caps the loop: a table that stops advancing ends at 3000 and
        // fails the phase check below.
        int n = 0;
        while (engine.state().phase == ColorClashPhase::playing && n < 3000) {
            const QString seat = engine.state().currentPlayer()->id;
            // Dereferenced below for every seat but the host's. That relies on robots playing
            // their turns inside the engine, so the table waits only on the host or a joined
            // device.
            const auto device = binding.playerIdsByDeviceId().deviceFor(seat);
            const auto intent = legalMove(engine.state(), seat, u"a-"_s + QString::number(++n));
            if (seat == u"player-1"_s)
                ASSERT_TRUE(engine.applyIntent(intent));
            else
                ASSERT_TRUE(binding.handleFrame(frameFrom(*device, intentFrame(intent))));
        }
        // A fatal assertion returns from this helper alone; the calling test carries on after it.
        ASSERT_EQ(engine.state().phase, ColorClashPhase::roundOver);
    }
};

} // namespace

TEST(ColorClashLanHostBinding, RoomFrameDescribesTheOpenedRoom)
{
    Room room;
    EXPECT_EQ(room.binding.roomToken(), u"token"_s);
    const Json frame = room.binding.roomFrame(u"host"_s, u"Desk"_s, u"Friday cards"_s);
    // Compared as text, so the order of the members counts as well as their values. The capacity
    // of 4 is the host plus three bots, while playerCount is 1 because robot seats are not
    // counted.
    EXPECT_EQ(compactJson(frame),
              R"({"type":"room","protocolVersion":1,"roomId":"room","roomToken":"token","room":)"
              R"({"id":"room","packageId":"color_clash","title":"Friday cards","hostName":"Desk",)"
              R"("playerCount":1,"capacity":4,"settings":{"cardsPerPlayer":7,"botCount":3,)"
              R"("matchTargetScore":250,"enableDrawPenalties":true},"hostDeviceId":"host"},)"
              R"("playerDeviceIds":{"player-1":"host"}})");
    // Binding the host's seat also marks it as remote controlled in the engine, which keeps the
    // robots from playing it.
    EXPECT_EQ(room.engine.remoteControlledPlayerIds(), QSet<QString>{u"player-1"_s});

    ColorClashSessionController engine(u"room"_s);
    // Blank values count as not given: a token is generated in place of the blank one, and the
    // room asks for no secret.
    ColorClashLanHostBinding fresh(engine, u"  "_s, {}, u"  "_s);
    EXPECT_TRUE(fresh.roomToken().startsWith(u"room-"_s));
    EXPECT_FALSE(fresh.joinSecret().has_value());
}

TEST(ColorClashLanHostBinding, SeatsGoInOrderAndAreKeptOnRejoin)
{
    Room room;
    EXPECT_EQ(room.join(u"a"_s), u"player-2"_s);
    EXPECT_EQ(room.join(u"b"_s), u"player-3"_s);
    EXPECT_EQ(room.join(u"c"_s), u"player-4"_s);
    EXPECT_EQ(room.join(u"d"_s), u"table_full"_s);
    // The table is full here, yet a gets its old seat back: an existing seat is looked up before a
    // free one is sought.
    EXPECT_EQ(room.join(u"a"_s), u"player-2"_s);
    // Unbinding returns the seat it freed, and that same seat goes to d, who was turned away
    // before.
    EXPECT_EQ(room.binding.unbindDevice(u"b"_s), u"player-3"_s);
    EXPECT_EQ(room.join(u"d"_s), u"player-3"_s);
    EXPECT_THROW(room.binding.unbindDevice(u"  "_s), ArgumentError);
    EXPECT_THROW(room.binding.bindDeviceToOpenSeat(u""_s), ArgumentError);

    // c is already seated, so this is a rejoin, and it still brings a full answer with the
    // snapshot as seen from c's own seat.
    const Json accepted = room.binding.joinResponseFrameFor(frameFrom(u"c"_s, room.joinRequest()));
    EXPECT_EQ(accepted["targetDeviceId"], "c");
    EXPECT_EQ(accepted["requestId"], "room-dev-join-1");
    EXPECT_EQ(accepted["snapshot"]["viewerPlayerId"], "player-4");
    EXPECT_EQ(accepted["playerDeviceIds"].size(), 4u);
}

TEST(ColorClashLanHostBinding, AJoiningDeviceNeverTakesTheHostsOwnSeat)
{
    // The host's identity was not ready when the room opened: no seat is bound.
    ColorClashSessionController engine(u"room"_s);
    // With an empty seat map player-1 has no device, but it stays reserved. Three devices
    // therefore fill the table and the fourth gets no seat.
    ColorClashLanHostBinding binding(engine, std::nullopt, {}, u"t"_s);
    EXPECT_EQ(binding.bindDeviceToOpenSeat(u"a"_s), u"player-2"_s);
    EXPECT_EQ(binding.bindDeviceToOpenSeat(u"b"_s), u"player-3"_s);
    EXPECT_EQ(binding.bindDeviceToOpenSeat(u"c"_s), u"player-4"_s);
    EXPECT_EQ(binding.bindDeviceToOpenSeat(u"d"_s), std::nullopt);
}

TEST(ColorClashLanHostBinding, JoinChecksRoomThenSecretThenSeats)
{
    ColorClashSessionController engine(u"room"_s);
    ColorClashLanHostBinding binding(engine, u" key "_s, LanSeatMap({{u"host"_s, u"player-1"_s}}),
                                     u"token"_s);
    // Used just to build requests. Its room id and token equal those of the binding under test, so
    // they pass the room check unless a test alters them.
    Room shape;
    auto reason = [&](const Json &request) {
        const Json answer = binding.joinResponseFrameFor(frameFrom(u"dev"_s, request));
        return answer["type"] == "join-accepted" ? u"accepted"_s : answer["reason"].get<QString>();
    };
    Json otherVersion = shape.joinRequest(u"key"_s);
    otherVersion["protocolVersion"] = 2;
    EXPECT_EQ(reason(otherVersion), u"invalid_room"_s);
    EXPECT_EQ(reason(shape.joinRequest(u"key"_s, u"stale"_s)), u"invalid_room"_s);
    EXPECT_EQ(reason(shape.joinRequest()), u"invite_required"_s);
    // The host's own " key " was trimmed when the binding was built, but the secret in a request
    // is compared as sent, so a trailing space fails.
    EXPECT_EQ(reason(shape.joinRequest(u"key "_s)), u"invite_required"_s);
    EXPECT_EQ(reason(shape.joinRequest(u"key"_s)), u"accepted"_s);
    const Json rejected = binding.joinResponseFrameFor(frameFrom(u"dev2"_s, shape.joinRequest()));
    EXPECT_EQ(rejected["targetDeviceId"], "dev2");
    EXPECT_EQ(rejected["requestId"], "room-dev-join-1");
}

TEST(ColorClashLanHostBinding, ActionIntentsAreCheckedAndAppliedOnce)
{
    Room room;
    room.join(u"a"_s);
    ASSERT_TRUE(room.engine.drawCard()); // the robots stop at player-2, now a device's seat
    ASSERT_EQ(room.engine.state().currentPlayer()->id, u"player-2"_s);

    const auto intent = ColorClashActionIntent::draw(u"player-2"_s, u"room-action-x-1"_s);
    // The host's device is seated at player-1 but sends a move for player-2. A move for another's
    // seat throws, whereas a move the rules refuse returns false.
    EXPECT_THROW(room.binding.handleFrame(frameFrom(u"host"_s, room.intentFrame(intent))),
                 StateError);
    EXPECT_EQ(room.engine.state().currentPlayer()->id, u"player-2"_s);

    Json missing = room.seatFrame(LanFrameType::actionIntent);
    EXPECT_THROW(room.binding.handleFrame(frameFrom(u"a"_s, missing)), FormatError);

    ASSERT_TRUE(room.binding.handleFrame(frameFrom(u"a"_s, room.intentFrame(intent))));
    const int afterFirst = room.engine.state().turnSequence;
    // The same id again is answered with true but leaves turnSequence as it was, so a device that
    // missed the first answer can resend without moving twice.
    EXPECT_TRUE(room.binding.handleFrame(frameFrom(u"a"_s, room.intentFrame(intent))));
    EXPECT_EQ(room.engine.state().turnSequence, afterFirst);

    // A refused move is not taken and not remembered.
    const auto notOnTurn = ColorClashActionIntent::pass(u"player-2"_s, u"room-action-x-2"_s);
    EXPECT_FALSE(room.binding.handleFrame(frameFrom(u"a"_s, room.intentFrame(notOnTurn))));

    // After leaving and joining again the same id counts as new.
    ASSERT_TRUE(
        room.binding.handleFrame(frameFrom(u"a"_s, room.seatFrame(LanFrameType::leaveRequest))));
    room.join(u"a"_s);
    // The leave let the robots play on to the host's turn, so the host has to move again before
    // player-2 is on turn.
    ASSERT_TRUE(room.engine.drawCard());
    ASSERT_EQ(room.engine.state().currentPlayer()->id, u"player-2"_s);
    const int before = room.engine.state().turnSequence;
    ASSERT_TRUE(room.binding.handleFrame(frameFrom(u"a"_s, room.intentFrame(intent))));
    EXPECT_GT(room.engine.state().turnSequence, before);

    // This intent's id was just accepted, so a mere repeat would return true. False shows that the
    // room token is checked before repeats are.
    Json staleRoom = room.intentFrame(intent);
    staleRoom["roomToken"] = "old";
    EXPECT_FALSE(room.binding.handleFrame(frameFrom(u"a"_s, staleRoom)));
}

TEST(ColorClashLanHostBinding, ALeavingDeviceOnTurnHandsItsSeatToARobot)
{
    Room room;
    room.join(u"a"_s);
    ASSERT_TRUE(room.engine.drawCard());
    ASSERT_EQ(room.engine.state().currentPlayer()->id, u"player-2"_s);
    ASSERT_TRUE(
        room.binding.handleFrame(frameFrom(u"a"_s, room.seatFrame(LanFrameType::leaveRequest))));
    // The robots run on from the vacated seat until the host is on turn, unless one of them ends
    // the round first; either outcome is right.
    EXPECT_TRUE(room.engine.state().isLocalTurn() ||
                room.engine.state().phase == ColorClashPhase::roundOver);
    EXPECT_FALSE(
        room.binding.handleFrame(frameFrom(u"a"_s, room.seatFrame(LanFrameType::leaveRequest))));
}

TEST(ColorClashLanHostBinding, RematchesStartTheNextRoundOnceAndANewMatchAfterAWin)
{
    Room room;
    room.join(u"a"_s);
    EXPECT_FALSE(room.binding.handleFrame(frameFrom(u"a"_s, room.rematchFrame(1))));
    room.finishRound();
    // Each of these three frames has one fault: b has no seat, round 0 is not the round that
    // ended, and the request id is blank.
    EXPECT_FALSE(room.binding.handleFrame(frameFrom(u"b"_s, room.rematchFrame(1))));
    EXPECT_FALSE(room.binding.handleFrame(frameFrom(u"a"_s, room.rematchFrame(0))));
    Json blank = room.rematchFrame(1, u"  "_s);
    EXPECT_FALSE(room.binding.handleFrame(frameFrom(u"a"_s, blank)));
    ASSERT_TRUE(room.binding.handleFrame(frameFrom(u"a"_s, room.rematchFrame(1))));
    EXPECT_EQ(room.engine.state().roundNumber, 2);
    EXPECT_EQ(room.engine.state().phase, ColorClashPhase::playing);
    // A resend still names round 1 although round 2 is being played. It is acknowledged, and no
    // third round is dealt.
    EXPECT_TRUE(room.binding.handleFrame(frameFrom(u"a"_s, room.rematchFrame(1))));
    EXPECT_EQ(room.engine.state().roundNumber, 2);

    // A target of 100 instead of 250 makes for a shorter match; the loop below allows it 60
    // rounds.
    room.engine.startDemoGame({5, 3, 100, true});
    room.join(u"a"_s);
    for (int round = 0; round < 60 && !room.engine.state().matchWinnerPlayerId; ++round) {
        room.finishRound();
        // Once there is a winner no round is started here, so the match stays ended for the
        // rematch frame to act on.
        if (!room.engine.state().matchWinnerPlayerId) {
            ASSERT_TRUE(room.engine.startNextRound());
        }
    }
    ASSERT_TRUE(room.engine.state().matchWinnerPlayerId.has_value());
    const int ended = room.engine.state().roundNumber;
    // Needs a fresh request id, as the default one was accepted earlier. Going back to round 1
    // with no winner tells a new match from a next round.
    ASSERT_TRUE(room.binding.handleFrame(frameFrom(u"a"_s, room.rematchFrame(ended, u"again"_s))));
    EXPECT_EQ(room.engine.state().roundNumber, 1);
    EXPECT_FALSE(room.engine.state().matchWinnerPlayerId.has_value());
}

TEST(ColorClashLanHostBinding, ReactionsAreRelayedOnlyForSeatedDevicesAndKnownIds)
{
    Room room;
    room.join(u"a"_s);
    auto reaction = [&](const QString &device, const char *id, const char *event) {
        Json frame = room.seatFrame(LanFrameType::quickReaction);
        frame["reactionId"] = id;
        frame["reactionEventId"] = event;
        return room.binding.quickReactionFrameFor(frameFrom(device, frame));
    };
    // Both ids are padded and come out trimmed in the relay. The frame names no player: player-2
    // is taken from the sender's seat.
    const auto relay = reaction(u"a"_s, " nice ", " e1 ");
    ASSERT_TRUE(relay.has_value());
    EXPECT_EQ(compactJson(*relay),
              R"({"type":"quick-reaction","protocolVersion":1,"roomId":"room","roomToken":"token",)"
              R"("playerId":"player-2","reactionId":"nice","reactionEventId":"e1"})");
    EXPECT_FALSE(reaction(u"stranger"_s, "nice", "e1").has_value());
    EXPECT_FALSE(reaction(u"a"_s, "boo", "e1").has_value());
    EXPECT_FALSE(reaction(u"a"_s, "oops", " ").has_value());
    // Called directly, the builder throws for an unknown seat, an unknown reaction or a blank
    // event id, where a device's bad frame above merely yields no relay.
    EXPECT_THROW(room.binding.quickReactionFrame(u"player-9"_s, u"e"_s, u"nice"_s), ArgumentError);
    EXPECT_THROW(room.binding.quickReactionFrame(u"player-1"_s, u"e"_s, u"wow"_s), ArgumentError);
    EXPECT_THROW(room.binding.quickReactionFrame(u"player-1"_s, u" "_s, u"nice"_s), ArgumentError);
}
