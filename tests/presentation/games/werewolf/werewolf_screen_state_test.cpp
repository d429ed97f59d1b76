#include "presentation/games/werewolf/werewolf_screen_state.h"

#include "application/gamehub/lan_frame_outbox.h"
#include "domain/werewolf/werewolf_rules.h"
#include "platform/async.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/lan_game_bus.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace vantrel;
using Face = WerewolfScreenState::Face;
using Type = WerewolfActionIntentType;

namespace {

WerewolfScreenState::Inputs inputsFor(const test::LanGameBus::Peer &peer)
{
    WerewolfScreenState::Inputs inputs;
    inputs.identity = {peer.deviceId(), peer.name(), QStringLiteral("linux"), peer.publicKey()};
    inputs.seedSource = [] { return WerewolfRules::demoSeed; };
    return inputs;
}

// A device on the bus with its screen state, frames routed as the controller would.
struct Device
{
    Device(test::LanGameBus &bus, const QString &id, WerewolfScreenState::Inputs extra = {})
        : peer(bus.addPeer(id, id.toUpper()))
    {
        auto inputs = inputsFor(peer);
        inputs.initialJoinRoom = extra.initialJoinRoom;
        inputs.initialHostRoomTitle = extra.initialHostRoomTitle;
        inputs.initialHostJoinSecret = extra.initialHostJoinSecret;
        inputs.initialVariant = extra.initialVariant;
        inputs.joinAnswerWait = extra.joinAnswerWait;
        inputs.roomFramePeriod = extra.roomFramePeriod;
        state = std::make_unique<WerewolfScreenState>(&peer, inputs);
        peer.onFrame = [this](const LanGameFrame &frame) {
            WerewolfLanFrame envelope;
            static_cast<LanGameFrame &>(envelope) = frame;
            state->handleLanFrame(envelope);
        };
    }

    test::LanGameBus::Peer &peer;
    std::unique_ptr<WerewolfScreenState> state;
};

QString typeOf(const Json &frame)
{
    return frame.contains("type") ? frame["type"].get<QString>() : QString();
}

} // namespace

TEST(WerewolfScreenStateTest, SetupFormKeepsCountsAndNamesWithinItsRules)
{
    WerewolfScreenState state(nullptr, {});
    EXPECT_EQ(state.face(), Face::setup);
    EXPECT_EQ(state.variant(), WerewolfGameVariant::werewolf);
    EXPECT_EQ(state.playerCount(), 6);
    EXPECT_TRUE(state.includeSeer());
    EXPECT_TRUE(state.includeDoctor());
    for (int i = 0; i < WerewolfScreenState::maxPlayers; ++i)
        EXPECT_EQ(state.name(i), QStringLiteral("Player %1").arg(i + 1));

    state.setName(5, QStringLiteral("Sixth"));
    state.removeSeat();
    EXPECT_EQ(state.playerCount(), 5);
    EXPECT_FALSE(state.canRemoveSeat());
    state.removeSeat();
    EXPECT_EQ(state.playerCount(), 5);
    state.addSeat();
    EXPECT_EQ(state.name(5), QStringLiteral("Sixth"));
    for (int i = 0; i < 10; ++i)
        state.addSeat();
    EXPECT_EQ(state.playerCount(), 10);
    EXPECT_FALSE(state.canAddSeat());

    state.setName(1, QStringLiteral("   "));
    state.setVariant(WerewolfGameVariant::mafia);
    state.setIncludeDoctor(false);
    state.startGame();
    ASSERT_EQ(state.face(), Face::moderator);
    const auto &game = state.session()->state();
    EXPECT_EQ(game.players.size(), 10u);
    EXPECT_EQ(game.players[1].name, QStringLiteral("Player 2"));
    EXPECT_EQ(game.players[5].name, QStringLiteral("Sixth"));
    EXPECT_EQ(game.settings.variant, WerewolfGameVariant::mafia);
    EXPECT_FALSE(game.settings.includeDoctor);
    EXPECT_FALSE(state.hostBinding() == nullptr);

    state.resetToSetup();
    EXPECT_EQ(state.face(), Face::setup);
    EXPECT_EQ(state.playerCount(), 10);
    EXPECT_EQ(state.variant(), WerewolfGameVariant::mafia);
    EXPECT_EQ(state.hostBinding(), nullptr);

    WerewolfScreenState::Inputs imposter;
    imposter.initialVariant = WerewolfGameVariant::imposter;
    EXPECT_EQ(WerewolfScreenState(nullptr, imposter).variant(), WerewolfGameVariant::imposter);

    // The default names are in the interface's language, a blank one's too.
    WerewolfScreenState::Inputs chinese;
    chinese.language = TransferLanguage::chinese;
    WerewolfScreenState zh(nullptr, chinese);
    EXPECT_EQ(zh.name(0), QStringLiteral("玩家 1"));
    zh.setName(1, QStringLiteral(" "));
    zh.startGame();
    ASSERT_TRUE(zh.session());
    EXPECT_EQ(zh.session()->state().players[1].name, QStringLiteral("玩家 2"));
}

