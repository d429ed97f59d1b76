/*
 * Exercises the host and client ends of the Werewolf LAN play, first alone and then joined by an
 * in-memory relay. Host tests feed hand-built frames into a binding that sits on a real session
 * controller, then check seats, refusal reasons and engine state. Client tests take genuine host
 * frames, change a field or two and check which ones the client accepts. Joining comes first in
 * both, because actions and private snapshots depend on the seat, device id and public key that a
 * join ties together. The last test wires the two ends with callbacks, so requests, answers and
 * snapshots travel as frames.
 */
#include "application/werewolf/werewolf_lan_client_binding.h"
#include "application/werewolf/werewolf_lan_host_binding.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/werewolf/werewolf_lan_protocol.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/json_text.h"
#include "support/lan_game_bus.h"

#include "support/game_test_helpers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vantrel;
using Role = WerewolfRole;
using Type = WerewolfActionIntentType;

namespace {

// Wraps a frame as if it had arrived from the given device. Without an explicit key the sender
// gets "key-" plus its id, so device "a" has "key-a" in repeated calls and counts as the same
// identity; passing another key imitates a different holder of that device id.
WerewolfLanFrame envelope(const QString &device, const Json &frame,
                          std::optional<QString> key = std::nullopt)
{
    WerewolfLanFrame e;
    e.senderDeviceId = device;
    e.senderName = device.toUpper();
    e.frame = test::overTheWire(frame);
    e.senderPublicKey = key ? key : std::optional(QStringLiteral("key-") + device);
    return e;
}

// Gives an empty string when the field is absent or not a string, so a reply of the wrong kind
// fails the comparison instead of raising a JSON error.
QString text(const Json &frame, const char *key)
{
    return frame.contains(key) && frame[key].is_string() ? frame[key].get<QString>() : QString();
}

// A moderated table: the engine, its host binding and join frames from devices.
struct HostTable
{
    // The seed callback returns the same value at each call, so the deal does not vary between
    // runs. Room id and token are fixed too, since the frames built below must carry the same pair
    // to be accepted.
    explicit HostTable(int seats = 5, std::optional<QString> secret = std::nullopt)
        : engine(test::playerNames(seats),
                 {WerewolfGameVariant::mafia, seats, std::nullopt, true, true},
                 [] { return WerewolfRules::demoSeed; }),
          binding(engine, secret, QStringLiteral("room-1"), QStringLiteral("token-1"))
    {
    }

    Json joinFrame(std::optional<QString> secret = std::nullopt) const
    {
        return WerewolfLanClientBinding::joinRequestFrame(
            secret, QStringLiteral("req"), QStringLiteral("room-1"), QStringLiteral("token-1"),
            engine.state().settings);
    }

    Json join(const QString &device, std::optional<QString> key = std::nullopt,
              std::optional<QString> secret = std::nullopt)
    {
        return binding.joinResponseFrameFor(envelope(device, joinFrame(secret), key));
    }

    // The round defaults to the engine's current one, read at the time of the call. Pass a number
    // to build an intent for another round, as the stale-round check does with 0.
    Json intentFrame(const QString &player, Type type, std::optional<QString> target,
                     const QString &actionId, std::optional<int> round = std::nullopt) const
    {
        Json frame =
            WerewolfLanProtocol::frameHeader(LanFrameType::actionIntent, QStringLiteral("room-1"),
                                             QStringLiteral("token-1"), std::nullopt);
        frame["action"] = WerewolfActionIntent{player, actionId, type, target,
                                               round.value_or(engine.state().roundNumber)}
                              .toJson();
        return frame;
    }

    // The seat of a role, bound to a device named after it.
    QString seatOf(Role role, int nth = 0) const
    {
        // The && lets nth drop just on a matching role. With nth = 1 the first match compares 1
        // with 0, fails and leaves 0; the second match compares 0 with 0 and returns. Too few
        // matches fall through to an empty id.
        for (const auto &player : engine.state().players) {
            if (player.role == role && nth-- == 0)
                return player.id;
        }
        return {};
    }

    // Must stay declared before the binding: members are built in declaration order, and the
    // binding is constructed from this engine.
    WerewolfSessionController engine;
    WerewolfLanHostBinding binding;
};

} // namespace

