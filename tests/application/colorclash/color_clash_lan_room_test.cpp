#include "application/colorclash/color_clash_lan_room_host.h"
#include "application/colorclash/color_clash_lan_table_client.h"
#include "application/colorclash/color_clash_session_controller.h"
#include "application/gamehub/lan_frame_outbox.h"
#include "color_clash_moves.h"
#include "domain/colorclash/color_clash_turns.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/gamehub/lan_request_ids.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/game_frames.h"
#include "support/lan_game_bus.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// A host device and client devices on one in-memory bus; with a fake clock
// every timer of the room and the tables runs on it.
class Lan
{
public:
    explicit Lan(ColorClashRoomSettings settings = {}, std::optional<QString> secret = {},
                 QStringList clients = {u"a"_s, u"b"_s},
                 std::chrono::milliseconds roomFramePeriod = std::chrono::hours(1),
                 std::shared_ptr<FakeClock> fake = {})
        : clock(std::move(fake))
    {
        engine.startDemoGame(settings);
        LanGameBus::Peer &hostPeer = bus.addPeer(u"host"_s, u"Desk"_s);
        for (const QString &id : clients)
            addClient(id);
        ColorClashLanRoomHost::Options options;
        options.hostDeviceId = u"host"_s;
        options.hostName = u"Desk"_s;
        options.hostPublicKey = hostPeer.publicKey();
        options.roomTitle = u"Cards"_s;
        options.joinSecret = secret;
        options.roomToken = u"tok"_s;
        if (clock)
            options.clock = clock;
        options.timing.advertPeriod = roomFramePeriod;
        host = std::make_unique<ColorClashLanRoomHost>(engine, hostPeer, options);
        hostPeer.onFrame = [this](const LanGameFrame &frame) {
            if (host)
                host->handleFrame(frame);
        };
        host->open();
        bus.settle();
    }

    ColorClashLanTableClient &addClient(const QString &id)
    {
        LanGameBus::Peer *peer = bus.peer(id);
        if (!peer) {
            peer = &bus.addPeer(id, u"Phone "_s + id);
            peer->setInstanceId(id + u"-1"_s);
        }
        ColorClashLanTableClient::Options options;
        if (clock)
            options.clock = clock;
        auto client = std::make_unique<ColorClashLanTableClient>(*peer, id, nullptr, options);
        ColorClashLanTableClient &added = *client;
        peer->onFrame = [&added](const LanGameFrame &frame) { added.handleFrame(frame); };
        QObject::connect(&added, &ColorClashLanTableClient::cue,
                         [this, id](ColorClashSoundCue cue) { cues[id].append(cue); });
        clients[id] = std::move(client);
        return added;
    }

    // The device's program ends as a crash ends it and starts again: the same
    // identity from a new running copy, with a client of its own.
    ColorClashLanTableClient &restart(const QString &id, const QString &instance)
    {
        clients.erase(id);
        bus.peer(id)->setInstanceId(instance);
        bus.setDown(id, false);
        return addClient(id);
    }

    ColorClashLanTableClient &client(const QString &id) { return *clients.at(id); }

    void join(const QString &id, std::optional<QString> secret = {})
    {
        ColorClashLanTableClient &joining = client(id);
        ASSERT_FALSE(joining.binding().rooms().isEmpty()) << id.toStdString();
        ColorClashLanRoomAnnouncement announcement = joining.binding().rooms().first();
        announcement.joinSecret = secret;
        joining.open(announcement);
        bus.settle();
    }

    // Moves the fake time a step at a time, letting the frames of each step land.
    void pass(std::chrono::milliseconds span)
    {
        using namespace std::chrono_literals;
        for (auto left = span; left > 0ms; left -= 500ms) {
            clock->advance(std::min<std::chrono::milliseconds>(500ms, left));
            bus.settle();
        }
    }

    // Plays the table on (the host's seat by its engine, a joined seat by its
    // device) until `playerId` is on turn.
    void playUntilTurnOf(const QString &playerId)
    {
        LanRequestIds ids(u"room"_s, u"test"_s);
        for (int move = 0; move < 200; ++move) {
            const ColorClashSessionState &state = engine.state();
            ASSERT_EQ(state.phase, ColorClashPhase::playing);
            const QString seat = state.currentPlayer()->id;
            if (seat == playerId)
                return;
            const auto device = host->binding().playerIdsByDeviceId().deviceFor(seat);
            ASSERT_TRUE(device) << "a robot's turn stands";
            if (*device == u"host"_s) {
                engine.applyIntent(legalMove(state, seat, ids.nextActionId()));
            } else {
                ColorClashLanTableClient &seated = client(*device);
                seated.act(legalMove(ColorClashSessionState::fromSnapshot(*seated.table()), seat,
                                     ids.nextActionId()));
            }
            bus.settle();
        }
        FAIL() << "never the turn of " << playerId.toStdString();
    }