TEST(WerewolfScreenStateTest, SeatViewOffersTheActionOfItsPhaseAndRole)
{
    WerewolfTableSnapshot snapshot;
    for (int i = 1; i <= 5; ++i)
        snapshot.players << WerewolfPublicPlayer{QStringLiteral("player-%1").arg(i),
                                                 QStringLiteral("P%1").arg(i), i != 4, false,
                                                 std::nullopt};
    snapshot.viewerPlayerId = QStringLiteral("player-1");
    snapshot.knownWerewolfPlayerIds = {QStringLiteral("player-1"), QStringLiteral("player-2")};

    struct Case
    {
        WerewolfPhase phase;
        std::optional<WerewolfRole> role;
        std::optional<Type> expected;
    };
    const Case cases[] = {
        {WerewolfPhase::night, WerewolfRole::werewolf, Type::nightWolfTarget},
        {WerewolfPhase::night, WerewolfRole::seer, Type::nightSeerTarget},
        {WerewolfPhase::night, WerewolfRole::doctor, Type::nightDoctorProtect},
        {WerewolfPhase::night, WerewolfRole::villager, std::nullopt},
        {WerewolfPhase::voting, WerewolfRole::villager, Type::castVote},
        {WerewolfPhase::dayDiscussion, WerewolfRole::werewolf, std::nullopt},
        {WerewolfPhase::resolved, WerewolfRole::seer, std::nullopt},
    };
    for (const auto &c : cases) {
        snapshot.phase = c.phase;
        snapshot.viewerRole = c.role;
        EXPECT_EQ(WerewolfScreenState::actionTypeFor(snapshot), c.expected) << int(c.phase);
    }

    const auto ids = [](const QList<WerewolfPublicPlayer> &players) {
        QStringList out;
        for (const auto &p : players)
            out << p.id;
        return out;
    };
    // Wolves never target a known wolf, the own seat included; others keep
    // their own seat; the eliminated seat is never offered.
    EXPECT_EQ(ids(WerewolfScreenState::targetsFor(snapshot, Type::nightWolfTarget)),
              (QStringList{QStringLiteral("player-3"), QStringLiteral("player-5")}));
    EXPECT_EQ(ids(WerewolfScreenState::targetsFor(snapshot, Type::nightDoctorProtect)),
              (QStringList{QStringLiteral("player-1"), QStringLiteral("player-2"),
                           QStringLiteral("player-3"), QStringLiteral("player-5")}));
    EXPECT_EQ(WerewolfScreenState::snapshotPlayerName(snapshot, QStringLiteral("player-3")),
              QStringLiteral("P3"));
    EXPECT_EQ(WerewolfScreenState::snapshotPlayerName(snapshot, std::nullopt), std::nullopt);
}

