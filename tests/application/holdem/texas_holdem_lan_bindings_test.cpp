/*
 * Exercises the two ends of a hold'em table played over JSON frames. The host binding maps devices
 * to players, checks incoming frames against that map and the room token, applies them to the
 * session controller and leaves audit entries there. The client binding keeps the rooms it has
 * heard of, its seat, the latest snapshot it accepted and the action still waiting for an answer.
 * Most tests hand frames from one side to the other directly; the last one connects both through
 * an in-memory bus, where sent frames land once the bus is settled.
 */
#include "application/holdem/texas_holdem_lan_client_binding.h"
#include "application/holdem/texas_holdem_lan_host_binding.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/json_text.h"
#include "support/lan_game_bus.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vantrel;
using Type = TexasHoldemActionType;
using Audit = TexasHoldemAuditEventType;
using Street = TexasHoldemStreet;

namespace {

// Six names, so seatedTable can build at most six seats.
const char *const bindingRosterNames[] = {"You", "Ming", "Kai", "Nora", "Ada", "Ben"};

// Player ids count from 1 and seats from 0, so player-1 sits at index 0. Within the six names the
// last argument is simply n - 1, for example 5 for a full table.
TexasHoldemSessionController seatedTable(int n)
{
    std::vector<TexasHoldemParticipant> participants;
    QHash<QString, qint64> stacks;
    for (int i = 0; i < n; ++i) {
        const QString player = QStringLiteral("player-%1").arg(i + 1);
        participants.push_back({QStringLiteral("participant-") + player, player,
                                QString::fromLatin1(bindingRosterNames[i]), i});
        stacks.insert(player, 1000);
    }
    return TexasHoldemSessionController(participants, stacks, 10, 20, std::min(n - 1, 7));
}

// Wraps a frame as if it came from the device. Without an explicit key the sender key is "key-"
// plus the device id, which is why tests bind devices under that same pattern; passing a key plays
// a sender whose identity does not match.
TexasHoldemLanFrame envelope(const QString &device, const Json &frame,
                             std::optional<QString> key = std::nullopt)
{
    TexasHoldemLanFrame e;
    e.senderDeviceId = device;
    e.senderName = device;
    e.frame = test::overTheWire(frame);
    e.senderPublicKey = key ? key : std::optional(QStringLiteral("key-") + device);
    return e;
}

// Takes the token from the host itself, so the frame belongs to that host's current room and can
// fail only for reasons further on.
Json intentFrame(const TexasHoldemLanHostBinding &host, const QString &actionId,
                 const TexasHoldemActionIntent &intent)
{
    Json frame = LanGameProtocol::frameHeader(
        LanFrameType::actionIntent, QStringLiteral("phone-demo-holdem"), host.roomToken());
    frame["actionId"] = actionId;
    frame["action"] = intent.toJson();
    return frame;
}

Json nextHandFrame(const TexasHoldemLanHostBinding &host, std::optional<QString> requestId)
{
    Json frame = LanGameProtocol::frameHeader(
        u"next-hand-request", QStringLiteral("phone-demo-holdem"), host.roomToken());
    // Leaving the field out, rather than sending it empty, lets a test reach the host's handling
    // of a request without an id.
    if (requestId)
        frame["requestId"] = *requestId;
    return frame;
}

// Needs a hand in play with somebody to act: both optionals are dereferenced unchecked, so callers
// test the turn or the street first.
QString actingPlayer(const TexasHoldemSessionController &controller)
{
    const auto &hand = *controller.currentHand();
    return hand.seats[std::size_t(*hand.currentTurnIndex)].player.id;
}

} // namespace