    static QList<int> cardIds(const QList<ColorClashCard> &cards)
    {
        QList<int> ids;
        for (const ColorClashCard &card : cards)
            ids.append(card.id);
        return ids;
    }

    std::shared_ptr<FakeClock> clock;
    ColorClashSessionController engine{u"room"_s, ColorClashSessionController::documentedSeeds()};
    LanGameBus bus;
    std::map<QString, std::unique_ptr<ColorClashLanTableClient>> clients;
    std::map<QString, QList<ColorClashSoundCue>> cues;
    std::unique_ptr<ColorClashLanRoomHost> host;
};

// A short deal of three seats, the joined ones taken by `joined`, every timer
// on a fake clock at the shared bounds.
class TimedLan : public Lan
{
public:
    explicit TimedLan(QStringList clients, QStringList joined)
        : Lan({5, 2, 100, true}, std::nullopt, std::move(clients), LanTableTiming().advertPeriod,
              std::make_shared<FakeClock>())
    {
        for (const QString &id : joined)
            join(id);
    }
};

} // namespace

TEST(ColorClashLanRoom, DevicesJoinInOrderUntilTheTableIsFull)
{
    Lan lan({7, 2, 250, true}, std::nullopt, {u"a"_s, u"b"_s, u"c"_s});
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s})
        ASSERT_EQ(lan.client(id).binding().rooms().size(), 1) << id.toStdString();
    lan.join(u"a"_s);
    lan.join(u"b"_s);
    lan.join(u"c"_s);
    EXPECT_EQ(lan.client(u"a"_s).binding().activePlayerId(), u"player-2"_s);
    EXPECT_EQ(lan.client(u"b"_s).binding().activePlayerId(), u"player-3"_s);
    EXPECT_FALSE(lan.client(u"c"_s).binding().hasActiveTable());
    EXPECT_EQ(lan.client(u"c"_s).binding().lastRejectionReason(), u"table_full"_s);
    EXPECT_EQ(lan.host->joinedKeyOf(u"a"_s), u"key-a"_s);
    EXPECT_EQ(lan.engine.remoteControlledPlayerIds(),
              (QSet<QString>{u"player-1"_s, u"player-2"_s, u"player-3"_s}));
}

TEST(ColorClashLanRoom, AnInvitationRoomAdmitsOnlyTheSecret)
{
    Lan lan({}, u"letmein"_s);
    lan.join(u"a"_s);
    EXPECT_EQ(lan.client(u"a"_s).binding().lastRejectionReason(), u"invite_required"_s);
    lan.join(u"a"_s, u"wrong"_s);
    EXPECT_EQ(lan.client(u"a"_s).binding().lastRejectionReason(), u"invite_required"_s);
    lan.join(u"a"_s, u"letmein"_s);
    EXPECT_TRUE(lan.client(u"a"_s).binding().hasActiveTable());
}

TEST(ColorClashLanRoom, OnlyTheKeyThatJoinedASeatMayUseIt)
{
    Lan lan;
    lan.join(u"a"_s);
    ASSERT_TRUE(lan.engine.drawCard());
    lan.bus.settle();
    ASSERT_EQ(lan.engine.state().currentPlayer()->id, u"player-2"_s);
    const int turn = lan.engine.state().turnSequence;

    // Another device claims a's id with its own key: the device list's key differs.
    Json intent = LanGameProtocol::frameHeader(LanFrameType::actionIntent, u"room"_s, u"tok"_s);
    intent["action"] = ColorClashActionIntent::draw(u"player-2"_s, u"forged-1"_s).toJson();
    LanGameFrame forged;
    forged.senderDeviceId = u"a"_s;
    forged.senderPublicKey = u"key-mallory"_s;
    forged.frame = intent;
    lan.bus.deliver(u"host"_s, forged);
    // A known device without a seat acts for a's seat.
    forged.senderDeviceId = u"b"_s;
    forged.senderPublicKey = u"key-b"_s;
    lan.bus.deliver(u"host"_s, forged);
    // A frame from an unknown device.
    forged.senderDeviceId = u"z"_s;
    forged.senderPublicKey = u"key-z"_s;
    lan.bus.deliver(u"host"_s, forged);
    lan.bus.settle();
    EXPECT_EQ(lan.engine.state().turnSequence, turn);
    // None of them holds the key that joined the seat: no answer, no move.
    EXPECT_TRUE(lan.bus.framesTo(u"b"_s, u"action-rejected"_s).isEmpty());

    // Pulls: the seat view only for the joined and held key.
    EXPECT_EQ((*lan.host->answerPull(u"a"_s, u"key-a"_s))["type"], "snapshot");
    EXPECT_EQ((*lan.host->answerPull(u"a"_s, u"key-mallory"_s))["type"], "room");
    EXPECT_EQ((*lan.host->answerPull(u"b"_s, u"key-b"_s))["type"], "room");
    EXPECT_TRUE(await(lan.client(u"a"_s).pullActiveTable()));
    EXPECT_EQ(lan.client(u"a"_s).binding().activeSnapshot()->turnSequence, turn);
}