TEST(WerewolfScreenStateTest, HostAnswersOnlyListedDevicesWithTheirKeys)
{
    test::LanGameBus bus;
    Device host(bus, QStringLiteral("host"));
    host.state->removeSeat();
    host.state->startGame();
    EXPECT_EQ(host.state->lanStatus(), QStringLiteral("LAN room ready for nearby players."));
    EXPECT_TRUE(host.peer.hasSnapshotProvider());

    Device a(bus, QStringLiteral("a"));
    test::await(a.state->scanNearbyRooms());
    ASSERT_EQ(a.state->nearbyRooms().size(), 1);
    const auto room = a.state->nearbyRooms().first();
    EXPECT_EQ(a.state->roomScanStatus(), QStringLiteral("1 room found."));
    EXPECT_EQ(room.room.title, QStringLiteral("Werewolf"));

    // A join from a device the host does not list gets no answer.
    WerewolfLanFrame stranger;
    stranger.senderDeviceId = QStringLiteral("ghost");
    stranger.senderName = QStringLiteral("Ghost");
    stranger.senderPublicKey = QStringLiteral("key-ghost");
    WerewolfLanClientBinding ghostBinding;
    stranger.frame = ghostBinding.joinRequestFrameFor(room, QStringLiteral("ghost"));
    host.state->handleLanFrame(stranger);
    EXPECT_EQ(host.state->lanStatus(), QStringLiteral("Player device is not available nearby."));

    // A listed device presenting another key is refused without an answer.
    stranger.senderDeviceId = QStringLiteral("a");
    host.state->handleLanFrame(stranger);
    bus.settle();
    EXPECT_TRUE(bus.framesTo(QStringLiteral("ghost")).isEmpty());
    EXPECT_TRUE(bus.framesTo(QStringLiteral("a"), QStringLiteral("join-accepted")).isEmpty());
    EXPECT_TRUE(bus.framesTo(QStringLiteral("a"), QStringLiteral("join-rejected")).isEmpty());
    EXPECT_EQ(host.state->hostBinding()->playerIdsByDeviceId().size(), 0);

    a.state->joinNearbyRoom(room);
    EXPECT_EQ(a.state->face(), Face::lanSeat);
    bus.settle();
    ASSERT_TRUE(a.state->shownSnapshot());
    EXPECT_EQ(a.state->shownSnapshot()->viewerPlayerId, QStringLiteral("player-1"));
    EXPECT_EQ(a.state->lanStatus(), QStringLiteral("Joined HOST."));

    // The seat's key changes: the seat is freed, the old key's view is gone
    // and the device joins again under the new key.
    a.peer.setPublicKey(QStringLiteral("key-a-2"));
    host.state->unbindChangedKeys();
    EXPECT_EQ(host.state->hostBinding()->playerIdsByDeviceId().size(), 0);
    const auto pulled = host.state->answerPull(QStringLiteral("a"), QStringLiteral("key-a"));
    ASSERT_TRUE(pulled);
    EXPECT_EQ(typeOf(*pulled), QStringLiteral("room"));
    test::await(a.state->refreshLanSnapshot());
    EXPECT_EQ(a.state->lanStatus(), QStringLiteral("Table refreshed from host."));
    EXPECT_FALSE(a.state->clientBinding()->isAtTable() &&
                 host.state->hostBinding()->playerIdForDevice(QStringLiteral("a")));

    // Back to the form: seated devices hear the room closed and the provider goes.
    Device b(bus, QStringLiteral("b"));
    b.state->joinNearbyRoom(room);
    bus.settle();
    ASSERT_TRUE(b.state->clientBinding()->isAtTable());
    host.state->resetToSetup();
    bus.settle();
    EXPECT_FALSE(host.peer.hasSnapshotProvider());
    EXPECT_FALSE(bus.framesTo(QStringLiteral("b"), QStringLiteral("room-closed")).isEmpty());
    EXPECT_EQ(b.state->lanStatus(),
              QStringLiteral("Host closed this table. Join another room to continue."));
    EXPECT_FALSE(b.state->shownSnapshot());
}

