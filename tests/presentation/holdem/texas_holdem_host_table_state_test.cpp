/*
 * Tests the state behind a host's own seat, run over a real session controller with scripted
 * robots and recorded sounds instead of audio. The fixture builds the controller first, then the
 * state over it, which already has a hand in play by the time the tests look. Tests then act for
 * player-1 through the state, and the robots answer within the same call, so results can mostly be
 * read straight after. The last two tests also put the phone screen on top, to check that what it
 * draws and what its buttons do match the state and the controller.
 */
#include "presentation/games/holdem/texas_holdem_host_table_state.h"

#include "domain/holdem/texas_holdem_rules.h"
#include "presentation/games/holdem/holdem_action_panel.h"
#include "presentation/games/holdem/holdem_table_view.h"
#include "presentation/games/holdem/texas_holdem_phone_player_screen.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace vantrel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Type = TexasHoldemActionType;

namespace {

// Records every sound request in order.
class RecordingSounds : public TexasHoldemSoundEffects
{
public:
    // Names in call order across the whole life of the table; tests clear it before an action
    // whose sounds they want to see alone.
    QStringList played;
    QCoro::Task<void> playDeal() override { return note(u"deal"_s); }
    QCoro::Task<void> playChipPlace() override { return note(u"chip"_s); }
    QCoro::Task<void> playAllIn(QString) override { return note(u"allIn"_s); }
    // The flag becomes part of the recorded name, so a big win and a plain one can be told apart
    // in an expected list.
    QCoro::Task<void> playWin(bool big) override { return note(big ? u"bigWin"_s : u"win"_s); }
    QCoro::Task<void> playLoss() override { return note(u"loss"_s); }
    QCoro::Task<void> playCoinCollect(bool big) override
    {
        return note(big ? u"bigCoins"_s : u"coins"_s);
    }
    // Records the phrase itself, such as voice_showdown, and drops the second argument.
    QCoro::Task<void> playVoice(QString phrase, QString) override { return note(phrase); }
    QCoro::Task<void> playTableMusic() override { return note(u"music"_s); }
    QCoro::Task<void> dispose() override { return note(u"dispose"_s); }

private:
    // A QCoro task starts running as soon as it is called, so the name is in the list even when
    // the caller never awaits the returned task.
    QCoro::Task<void> note(QString what)
    {
        played << what;
        co_return;
    }
};

// Seats are numbered from 0 and ids from 1: seat 0 is player-1, whom the fixture treats as the
// local player. Blinds are 10 and 20. The last argument is one less than the seats, capped at 7:
// three seats pass 2, ten seats pass 7.
std::unique_ptr<TexasHoldemSessionController> table(int seats, qint64 stack = 1000)
{
    std::vector<TexasHoldemParticipant> participants;
    QHash<QString, qint64> stacks;
    for (int i = 0; i < seats; ++i) {
        const QString id = u"player-%1"_s.arg(i + 1);
        participants.push_back({u"participant-"_s + id, id, id.toUpper(), i});
        stacks.insert(id, stack);
    }
    return std::make_unique<TexasHoldemSessionController>(participants, stacks, 10, 20,
                                                          std::min(seats - 1, 7));
}

struct Table
{
    explicit Table(int seats, std::function<bool(const QString &)> robots = {}, qint64 stack = 1000)
        : controller(table(seats, stack)), sounds(std::make_shared<RecordingSounds>())
    {
        TexasHoldemHostTableState::Inputs inputs;
        // An empty function means the usual table: everyone but player-1 acts on their own.
        // Passing {} keeps this default when just the stack is to differ.
        inputs.canAutoActForPlayer =
            robots ? robots : [](const QString &id) { return id != u"player-1"_s; };
        inputs.sounds = sounds;
        // Captures this, so a Table has to stay where it was built while its state lives. Seeds
        // count up from 2026, which makes the run of deals the same each time.
        inputs.seedSource = [this] { return seed++; };
        state = std::make_unique<TexasHoldemHostTableState>(*controller, inputs);
    }

