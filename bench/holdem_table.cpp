// What the Hold'em table costs at 1920x1080 with ten seats: one frame while
// every bet flies to a pot that all ten split (median and worst of all frames
// as counters, wall and CPU time), and the time from a new viewer snapshot to
// the repainted window.
#include "application/holdem/texas_holdem_session_controller.h"
#include "domain/holdem/texas_holdem_action_intent.h"
#include "domain/holdem/texas_holdem_rules.h"
#include "frame_timing.h"
#include "platform/json.h"
#include "presentation/games/holdem/holdem_table_view.h"
#include "screen_benchmark_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

TexasHoldemCard card(TexasHoldemRank rank, TexasHoldemSuit suit)
{
    return {rank, suit};
}

// Ten stacks all in, a broadway board in four suits and low hole cards that
// make nothing better: every seat plays the board and the pots are split.
TexasHoldemHandState splitShowdown()
{
    std::vector<TexasHoldemPlayer> players;
    QHash<QString, qint64> stacks;
    for (int i = 0; i < 10; ++i) {
        players.push_back({u"player-%1"_s.arg(i + 1), u"Player %1"_s.arg(i + 1), i});
        stacks.insert(players.back().id, 200 + 150 * i);
    }
    TexasHoldemHandState hand = TexasHoldemRules::startHand(players, 7, 10, 20, stacks, 2026);
    while (hand.currentTurnIndex)
        hand = TexasHoldemRules::applyAction(hand, {TexasHoldemActionType::allIn, std::nullopt});
    using R = TexasHoldemRank;
    using S = TexasHoldemSuit;
    hand.communityCards = {card(R::ten, S::spades), card(R::jack, S::hearts),
                           card(R::queen, S::clubs), card(R::king, S::diamonds),
                           card(R::ace, S::spades)};
    const R low[] = {R::two, R::three, R::four, R::five, R::six, R::seven, R::eight};
    int next = 0;
    for (TexasHoldemSeatState &seat : hand.seats) {
        seat.holeCards = {card(low[next % 7], S(next % 4)),
                          card(low[(next + 3) % 7], S((next + 1) % 4))};
        ++next;
    }
    hand.street = TexasHoldemStreet::showdown;
    return hand;
}

struct Workload
{
    HoldemTableView view;
    HoldemTableViewModel award;
    HoldemTableViewModel before;
    HoldemTableViewModel snapshotA;
    HoldemTableViewModel snapshotB;

    Workload()
    {
        const TexasHoldemHandState hand = splitShowdown();
        award.table.state = hand;
        award.table.localPlayerId = u"player-1"_s;
        award.table.showdown = TexasHoldemRules::showdown(hand);
        award.table.winningHandCards =
            holdemWinningHandCardsFromShowdown(award.table.showdown, hand);
        before = award;
        before.table.state.street = TexasHoldemStreet::river;
        before.table.showdown.reset();
        before.table.winningHandCards.reset();

        // Two successive viewer snapshots of a ten-seat hand, read from JSON.
        std::vector<TexasHoldemParticipant> participants;
        QHash<QString, qint64> starting;
        for (int i = 0; i < 10; ++i) {
            participants.push_back(
                {u"p%1"_s.arg(i), u"player-%1"_s.arg(i + 1), u"Player %1"_s.arg(i + 1), i});
            starting.insert(participants.back().playerId, 1000);
        }
        TexasHoldemSessionController session(participants, starting, 10, 20, 7);
        session.startHand(2027);
        const auto read = [&session] {
            return TexasHoldemTableSnapshot::fromJson(
                Json::parse(session.snapshotFor(u"player-1"_s).toJson().dump()));
        };
        snapshotA = HoldemTableView::modelForSnapshot(read(), u"player-1"_s);
        const TexasHoldemHandState &current = *session.currentHand();
        session.applyIntent({current.seats[std::size_t(*current.currentTurnIndex)].player.id,
                             TexasHoldemActionType::call, std::nullopt});
        snapshotB = HoldemTableView::modelForSnapshot(read(), u"player-1"_s);

        view.resize(1920, 1080);
        view.show();
        view.apply(before);
        QApplication::processEvents();
    }
};

Workload &workload()
{
    static Workload shared;
    return shared;
}

// Counts the paints of the table's viewport.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One frame while the award carries every bet to the winner, as the program
// makes it: the animation's tick moves the chips and the view repaints what
// they crossed. The award starts again whenever it ends.
void BM_FrameWhileChipsFlyToASplitPot(benchmark::State &state)
{
    Workload &w = workload();
    HoldemTable *table = w.view.table();
    PaintCounter counter;
    table->viewport()->installEventFilter(&counter);
    // One whole run first, so every look's art is painted once before timing.
    w.view.apply(w.award);
    while (table->isAnimating())
        QApplication::processEvents();
    std::vector<double> frames;
    std::vector<double> cpu;
    for (auto _ : state) {
        if (!table->isAnimating()) {
            w.view.apply(w.before);
            w.view.apply(w.award);
        }
        // Wait for the next tick that paints, and time that turn of the loop.
        const int before = counter.paints;
        double ms = 0;
        double used = 0;
        while (counter.paints == before) {
            QElapsedTimer clock;
            const double cpuStart = processCpuMs();
            clock.start();
            QApplication::processEvents();
            ms = clock.nsecsElapsed() / 1e6;
            used = processCpuMs() - cpuStart;
        }
        frames.push_back(ms);
        cpu.push_back(used);
        state.SetIterationTime(ms / 1000);
    }
    table->viewport()->removeEventFilter(&counter);
    reportFrameTimes(state, frames, cpu);
}
BENCHMARK(BM_FrameWhileChipsFlyToASplitPot)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1000);

// From a newly received viewer snapshot to the repainted table.
void BM_SnapshotToRepaintedTable(benchmark::State &state)
{
    Workload &w = workload();
    bool toggle = false;
    QImage frame(w.view.size(), QImage::Format_ARGB32_Premultiplied);
    // Painted before, as a shown window's backing store is: the first touch of
    // its memory is no part of a snapshot's cost.
    frame.fill(Qt::black);
    std::vector<double> times;
    std::vector<double> cpu;
    for (auto _ : state) {
        QElapsedTimer clock;
        const double cpuStart = processCpuMs();
        clock.start();
        w.view.apply(toggle ? w.snapshotA : w.snapshotB);
        w.view.render(&frame);
        const double ms = clock.nsecsElapsed() / 1e6;
        cpu.push_back(processCpuMs() - cpuStart);
        times.push_back(ms);
        state.SetIterationTime(ms / 1000);
        toggle = !toggle;
        state.PauseTiming();
        w.view.table()->finishAnimations();
        state.ResumeTiming();
    }
    reportFrameTimes(state, times, cpu);
}
BENCHMARK(BM_SnapshotToRepaintedTable)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