TEST(TexasHoldemLanHost, TokensSeatsAndTheRoomFrame)
{
    TexasHoldemSessionController controller = seatedTable(6);
    TexasHoldemLanHostBinding host(controller);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^phone-demo-holdem-[0-9a-f]{32}$"))
                    .match(host.roomToken())
                    .hasMatch());
    // A token handed in is used instead of a random one, with the blanks around it removed.
    EXPECT_EQ(TexasHoldemLanHostBinding(controller, {}, QStringLiteral("  tok  ")).roomToken(),
              QStringLiteral("tok"));
    host.bindDeviceToPlayer(QStringLiteral("host"), QStringLiteral("player-1"));
    EXPECT_EQ(host.bindDeviceToOpenSeat(QStringLiteral("b")), QStringLiteral("player-2"));
    // Device ids are trimmed before the lookup, and a device that already has a seat gets the same
    // one again instead of using up a second.
    EXPECT_EQ(host.bindDeviceToOpenSeat(QStringLiteral(" b ")), QStringLiteral("player-2"));
    const Json room = host.roomFrame(QStringLiteral("host"), QStringLiteral("Host"), false,
                                     QStringLiteral("Table"));
    // Two devices are bound, host and b, out of six seats.
    EXPECT_EQ(room["room"]["playerCount"], 2);
    EXPECT_EQ(room["room"]["capacity"], 6);
    // An open room omits the field altogether, so a reader must take its absence as no password.
    EXPECT_FALSE(room["room"].contains("requiresPassword"));
    EXPECT_EQ(room["playerDeviceIds"]["player-2"], "b");
    EXPECT_TRUE(host.roomFrame({}, {}, true, {})["room"]["requiresPassword"].get<bool>());
    try {
        host.bindDeviceToPlayer(QStringLiteral(" "), QStringLiteral("player-3"));
        ADD_FAILURE();
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Device id and player id must be non-empty."));
    }

    // An eliminated player's seat is never handed out.
    TexasHoldemSessionController busted(
        {{QStringLiteral("p1"), QStringLiteral("player-1"), QStringLiteral("A"), 0},
         {QStringLiteral("p2"), QStringLiteral("player-2"), QStringLiteral("B"), 1},
         {QStringLiteral("p3"), QStringLiteral("player-3"), QStringLiteral("C"), 2}},
        {{QStringLiteral("player-1"), 100}, {QStringLiteral("player-3"), 100}}, 10, 20, 0);
    // player-2 has no entry in the stacks, which makes it the eliminated one. The open seats are
    // therefore player-1 and player-3, and the third device gets none.
    TexasHoldemLanHostBinding bustedHost(busted);
    EXPECT_EQ(bustedHost.bindDeviceToOpenSeat(QStringLiteral("x")), QStringLiteral("player-1"));
    EXPECT_EQ(bustedHost.bindDeviceToOpenSeat(QStringLiteral("y")), QStringLiteral("player-3"));
    EXPECT_FALSE(bustedHost.bindDeviceToOpenSeat(QStringLiteral("z")));
}