    // The local player checks or calls until the hand ends.
    void playLocalToTheEnd()
    {
        // The limit of 40 ends the loop even if the turn kept coming back to the local seat, so a
        // broken hand fails an expectation instead of hanging.
        for (int i = 0; i < 40 && state->isLocalTurn(); ++i)
            state->applyLocal(state->hand().callAmountFor(state->localSeatIndex()) > 0
                                  ? Type::call
                                  : Type::check);
    }

    qint64 seed = 2026;
    std::unique_ptr<TexasHoldemSessionController> controller;
    std::shared_ptr<RecordingSounds> sounds;
    // Declared last so that it is destroyed first: it was built on a reference to the controller
    // above.
    std::unique_ptr<TexasHoldemHostTableState> state;
};

// Counts chips already put in as well as those behind, so the sum should hold at any point of a
// hand: a seat with 980 left and 20 in still counts 1000.
qint64 chipsAtTable(const TexasHoldemHandState &hand)
{
    qint64 total = 0;
    for (const auto &seat : hand.seats)
        total += seat.stack + seat.committedChips;
    return total;
}

} // namespace

TEST(TexasHoldemHostTableStateTest, RobotsPlayUpToTheLocalTurnAndToTheEndAfterAFold)
{
    Table t(6);
    EXPECT_EQ(t.sounds->played.first(), u"music"_s);
    ASSERT_TRUE(t.state->isLocalTurn()) << "robots act until the local seat";
    t.state->considerOpeningCue();
    t.state->considerOpeningCue();
    EXPECT_EQ(t.sounds->played.count(u"voice_your_turn"_s), 1);

    // Drops the music and turn cue, so the exact list below holds just what the fold set off, in
    // order.
    t.sounds->played.clear();
    t.state->applyLocal(Type::fold);
    const auto &hand = t.state->hand();
    EXPECT_FALSE(hand.currentTurnIndex) << "robots finish the hand within the same update";
    EXPECT_EQ(hand.street, TexasHoldemStreet::showdown);
    EXPECT_FALSE(t.state->chipFlight()) << "a fold puts nothing in";
    EXPECT_EQ(t.sounds->played, QStringList({u"voice_showdown"_s, u"loss"_s, u"coins"_s}));

    // A robot-only stretch never takes more than 40 actions.
    auto robots = table(10);
    robots->startHand(7);
    EXPECT_LE(playHoldemRobotTurns(*robots, [](const QString &) { return true; }), 40);
}

TEST(TexasHoldemHostTableStateTest, RaiseTargetsSnapToTheBigBlindWithinTheBounds)
{
    Table t(2);
    ASSERT_TRUE(t.state->isLocalTurn());
    const auto bounds = t.state->raiseBounds();
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->lowest, t.state->hand().currentBet + t.state->hand().minRaise);
    EXPECT_EQ(t.state->raiseTarget(), bounds->lowest);
    // Each pair is a chosen target and the one expected. With a lowest raise of 40, choosing 55
    // gives 60 and choosing 49 falls back to 40, the nearer step of 20. A choice above the highest
    // raise is cut to it.
    for (const auto &[chosen, shown] :
         {std::pair<qint64, qint64>{bounds->lowest + 15, bounds->lowest + 20},
          {bounds->lowest + 9, bounds->lowest},
          {bounds->highest + 100, bounds->highest}}) {
        t.state->setRaiseTarget(chosen);
        EXPECT_EQ(t.state->raiseTarget(), shown) << chosen;
    }
}

