// The Werewolf screen's state over a shared in-memory relay: the setup form
// and the seat's rules, the LAN status in words, and a seat whose table is
// over back at the form with the reason. The LAN session itself is
// tested in tests/application/werewolf.
#include "presentation/games/werewolf/werewolf_screen_state.h"

#include "domain/werewolf/werewolf_rules.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/lan_table_time.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vantrel;
using namespace std::chrono_literals;
using Face = WerewolfScreenState::Face;
using Type = WerewolfActionIntentType;

namespace {

// A device on the bus with its screen state, frames routed as the controller
// would, its timers on the shared clock.
struct Device
{
    // The inputs come in by value, so a test can preset a language or a join secret and reuse its
    // own copy. Identity, seed source and clock are then overwritten here, because they have to
    // match the peer just added to the bus and the clock shared by the table. The upper-cased id
    // becomes the peer's name, which is why a status line reads "Joined HOST." for the device
    // "host".
    Device(test::LanGameBus &bus, const std::shared_ptr<test::FakeClock> &clock, const QString &id,
           WerewolfScreenState::Inputs inputs = {})
        : peer(bus.addPeer(id, id.toUpper()))
    {
        inputs.identity = {peer.deviceId(), peer.name(), QStringLiteral("linux"), peer.publicKey()};
        // The seed is the same for each game, so a run's random choices can be repeated.
        inputs.seedSource = [] { return WerewolfRules::demoSeed; };
        inputs.clock = clock;
        state = std::make_unique<WerewolfScreenState>(&peer, inputs);
        // The handler captures this, so a Device must stay at one address once built. The check on
        // state matters too: a test can reset the state while the peer stays on the bus, and
        // frames that arrive afterwards must be dropped.
        peer.onFrame = [this](const LanGameFrame &frame) {
            if (state)
                state->handleLanFrame(lanFrameAs<WerewolfLanFrame>(frame));
        };
    }

    // Finds the room by a scan and joins it.
    void joinFirstRoom(test::LanGameBus &bus)
    {
        // The scan has to finish before the list is read, since the room to join is taken from its
        // result.
        test::await(state->scanNearbyRooms());
        // A failed assertion here returns from this helper only, not from the test that called it.
        // Callers therefore check for themselves that the seat is at the table.
        ASSERT_FALSE(state->nearbyRooms().isEmpty());
        state->joinNearbyRoom(state->nearbyRooms().first());
        bus.settle();
    }

    // Owned by the bus, not by the Device, so the bus has to outlive it.
    test::LanGameBus::Peer &peer;
    std::unique_ptr<WerewolfScreenState> state;
};

// What the devices of one table share. Declare it before them in a test: locals are destroyed in
// reverse order, and each Device holds a reference to a peer of this bus.
struct Lan
{
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    test::LanGameBus bus;

    // The span is time on the fake clock that the devices' timers share, so a wait of 22 seconds
    // is not a wait for the test run.
    void pass(std::chrono::milliseconds span) { test::passAtTable(*clock, bus, span); }
};

} // namespace