TEST(ColorClashLanRoom, ActionsAnswerTheActorAndRefreshEverySeat)
{
    Lan lan;
    lan.join(u"a"_s);
    lan.join(u"b"_s);
    ASSERT_TRUE(lan.engine.drawCard());
    lan.bus.settle();
    ColorClashLanTableClient &a = lan.client(u"a"_s);
    ASSERT_EQ(a.binding().activeSnapshot()->currentPlayerId, u"player-2"_s);

    LanRequestIds ids(u"room"_s);
    const ColorClashSessionState view =
        ColorClashSessionState::fromSnapshot(*a.binding().activeSnapshot());
    a.act(legalMove(view, u"player-2"_s, ids.nextActionId()));
    EXPECT_TRUE(a.binding().pendingActionId().has_value());
    EXPECT_EQ(a.status(), ColorClashLanClientStatus::actionPending);
    lan.bus.settle();
    EXPECT_FALSE(a.binding().pendingActionId().has_value());
    EXPECT_EQ(a.status(), ColorClashLanClientStatus::joined);
    EXPECT_EQ(lan.bus.framesTo(u"a"_s, u"action-accepted"_s).size(), 1);
    const int turn = lan.engine.state().turnSequence;
    EXPECT_EQ(a.binding().activeSnapshot()->turnSequence, turn);
    EXPECT_EQ(lan.client(u"b"_s).binding().activeSnapshot()->turnSequence, turn);
    EXPECT_EQ(lan.client(u"b"_s).binding().activeSnapshot()->currentPlayerId,
              lan.engine.state().currentPlayer()->id);

    // An action that is not the seat's turn is answered with a rejection:
    // told with the invalid sound on both sides, and the next goes at once.
    QList<bool> answered;
    QObject::connect(lan.host.get(), &ColorClashLanRoomHost::actionAnswered,
                     [&](bool accepted) { answered.append(accepted); });
    ASSERT_NE(lan.engine.state().currentPlayer()->id, u"player-2"_s);
    a.act(ColorClashActionIntent::pass(u"player-2"_s, ids.nextActionId()));
    lan.bus.settle();
    EXPECT_EQ(a.binding().lastRejectionReason(), u"invalid_action"_s);
    EXPECT_EQ(a.status(), ColorClashLanClientStatus::actionRejected);
    EXPECT_EQ(a.rejectionReason(), u"invalid_action"_s);
    EXPECT_EQ(lan.cues[u"a"_s].last(), ColorClashSoundCue::invalid);
    EXPECT_EQ(answered, QList<bool>{false});
    EXPECT_EQ(lan.engine.state().turnSequence, turn);
    EXPECT_FALSE(a.binding().pendingActionId().has_value());
    a.act(ColorClashActionIntent::pass(u"player-2"_s, ids.nextActionId()));
    EXPECT_EQ(a.status(), ColorClashLanClientStatus::actionPending);
}

TEST(ColorClashLanRoom, LeavingAndClosingReachEveryDevice)
{
    Lan lan;
    lan.join(u"a"_s);
    lan.join(u"b"_s);
    lan.client(u"b"_s).leave();
    lan.bus.settle();
    EXPECT_FALSE(lan.host->joinedKeyOf(u"b"_s).has_value());
    EXPECT_FALSE(lan.host->binding().playerIdsByDeviceId().playerFor(u"b"_s).has_value());
    const QList<Json> rooms = lan.bus.framesTo(u"a"_s, u"room"_s);
    EXPECT_EQ(rooms.last()["room"]["playerCount"], 2);

    await(lan.host->close());
    lan.bus.settle();
    EXPECT_FALSE(lan.client(u"a"_s).binding().hasActiveTable());
    EXPECT_TRUE(lan.client(u"a"_s).binding().rooms().isEmpty());
    EXPECT_TRUE(lan.client(u"b"_s).binding().rooms().isEmpty());
    EXPECT_FALSE(lan.bus.peer(u"host"_s)->hasSnapshotProvider());
}