TEST(WerewolfLanHost, SeatsInOrderAndAnswersJoinsByTheFourReasons)
{
    HostTable table;
    EXPECT_EQ(text(table.join(QStringLiteral("a")), "playerId"), QStringLiteral("player-1"));
    EXPECT_EQ(text(table.join(QStringLiteral("b")), "playerId"), QStringLiteral("player-2"));
    const Json third = table.join(QStringLiteral("c"));
    EXPECT_EQ(text(third, "playerId"), QStringLiteral("player-3"));
    EXPECT_EQ(text(third, "targetDeviceId"), QStringLiteral("c"));
    EXPECT_EQ(text(third, "requestId"), QStringLiteral("req"));
    EXPECT_EQ(third["playerDeviceIds"]["player-3"], "c");
    EXPECT_EQ(third["snapshot"]["viewerPlayerId"], "player-3");
    // Leaving frees player-2 in the middle of the order. The next newcomer, "d", gets that gap and
    // not player-4, so seats go to the lowest free number.
    EXPECT_TRUE(table.binding.handleFrame(envelope(
        QStringLiteral("b"),
        WerewolfLanProtocol::frameHeader(LanFrameType::leaveRequest, QStringLiteral("room-1"),
                                         QStringLiteral("token-1"), {}))));
    EXPECT_EQ(text(table.join(QStringLiteral("d")), "playerId"), QStringLiteral("player-2"));
    // These two take player-4 and player-5. With a, d and c on the first three seats the five-seat
    // table is now full, which the next join relies on.
    table.join(QStringLiteral("e"));
    table.join(QStringLiteral("f"));
    // Full: a seated device still gets its own seat back.
    EXPECT_EQ(text(table.join(QStringLiteral("g")), "reason"), QStringLiteral("table_full"));
    EXPECT_EQ(text(table.join(QStringLiteral("a")), "playerId"), QStringLiteral("player-1"));
    // Its seat never goes to another key under the same device id.
    const Json takeover = table.join(QStringLiteral("a"), QStringLiteral("other-key"));
    EXPECT_EQ(text(takeover, "type"), QStringLiteral("join-rejected"));
    EXPECT_EQ(text(takeover, "reason"), QStringLiteral("identity_required"));
    // The refused join must not overwrite the key stored by the first one, or the real device
    // would lose its seat.
    EXPECT_EQ(table.binding.publicKeyForDevice(QStringLiteral("a")), QStringLiteral("key-a"));

    const Json room = table.binding.roomFrame(QStringLiteral("host"), QStringLiteral("Host"),
                                              QStringLiteral("Night table"));
    // Collected in iteration order and compared as a vector, so this pins the order of the fields
    // as well as their presence.
    std::vector<std::string> keys;
    for (auto it = room.begin(); it != room.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "protocolVersion", "packageId", "variant",
                                              "roomId", "roomToken", "room", "playerDeviceIds"}));
    EXPECT_EQ(room["variant"], "mafia");
    EXPECT_EQ(room["room"]["playerCount"], 5);
    EXPECT_EQ(room["room"]["capacity"], 5);
    // The field is left out for a table without a secret, not sent as false.
    EXPECT_FALSE(room["room"].contains("requiresPassword"));

    // A separate table that demands a secret. Device "x" stays unseated through the refusals
    // below, so none of them is influenced by an earlier join.
    HostTable secret(6, QStringLiteral("s3cret"));
    // An empty key argument falls back to "key-x" inside envelope(), so a case that must lack an
    // identity has to pass a blank key explicitly.
    const auto reason = [&](const QString &device, const Json &frame, std::optional<QString> key) {
        return text(secret.binding.joinResponseFrameFor(envelope(device, frame, key)), "reason");
    };
    // The secret is right here, so the blank key alone causes the refusal. A key made of spaces
    // counts as no key.
    Json noKey = secret.joinFrame(QStringLiteral("s3cret"));
    EXPECT_EQ(reason(QStringLiteral("x"), noKey, QStringLiteral("  ")),
              QStringLiteral("identity_required"));
    // The secret is written straight into the frame with its spaces. The host compares it as
    // received, so " s3cret " does not match "s3cret".
    Json padded = secret.joinFrame();
    padded["joinSecret"] = " s3cret ";
    EXPECT_EQ(reason(QStringLiteral("x"), padded, {}), QStringLiteral("invite_required"));
    // None of these three frames carries the secret, yet the answer is invalid_room and not
    // invite_required: the room, version and package checks come before the secret check.
    Json v2 = secret.joinFrame();
    v2["protocolVersion"] = 2;
    Json otherToken = secret.joinFrame();
    otherToken["roomToken"] = "token-2";
    Json otherPackage = secret.joinFrame();
    otherPackage["packageId"] = "colorclash";
    for (const Json &frame : {v2, otherToken, otherPackage})
        EXPECT_EQ(reason(QStringLiteral("x"), frame, {}), QStringLiteral("invalid_room"));
    // A missing package id is tolerated, while a different one was refused just above.
    Json noPackage = secret.joinFrame(QStringLiteral("s3cret"));
    noPackage.erase("packageId");
    EXPECT_EQ(
        text(secret.binding.joinResponseFrameFor(envelope(QStringLiteral("x"), noPackage)), "type"),
        QStringLiteral("join-accepted"));

    // The id is trimmed before the prefix is added, so "  r9 " gives "public-r9". An id that is
    // blank after trimming falls back to a fixed name.
    EXPECT_EQ(WerewolfLanProtocol::publicInviteRoomToken(QStringLiteral("  r9 ")),
              QStringLiteral("public-r9"));
    EXPECT_EQ(WerewolfLanProtocol::publicInviteRoomToken(QStringLiteral("   ")),
              QStringLiteral("public-werewolf-room"));
    // Built without a room id or token, the binding makes its own token; just the prefix is
    // checked because the rest is not fixed here.
    EXPECT_TRUE(WerewolfLanHostBinding(table.engine).roomToken().startsWith(u"werewolf-room-"));
}