// Every device nearby hears of a hosted room, of each seat taken or left,
// and of its closing, whether it sits at it or not: a Game Center opened at
// any moment lists the room as it is, and none lists it once it closed.
TEST(WerewolfScreenStateTest, EveryDeviceHearsOfTheRoomItsSeatsAndItsClosing)
{
    test::LanGameBus bus;
    Device watcher(bus, QStringLiteral("watcher"));
    Device a(bus, QStringLiteral("a"));
    Device host(bus, QStringLiteral("host"));
    host.state->removeSeat();
    host.state->startGame();
    bus.settle();
    const auto lastRoomTo = [&](const char *id) {
        const QList<Json> rooms = bus.framesTo(QString::fromLatin1(id), QStringLiteral("room"));
        return rooms.isEmpty() ? Json() : rooms.last();
    };
    ASSERT_TRUE(lastRoomTo("watcher").is_object());
    EXPECT_EQ(lastRoomTo("watcher")["room"]["playerCount"], 0);

    test::await(a.state->scanNearbyRooms());
    ASSERT_EQ(a.state->nearbyRooms().size(), 1);
    a.state->joinNearbyRoom(a.state->nearbyRooms().first());
    bus.settle();
    ASSERT_TRUE(a.state->clientBinding()->isAtTable());
    EXPECT_EQ(lastRoomTo("watcher")["room"]["playerCount"], 1);
    // The seat takes its host's announcements without a word.
    EXPECT_EQ(lastRoomTo("a")["room"]["playerCount"], 1);
    EXPECT_EQ(a.state->lanStatus(), QStringLiteral("Joined HOST."));

    host.state->resetToSetup();
    bus.settle();
    for (const char *id : {"watcher", "a"})
        EXPECT_EQ(bus.framesTo(QString::fromLatin1(id), QStringLiteral("room-closed")).size(), 1)
            << id;
}

// A host among many listed devices: each round of its room frame reaches the
// seat and a share of the others in turn, so every one has it within a few
// rounds (before a Game Center takes the room for gone) and no round reaches
// them all; all hear it close.
TEST(WerewolfScreenStateTest, RoomFramesReachTheSeatEachRoundAndTheOthersInTurn)
{
    test::LanGameBus bus;
    WerewolfScreenState::Inputs fast;
    fast.roomFramePeriod = std::chrono::milliseconds(20);
    Device host(bus, QStringLiteral("host"), fast);
    Device a(bus, QStringLiteral("a"));
    host.state->removeSeat();
    host.state->startGame();
    bus.settle();
    test::await(a.state->scanNearbyRooms());
    ASSERT_EQ(a.state->nearbyRooms().size(), 1);
    a.state->joinNearbyRoom(a.state->nearbyRooms().first());
    bus.settle();
    ASSERT_TRUE(a.state->clientBinding()->isAtTable());
    QStringList strangers;
    for (int i = 0; i < 100; ++i) {
        strangers.append(QStringLiteral("stranger-%1").arg(i));
        bus.addPeer(strangers.last(), strangers.last());
    }
    const qsizetype from = bus.deliveries().size();
    const auto framesTo = [&](const QStringList &ids, const char *type) {
        int count = 0;
        for (qsizetype i = from; i < bus.deliveries().size(); ++i) {
            const auto &delivery = bus.deliveries()[i];
            count += ids.contains(delivery.to) && typeOf(delivery.frame) == QLatin1String(type);
        }
        return count;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        return std::all_of(strangers.cbegin(), strangers.cend(),
                           [&](const QString &id) { return framesTo({id}, "room") > 0; });
    }));
    // The round under way may have reached a stranger before the seat.
    const int rounds = framesTo({QStringLiteral("a")}, "room") + 1;
    EXPECT_LE(rounds, LanFrameOutbox::roundsToReachLobby + 1);
    EXPECT_LE(framesTo(strangers, "room"),
              rounds * (strangers.size() + LanFrameOutbox::roundsToReachLobby - 1) /
                  LanFrameOutbox::roundsToReachLobby);

    host.state->resetToSetup();
    ASSERT_TRUE(test::waitUntil([&] {
        return framesTo(strangers, "room-closed") == strangers.size() &&
               framesTo({QStringLiteral("a")}, "room-closed") == 1;
    }));
}