// A host among many listed devices: each round of the room frame reaches the
// seated device and a few of the others in turn, so a round costs the same
// however many devices are listed, and after a few rounds every one has it.
TEST(ColorClashLanRoom, RoomFramesReachTheSeatsEachRoundAndTheOthersInTurn)
{
    Lan lan({}, std::nullopt, {u"a"_s}, std::chrono::milliseconds(20));
    lan.join(u"a"_s);
    QStringList strangers;
    for (int i = 0; i < 40; ++i) {
        strangers.append(u"stranger-"_s + QString::number(i));
        lan.bus.addPeer(strangers.last(), strangers.last());
    }
    const qsizetype from = lan.bus.deliveries().size();
    const auto roomFramesTo = [&](const QStringList &ids) {
        int count = 0;
        for (qsizetype i = from; i < lan.bus.deliveries().size(); ++i) {
            const auto &delivery = lan.bus.deliveries()[i];
            count += ids.contains(delivery.to) && delivery.frame.value("type", "") == "room";
        }
        return count;
    };
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(strangers.cbegin(), strangers.cend(),
                           [&](const QString &id) { return roomFramesTo({id}) > 0; });
    }));
    // The round under way may have reached a stranger before the seat.
    EXPECT_LE(roomFramesTo(strangers),
              (roomFramesTo({u"a"_s}) + 1) * LanFrameOutbox::lobbyAdvertsPerRound);
}

// A closing room's frames all leave at once: the host's link (its
// controller) may go before the first push is answered.
TEST(ColorClashLanRoom, ClosingReachesEveryDeviceWhenTheHostsLinkGoesMidSend)
{
    Lan lan;
    lan.join(u"a"_s);
    lan.join(u"b"_s);
    lan.bus.holdSends();
    spawn(lan.host->close());
    EXPECT_EQ(lan.bus.heldSends(), 2);
    lan.host.reset();
    lan.bus.removePeer(u"host"_s);
    lan.bus.releaseSends();
    lan.bus.settle();
    for (const QString &id : {u"a"_s, u"b"_s})
        EXPECT_EQ(lan.bus.framesTo(id, u"room-closed"_s).size(), 1) << id.toStdString();
}

TEST(ColorClashLanRoom, AWholeMatchOfRandomMovesKeepsCardsAndHandsWhereTheyBelong)
{
    for (quint32 seed : {7u, 11u, 2026u}) {
        Lan lan({5, 3, 100, true}, std::nullopt, {u"a"_s, u"b"_s, u"c"_s});
        for (const QString &id : {u"a"_s, u"b"_s, u"c"_s})
            lan.join(id);
        QRandomGenerator random(seed);
        std::map<QString, LanRequestIds> ids;
        std::map<std::pair<int, int>, ColorClashSessionState> published;
        auto record = [&] {
            const ColorClashSessionState &state = lan.engine.state();
            ASSERT_EQ(state.cardCount(), 108);
            published[{state.roundNumber, state.turnSequence}] = state;
        };
        record();
        QObject::connect(&lan.engine, &ColorClashSessionController::changed, record);

        int moves = 0;
        for (; moves < 20000 && !lan.engine.state().matchWinnerPlayerId; ++moves) {
            const ColorClashSessionState &state = lan.engine.state();
            if (state.phase == ColorClashPhase::roundOver) {
                lan.client(u"b"_s).requestRematch();
                lan.bus.settle();
                continue;
            }
            const QString seat = state.currentPlayer()->id;
            const auto device = lan.host->binding().playerIdsByDeviceId().deviceFor(seat);
            if (*device == u"host"_s) {
                lan.engine.applyIntent(legalMove(state, seat, u"h"_s, &random));
                lan.bus.settle();
                continue;
            }
            ColorClashLanTableClient &client = lan.client(*device);
            const ColorClashTableSnapshot &seen = *client.binding().activeSnapshot();
            ASSERT_EQ(seen.turnSequence, state.turnSequence);
            auto &requests = ids.try_emplace(*device, u"room"_s).first->second;
            client.act(legalMove(ColorClashSessionState::fromSnapshot(seen), seat,
                                 requests.nextActionId(), &random));
            lan.bus.settle();
        }
        ASSERT_TRUE(lan.engine.state().matchWinnerPlayerId.has_value()) << "seed " << seed;

        // Every view a device received holds its own hand and public cards only.
        int checked = 0;
        for (const auto &delivery : lan.bus.deliveries()) {
            if (!delivery.frame.contains("snapshot") || delivery.to == u"host"_s)
                continue;
            const Json &snapshot = delivery.frame["snapshot"];
            const auto found = published.find(
                {snapshot["roundNumber"].get<int>(), snapshot["turnSequence"].get<int>()});
            ASSERT_NE(found, published.end());
            const ColorClashSessionState &truth = found->second;
            const QString viewer = snapshot["viewerPlayerId"].get<QString>();
            EXPECT_EQ(lan.host->binding().playerIdsByDeviceId().deviceFor(viewer), delivery.to);
            QSet<int> visible;
            for (const ColorClashCard &card : truth.handFor(viewer))
                visible.insert(card.id);
            for (const ColorClashCard &card : truth.discardPile)
                visible.insert(card.id);
            // Cards played earlier stay public in the log, wherever they went since.
            for (const ColorClashLogEntry &entry : truth.actionLog) {
                if (entry->card)
                    visible.insert(entry->card->id);
            }
            QSet<int> seen;
            collectCardIds(snapshot, seen);
            EXPECT_TRUE(seen.subtract(visible).isEmpty()) << "round " << truth.roundNumber;
            ++checked;
        }
        EXPECT_GT(checked, moves / 2);
    }
}