TEST(WerewolfLanHost, IntentsAreCheckedForSeatRoleRoundAndRepeats)
{
    HostTable table(6);
    // Seats are handed out in player order, so joining in that same order makes device id and seat
    // id equal. The rest of the test uses one string for both.
    for (const auto &player : table.engine.state().players)
        table.join(player.id); // device "player-n" sits on seat "player-n"
    // Roles come from the deal, so seats are looked up by role and not written as fixed player
    // numbers.
    const QString wolf = table.seatOf(Role::werewolf);
    const QString otherWolf = table.seatOf(Role::werewolf, 1);
    const QString seer = table.seatOf(Role::seer);
    const QString doctor = table.seatOf(Role::doctor);
    const QString villager = table.seatOf(Role::villager);
    const auto send = [&](const QString &device, const Json &frame) {
        return table.binding.handleFrame(envelope(device, frame));
    };
    // handleFrame has three outcomes: true for accepted, false for an action the rules refuse, and
    // an exception for a frame that is malformed or not entitled to act. This helper turns the
    // third into its message, and a plain return into "(no error)".
    const auto raises = [&](const QString &device, const Json &frame,
                            std::optional<QString> key = {}) {
        try {
            table.binding.handleFrame(envelope(device, frame, key));
        } catch (const VantrelError &error) {
            return error.text();
        }
        return QStringLiteral("(no error)");
    };

    // Three intents that are well formed and come from the right seat but break the rules: a
    // werewolf aiming at another werewolf, the seer at their own seat, and a vote during the
    // night. Each returns false without throwing.
    EXPECT_FALSE(send(
        wolf, table.intentFrame(wolf, Type::nightWolfTarget, otherWolf, QStringLiteral("w0"))));
    EXPECT_FALSE(
        send(seer, table.intentFrame(seer, Type::nightSeerTarget, seer, QStringLiteral("s0"))));
    EXPECT_FALSE(
        send(villager, table.intentFrame(villager, Type::castVote, wolf, QStringLiteral("v0"))));
    // Equality with a default value shows that the refusals left no trace in the night's actions.
    EXPECT_EQ(table.engine.state().nightActions, WerewolfNightActions{});

    QSignalSpy changes(&table.engine, &WerewolfSessionController::changed);
    EXPECT_TRUE(
        send(wolf, table.intentFrame(wolf, Type::nightWolfTarget, villager, QStringLiteral("w1"))));
    // The same action id again is answered with true, so a device that resends after a lost answer
    // is not told that it failed. The engine is not changed a second time, as the signal count
    // shows.
    EXPECT_TRUE(
        send(wolf, table.intentFrame(wolf, Type::nightWolfTarget, villager, QStringLiteral("w1"))));
    EXPECT_EQ(changes.count(), 1); // applied once
    // The doctor may name their own seat, unlike the seer above.
    EXPECT_TRUE(send(
        doctor, table.intentFrame(doctor, Type::nightDoctorProtect, doctor, QStringLiteral("d1"))));
    // Round 0 is not the current round, so the intent is refused without an exception. The seer
    // can still act later with the right round.
    EXPECT_FALSE(
        send(seer, table.intentFrame(seer, Type::nightSeerSkip, {}, QStringLiteral("s1"), 0)));
    EXPECT_EQ(raises(wolf, table.intentFrame(seer, Type::nightSeerSkip, {}, QStringLiteral("x"))),
              QStringLiteral("Device %1 cannot act for %2.").arg(wolf, seer));
    // Device and seat match here, but the key is not the one that joined, so the device id alone
    // does not give the right to act. Both placeholders name the same seat.
    EXPECT_EQ(raises(seer, table.intentFrame(seer, Type::nightSeerSkip, {}, QStringLiteral("x")),
                     QStringLiteral("forged-key")),
              QStringLiteral("Device %1 cannot act for %1.").arg(seer));
    EXPECT_EQ(raises(seer, table.intentFrame(seer, Type::nightSeerTarget, {}, QStringLiteral("x"))),
              QStringLiteral("Werewolf action frame is missing target."));
    EXPECT_EQ(raises(seer, table.intentFrame(seer, Type::nightSeerTarget,
                                             QStringLiteral("player-99"), QStringLiteral("x"))),
              QStringLiteral("Unknown Werewolf player player-99."));
    Json noAction = table.intentFrame(seer, Type::nightSeerSkip, {}, QStringLiteral("x"));
    noAction.erase("action");
    EXPECT_EQ(raises(seer, noAction), QStringLiteral("Werewolf action frame is missing action."));
    EXPECT_TRUE(send(seer, table.intentFrame(seer, Type::nightSeerSkip, {}, QStringLiteral("s2"))));
    // The villager was the werewolves' target and the doctor protected themselves, so the villager
    // is dead from here on. The next check depends on that, hence the assertion.
    ASSERT_TRUE(table.engine.resolveNight());
    // The night is over too, but the message is about the target: a dead target raises an error
    // before the wrong phase could lead to a plain refusal.
    EXPECT_EQ(raises(seer, table.intentFrame(seer, Type::nightSeerTarget, villager,
                                             QStringLiteral("s3"))),
              QStringLiteral("Werewolf action target is not alive."));

    // Leave requests need the seat's device and key.
    Json leave = WerewolfLanProtocol::frameHeader(
        LanFrameType::leaveRequest, QStringLiteral("room-1"), QStringLiteral("token-1"), {});
    EXPECT_FALSE(table.binding.handleFrame(envelope(QStringLiteral("stranger"), leave)));
    EXPECT_FALSE(table.binding.handleFrame(envelope(seer, leave, QStringLiteral("forged-key"))));
    EXPECT_TRUE(table.binding.handleFrame(envelope(seer, leave)));
    EXPECT_FALSE(table.binding.playerIdForDevice(seer));
    // The snapshot shows a seat only to the key that joined it.
    EXPECT_EQ(table.binding.snapshotFrame(wolf, QStringLiteral("key-") +
                                                    wolf)["snapshot"]["viewerPlayerId"],
              toUtf8String(wolf));
    // A different key still gets a snapshot, but one without a viewer, so it learns nothing about
    // whose seat it is.
    EXPECT_FALSE(table.binding.snapshotFrame(wolf, QStringLiteral("other"))["snapshot"].contains(
        "viewerPlayerId"));
}