// The room-closed frames of a host that goes all leave at once: the host's
// link (its controller) may be gone before the first answer comes.
TEST(WerewolfScreenStateTest, ARoomClosedReachesEverySeatWhenTheHostGoesMidSend)
{
    test::LanGameBus bus;
    Device host(bus, QStringLiteral("host"));
    host.state->removeSeat();
    host.state->startGame();
    std::vector<std::unique_ptr<Device>> seats;
    for (const char *id : {"a", "b"}) {
        seats.push_back(std::make_unique<Device>(bus, QString::fromLatin1(id)));
        test::await(seats.back()->state->scanNearbyRooms());
        ASSERT_EQ(seats.back()->state->nearbyRooms().size(), 1);
        seats.back()->state->joinNearbyRoom(seats.back()->state->nearbyRooms().first());
        bus.settle();
        ASSERT_TRUE(seats.back()->state->clientBinding()->isAtTable());
    }

    bus.holdSends();
    host.state.reset();
    EXPECT_EQ(bus.heldSends(), 2);
    bus.removePeer(QStringLiteral("host"));
    bus.releaseSends();
    bus.settle();
    for (const char *id : {"a", "b"})
        EXPECT_EQ(bus.framesTo(QString::fromLatin1(id), QStringLiteral("room-closed")).size(), 1)
            << id;
}

TEST(WerewolfScreenStateTest, FullTableRejectsTheSixthJoinAndAFailedSendFreesTheSeat)
{
    test::LanGameBus bus;
    Device host(bus, QStringLiteral("host"));
    host.state->removeSeat();
    host.state->startGame();
    std::vector<std::unique_ptr<Device>> joiners;
    for (int i = 0; i < 6; ++i)
        joiners.push_back(std::make_unique<Device>(bus, QStringLiteral("d%1").arg(i)));
    test::await(joiners[0]->state->scanNearbyRooms());
    const auto room = joiners[0]->state->nearbyRooms().first();

    // The first joiner's answer cannot be delivered: its seat goes to the next.
    bus.setReachable(QStringLiteral("d0"), false);
    joiners[0]->state->joinNearbyRoom(room);
    bus.settle();
    EXPECT_EQ(host.state->lanStatus(),
              QStringLiteral("Could not send over LAN. Try again nearby."));
    EXPECT_FALSE(host.state->hostBinding()->playerIdForDevice(QStringLiteral("d0")));
    bus.setReachable(QStringLiteral("d0"), true);

    for (int i = 1; i < 6; ++i) {
        joiners[std::size_t(i)]->state->joinNearbyRoom(room);
        bus.settle();
    }
    EXPECT_EQ(host.state->hostBinding()->playerIdForDevice(QStringLiteral("d1")),
              QStringLiteral("player-1"));
    EXPECT_EQ(host.state->hostBinding()->playerIdsByDeviceId().size(), 5);
    joiners[0]->state->joinNearbyRoom(room);
    bus.settle();
    EXPECT_EQ(joiners[0]->state->lanStatus(), QStringLiteral("Join rejected: Room is full."));
    EXPECT_FALSE(joiners[0]->state->shownSnapshot());
}