TEST(ColorClashLanRoom, ASeatsReactionsAreRelayedAtMostTwiceASecond)
{
    Lan lan;
    lan.join(u"a"_s);
    lan.join(u"b"_s);
    QStringList relayed;
    QObject::connect(lan.host.get(), &ColorClashLanRoomHost::reactionRelayed,
                     [&](const QString &player, const QString &) { relayed.append(player); });
    // A burst from a: the first goes to every seat, the rest are dropped; b
    // is not held back by a's burst.
    for (int i = 1; i <= 5; ++i)
        lan.client(u"a"_s).react(u"nice"_s);
    lan.client(u"b"_s).react(u"oops"_s);
    lan.bus.settle();
    EXPECT_EQ(relayed, (QStringList{u"player-2"_s, u"player-3"_s}));
    EXPECT_EQ(lan.bus.framesTo(u"b"_s, u"quick-reaction"_s).size(), 2);
    EXPECT_EQ(lan.bus.framesTo(u"a"_s, u"quick-reaction"_s).size(), 2);
}

TEST(ColorClashLanRoom, TheHostsOwnReactionReachesEverySeat)
{
    Lan lan;
    lan.join(u"a"_s);
    EXPECT_TRUE(lan.host->relayOwnReaction(u"room-reaction-1"_s, u"last-card"_s));
    EXPECT_FALSE(lan.host->relayOwnReaction(u"room-reaction-2"_s, u"wave"_s));
    lan.bus.settle();
    const QList<Json> frames = lan.bus.framesTo(u"a"_s, u"quick-reaction"_s);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first()["playerId"], "player-1");
    EXPECT_EQ(frames.first()["reactionId"], "last-card");
}