TEST(WerewolfScreenStateTest, SetupFormKeepsCountsAndNamesWithinItsRules)
{
    // No peer is passed, so this whole test runs on the form and the moderator's view without any
    // LAN behind them.
    WerewolfScreenState state(nullptr, {});
    EXPECT_EQ(state.face(), Face::setup);
    EXPECT_EQ(state.variant(), WerewolfGameVariant::werewolf);
    EXPECT_EQ(state.playerCount(), 6);
    EXPECT_TRUE(state.includeSeer());
    EXPECT_TRUE(state.includeDoctor());
    // The loop runs past the six seats in play, up to the maximum, so a seat that has not been
    // added yet already has its default name. Index 6 gives "Player 7".
    for (int i = 0; i < WerewolfScreenState::maxPlayers; ++i)
        EXPECT_EQ(state.name(i), QStringLiteral("Player %1").arg(i + 1));

    // Index 5 is the sixth seat, the one removeSeat takes away next. Its name has to survive the
    // removal and come back with addSeat.
    state.setName(5, QStringLiteral("Sixth"));
    state.removeSeat();
    EXPECT_EQ(state.playerCount(), 5);
    EXPECT_FALSE(state.canRemoveSeat());
    // Five is the lowest count. Removing below it changes nothing, so the limit holds even if a
    // caller does not ask canRemoveSeat first.
    state.removeSeat();
    EXPECT_EQ(state.playerCount(), 5);
    state.addSeat();
    EXPECT_EQ(state.name(5), QStringLiteral("Sixth"));
    // Ten more presses from six would make sixteen; the count stops at ten instead.
    for (int i = 0; i < 10; ++i)
        state.addSeat();
    EXPECT_EQ(state.playerCount(), 10);
    EXPECT_FALSE(state.canAddSeat());

    // Spaces only, not an empty text, so the name counts as blank only if white space is ignored.
    // The started game then falls back to the seat's default, and index 1 becomes "Player 2".
    state.setName(1, QStringLiteral("   "));
    state.setVariant(WerewolfGameVariant::mafia);
    state.setIncludeDoctor(false);
    state.startGame();
    // The session is dereferenced next, so the test must stop here if the game did not start.
    ASSERT_EQ(state.face(), Face::moderator);
    const auto &game = state.session()->state();
    EXPECT_EQ(game.players.size(), 10u);
    EXPECT_EQ(game.players[1].name, QStringLiteral("Player 2"));
    EXPECT_EQ(game.players[5].name, QStringLiteral("Sixth"));
    EXPECT_EQ(game.settings.variant, WerewolfGameVariant::mafia);
    EXPECT_FALSE(game.settings.includeDoctor);
    // Without a link the game is played here only.
    EXPECT_EQ(state.hostBinding(), nullptr);

    // Leaving the game returns to the form but keeps what was set on it: ten seats and the Mafia
    // variant, not the initial six and Werewolf.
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
    // The blank name is resolved when the game starts, so it is read from the session's players
    // and not from the form.
    ASSERT_TRUE(zh.session());
    EXPECT_EQ(zh.session()->state().players[1].name, QStringLiteral("玩家 2"));
}

TEST(WerewolfScreenStateTest, SeatViewOffersTheActionOfItsPhaseAndRole)
{
    // Built by hand, with no game behind it: five seats, of which the fourth is not alive, seen by
    // player-1, who knows itself and player-2 as wolves. No seat's public role is filled in.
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
        // Kept apart from the phase because both decide the action: at night a seer inspects and a
        // villager has nothing to do, while in voting even a villager acts.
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
        // One snapshot is reused for all rows, so after the loop it still stands at the last one:
        // resolved, with a seer viewing. The target checks further down run on that state and
        // still get their lists, which follow from the action type asked for, the living seats and
        // the known wolves.
        snapshot.phase = c.phase;
        snapshot.viewerRole = c.role;
        EXPECT_EQ(WerewolfScreenState::actionTypeFor(snapshot), c.expected) << int(c.phase);
    }

    // Reduces the players to their ids in list order, so the comparisons below also fix the order
    // in which targets are offered.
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
    // No id gives no name at all, which a caller can tell apart from an empty name.
    EXPECT_EQ(WerewolfScreenState::snapshotPlayerName(snapshot, std::nullopt), std::nullopt);
}