TEST(WerewolfScreenStateTest, ScanThatCannotReachADeviceKeepsTheEarlierList)
{
    test::LanGameBus bus;
    Device host(bus, QStringLiteral("host"));
    host.state->startGame();
    Device scanner(bus, QStringLiteral("scanner"));
    Device idle(bus, QStringLiteral("idle"));
    test::await(scanner.state->scanNearbyRooms());
    ASSERT_EQ(scanner.state->nearbyRooms().size(), 1);

    bus.setReachable(QStringLiteral("idle"), false);
    test::await(scanner.state->scanNearbyRooms());
    EXPECT_EQ(scanner.state->roomScanStatus(),
              QStringLiteral("Could not send over LAN. Try again nearby."));
    EXPECT_EQ(scanner.state->nearbyRooms().size(), 1);
    EXPECT_FALSE(scanner.state->scanningRooms());

    host.state->resetToSetup();
    bus.setReachable(QStringLiteral("idle"), true);
    test::await(scanner.state->scanNearbyRooms());
    EXPECT_TRUE(scanner.state->nearbyRooms().isEmpty());
    EXPECT_EQ(scanner.state->roomScanStatus(),
              QStringLiteral("No nearby social deduction rooms found."));
}

namespace {

// What a seat may be shown: its own role, the other wolves to a wolf, its own
// check to a seer, and everybody's role only once the game is over.
void expectSeatPrivacy(const WerewolfTableSnapshot &shown, const WerewolfGameState &truth)
{
    ASSERT_TRUE(shown.viewerPlayerId);
    const auto &own = truth.playerById(*shown.viewerPlayerId);
    EXPECT_EQ(shown.viewerRole, own.role);
    const bool over = shown.phase == WerewolfPhase::resolved;
    for (const auto &player : shown.players) {
        if (over || player.id == own.id) {
            EXPECT_EQ(player.role, truth.playerById(player.id).role);
        } else {
            EXPECT_FALSE(player.role)
                << player.id.toStdString() << " shown to " << own.id.toStdString();
        }
    }
    if (own.role != WerewolfRole::werewolf) {
        EXPECT_TRUE(shown.knownWerewolfPlayerIds.isEmpty());
    }
    if (own.role != WerewolfRole::seer) {
        EXPECT_FALSE(shown.seerResult);
    }
    if (!over) {
        EXPECT_FALSE(shown.aliveWerewolfCount);
        EXPECT_FALSE(shown.aliveVillageCount);
    }
}

} // namespace