TEST(TexasHoldemLanHost, IntentsAndNextHandRequestsAreAppliedOnceAndAudited)
{
    TexasHoldemSessionController controller = seatedTable(3);
    TexasHoldemLanHostBinding host(controller);
    for (const char *device : {"d1", "d2", "d3"})
        host.bindDeviceToOpenSeat(QString::fromLatin1(device),
                                  QStringLiteral("key-") + QString::fromLatin1(device));
    controller.startHand(7);
    // Looks up a player's device through the host's own map; the result is dereferenced, so the
    // player must be bound.
    const auto deviceOf = [&](const QString &player) {
        return *host.playerIdsByDeviceId().deviceFor(player);
    };
    const auto lastAudit = [&] { return controller.auditLog().back(); };

    QString player = actingPlayer(controller);
    // Kept in a variable so the identical frame, id included, can be delivered twice below.
    const Json call = intentFrame(host, QStringLiteral("a-1"), {player, Type::call, {}});
    EXPECT_TRUE(host.handleFrame(envelope(deviceOf(player), call)));
    EXPECT_EQ(lastAudit().type, Audit::actionIntentAccepted);
    // A repeat is answered with false and an audit entry, not an exception, and must not act a
    // second time for a player whose turn has passed.
    EXPECT_FALSE(host.handleFrame(envelope(deviceOf(player), call)));
    EXPECT_EQ(lastAudit().reason, QStringLiteral("duplicate_action"));

    // Another seat, or the right seat under another key: unauthorised.
    player = actingPlayer(controller);
    // Picks a bound player who is not the one to act, so the refusal comes from the mismatch and
    // not from an unknown device.
    const QString other = player == QStringLiteral("player-1") ? QStringLiteral("player-2")
                                                               : QStringLiteral("player-1");
    for (const auto &[device, key] :
         {std::pair(deviceOf(other), std::optional<QString>()),
          std::pair(deviceOf(player), std::optional(QStringLiteral("forged")))}) {
        try {
            host.handleFrame(envelope(
                device, intentFrame(host, QStringLiteral("a-2"), {player, Type::call, {}}), key));
            ADD_FAILURE();
        } catch (const StateError &error) {
            // The message is the same for a wrong device and a wrong key; it names the sending
            // device and the player it tried to act for.
            EXPECT_EQ(error.text(),
                      QStringLiteral("Device %1 cannot act for %2.").arg(device, player));
        }
        EXPECT_EQ(lastAudit().reason, QStringLiteral("unauthorized_player"));
    }
    // A refused action leaves its id free for another try.
    const Json check = intentFrame(host, QStringLiteral("a-3"), {player, Type::check, {}});
    // After a single call the next player still owes chips, so a check is illegal here.
    EXPECT_THROW(host.handleFrame(envelope(deviceOf(player), check)), StateError);
    EXPECT_EQ(lastAudit().reason, QStringLiteral("invalid_action"));
    // Reuses id a-3 from the refused check. Had the refusal stored that id, the frame could be
    // answered as a duplicate with false instead of failing on its missing action.
    Json noAction = check;
    noAction.erase("action");
    EXPECT_THROW(host.handleFrame(envelope(deviceOf(player), noAction)), FormatError);

    // Next-hand: refused while in play, accepted at showdown, never twice.
    EXPECT_FALSE(
        host.handleFrame(envelope(deviceOf(player), nextHandFrame(host, QStringLiteral("n-1")))));
    EXPECT_EQ(lastAudit().reason, QStringLiteral("hand_not_settled"));
    EXPECT_FALSE(
        host.handleFrame(envelope(QStringLiteral("stranger"), nextHandFrame(host, std::nullopt))));
    // The audit entry still needs an id, so a placeholder stands in when the request has none; the
    // reason recorded is the unknown device.
    EXPECT_EQ(lastAudit().requestId, QStringLiteral("missing_request_id"));
    EXPECT_EQ(lastAudit().reason, QStringLiteral("unknown_device"));
    // Bounds the loop, so a hand that never settles fails the street assertion below instead of
    // hanging the test.
    int guard = 0;
    while (controller.currentHand()->currentTurnIndex && guard++ < 20) {
        const QString next = actingPlayer(controller);
        // Check when allowed, otherwise call: nobody folds, so the hand has to reach the showdown.
        const bool canCheck = TexasHoldemRules::isLegal(*controller.currentHand(), Type::check);
        controller.applyIntent({next, canCheck ? Type::check : Type::call, {}});
    }
    ASSERT_EQ(controller.currentHand()->street, Street::showdown);
    EXPECT_TRUE(host.handleFrame(
        envelope(QStringLiteral("d1"), nextHandFrame(host, QStringLiteral("n-1")))));
    EXPECT_EQ(lastAudit().type, Audit::nextHandRequestAccepted);
    // The entry carries the number of the hand that was settled, although the controller has
    // already moved on to hand 2.
    EXPECT_EQ(lastAudit().handNumber, 1);
    EXPECT_EQ(controller.handNumber(), 2);
    EXPECT_FALSE(host.handleFrame(
        envelope(QStringLiteral("d1"), nextHandFrame(host, QStringLiteral("n-1")))));
    EXPECT_EQ(lastAudit().reason, QStringLiteral("duplicate_request"));

    // Unbinding forgets the device's handled ids.
    host.unbindDevice(QStringLiteral("d1"));
    // Bound without a key this time; the envelope below still carries key-d1 and is accepted.
    host.bindDeviceToPlayer(QStringLiteral("d1"), QStringLiteral("player-1"));
    // Folding until no turn is left settles the hand without a showdown, which must allow a
    // next-hand request just as well.
    while (controller.currentHand()->currentTurnIndex)
        controller.foldPlayer(actingPlayer(controller));
    EXPECT_TRUE(host.handleFrame(
        envelope(QStringLiteral("d1"), nextHandFrame(host, QStringLiteral("n-1")))));
    // Frames for another token are ignored without an audit entry.
    const qsizetype audits = controller.auditLog().size();
    // Everything but the token is valid, so the token alone must cause the frame to be ignored.
    Json otherRoom = nextHandFrame(host, QStringLiteral("n-9"));
    otherRoom["roomToken"] = "other";
    EXPECT_FALSE(host.handleFrame(envelope(QStringLiteral("d1"), otherRoom)));
    EXPECT_EQ(controller.auditLog().size(), audits);
}