namespace {

// What a seat may be shown: its own role, the other wolves to a wolf, its own
// check to a seer, and everybody's role only once the game is over.
void expectSeatPrivacy(const WerewolfTableSnapshot &shown, const WerewolfGameState &truth)
{
    // The id is dereferenced on the next line. The assertion leaves this helper only; the calling
    // test goes on.
    ASSERT_TRUE(shown.viewerPlayerId);
    const auto &own = truth.playerById(*shown.viewerPlayerId);
    EXPECT_EQ(shown.viewerRole, own.role);
    // Taken from the snapshot shown and not from the host's state, because the seat is judged by
    // the table it displays, even if the host has already moved on.
    const bool over = shown.phase == WerewolfPhase::resolved;
    for (const auto &player : shown.players) {
        if (over || player.id == own.id) {
            EXPECT_EQ(player.role, truth.playerById(player.id).role);
        } else {
            EXPECT_FALSE(player.role)
                << player.id.toStdString() << " shown to " << own.id.toStdString();
        }
    }
    // Checked in one direction only: seats that are not wolves must get an empty list. What a wolf
    // does get is not compared here.
    if (own.role != WerewolfRole::werewolf) {
        EXPECT_TRUE(shown.knownWerewolfPlayerIds.isEmpty());
    }
    if (own.role != WerewolfRole::seer) {
        EXPECT_FALSE(shown.seerResult);
    }
    // The counts would tell a seat how many wolves are still alive, so they stay empty until the
    // game is over.
    if (!over) {
        EXPECT_FALSE(shown.aliveWerewolfCount);
        EXPECT_FALSE(shown.aliveVillageCount);
    }
}

} // namespace