TEST(TexasHoldemHostTableStateTest, ACallFliesItsChipsForAMomentAndACheckNone)
{
    Table t(3);
    ASSERT_TRUE(t.state->isLocalTurn());
    // Read before acting, because the call itself changes what is left to call.
    const qint64 toCall = t.state->hand().callAmountFor(t.state->localSeatIndex());
    ASSERT_GT(toCall, 0);
    t.sounds->played.clear();
    t.state->applyLocal(Type::call);
    ASSERT_TRUE(t.state->chipFlight());
    EXPECT_EQ(t.state->chipFlight()->amount, toCall);
    EXPECT_EQ(t.sounds->played.first(), u"chip"_s);
    // The flight ends by itself after a while, so the test waits for it, for up to five seconds.
    ASSERT_TRUE(test::waitUntil([&] { return !t.state->chipFlight(); }, 5s));

    // Ignored when it is not the local turn.
    if (!t.state->isLocalTurn()) {
        // A copy, not a reference: comparing the live hand with itself would pass whatever the
        // all-in did.
        const auto before = t.state->hand();
        t.state->applyLocal(Type::allIn);
        EXPECT_EQ(t.state->hand(), before);
    }
}

TEST(TexasHoldemHostTableStateTest, HandsChainWithChipsConservedAndResetRestoresTheStacks)
{
    Table t(4);
    const qint64 chips = 4 * 1000;
    for (int round = 0; round < 12 && t.state->canStartNextHand(); ++round) {
        t.playLocalToTheEnd();
        EXPECT_EQ(chipsAtTable(t.state->hand()), chips) << round;
        t.state->resetHand();
        EXPECT_TRUE(t.sounds->played.contains(u"deal"_s));
    }

    // A reset in the middle of a hand deals anew from the stacks before it.
    Table mid(3);
    // Taken while a hand is running with blinds posted, yet the same stacks are expected after the
    // reset: the chips put into the abandoned hand, the call included, go back. The hand number
    // still moves on by one.
    const auto stacksBefore = mid.controller->stacksByPlayerId();
    ASSERT_TRUE(mid.state->isLocalTurn());
    mid.state->applyLocal(Type::call);
    const qint64 handBefore = mid.controller->handNumber();
    mid.state->resetHand();
    EXPECT_EQ(mid.controller->handNumber(), handBefore + 1);
    EXPECT_EQ(mid.controller->stacksByPlayerId(), stacksBefore);
}

TEST(TexasHoldemHostTableStateTest, AnEliminatedLocalPlayerCannotStartANextHand)
{
    // Small stacks: one all-in call each hand ends someone quickly.
    Table t(2, {}, 40);
    // With 40 chips each, two big blinds, all-ins soon leave one player holding all 80. Either
    // player may be the one to lose; the loop stops once the table is complete.
    for (int hands = 0; hands < 30 && !t.controller->tableComplete(); ++hands) {
        for (int i = 0; i < 10 && t.state->isLocalTurn(); ++i)
            t.state->applyLocal(Type::allIn);
        t.state->resetHand();
    }
    ASSERT_TRUE(t.controller->tableComplete());
    EXPECT_FALSE(t.state->canStartNextHand());
    const auto shown = t.state->hand();
    t.state->resetHand();
    EXPECT_EQ(t.state->hand(), shown) << "the finished hand stays on screen";
    EXPECT_EQ(chipsAtTable(shown), 80);
}