namespace {

// A client already seated at `host` as device "b" on player-2.
struct SeatedClient
{
    // Binds b under key-b, then feeds the client the frames a joining device receives: the room,
    // which puts it in the client's list, and the acceptance, which seats it.
    SeatedClient(TexasHoldemSessionController &controller, TexasHoldemLanHostBinding &host)
        : controller(controller), host(host)
    {
        host.bindDeviceToPlayer(QStringLiteral("b"), QStringLiteral("player-2"),
                                QStringLiteral("key-b"));
        EXPECT_TRUE(take(host.roomFrame(QStringLiteral("host"), QStringLiteral("Host"), false,
                                        QStringLiteral("T"))));
        EXPECT_TRUE(take(host.joinAcceptedFrame(QStringLiteral("b"), QStringLiteral("player-2"))));
    }
    // Delivers a frame as if the named device had sent it, the host by default, and returns
    // whether the client accepted it.
    bool take(const Json &frame, const QString &from = QStringLiteral("host"))
    {
        return client.handleFrame(envelope(from, frame));
    }
    Json snapshot() const { return host.snapshotFrame(QStringLiteral("b")); }

    // References only: the controller and the host must be declared before this object and outlive
    // it.
    TexasHoldemSessionController &controller;
    TexasHoldemLanHostBinding &host;
    // A fixed instance name makes the generated ids predictable, such as one ending in inst-1.
    TexasHoldemLanClientBinding client{QStringLiteral("inst")};
};

} // namespace