TEST(WerewolfScreenStateTest, HostedGameOfFiveJoinedSeatsPlaysToAVillageWin)
{
    Lan lan;
    Device host(lan.bus, lan.clock, QStringLiteral("host"));
    // Takes the form from six seats to five, so the five devices joined below fill the table. The
    // host moderates and holds no seat itself.
    host.state->removeSeat();
    host.state->startGame();
    EXPECT_EQ(host.state->lanStatus(), QStringLiteral("LAN room ready for nearby players."));
    EXPECT_TRUE(host.peer.hasSnapshotProvider());
    // The moderator's steps are called on this session directly, while the seats act only through
    // frames. The pointer is also read by the handlers below after restartGame, so it has to stay
    // valid across a restart.
    auto *engine = host.state->session();

    // Held by pointer because the vector grows while the frame handlers already point at the
    // earlier devices.
    std::vector<std::unique_ptr<Device>> seats;
    int privacyChecks = 0;
    for (int i = 0; i < 5; ++i) {
        seats.push_back(
            std::make_unique<Device>(lan.bus, lan.clock, QStringLiteral("seat%1").arg(i)));
        auto *state = seats.back()->state.get();
        // Connected before the seat joins, so the first snapshot it shows is checked as well. The
        // state is also the connection's context object, which ends the connection when the state
        // is destroyed.
        QObject::connect(state, &WerewolfScreenState::changed, state, [&, state] {
            if (const auto shown = state->shownSnapshot()) {
                expectSeatPrivacy(*shown, engine->state());
                ++privacyChecks;
            }
        });
        seats.back()->joinFirstRoom(lan.bus);
        ASSERT_TRUE(state->clientBinding()->isAtTable()) << i;
        EXPECT_EQ(state->face(), Face::lanSeat);
        EXPECT_EQ(state->lanStatus(), QStringLiteral("Joined HOST."));
    }
    EXPECT_TRUE(host.state->hostsOtherDevices());

    // Finds a seat by the role its own snapshot shows and returns null if there is none. For a
    // role held by several seats it gives the first one.
    const auto seatOf = [&](WerewolfRole role) -> WerewolfScreenState * {
        for (auto &seat : seats) {
            const auto shown = seat->state->shownSnapshot();
            if (shown && shown->viewerRole == role)
                return seat->state.get();
        }
        return nullptr;
    };
    // Sends one action and follows it to the host's answer. The status is read before the bus
    // settles, while the action is still on its way; after settling nothing may be pending and the
    // choice must be marked as taken.
    const auto act = [&](WerewolfScreenState *state, Type type, std::optional<QString> target) {
        state->sendLanAction(type, target);
        EXPECT_EQ(state->lanStatus(), QStringLiteral("Action sent to host."));
        lan.bus.settle();
        EXPECT_FALSE(state->clientBinding()->pendingActionId());
        EXPECT_TRUE(state->chosenAction() && state->chosenAction()->taken);
    };

    // Night: the wolf attacks the first seat it may, the seer checks the
    // wolf's seat and the doctor skips.
    auto *wolf = seatOf(WerewolfRole::werewolf);
    auto *seer = seatOf(WerewolfRole::seer);
    auto *doctor = seatOf(WerewolfRole::doctor);
    ASSERT_TRUE(wolf && seer && doctor);
    // Copied out, because the id is needed as a target long after this snapshot has been replaced.
    const auto wolfId = *wolf->shownSnapshot()->viewerPlayerId;
    const auto wolfTargets =
        WerewolfScreenState::targetsFor(*wolf->shownSnapshot(), Type::nightWolfTarget);
    act(wolf, Type::nightWolfTarget, wolfTargets.first().id);
    act(seer, Type::nightSeerTarget, wolfId);
    // A skip carries no target, but it still counts as the doctor's decision. The night can be
    // resolved once the wolf, the seer and the doctor have all been heard.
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
    // Resolving changes the host's state only. The seats see the day, and the seer its result,
    // after the bus has carried the new snapshots.
    lan.bus.settle();
    EXPECT_EQ(engine->state().phase, WerewolfPhase::dayDiscussion);
    ASSERT_TRUE(seer->shownSnapshot()->seerResult);
    EXPECT_TRUE(seer->shownSnapshot()->seerResult->sawWerewolf);

    // Day: the moderator hears everyone and opens the vote.
    while (engine->state().canAdvanceDiscussion())
        engine->markCurrentSpeakerHeard();
    // Opened only after the loop has run out of speakers to hear.
    engine->beginVoting();
    lan.bus.settle();
    ASSERT_EQ(engine->state().phase, WerewolfPhase::voting);

    // Every living seat votes from its own device; the village votes the wolf out.
    for (auto &seat : seats) {
        const auto shown = seat->state->shownSnapshot();
        ASSERT_EQ(shown->phase, WerewolfPhase::voting);
        const auto *self = engine->state().findPlayer(*shown->viewerPlayerId);
        // The night's victim keeps its seat and still sees the voting phase, but has no vote to
        // send. That leaves four voters: three name the wolf and the wolf names someone else, so
        // it is exiled by 3 to 1.
        if (!self->alive)
            continue;
        const auto targets = WerewolfScreenState::targetsFor(*shown, Type::castVote);
        QString target = wolfId;
        // A vote list can contain the voter's own seat, so the wolf takes the last target unless
        // that is itself, and then the first.
        if (self->id == wolfId)
            target = targets.last().id == wolfId ? targets.first().id : targets.last().id;
        act(seat->state.get(), Type::castVote, target);
    }
    ASSERT_TRUE(engine->state().canResolveVote());
    engine->resolveVote();
    lan.bus.settle();

    EXPECT_EQ(engine->state().phase, WerewolfPhase::resolved);
    EXPECT_EQ(engine->state().winner, WerewolfWinCondition::village);
    // Every seat is read, the eliminated ones too: once the game is over they all see the winner
    // and each player's role.
    for (auto &seat : seats) {
        const auto shown = seat->state->shownSnapshot();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->phase, WerewolfPhase::resolved);
        EXPECT_EQ(shown->winner, WerewolfWinCondition::village);
        for (const auto &player : shown->players)
            EXPECT_TRUE(player.role);
    }
    // Guards against the handler not running, which would leave the privacy rules untested without
    // any failure. More than 25 checks means over five for each of the five seats on average.
    EXPECT_GT(privacyChecks, 25);

    // Playing again keeps the room and its seats.
    host.state->restartGame();
    lan.bus.settle();
    for (auto &seat : seats)
        EXPECT_EQ(seat->state->shownSnapshot()->phase, WerewolfPhase::night);
    // The devices keep their places through the restart, so nobody has to join again.
    EXPECT_EQ(host.state->hostBinding()->playerIdsByDeviceId().size(), 5);
}