// A seated device whose program is killed on its turn: the table waits for
// it no longer than the silence bound, then the robot plays its seat and
// every device is told the seat is away. Started again under the same key,
// the device joins and has its seat and hand back.
TEST(ColorClashLanTable, ASeatKilledOnItsTurnIsPlayedByTheRobotAndTakenBackWhenItsDeviceReturns)
{
    using namespace std::chrono_literals;
    TimedLan lan({u"a"_s, u"b"_s}, {u"a"_s, u"b"_s});
    ASSERT_EQ(lan.client(u"b"_s).binding().activePlayerId(), u"player-3"_s);
    ASSERT_NO_FATAL_FAILURE(lan.playUntilTurnOf(u"player-3"_s));
    const int turn = lan.engine.state().turnSequence;

    lan.bus.setDown(u"b"_s, true);
    lan.pass(8s);
    EXPECT_EQ(lan.engine.state().turnSequence, turn) << "too soon for the robot";
    EXPECT_TRUE(lan.host->awayDeviceIds().isEmpty());
    lan.pass(4s);
    EXPECT_EQ(lan.host->awayDeviceIds(), QStringList{u"b"_s});
    EXPECT_GT(lan.engine.state().turnSequence, turn);
    EXPECT_FALSE(lan.engine.remoteControlledPlayerIds().contains(u"player-3"_s));
    EXPECT_EQ(lan.host->binding().awayPlayerIds(), QStringList{u"player-3"_s});
    EXPECT_EQ(lan.client(u"a"_s).awayPlayerIds(), QStringList{u"player-3"_s});
    EXPECT_EQ(lan.host->roomFrame()["away"], Json::array({"player-3"}));
    // The seat is still b's: nobody else is given it, and the other guest
    // still names it after b, also once b has left its device list.
    EXPECT_EQ(lan.host->binding().playerIdsByDeviceId().deviceFor(u"player-3"_s), u"b"_s);
    lan.bus.setListed(u"b"_s, false);
    lan.client(u"a"_s).handleDevicesChanged();
    lan.pass(2s);
    EXPECT_EQ(lan.client(u"a"_s).seatNames().value(u"player-3"_s), u"Phone b"_s);
    lan.bus.setListed(u"b"_s, true);

    // The robot plays on; b's program starts again and joins from the room
    // its host announces.
    lan.pass(4s);
    ColorClashLanTableClient &again = lan.restart(u"b"_s, u"b-2"_s);
    lan.pass(2s);
    lan.join(u"b"_s);
    EXPECT_EQ(again.status(), ColorClashLanClientStatus::joined);
    EXPECT_EQ(again.binding().activePlayerId(), u"player-3"_s);
    ASSERT_TRUE(again.table());
    EXPECT_EQ(Lan::cardIds(again.table()->viewerHand),
              Lan::cardIds(lan.engine.state().handFor(u"player-3"_s)));
    EXPECT_TRUE(again.awayPlayerIds().isEmpty());
    EXPECT_TRUE(lan.host->awayDeviceIds().isEmpty());
    EXPECT_TRUE(lan.engine.remoteControlledPlayerIds().contains(u"player-3"_s));
    lan.pass(2s);
    EXPECT_TRUE(lan.client(u"a"_s).awayPlayerIds().isEmpty());
}

// A guest that joins after another device was killed and left every device
// list never had that device on its own: it names the away seat after its
// person all the same, as the host knows them.
TEST(ColorClashLanTable, AGuestJoiningAfterADeviceWasKilledNamesItsAwaySeatAfterItsPerson)
{
    using namespace std::chrono_literals;
    Lan lan({5, 3, 100, true}, std::nullopt, {u"a"_s, u"b"_s}, LanTableTiming().advertPeriod,
            std::make_shared<FakeClock>());
    lan.join(u"a"_s);
    lan.join(u"b"_s);
    ASSERT_EQ(lan.client(u"b"_s).binding().activePlayerId(), u"player-3"_s);
    lan.bus.setDown(u"b"_s, true);
    lan.bus.setListed(u"b"_s, false);
    lan.pass(12s);
    ASSERT_EQ(lan.host->awayDeviceIds(), QStringList{u"b"_s});

    // c's device lists its name padded: every side shows it trimmed.
    lan.bus.addPeer(u"c"_s, u"  Phone c "_s).setInstanceId(u"c-1"_s);
    ColorClashLanTableClient &c = lan.addClient(u"c"_s);
    lan.pass(4s);
    lan.join(u"c"_s);
    ASSERT_EQ(c.binding().activePlayerId(), u"player-4"_s);
    lan.pass(2s);
    const QHash<QString, QString> names = c.seatNames();
    EXPECT_EQ(names.value(u"player-3"_s), u"Phone b"_s);
    EXPECT_EQ(names.value(u"player-2"_s), u"Phone a"_s);
    EXPECT_EQ(names.value(u"player-1"_s), u"Desk"_s);
    EXPECT_EQ(lan.client(u"a"_s).seatNames().value(u"player-3"_s), u"Phone b"_s);
    EXPECT_EQ(lan.client(u"a"_s).seatNames().value(u"player-4"_s), u"Phone c"_s);
    EXPECT_EQ(lan.host->roomFrame()["playerNames"]["player-4"], "Phone c");
}