TEST(WerewolfScreenStateTest, HostedGameOfFiveJoinedSeatsPlaysToAVillageWin)
{
    test::LanGameBus bus;
    Device host(bus, QStringLiteral("host"));
    host.state->removeSeat();
    host.state->startGame();
    auto *engine = host.state->session();

    std::vector<std::unique_ptr<Device>> seats;
    int privacyChecks = 0;
    for (int i = 0; i < 5; ++i) {
        seats.push_back(std::make_unique<Device>(bus, QStringLiteral("seat%1").arg(i)));
        auto *state = seats.back()->state.get();
        QObject::connect(state, &WerewolfScreenState::changed, state, [&, state] {
            if (const auto shown = state->shownSnapshot()) {
                expectSeatPrivacy(*shown, engine->state());
                ++privacyChecks;
            }
        });
        test::await(state->scanNearbyRooms());
        ASSERT_EQ(state->nearbyRooms().size(), 1);
        state->joinNearbyRoom(state->nearbyRooms().first());
        bus.settle();
        ASSERT_TRUE(state->clientBinding()->isAtTable()) << i;
    }

    const auto seatOf = [&](WerewolfRole role) -> WerewolfScreenState * {
        for (auto &seat : seats) {
            const auto shown = seat->state->shownSnapshot();
            if (shown && shown->viewerRole == role)
                return seat->state.get();
        }
        return nullptr;
    };
    const auto act = [&](WerewolfScreenState *state, Type type, std::optional<QString> target) {
        test::await(state->sendLanAction(type, target));
        bus.settle();
        EXPECT_FALSE(state->clientBinding()->pendingActionId());
    };

    // Night: the wolf attacks the first seat it may, the seer checks the
    // wolf's seat and the doctor skips.
    auto *wolf = seatOf(WerewolfRole::werewolf);
    auto *seer = seatOf(WerewolfRole::seer);
    auto *doctor = seatOf(WerewolfRole::doctor);
    ASSERT_TRUE(wolf && seer && doctor);
    const auto wolfId = *wolf->shownSnapshot()->viewerPlayerId;
    const auto wolfTargets =
        WerewolfScreenState::targetsFor(*wolf->shownSnapshot(), Type::nightWolfTarget);
    act(wolf, Type::nightWolfTarget, wolfTargets.first().id);
    act(seer, Type::nightSeerTarget, wolfId);
    act(doctor, Type::nightDoctorSkip, std::nullopt);
    // A villager has nothing to send at night.
    for (auto &seat : seats) {
        const auto shown = seat->state->shownSnapshot();
        if (shown->viewerRole == WerewolfRole::villager) {
            EXPECT_EQ(WerewolfScreenState::actionTypeFor(*shown), std::nullopt);
        }
    }
    ASSERT_TRUE(engine->state().canResolveNight());
    engine->resolveNight();
    bus.settle();
    EXPECT_EQ(engine->state().phase, WerewolfPhase::dayDiscussion);
    ASSERT_TRUE(seer->shownSnapshot()->seerResult);
    EXPECT_TRUE(seer->shownSnapshot()->seerResult->sawWerewolf);

    // Day: the moderator hears everyone and opens the vote.
    while (engine->state().canAdvanceDiscussion())
        engine->markCurrentSpeakerHeard();
    engine->beginVoting();
    bus.settle();
    ASSERT_EQ(engine->state().phase, WerewolfPhase::voting);

    // Every living seat votes from its own device; the village votes the wolf out.
    for (auto &seat : seats) {
        const auto shown = seat->state->shownSnapshot();
        ASSERT_EQ(shown->phase, WerewolfPhase::voting);
        const auto *self = engine->state().findPlayer(*shown->viewerPlayerId);
        if (!self->alive)
            continue;
        const auto targets = WerewolfScreenState::targetsFor(*shown, Type::castVote);
        QString target = wolfId;
        if (self->id == wolfId)
            target = targets.last().id == wolfId ? targets.first().id : targets.last().id;
        act(seat->state.get(), Type::castVote, target);
    }
    ASSERT_TRUE(engine->state().canResolveVote());
    engine->resolveVote();
    bus.settle();

    EXPECT_EQ(engine->state().phase, WerewolfPhase::resolved);
    EXPECT_EQ(engine->state().winner, WerewolfWinCondition::village);
    for (auto &seat : seats) {
        const auto shown = seat->state->shownSnapshot();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->phase, WerewolfPhase::resolved);
        EXPECT_EQ(shown->winner, WerewolfWinCondition::village);
        for (const auto &player : shown->players)
            EXPECT_TRUE(player.role);
    }
    EXPECT_GT(privacyChecks, 25);

    // Playing again keeps the room and its seats.
    host.state->restartGame();
    bus.settle();
    for (auto &seat : seats)
        EXPECT_EQ(seat->state->shownSnapshot()->phase, WerewolfPhase::night);
    EXPECT_EQ(host.state->hostBinding()->playerIdsByDeviceId().size(), 5);
}