TEST(WerewolfScreenStateTest, ASeatSaysWhatTheHostDecidedAndThePressesItMakes)
{
    Lan lan;
    Device host(lan.bus, lan.clock, QStringLiteral("host"));
    host.state->startGame();
    Device seat(lan.bus, lan.clock, QStringLiteral("seat"));
    Device other(lan.bus, lan.clock, QStringLiteral("other"));
    seat.joinFirstRoom(lan.bus);
    ASSERT_TRUE(seat.state->clientBinding()->isAtTable());

    // A second press while the first action awaits its answer sends nothing.
    const auto snapshot = *seat.state->shownSnapshot();
    // The game has just started and is still at night, so a vote for a valid seat is refused by
    // the host. That is how the test provokes a rejection.
    const auto target = WerewolfScreenState::targetsFor(snapshot, Type::castVote).first().id;
    // Counted beforehand, so the check below measures only what these two presses put on the bus.
    const auto sentBefore =
        lan.bus.framesTo(QStringLiteral("host"), QStringLiteral("action-intent")).size();
    seat.state->sendLanAction(Type::castVote, target);
    seat.state->sendLanAction(Type::castVote, target);
    EXPECT_EQ(seat.state->lanStatus(), QStringLiteral("Action sent to host."));
    lan.bus.settle();
    EXPECT_EQ(lan.bus.framesTo(QStringLiteral("host"), QStringLiteral("action-intent")).size(),
              sentBefore + 1);
    EXPECT_EQ(seat.state->lanStatus(), QStringLiteral("Action rejected: invalid action."));
    // A rejection clears both the pending id and the choice, whereas an accepted action stays as
    // the taken choice. The seat is then free to choose again.
    EXPECT_FALSE(seat.state->clientBinding()->pendingActionId());
    EXPECT_FALSE(seat.state->chosenAction());

    // A refresh takes the seat's table again.
    test::await(seat.state->refreshLanSnapshot());
    EXPECT_EQ(seat.state->lanStatus(), QStringLiteral("Table refreshed from host."));

    // The seat leaves: the host names it.
    seat.state.reset();
    lan.bus.settle();
    EXPECT_EQ(host.state->lanStatus(), QStringLiteral("SEAT left the table."));
    EXPECT_EQ(host.state->hostBinding()->playerIdsByDeviceId().size(), 0);
    EXPECT_FALSE(host.state->hostsOtherDevices());
}