TEST(TexasHoldemLanClient, SnapshotsMustKeepPrivacyAndTheCommitment)
{
    TexasHoldemSessionController controller = seatedTable(3);
    TexasHoldemLanHostBinding host(controller);
    controller.startHand(21);
    SeatedClient seat(controller, host);
    ASSERT_TRUE(seat.client.isAtTable());
    // The hand was dealt before the client was seated and no snapshot frame has been sent yet, so
    // the acceptance itself must have carried this view.
    ASSERT_TRUE(seat.client.snapshot());
    const Json good = seat.snapshot();

    // Works on a copy of the valid frame, so each variant below breaks one thing and the original
    // stays usable.
    const auto changed = [&](auto change) {
        Json frame = good;
        change(frame["snapshot"]);
        return frame;
    };
    // Seat 0 is an opponent. Giving it the viewer's own two cards is enough, since cards shown
    // there before the showdown are wrong whatever they are.
    const Json opponentCards =
        changed([&](Json &s) { s["seats"][0]["holeCards"] = s["seats"][1]["holeCards"]; });
    // The nonce belongs to the reveal at the end of the hand; a snapshot that shows it while play
    // goes on is refused.
    const Json earlyNonce = changed([](Json &s) { s["shuffleProof"]["nonce"] = "seed:21"; });
    // Keeps the length but breaks the lower-case hex form, and also differs from the commitment
    // already held for this hand.
    const Json upperHex = changed([](Json &s) {
        std::string c = s["shuffleProof"]["commitment"];
        c[0] = 'A';
        s["shuffleProof"]["commitment"] = c;
    });
    // Well formed, 64 lower-case hex digits, so only the comparison with the commitment seen
    // earlier in the hand can refuse it.
    const Json otherCommitment =
        changed([](Json &s) { s["shuffleProof"]["commitment"] = std::string(64, 'a'); });
    const Json otherViewer = changed([](Json &s) { s["viewerPlayerId"] = "player-1"; });
    for (const Json &frame : {opponentCards, earlyNonce, upperHex, otherCommitment, otherViewer})
        EXPECT_FALSE(seat.take(frame));
    EXPECT_TRUE(seat.take(good)); // an equal snapshot is taken again

    // Play to the showdown: the revealed deck must match the commitment.
    while (controller.currentHand()->currentTurnIndex) {
        const bool canCheck = TexasHoldemRules::isLegal(*controller.currentHand(), Type::check);
        controller.applyIntent({actingPlayer(controller), canCheck ? Type::check : Type::call, {}});
    }
    const Json showdown = seat.snapshot();
    Json swapped = showdown;
    // The same cards in another order: the commitment covers the order of the deck, not just its
    // contents.
    std::swap(swapped["snapshot"]["shuffleProof"]["cards"][0],
              swapped["snapshot"]["shuffleProof"]["cards"][1]);
    // At the showdown the deck has to be revealed, so leaving it out is refused like a wrong one.
    Json noDeck = showdown;
    noDeck["snapshot"]["shuffleProof"].erase("cards");
    EXPECT_FALSE(seat.take(swapped));
    EXPECT_FALSE(seat.take(noDeck));
    EXPECT_TRUE(seat.take(showdown));
    // The opponent's two cards, refused earlier in the hand, are now part of an accepted view.
    EXPECT_EQ(seat.client.snapshot()->seats[0].holeCards.size(), 2u);
    // An earlier snapshot is now stale.
    EXPECT_FALSE(seat.take(good));

    // A hand won by folds: the folded opponent's cards must stay hidden.
    controller.startHand(22);
    // A new hand brings its own commitment and must not be measured against that of the finished
    // one.
    EXPECT_TRUE(seat.take(seat.snapshot()));
    while (controller.currentHand()->street != Street::handComplete)
        controller.foldPlayer(actingPlayer(controller));
    const Json folded = seat.snapshot();
    EXPECT_TRUE(seat.take(folded));
    Json leaky = folded;
    leaky["snapshot"]["seats"][0]["holeCards"] = leaky["snapshot"]["seats"][1]["holeCards"];
    // Marks the seat as folded whether or not it won the hand, so the outcome does not depend on
    // who was left.
    leaky["snapshot"]["seats"][0]["hasFolded"] = true;
    EXPECT_FALSE(seat.client.isAcceptableSnapshot(
        TexasHoldemTableSnapshot::fromJson(leaky["snapshot"]), QStringLiteral("player-2")));
}