TEST(WerewolfScreenStateTest, SeatRecoversAndReportsWhatTheHostDecided)
{
    test::LanGameBus bus;
    WerewolfScreenState::Inputs secret;
    secret.initialHostJoinSecret = QStringLiteral("s3cret");
    Device host(bus, QStringLiteral("host"), secret);
    host.state->startGame();
    Device seat(bus, QStringLiteral("seat"));
    Device other(bus, QStringLiteral("other"));
    test::await(seat.state->scanNearbyRooms());
    auto room = seat.state->nearbyRooms().first();

    // Without the invite's secret the host turns the join down.
    seat.state->joinNearbyRoom(room);
    bus.settle();
    EXPECT_EQ(seat.state->lanStatus(),
              QStringLiteral("Join rejected: Invite link is no longer valid."));
    room.joinSecret = QStringLiteral("s3cret");
    seat.state->joinNearbyRoom(room);
    bus.settle();
    ASSERT_TRUE(seat.state->clientBinding()->isAtTable());

    // A second press while the first action awaits its answer sends nothing.
    const auto snapshot = *seat.state->shownSnapshot();
    const auto target =
        WerewolfScreenState::targetsFor(snapshot, WerewolfActionIntentType::castVote).first().id;
    const auto sentBefore =
        bus.framesTo(QStringLiteral("host"), QStringLiteral("action-intent")).size();
    spawn(seat.state->sendLanAction(WerewolfActionIntentType::castVote, target));
    test::await(seat.state->sendLanAction(WerewolfActionIntentType::castVote, target));
    EXPECT_EQ(seat.state->lanStatus(), QStringLiteral("Action sent to host."));
    bus.settle();
    EXPECT_EQ(bus.framesTo(QStringLiteral("host"), QStringLiteral("action-intent")).size(),
              sentBefore + 1);
    EXPECT_EQ(seat.state->lanStatus(), QStringLiteral("Action rejected: invalid action."));
    EXPECT_FALSE(seat.state->clientBinding()->pendingActionId());

    // A leave from a device without a seat still names it on the host.
    WerewolfLanClientBinding binding;
    WerewolfLanFrame leave;
    leave.senderDeviceId = QStringLiteral("other");
    leave.senderName = QStringLiteral("OTHER");
    leave.senderPublicKey = other.peer.publicKey();
    leave.frame = binding.leaveRequestFrameFor(room);
    host.state->handleLanFrame(leave);
    EXPECT_EQ(host.state->lanStatus(), QStringLiteral("OTHER left the table."));

    // The host joins another room: its seats hear the room close, its game stays.
    other.state->startGame();
    test::await(host.state->scanNearbyRooms());
    ASSERT_FALSE(host.state->nearbyRooms().isEmpty());
    host.state->joinNearbyRoom(host.state->nearbyRooms().first());
    bus.settle();
    EXPECT_FALSE(host.peer.hasSnapshotProvider());
    EXPECT_TRUE(host.state->session());
    EXPECT_EQ(seat.state->lanStatus(),
              QStringLiteral("Host closed this table. Join another room to continue."));

    // Once the host no longer hosts, a refresh finds no table.
    test::await(seat.state->refreshLanSnapshot());
    EXPECT_EQ(seat.state->lanStatus(), QStringLiteral("Host device is not available nearby."));
}

// A join the host drops (here: the token of another opening of the room) is
// not waited for without end: the seat says the host did not answer.
TEST(WerewolfScreenStateTest, AJoinTheHostNeverAnswersEndsWithANotice)
{
    test::LanGameBus bus;
    Device host(bus, QStringLiteral("host"));
    host.state->removeSeat();
    host.state->startGame();
    Device scout(bus, QStringLiteral("scout"));
    test::await(scout.state->scanNearbyRooms());
    ASSERT_EQ(scout.state->nearbyRooms().size(), 1);
    WerewolfLanRoomAnnouncement stale = scout.state->nearbyRooms().first();
    stale.roomToken = QStringLiteral("public-local-werewolf");

    WerewolfScreenState::Inputs joining;
    joining.initialJoinRoom = stale;
    joining.joinAnswerWait = std::chrono::milliseconds(50);
    Device seat(bus, QStringLiteral("seat"), joining);
    bus.settle();
    EXPECT_EQ(seat.state->lanStatus(), QStringLiteral("Join request sent."));
    EXPECT_TRUE(bus.framesTo(QStringLiteral("seat")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(
        seat.state->lanStatus().value_or(QString()),
        QStringLiteral("The host did not answer. Close this table and join again."), 5000);
    EXPECT_FALSE(seat.state->shownSnapshot());
}