namespace {

Json roomFrameFrom(HostTable &table)
{
    return table.binding.roomFrame(QStringLiteral("host"), QStringLiteral("Host"),
                                   QStringLiteral("Table"));
}

// A client that pulled the room and asked to join as device "b".
struct Joiner
{
    // Runs the exchange as far as the host's reply and stops there. The host has already seated
    // "b", while the client still waits, so a test can alter the reply before handing it over with
    // take().
    explicit Joiner(HostTable &table)
    {
        client.handleFrame(envelope(QStringLiteral("host"), roomFrameFrom(table)));
        announcement = client.rooms().front();
        joinRequest = client.joinRequestFrameFor(announcement, QStringLiteral("b"));
        reply = table.binding.joinResponseFrameFor(envelope(QStringLiteral("b"), joinRequest));
    }
    // The sender matters: the client ties a room and its later frames to the host device they came
    // from, so another id stands for another host.
    bool take(const Json &frame, const QString &from = QStringLiteral("host"))
    {
        return client.handleFrame(envelope(from, frame));
    }

    WerewolfLanClientBinding client;
    WerewolfLanRoomAnnouncement announcement;
    Json joinRequest;
    Json reply;
};

} // namespace

TEST(WerewolfLanClient, JoinRepliesMatchThePendingRequestAndSnapshotsKeepPrivacy)
{
    HostTable table;
    Joiner joiner(table);
    EXPECT_EQ(text(joiner.joinRequest, "requestId"), QStringLiteral("room-1-b-join-1"));
    // The altered replies below are refused without ending the pending request, which is why a
    // good reply can still be accepted after them.
    Json otherRequest = joiner.reply;
    otherRequest["requestId"] = "room-1-b-join-7";
    EXPECT_FALSE(joiner.take(otherRequest));
    // Index 2 is player-3, while the reply seats this client as player-1. A snapshot that reveals
    // another living seat's role is refused as a whole.
    Json leaky = joiner.reply;
    leaky["snapshot"]["players"][2]["role"] = "werewolf";
    EXPECT_FALSE(joiner.take(leaky));
    // The reply assigns player-1 but its snapshot is drawn for player-2, so the two disagree and
    // the reply is dropped.
    Json otherViewer = joiner.reply;
    otherViewer["snapshot"]["viewerPlayerId"] = "player-2";
    EXPECT_FALSE(joiner.take(otherViewer));
    EXPECT_FALSE(joiner.client.isAtTable());
    // A room-closed while the join is pending changes nothing.
    EXPECT_FALSE(joiner.take(table.binding.roomClosedFrame()));
    // Both fields are optional on the client side: a request id that differs is refused, as shown
    // above, but a missing one is not.
    Json bare = joiner.reply;
    bare.erase("targetDeviceId");
    bare.erase("requestId");
    EXPECT_TRUE(joiner.take(bare));
    EXPECT_TRUE(joiner.client.isAtTable());
    EXPECT_EQ(joiner.client.activePlayerId(), QStringLiteral("player-1"));
    EXPECT_FALSE(joiner.take(joiner.reply)); // no longer pending

    // Another host's room frame only adds its announcement; a new token from
    // the active host ends the table.
    Json elsewhere = roomFrameFrom(table);
    // The lower-case title shows the sort order: ignoring case, "another" would come before
    // "Table", but by character code the capital T comes first.
    elsewhere["room"]["title"] = "another";
    // Room id and token are the same as before, yet the list grows to two, so rooms are kept apart
    // by their host device as well.
    EXPECT_TRUE(joiner.take(elsewhere, QStringLiteral("other-host")));
    EXPECT_TRUE(joiner.client.isAtTable());
    EXPECT_EQ(joiner.client.rooms().size(), 2);
    EXPECT_EQ(joiner.client.rooms().front().room.title, QStringLiteral("Table")); // capitals first
    Json reopened = roomFrameFrom(table);
    reopened["roomToken"] = "token-2";
    EXPECT_TRUE(joiner.take(reopened));
    EXPECT_FALSE(joiner.client.isAtTable());
    // The argument lists the hosts to keep, so an empty list clears the rooms.
    joiner.client.pruneRoomsForHostDeviceIds({});
    EXPECT_TRUE(joiner.client.rooms().isEmpty());
}