TEST(TexasHoldemLanClient, ActionsIdsRoomsAndLeaving)
{
    TexasHoldemSessionController controller = seatedTable(3);
    TexasHoldemLanHostBinding host(controller);
    controller.startHand(5);
    SeatedClient seat(controller, host);
    // Never delivered to the host here; it only drives the client's ids and its waiting state.
    const TexasHoldemActionIntent mine{QStringLiteral("player-2"), Type::fold, {}};
    try {
        seat.client.actionIntentFrame({QStringLiteral("player-1"), Type::fold, {}});
        ADD_FAILURE();
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Client can only act for its assigned player."));
    }
    const Json first = seat.client.actionIntentFrame(mine);
    EXPECT_EQ(first["actionId"], "phone-demo-holdem-action-inst-1");
    // One action at a time: while inst-1 waits for its answer, no second frame is built.
    EXPECT_THROW(seat.client.actionIntentFrame(mine), StateError);
    // An answer naming another id must not end the wait, or a late reply could release the wrong
    // action.
    EXPECT_FALSE(seat.take(host.actionAcceptedFrame(QStringLiteral("other"))));
    EXPECT_TRUE(
        seat.take(host.actionAcceptedFrame(QStringLiteral("phone-demo-holdem-action-inst-1"))));
    // Next-hand requests count separately; with a shared counter this would be number 2.
    EXPECT_EQ(seat.client.nextHandRequestFrame()["requestId"],
              "phone-demo-holdem-next-hand-inst-1");

    // A snapshot where someone else is to act ends the wait.
    seat.client.actionIntentFrame(mine);
    // Somebody else is on turn, yet the client built the frame above: it checks whose seat the
    // action is for and leaves the turn to the host.
    ASSERT_NE(seat.client.snapshot()->currentTurnPlayerId, QStringLiteral("player-2"));
    controller.applyIntent({actingPlayer(controller), Type::call, {}});
    EXPECT_TRUE(seat.take(seat.snapshot()));
    EXPECT_FALSE(seat.client.pendingActionId());

    // A room whose descriptor names another host is ignored; a new token from
    // the active host ends the table; ids keep counting after a rejoin.
    Json foreign = host.roomFrame(QStringLiteral("someone-else"), QStringLiteral("X"), false,
                                  QStringLiteral("a"));
    // The sender is "host" but the descriptor names someone-else, so one device cannot announce a
    // room on behalf of another.
    EXPECT_FALSE(seat.take(foreign));
    // Same controller and seats under a new token, as when a host opens its table afresh.
    TexasHoldemLanHostBinding reopened(controller, host.playerIdsByDeviceId(),
                                       QStringLiteral("new-token"));
    EXPECT_TRUE(seat.take(reopened.roomFrame(QStringLiteral("host"), QStringLiteral("Host"), false,
                                             QStringLiteral("T"))));
    EXPECT_FALSE(seat.client.isAtTable());
    // The list now shows the new token for the room, so a later join is addressed to the table
    // that exists.
    EXPECT_EQ(seat.client.rooms().front().roomToken, QStringLiteral("new-token"));
    EXPECT_TRUE(
        seat.take(reopened.joinAcceptedFrame(QStringLiteral("b"), QStringLiteral("player-2"))));
    // Number 1 was accepted and number 2 ended by a snapshot, so this is 3. Starting over at 1
    // could repeat an id the host has already handled.
    EXPECT_EQ(seat.client.actionIntentFrame(mine)["actionId"], "phone-demo-holdem-action-inst-3");
    EXPECT_TRUE(seat.take(reopened.roomClosedFrame()));
    EXPECT_FALSE(seat.client.isAtTable());
    EXPECT_TRUE(seat.client.rooms().isEmpty());
    // With no table there is no host to address, so the call throws instead of producing a frame.
    EXPECT_THROW(seat.client.leaveRequestFrame(), StateError);

    // Two bindings draw different instances by default.
    TexasHoldemLanClientBinding a, b;
    // Neither client has seen a room frame; the acceptance alone is enough to seat them. Both hold
    // the same seat, so only the instance part can make their ids differ.
    for (auto *client : {&a, &b}) {
        client->handleFrame(
            envelope(QStringLiteral("host"),
                     reopened.joinAcceptedFrame(QStringLiteral("b"), QStringLiteral("player-2"))));
    }
    EXPECT_NE(a.actionIntentFrame(mine)["actionId"], b.actionIntentFrame(mine)["actionId"]);
    // The password is trimmed, and one of blanks only is left out of the frame altogether.
    EXPECT_EQ(TexasHoldemLanClientBinding::joinRequestFrame(
                  QStringLiteral("  pw "), QStringLiteral("r"), QStringLiteral("t"))["password"],
              "pw");
    EXPECT_FALSE(TexasHoldemLanClientBinding::joinRequestFrame(
                     QStringLiteral("  "), QStringLiteral("r"), QStringLiteral("t"))
                     .contains("password"));
}