// A second copy of a seated device, started while the first still plays,
// opens the room: the host answers it at once that the seat is held
// elsewhere, and the first keeps its seat.
TEST(ColorClashLanTable, ASecondLiveCopyOfASeatedDeviceIsToldItsSeatIsHeldElsewhere)
{
    using namespace std::chrono_literals;
    TimedLan lan({u"a"_s, u"b"_s}, {u"a"_s, u"b"_s});
    const ColorClashLanRoomAnnouncement room = lan.client(u"a"_s).binding().rooms().first();
    LanGameBus::Peer &copyPeer = lan.bus.addCopy(u"a"_s);
    copyPeer.setInstanceId(u"a-2"_s);
    lan.bus.routeTo(u"a"_s, &copyPeer);
    ColorClashLanTableClient::Options options;
    options.clock = lan.clock;
    ColorClashLanTableClient copy(copyPeer, u"a"_s, nullptr, options);
    copyPeer.onFrame = [&copy](const LanGameFrame &frame) { copy.handleFrame(frame); };
    copy.open(room);
    lan.pass(3s);
    EXPECT_EQ(copy.status(), ColorClashLanClientStatus::joinRejected);
    EXPECT_EQ(copy.rejectionReason(),
              QString::fromUtf16(LanRejectionReason::duplicateDeviceIdentity));
    EXPECT_EQ(lan.client(u"a"_s).status(), ColorClashLanClientStatus::joined);
    EXPECT_TRUE(lan.host->awayDeviceIds().isEmpty());
    copyPeer.onFrame = nullptr;
}

// A device that stays but lets its turn stand is away too: the robot plays
// that turn, and the seat is its own again once it has.
TEST(ColorClashLanTable, ATurnLeftStandingIsPlayedByTheRobotAndTheSeatIsItsOwnAgainAfterIt)
{
    using namespace std::chrono_literals;
    TimedLan lan({u"a"_s}, {u"a"_s});
    ColorClashLanTableClient &a = lan.client(u"a"_s);
    ASSERT_NO_FATAL_FAILURE(lan.playUntilTurnOf(u"player-2"_s));
    const int turn = lan.engine.state().turnSequence;
    lan.pass(22s);
    EXPECT_EQ(lan.engine.state().turnSequence, turn);
    lan.pass(6s);
    EXPECT_GT(lan.engine.state().turnSequence, turn);
    lan.pass(3s);
    EXPECT_TRUE(lan.host->awayDeviceIds().isEmpty());
    EXPECT_TRUE(lan.engine.remoteControlledPlayerIds().contains(u"player-2"_s));
    EXPECT_TRUE(a.awayPlayerIds().isEmpty());
}

// A device still there that lets its turn stand loses that turn alone: the
// robot plays it, and when the robots' run comes back round to the seat
// with no person's move between, the turn is the person's again, with its
// own time. The seat's history says the robot moved for it.
TEST(ColorClashLanTable, ATurnLeftStandingCostsThatTurnAlone)
{
    using namespace std::chrono_literals;
    const QString guest = u"player-2"_s;
    TimedLan lan({u"a"_s}, {u"a"_s});
    ColorClashLanTableClient &a = lan.client(u"a"_s);
    ASSERT_EQ(a.binding().activePlayerId(), guest);
    // Whether the robot, playing the seat's turn now, would have the robots'
    // run come back round to the seat.
    const auto comesBackRound = [&] {
        ColorClashSessionState next = lan.engine.state();
        const auto seeds = ColorClashSessionController::documentedSeeds();
        ColorClashTurns::playRobotTurn(next, seeds, true);
        ColorClashTurns::runRobots(next, lan.engine.remoteControlledPlayerIds(), 80, seeds);
        return next.phase == ColorClashPhase::playing && next.currentPlayer()->id == guest;
    };
    // Played on, rounds dealt again as they end, until such a turn comes.
    QRandomGenerator random(82);
    LanRequestIds ids(u"room"_s, u"test"_s);
    for (int move = 0;; ++move) {
        ASSERT_LT(move, 600) << "the robots never came back round to the seat";
        const ColorClashSessionState &state = lan.engine.state();
        if (state.phase == ColorClashPhase::roundOver) {
            if (!lan.engine.startNextRound())
                lan.engine.startNewMatch();
        } else if (state.currentPlayer()->id == guest) {
            if (comesBackRound())
                break;
            a.act(legalMove(ColorClashSessionState::fromSnapshot(*a.table()), guest,
                            ids.nextActionId(), &random));
        } else {
            lan.engine.applyIntent(
                legalMove(state, state.currentPlayer()->id, ids.nextActionId(), &random));
        }
        lan.bus.settle();
    }
    const int turn = lan.engine.state().turnSequence;
    const auto byRobot = [](const ColorClashActionLog &log) {
        QStringList seats;
        for (const ColorClashLogEntry &entry : log) {
            if (entry->byRobot)
                seats.append(entry->playerId);
        }
        return seats;
    };
    ASSERT_TRUE(byRobot(lan.engine.state().actionLog).isEmpty());

    lan.pass(22s);
    EXPECT_EQ(lan.engine.state().turnSequence, turn);
    lan.pass(6s);
    const int after = lan.engine.state().turnSequence;
    ASSERT_GT(after, turn);
    EXPECT_EQ(lan.engine.state().currentPlayer()->id, guest) << "its next turn is its own";
    EXPECT_EQ(byRobot(lan.engine.state().actionLog), QStringList{guest});
    EXPECT_TRUE(lan.host->awayDeviceIds().isEmpty());
    ASSERT_TRUE(a.table());
    EXPECT_EQ(a.table()->turnSequence, after);
    EXPECT_EQ(byRobot(a.table()->actionLog), QStringList{guest}) << "the guest is told";

    // The person has the whole time for this turn, and it is theirs to play.
    lan.pass(20s);
    EXPECT_EQ(lan.engine.state().turnSequence, after);
    a.act(legalMove(ColorClashSessionState::fromSnapshot(*a.table()), guest, ids.nextActionId()));
    lan.bus.settle();
    EXPECT_GT(lan.engine.state().turnSequence, after);
    EXPECT_EQ(byRobot(lan.engine.state().actionLog), QStringList{guest});
}