// A table that is over for the seat keeps nothing waiting on it: the seat is
// back at the form with its nearby rooms, the reason in words, and may host.
TEST(WerewolfScreenStateTest, ASeatWhoseTableIsOverIsBackAtTheFormWithTheReason)
{
    // One way of losing a table. The label picks the steps taken in the loop and names the case in
    // a failure message, so each text must match the comparisons below.
    struct Case
    {
        const char *what;
        TransferLanguage language;
        const char *said;
    };
    const Case cases[] = {
        {"closed", TransferLanguage::english,
         "Host closed this table. Join another room to continue."},
        {"gone", TransferLanguage::english, "The host has gone. Join another room to continue."},
        {"gone", TransferLanguage::chinese, "主持人已离开，请加入其他房间后继续。"},
        {"refused", TransferLanguage::english, "Join rejected: Invite link is no longer valid."},
        {"unanswered", TransferLanguage::english,
         "The host did not answer. Join again to try once more."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Bus, clock and devices are new for each case, since several of them leave the host down
        // or the clock moved on.
        Lan lan;
        WerewolfScreenState::Inputs hosting;
        hosting.initialHostJoinSecret = QStringLiteral("s3cret");
        Device host(lan.bus, lan.clock, QStringLiteral("host"), hosting);
        host.state->startGame();
        WerewolfScreenState::Inputs seated;
        seated.language = c.language;
        Device seat(lan.bus, lan.clock, QStringLiteral("seat"), seated);
        test::await(seat.state->scanNearbyRooms());
        ASSERT_EQ(seat.state->nearbyRooms().size(), 1);
        // A copy of the found room, so its secret can be set without touching the seat's list.
        auto room = seat.state->nearbyRooms().first();
        // The refused case joins without the host's secret and is turned down; the other cases
        // carry it and get past that check.
        if (QLatin1String(c.what) != QLatin1String("refused"))
            room.joinSecret = QStringLiteral("s3cret");
        // The host goes down after the scan has found its room but before the join is sent, so the
        // request meets silence and not a refusal.
        if (QLatin1String(c.what) == QLatin1String("unanswered"))
            lan.bus.setDown(QStringLiteral("host"), true);
        seat.state->joinNearbyRoom(room);
        lan.bus.settle();
        if (QLatin1String(c.what) == QLatin1String("closed")) {
            ASSERT_EQ(seat.state->face(), Face::lanSeat);
            host.state->resetToSetup();
            lan.bus.settle();
            EXPECT_FALSE(host.peer.hasSnapshotProvider());
        } else if (QLatin1String(c.what) == QLatin1String("gone")) {
            // The seat has to hold a table first, or this would be the unanswered case. The host
            // then falls silent without closing the table, and only the passing of time tells the
            // seat.
            ASSERT_TRUE(seat.state->shownSnapshot());
            lan.bus.setDown(QStringLiteral("host"), true);
            lan.pass(22s);
        } else if (QLatin1String(c.what) == QLatin1String("unanswered")) {
            lan.pass(16s);
        }
        // The refused case comes straight here: its answer already arrived when the bus settled
        // after the join.
        EXPECT_EQ(seat.state->face(), Face::setup);
        EXPECT_EQ(seat.state->lanStatus(), QString::fromUtf8(c.said));
        EXPECT_FALSE(seat.state->shownSnapshot());
        EXPECT_FALSE(seat.state->activeJoinRoom());
        // Back at the form, the device may host a game of its own.
        seat.state->startGame();
        EXPECT_TRUE(seat.state->hostBinding());
    }
}

TEST(WerewolfScreenStateTest, ScanThatCannotReachADeviceKeepsTheEarlierList)
{
    Lan lan;
    Device host(lan.bus, lan.clock, QStringLiteral("host"));
    host.state->startGame();
    Device scanner(lan.bus, lan.clock, QStringLiteral("scanner"));
    // Hosts nothing. It is there to be the one device that a scan cannot reach.
    Device idle(lan.bus, lan.clock, QStringLiteral("idle"));
    test::await(scanner.state->scanNearbyRooms());
    ASSERT_EQ(scanner.state->nearbyRooms().size(), 1);
    EXPECT_EQ(scanner.state->roomScanStatus(), QStringLiteral("1 room found."));

    // The host itself can still be reached, yet one failed send is enough for the scan to report
    // an error. The room found earlier stays listed, and the scan still counts as finished.
    lan.bus.setReachable(QStringLiteral("idle"), false);
    test::await(scanner.state->scanNearbyRooms());
    EXPECT_EQ(scanner.state->roomScanStatus(),
              QStringLiteral("Could not send over LAN. Try again nearby."));
    EXPECT_EQ(scanner.state->nearbyRooms().size(), 1);
    EXPECT_FALSE(scanner.state->scanningRooms());

    // The counterpart: with every device reachable again the scan succeeds, so its empty result
    // does replace the old list.
    host.state->resetToSetup();
    lan.bus.setReachable(QStringLiteral("idle"), true);
    test::await(scanner.state->scanNearbyRooms());
    EXPECT_TRUE(scanner.state->nearbyRooms().isEmpty());
    EXPECT_EQ(scanner.state->roomScanStatus(),
              QStringLiteral("No nearby social deduction rooms found."));
}