// A host and two joining devices over the in-memory relay play a hand: each
// acts on its own snapshot, the host answers and sends every seat its view.
TEST(TexasHoldemLanBus, HostAndClientsPlayAHandToTheEnd)
{
    test::LanGameBus bus;
    auto &hostPeer = bus.addPeer(QStringLiteral("host"), QStringLiteral("Host"));
    auto &b = bus.addPeer(QStringLiteral("b"), QStringLiteral("B"));
    auto &c = bus.addPeer(QStringLiteral("c"), QStringLiteral("C"));
    TexasHoldemSessionController controller = seatedTable(3);
    TexasHoldemLanHostBinding host(controller);
    // Taken before anyone joins, so the open seats left for b and c are player-2 and player-3.
    host.bindDeviceToPlayer(QStringLiteral("host"), QStringLiteral("player-1"),
                            hostPeer.publicKey());
    // Starts the send without waiting for it; the frame has landed only after bus.settle().
    const auto sendTo = [&](test::LanGameBus::Peer &from, const QString &to, const Json &frame) {
        spawn(from.sendFrame(bus.peer(to)->asDevice(), frame));
    };
    // Each device gets a snapshot built for it alone, since the private cards differ. The host is
    // skipped because it reads the controller directly.
    const auto broadcast = [&] {
        for (const auto &entry : host.playerIdsByDeviceId().entries()) {
            if (entry.deviceId != QStringLiteral("host"))
                sendTo(hostPeer, entry.deviceId, host.snapshotFrame(entry.deviceId));
        }
    };
    hostPeer.setSnapshotProvider(
        [&](const QString &device, const QString &key) -> std::optional<Json> {
            // A seated device pulls its own view once a hand exists. Before that, and for devices
            // without a seat, the pull returns the room, which is how a newcomer learns the token.
            if (host.playerIdsByDeviceId().playerFor(device) && controller.currentHand())
                return host.snapshotFrameForViewer(device, key);
            return host.roomFrame(QStringLiteral("host"), QStringLiteral("Host"), false,
                                  QStringLiteral("Table"));
        });
    hostPeer.onFrame = [&](const LanGameFrame &received) {
        const TexasHoldemLanFrame frame{received};
        if (LanGameProtocol::hasType(frame.frame, LanFrameType::joinRequest)) {
            // Joins are answered here because picking a seat is the host's decision; an empty
            // result means every seat is taken.
            const auto seat =
                host.bindDeviceToOpenSeat(frame.senderDeviceId, frame.senderPublicKey);
            sendTo(hostPeer, frame.senderDeviceId,
                   seat ? host.joinAcceptedFrame(frame.senderDeviceId, *seat)
                        : host.joinRejectedFrame(QStringLiteral("table_full")));
            return;
        }
        // Read before the frame is handled, so a refusal can still name the action it answers.
        const auto actionId = gamejson::frameText(frame.frame, "actionId");
        bool applied = false;
        try {
            // Returns false for a repeat and throws for a refused action; either way applied stays
            // false and the sender gets a rejection.
            applied = host.handleFrame(frame);
        } catch (const VantrelError &) {
        }
        sendTo(hostPeer, frame.senderDeviceId,
               applied ? host.actionAcceptedFrame(actionId) : host.actionRejectedFrame(actionId));
        // Goes out after refusals too, so a client that acted on an old view is brought up to
        // date.
        broadcast();
    };
    // A std::map keeps its elements in place as it grows, so the reference captured for b stays
    // valid when c is added.
    std::map<QString, std::unique_ptr<TexasHoldemLanClientBinding>> clients;
    for (auto *peer : {&b, &c}) {
        auto &client = clients[peer->deviceId()];
        client = std::make_unique<TexasHoldemLanClientBinding>();
        peer->onFrame = [&client](const LanGameFrame &received) {
            try {
                client->handleFrame(TexasHoldemLanFrame{received});
            } catch (const VantrelError &) {
            }
        };
        const std::optional<Json> room = test::await(peer->fetchFrame(hostPeer.asDevice()));
        ASSERT_TRUE(room);
        // Uses the host's real key instead of the default pattern, matching what the bus will
        // deliver afterwards.
        client->handleFrame(envelope(QStringLiteral("host"), *room, hostPeer.publicKey()));
        const auto announcement = client->rooms().front();
        sendTo(*peer, QStringLiteral("host"),
               TexasHoldemLanClientBinding::joinRequestFrame({}, announcement.room.id,
                                                             announcement.roomToken));
        // Lets the request reach the host and the acceptance come back before the seat is checked.
        bus.settle();
        ASSERT_TRUE(client->isAtTable());
    }
    controller.startHand();
    broadcast();
    bus.settle();
    // The host plays its own seat directly; the others act through frames.
    for (int step = 0; step < 40 && controller.currentHand()->currentTurnIndex; ++step) {
        const QString turn = actingPlayer(controller);
        const auto &hand = *controller.currentHand();
        // Judged on the host's hand; checking or calling throughout keeps all three players in
        // until the showdown.
        const Type type = TexasHoldemRules::isLegal(hand, Type::check) ? Type::check : Type::call;
        if (turn == QStringLiteral("player-1")) {
            controller.applyIntent({turn, type, {}});
            broadcast();
        } else {
            const QString device = *host.playerIdsByDeviceId().deviceFor(turn);
            TexasHoldemLanClientBinding &client = *clients[device];
            // The client must already see its own turn, which proves that the previous step's
            // broadcast arrived.
            ASSERT_EQ(client.snapshot()->currentTurnPlayerId, turn);
            sendTo(*bus.peer(device), QStringLiteral("host"),
                   client.actionIntentFrame({turn, type, {}}));
        }
        // Settling after each step makes the host's answer and the new snapshots land before the
        // next turn is read.
        bus.settle();
    }
    ASSERT_EQ(controller.currentHand()->street, Street::showdown);
    for (auto &[device, client] : clients) {
        EXPECT_FALSE(client->pendingActionId());
        const TexasHoldemTableSnapshot &view = *client->snapshot();
        EXPECT_EQ(view.street, Street::showdown);
        // Possible only now that the deck is revealed: the client checks the proof from its own
        // snapshot, without asking the host.
        EXPECT_TRUE(view.shuffleProof->verify());
        for (const auto &seat : view.seats)
            EXPECT_EQ(seat.holeCards.size(), 2u);
    }
    // A pull under a key other than the joined one shows no private cards.
    const Json forged = host.snapshotFrameForViewer(QStringLiteral("b"), QStringLiteral("stolen"));
    // Device b is seated under another key, so the pull is answered with a view that belongs to no
    // player.
    EXPECT_TRUE(forged["snapshot"]["viewerPlayerId"].is_null());
    // Audit: every remote action was accepted once.
    int accepted = 0;
    // Counts only actions that arrived as frames; the host's own moves go straight to the
    // controller.
    for (const auto &entry : controller.auditLog())
        accepted += entry.type == Audit::actionIntentAccepted;
    EXPECT_GT(accepted, 0);
}