TEST(WerewolfLanClient, ActionsWaitForOneAnswerAndStaleSnapshotsAreDropped)
{
    HostTable table(6);
    Joiner joiner(table);
    ASSERT_TRUE(joiner.take(joiner.reply));
    const QString me = *joiner.client.activePlayerId();
    // A vote during the first night. The client checks seat, round, target and pending state when
    // it builds the frame, but not the phase; that is left to the host.
    const auto intent = [&](const QString &id) {
        return WerewolfActionIntent{me, id, Type::castVote, QStringLiteral("player-2"), 1};
    };
    // Catches StateError alone, so an error of another type escapes and fails the test.
    const auto stateError = [&](const WerewolfActionIntent &i) {
        try {
            joiner.client.actionIntentFrame(i);
        } catch (const StateError &error) {
            return error.text();
        }
        return QStringLiteral("(no error)");
    };
    // These three failures must not mark an action as pending, or building "a1" below would be
    // refused.
    EXPECT_EQ(stateError({QStringLiteral("player-2"), QStringLiteral("a"), Type::castVote, me, 1}),
              QStringLiteral("Client can only act for its assigned Werewolf player."));
    EXPECT_EQ(stateError({me, QStringLiteral("a"), Type::castVote, me, 2}),
              QStringLiteral("Werewolf action is for a stale round."));
    EXPECT_EQ(stateError({me, QStringLiteral("a"), Type::castVote, std::nullopt, 1}),
              QStringLiteral("Werewolf action requires a target."));
    // Building the frame is what starts the wait; the client has no separate step for sending.
    // Call it just when the frame will really go out.
    const Json sent = joiner.client.actionIntentFrame(intent(QStringLiteral("a1")));
    EXPECT_EQ(sent["action"]["actionId"], "a1");
    EXPECT_EQ(stateError(intent(QStringLiteral("a2"))),
              QStringLiteral("Wait for the current Werewolf action response."));
    // An answer that names another action is ignored and the wait goes on.
    EXPECT_FALSE(joiner.take(table.binding.actionRejectedFrame(QStringLiteral("other"))));
    EXPECT_TRUE(joiner.client.pendingActionId());
    EXPECT_TRUE(joiner.take(table.binding.actionRejectedFrame(QStringLiteral("a1"))));
    EXPECT_EQ(joiner.client.lastActionRejectionReason(), QStringLiteral("invalid_action"));
    // Starting a new action clears the reason left by the previous rejection.
    joiner.client.actionIntentFrame(intent(QStringLiteral("a3")));
    EXPECT_FALSE(joiner.client.lastActionRejectionReason());
    EXPECT_TRUE(joiner.take(table.binding.actionRejectedFrame(std::nullopt))); // no id: taken

    // A lost answer: the next phase's snapshot ends the wait.
    joiner.client.actionIntentFrame(intent(QStringLiteral("a4")));
    // Reads the engine anew at each call, so a snapshot kept in a variable stays at the moment it
    // was taken while the game moves on.
    const auto snapshotOf = [&] {
        return table.binding.snapshotFrame(QStringLiteral("b"), QStringLiteral("key-b"));
    };
    EXPECT_TRUE(joiner.take(snapshotOf())); // same night: still waiting
    EXPECT_TRUE(joiner.client.pendingActionId());
    table.engine.autoFillNightActions();
    table.engine.resolveNight();
    EXPECT_TRUE(joiner.take(snapshotOf()));
    EXPECT_FALSE(joiner.client.pendingActionId());

    // Staleness: a lower speaker index in the same discussion is dropped.
    table.engine.markCurrentSpeakerHeard();
    // The speaker has just moved on from index 0, so setting the copy back to 0 makes it older
    // than the snapshot the client holds.
    const Json later = snapshotOf();
    EXPECT_TRUE(joiner.take(later));
    Json earlier = later;
    earlier["snapshot"]["discussionSpeakerIndex"] = 0;
    EXPECT_FALSE(joiner.take(earlier));
    table.engine.finishDiscussion();
    table.engine.beginVoting();
    const Json voting = snapshotOf();
    EXPECT_TRUE(joiner.take(voting));
    EXPECT_TRUE(joiner.take(voting)); // an equal voting snapshot replaces the held one
    // This discussion snapshot was accepted earlier, but the client now holds the voting phase,
    // and going back within a round is refused.
    EXPECT_FALSE(joiner.take(later));

    // Play again on the same room: after the end, the new deal's first night is taken.
    while (table.engine.state().phase != WerewolfPhase::resolved) {
        // A pass starts in voting and leads through the night and discussion to the next vote. The
        // end of the game is tested just at the top, so the remaining calls of a pass still run
        // after a vote that decides it.
        table.engine.autoFillVotes();
        table.engine.resolveVote();
        table.engine.autoFillNightActions();
        table.engine.resolveNight();
        table.engine.finishDiscussion();
        table.engine.beginVoting();
    }
    // The client has to hold the finished game first. Going back to round 1 is accepted as a new
    // deal because the held snapshot is resolved.
    ASSERT_TRUE(joiner.take(snapshotOf()));
    table.engine.startNewGame(test::playerNames(6), table.engine.state().settings);
    EXPECT_TRUE(joiner.take(snapshotOf()));
    EXPECT_EQ(joiner.client.activeSnapshot()->phase, WerewolfPhase::night);
    EXPECT_EQ(joiner.client.activeSnapshot()->roundNumber, 1);
    // Unlike the closing frame sent while the join was pending, this one reaches a seated client
    // and ends its table.
    EXPECT_TRUE(joiner.take(table.binding.roomClosedFrame()));
    EXPECT_FALSE(joiner.client.isAtTable());
}