// A move the host never answers is sent again once, then the table is pulled:
// the host's table as it stands, and the person told the move did not go.
TEST(ColorClashLanTable, AnUnansweredMoveIsSentAgainOnceThenTheTablePulledThenItFails)
{
    using namespace std::chrono_literals;
    TimedLan lan({u"a"_s}, {u"a"_s});
    ColorClashLanTableClient &a = lan.client(u"a"_s);
    ASSERT_NO_FATAL_FAILURE(lan.playUntilTurnOf(u"player-2"_s));
    // The host loses the moves on their way; the rest reaches it.
    lan.bus.peer(u"host"_s)->onFrame = [&](const LanGameFrame &frame) {
        if (frame.frame.value("type", "") != "action-intent")
            lan.host->handleFrame(frame);
    };
    const int turn = a.table()->turnSequence;
    a.draw();
    lan.bus.settle();
    EXPECT_EQ(a.status(), ColorClashLanClientStatus::actionPending);
    lan.pass(5s);
    EXPECT_EQ(a.status(), ColorClashLanClientStatus::actionRetrying);
    EXPECT_EQ(lan.cues[u"a"_s].last(), ColorClashSoundCue::networkRetry);
    lan.pass(5s);
    EXPECT_EQ(a.status(), ColorClashLanClientStatus::actionTimedOut);
    EXPECT_EQ(lan.cues[u"a"_s].last(), ColorClashSoundCue::networkTimeout);
    EXPECT_EQ(lan.bus.framesTo(u"host"_s, u"action-intent"_s).size(), 2);
    EXPECT_FALSE(lan.bus.pulls().isEmpty());
    EXPECT_EQ(a.table()->turnSequence, turn);
    EXPECT_FALSE(a.binding().pendingActionId());
    // The next move goes at once.
    a.draw();
    EXPECT_EQ(a.status(), ColorClashLanClientStatus::actionPending);
}

// A host that stops answering: the move waiting on it fails, and the guest
// leaves its table once the host has been silent for its bound. A join to a
// host that never answers ends after its wait.
TEST(ColorClashLanTable, AGuestLeavesTheTableOfAHostThatWentQuietAndAJoinWithoutAnswerEnds)
{
    using namespace std::chrono_literals;
    TimedLan lan({u"a"_s, u"b"_s}, {u"a"_s});
    ColorClashLanTableClient &a = lan.client(u"a"_s);
    ASSERT_NO_FATAL_FAILURE(lan.playUntilTurnOf(u"player-2"_s));
    QSignalSpy gone(&a, &LanTableClient::hostWentAway);
    lan.bus.setDown(u"host"_s, true);
    a.draw();
    lan.pass(11s);
    EXPECT_EQ(a.status(), ColorClashLanClientStatus::actionTimedOut);
    EXPECT_TRUE(a.table());
    lan.pass(8s);
    EXPECT_EQ(gone.count(), 0);
    lan.pass(2s);
    EXPECT_EQ(gone.count(), 1);
    EXPECT_EQ(a.status(), ColorClashLanClientStatus::hostGone);
    EXPECT_FALSE(a.table());
    EXPECT_FALSE(a.binding().hasActiveTable());

    ColorClashLanTableClient &b = lan.client(u"b"_s);
    ColorClashLanRoomAnnouncement room = b.binding().rooms().first();
    b.open(room);
    lan.pass(14s);
    EXPECT_EQ(b.status(), ColorClashLanClientStatus::joining);
    lan.pass(2s);
    EXPECT_EQ(b.status(), ColorClashLanClientStatus::hostUnavailable);
    EXPECT_FALSE(b.binding().hasPendingJoin());
}