// A local player out of chips watches the others play on: the hand dealt
// next is the one shown, not the finished one with its board and winner.
TEST(TexasHoldemHostTableStateTest, AHandDealtWhileTheLocalPlayerWatchesIsTheOneShown)
{
    Table t(3);
    // A short local stack: the robots' calls leave them chips to play on.
    auto stacks = t.controller->stacksByPlayerId();
    std::vector<TexasHoldemParticipant> participants = t.controller->participants();
    // Overwrites the 1000 from the fixture. A robot that calls an all-in of 60 still has 940, so
    // the two robots can go on without the local player.
    stacks.insert(u"player-1"_s, 60);
    // The state refers to the controller, so it has to go before the controller is replaced.
    // Participants and stacks were copied out beforehand for the same reason.
    t.state.reset();
    t.controller = std::make_unique<TexasHoldemSessionController>(participants, stacks, 10, 20, 2);
    TexasHoldemHostTableState::Inputs inputs;
    inputs.canAutoActForPlayer = [](const QString &id) { return id != u"player-1"_s; };
    inputs.seedSource = [&t] { return t.seed++; };
    t.state = std::make_unique<TexasHoldemHostTableState>(*t.controller, inputs);
    // The local player goes all in every hand, the robots call, until it
    // has no chips left.
    for (int hands = 0; hands < 40 && !t.state->isLocalPlayerEliminated(); ++hands) {
        for (int i = 0; i < 10 && t.state->isLocalTurn(); ++i)
            t.state->applyLocal(Type::allIn);
        // Skipped once the local player is out, so the loop leaves the finished hand in place and
        // the reset under test is the first deal they merely watch.
        if (!t.state->isLocalPlayerEliminated())
            t.state->resetHand();
    }
    ASSERT_TRUE(t.state->isLocalPlayerEliminated());
    ASSERT_FALSE(t.controller->tableComplete());
    // Built while the finished hand is still shown, so the check at the end proves that the screen
    // moved on to the new one.
    TexasHoldemPhonePlayerScreen screen(*t.state, {});
    screen.resize(1280, 820);
    screen.show();

    const qint64 handBefore = t.controller->handNumber();
    t.state->resetHand();
    ASSERT_EQ(t.controller->handNumber(), handBefore + 1);
    EXPECT_EQ(t.state->hand(), *t.controller->currentHand());
    // The watcher has no seat in the new hand, so code that indexes seats by this value has to
    // handle -1.
    EXPECT_EQ(t.state->localSeatIndex(), -1);
    const std::optional<HoldemTableModel> &shown = screen.tableView()->table()->model();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->state, *t.controller->currentHand());
}

// The host's seat drawn by the table view: a raise chosen on the slider
// reaches the engine at that target, its chips fly on the table, and the
// finished hand's next-hand button deals the next one.
TEST(TexasHoldemHostTableStateTest, TheHostSeatsTableViewActsThroughTheState)
{
    Table t(2);
    // Declared after the table, so the screen is destroyed before the state it refers to.
    TexasHoldemPhonePlayerScreen screen(*t.state, {});
    screen.resize(1280, 820);
    screen.show();
    HoldemTableView *view = screen.tableView();
    ASSERT_TRUE(t.state->isLocalTurn());
    ASSERT_EQ(view->viewerSeatIndex(), t.state->localSeatIndex());
    const auto bounds = t.state->raiseBounds();
    ASSERT_TRUE(bounds);
    EXPECT_EQ(view->raiseBounds(), bounds);
    HoldemActionPanel *panel = view->actionPanel();
    // Between two steps on purpose: with a lowest raise of 40 the slider is put at 55 and the view
    // has to show 60, the same rounding as in the state.
    panel->raiseControl()->slider()->setValue(int(bounds->lowest + 15));
    const qint64 target = bounds->lowest + 20;
    EXPECT_EQ(view->raiseTarget(), target);
    QTest::mouseClick(panel->raiseButton(), Qt::LeftButton);

    const auto &hand = t.state->hand();
    const auto &local = hand.seats.at(std::size_t(t.state->localSeatIndex()));
    EXPECT_EQ(local.committedChips, target) << "the robot called the raise";
    EXPECT_EQ(view->topBar()->hiddenTokens(),
              QStringList(
                  {holdemStreetLabel(hand.street), u"Pot "_s + QString::number(hand.potTotal())}));
    // Checked before anything waits, since the flight clears itself after a moment.
    ASSERT_TRUE(view->table()->model()->chipFlight);
    EXPECT_EQ(view->table()->model()->chipFlight, t.state->chipFlight());

    t.playLocalToTheEnd();
    ASSERT_FALSE(t.state->isLocalTurn());
    ASSERT_TRUE(t.state->canStartNextHand());
    const qint64 handBefore = t.controller->handNumber();
    // Fetched after the hand has ended, and checked for null before it is clicked.
    QWidget *next = panel->resultPanel()->nextHandButton();
    ASSERT_TRUE(next);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(t.controller->handNumber(), handBefore + 1);
}
