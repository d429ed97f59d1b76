#include "application/colorclash/color_clash_lan_room_host.h"
#include "application/colorclash/color_clash_lan_table_client.h"
#include "application/colorclash/color_clash_session_controller.h"
#include "application/gamehub/lan_frame_outbox.h"
#include "color_clash_moves.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/gamehub/lan_request_ids.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "support/await.h"
#include "support/lan_game_bus.h"

#include "support/game_frames.h"

#include <QSet>

#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// A host device and client devices on one in-memory bus.
class Lan
{
public:
    explicit Lan(ColorClashRoomSettings settings = {}, std::optional<QString> secret = {},
                 QStringList clients = {u"a"_s, u"b"_s},
                 std::chrono::milliseconds roomFramePeriod = std::chrono::hours(1))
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
        options.timing.advertPeriod = roomFramePeriod;
        host = std::make_unique<ColorClashLanRoomHost>(engine, hostPeer, options);
        hostPeer.onFrame = [this](const LanGameFrame &frame) { host->handleFrame(frame); };
        host->open();
        bus.settle();
    }

    ColorClashLanTableClient &addClient(const QString &id)
    {
        LanGameBus::Peer &peer = bus.addPeer(id, u"Phone "_s + id);
        auto client = std::make_unique<ColorClashLanTableClient>(peer, id);
        ColorClashLanTableClient &added = *client;
        peer.onFrame = [&added](const LanGameFrame &frame) { added.handleFrame(frame); };
        clients[id] = std::move(client);
        return added;
    }

    ColorClashLanTableClient &client(const QString &id) { return *clients.at(id); }

    void join(const QString &id, std::optional<QString> secret = {})
    {
        ColorClashLanTableClient &joining = client(id);
        ASSERT_FALSE(joining.binding().rooms().isEmpty()) << id.toStdString();
        ColorClashLanRoomAnnouncement announcement = joining.binding().rooms().first();
        announcement.joinSecret = secret;
        await(joining.join(announcement));
        bus.settle();
    }

    ColorClashSessionController engine{u"room"_s, ColorClashSessionController::documentedSeeds()};
    LanGameBus bus;
    std::map<QString, std::unique_ptr<ColorClashLanTableClient>> clients;
    std::unique_ptr<ColorClashLanRoomHost> host;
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
    await(a.act(legalMove(view, u"player-2"_s, ids.nextActionId())));
    EXPECT_TRUE(a.binding().pendingActionId().has_value());
    lan.bus.settle();
    EXPECT_FALSE(a.binding().pendingActionId().has_value());
    EXPECT_EQ(lan.bus.framesTo(u"a"_s, u"action-accepted"_s).size(), 1);
    const int turn = lan.engine.state().turnSequence;
    EXPECT_EQ(a.binding().activeSnapshot()->turnSequence, turn);
    EXPECT_EQ(lan.client(u"b"_s).binding().activeSnapshot()->turnSequence, turn);
    EXPECT_EQ(lan.client(u"b"_s).binding().activeSnapshot()->currentPlayerId,
              lan.engine.state().currentPlayer()->id);

    // An action that is not the seat's turn is answered with a rejection.
    ASSERT_NE(lan.engine.state().currentPlayer()->id, u"player-2"_s);
    await(a.act(ColorClashActionIntent::pass(u"player-2"_s, ids.nextActionId())));
    lan.bus.settle();
    EXPECT_EQ(a.binding().lastRejectionReason(), u"invalid_action"_s);
    EXPECT_EQ(lan.engine.state().turnSequence, turn);

    // A push that fails leaves no pending action behind.
    lan.bus.setReachable(u"host"_s, false);
    EXPECT_THROW(await(lan.client(u"b"_s).act(
                     ColorClashActionIntent::draw(u"player-3"_s, ids.nextActionId()))),
                 StateError);
    EXPECT_FALSE(lan.client(u"b"_s).binding().pendingActionId().has_value());
}

TEST(ColorClashLanRoom, LeavingAndClosingReachEveryDevice)
{
    Lan lan;
    lan.join(u"a"_s);
    lan.join(u"b"_s);
    await(lan.client(u"b"_s).leave());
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
                ColorClashLanTableClient &asker = lan.client(u"b"_s);
                auto &requests = ids.try_emplace(u"b"_s, u"room"_s).first->second;
                await(asker.requestRematch(requests.nextRematchRequestId()));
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
            await(client.act(legalMove(ColorClashSessionState::fromSnapshot(seen), seat,
                                       requests.nextActionId(), &random)));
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
        await(lan.client(u"a"_s).react(u"a-reaction-"_s + QString::number(i), u"nice"_s));
    await(lan.client(u"b"_s).react(u"b-reaction-1"_s, u"oops"_s));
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