// A host and two joining devices over the in-memory relay: the room is found
// by a pull, joins and night actions travel as frames, and every seat gets its
// own view after each change.
TEST(WerewolfLanBus, HostAndClientsPlayANightAndAVote)
{
    test::LanGameBus bus;
    auto &host = bus.addPeer(QStringLiteral("host"), QStringLiteral("Host"));
    auto &b = bus.addPeer(QStringLiteral("b"), QStringLiteral("B"));
    auto &c = bus.addPeer(QStringLiteral("c"), QStringLiteral("C"));
    HostTable table(5);
    // The send is started and not awaited, so callers run bus.settle() before they check what
    // arrived.
    const auto sendTo = [&](test::LanGameBus::Peer &from, const QString &to, const Json &frame) {
        spawn(from.sendFrame(bus.peer(to)->asDevice(), frame));
    };
    // Builds a separate snapshot for each seated device with the key stored for it, so roles are
    // not shared between seats. The key can be dereferenced because the ids come from the
    // binding's own seat list.
    const auto broadcast = [&] {
        for (const auto &entry : table.binding.playerIdsByDeviceId().entries()) {
            sendTo(host, entry.deviceId,
                   table.binding.snapshotFrame(entry.deviceId,
                                               *table.binding.publicKeyForDevice(entry.deviceId)));
        }
    };
    // A pull from a seated device with the matching key gets its private view. Anyone else gets
    // the room announcement, which is how a newcomer finds the table.
    host.setSnapshotProvider([&](const QString &device, const QString &key) -> std::optional<Json> {
        if (table.binding.playerIdForDevice(device) &&
            table.binding.publicKeyForDevice(device) == key)
            return table.binding.snapshotFrame(device, key);
        return roomFrameFrom(table);
    });
    // Join requests are answered directly and return early. Other frames go to the binding, get an
    // accepted or rejected answer, and are followed by a fresh snapshot to the seated devices,
    // even after a rejection.
    host.onFrame = [&](const LanGameFrame &received) {
        const WerewolfLanFrame frame{received};
        if (LanGameProtocol::hasType(frame.frame, LanFrameType::joinRequest)) {
            sendTo(host, frame.senderDeviceId, table.binding.joinResponseFrameFor(frame));
            return;
        }
        // Read before the frame is handled, so a rejection can still name the action when
        // handleFrame throws. A frame without an action yields no id.
        const Json *action = gamejson::fieldValue(frame.frame, "action");
        const auto actionId = action ? gamejson::frameText(*action, "actionId") : std::nullopt;
        bool accepted = false;
        // An exception leaves accepted at false, so the sender gets a rejection instead of waiting
        // without an answer.
        try {
            accepted = table.binding.handleFrame(frame);
        } catch (const VantrelError &) {
        }
        sendTo(host, frame.senderDeviceId,
               accepted ? table.binding.actionAcceptedFrame(actionId, frame.senderDeviceId,
                                                            *frame.senderPublicKey)
                        : table.binding.actionRejectedFrame(actionId));
        broadcast();
    };
    std::map<QString, std::unique_ptr<WerewolfLanClientBinding>> clients;
    for (auto *peer : {&b, &c}) {
        auto &client = clients[peer->deviceId()];
        client = std::make_unique<WerewolfLanClientBinding>();
        // Captures the map's slot by reference. That stays valid when the second client is
        // inserted, because std::map does not move its elements; a container that does would leave
        // the callback dangling.
        peer->onFrame = [&client](const LanGameFrame &received) {
            client->handleFrame(WerewolfLanFrame{received});
        };
        const std::optional<Json> pulled = test::await(peer->fetchFrame(host.asDevice()));
        ASSERT_TRUE(pulled);
        // A pull returns the bare frame, so the sender has to be filled in by hand. The client
        // needs the host's device id to attribute the room.
        WerewolfLanFrame asEnvelope;
        asEnvelope.senderDeviceId = QStringLiteral("host");
        asEnvelope.senderName = QStringLiteral("Host");
        asEnvelope.frame = *pulled;
        ASSERT_TRUE(client->handleFrame(asEnvelope));
        sendTo(*peer, QStringLiteral("host"),
               client->joinRequestFrameFor(client->rooms().front(), peer->deviceId()));
        // Delivers the request and the reply before the next device joins, which also fixes the
        // seats: b gets player-1 and c gets player-2.
        bus.settle();
        ASSERT_TRUE(client->isAtTable());
    }
    WerewolfLanClientBinding &seatB = *clients[QStringLiteral("b")];
    WerewolfLanClientBinding &seatC = *clients[QStringLiteral("c")];
    EXPECT_EQ(seatB.activePlayerId(), QStringLiteral("player-1"));
    EXPECT_EQ(seatC.activePlayerId(), QStringLiteral("player-2"));
    // A seated device's pull now answers its own view.
    const std::optional<Json> view = test::await(b.fetchFrame(host.asDevice()));
    EXPECT_EQ((*view)["snapshot"]["viewerPlayerId"], "player-1");

    // Each seat acts when its role has something to do tonight.
    for (auto *peer : {&b, &c}) {
        WerewolfLanClientBinding &client = *clients[peer->deviceId()];
        const WerewolfTableSnapshot &snapshot = *client.activeSnapshot();
        std::optional<WerewolfActionIntent> intent;
        const QString me = *client.activePlayerId();
        // A villager has no night action, so that branch sends a vote, which the host must refuse
        // at night. Whatever the deal, each client therefore has an answer to wait for.
        if (snapshot.viewerRole == Role::werewolf)
            intent = WerewolfActionIntent{me, me + u"-1", Type::nightWolfTarget,
                                          table.seatOf(Role::villager), 1};
        else if (snapshot.viewerRole == Role::seer)
            intent = WerewolfActionIntent{me, me + u"-1", Type::nightSeerSkip, std::nullopt, 1};
        else if (snapshot.viewerRole == Role::doctor)
            intent = WerewolfActionIntent{me, me + u"-1", Type::nightDoctorSkip, std::nullopt, 1};
        else
            intent =
                WerewolfActionIntent{me, me + u"-1", Type::castVote, QStringLiteral("player-3"), 1};
        sendTo(*peer, QStringLiteral("host"), client.actionIntentFrame(*intent));
    }
    bus.settle();
    // Both waits must have ended, by acceptance or rejection, and a rejection reason is present
    // exactly when the seat is a villager.
    for (auto *client : {&seatB, &seatC}) {
        EXPECT_FALSE(client->pendingActionId());
        const bool villager = client->activeSnapshot()->viewerRole == Role::villager;
        EXPECT_EQ(client->lastActionRejectionReason().has_value(), villager);
    }
    // Three of the five seats have no device, so their missing night actions are filled in on the
    // engine.
    table.engine.autoFillNightActions();
    table.engine.resolveNight();
    table.engine.finishDiscussion();
    table.engine.beginVoting();
    // The engine was driven directly, without a frame to trigger the host callback, so the
    // snapshots have to be sent explicitly.
    broadcast();
    bus.settle();
    for (auto *client : {&seatB, &seatC}) {
        EXPECT_EQ(client->activeSnapshot()->phase, WerewolfPhase::voting);
        // The equality works both ways: a client must see its own role and must not see one for
        // any other seat.
        for (const auto &player : client->activeSnapshot()->players)
            EXPECT_EQ(player.role.has_value(), player.id == client->activePlayerId());
    }
}
