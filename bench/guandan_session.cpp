// What the Guandan session screen costs: a round of four robots (the local
// player delegated) played through the screen, each robot turn repainted
// offscreen (table events per second), and one view model built from a
// session state of 1,000 events.
//
//   build/bench/guandan_session [--benchmark_filter=...]
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "presentation/games/guandan/guandan_session_snapshot.h"
#include "screen_benchmark_main.h"
#include "support/fake_clock.h"
#include "support/guandan_table_harness.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace vantrel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Each iteration builds a new screen and plays until the first round archive appears. The time per
// iteration that the library reports includes that setup, while events_per_s rests on the separate
// stopwatch around the play loop alone.
void robotsOnlyRound(benchmark::State &state)
{
    qint64 events = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto clock = std::make_shared<test::FakeClock>();
        GuandanSessionScreenServices services;
        // The screen shares this clock with the loop below, which moves it by hand.
        services.clock = clock;
        services.dealSeeds = GuandanSessionController::derivedDealSeeds();
        GuandanSessionGameScreen screen({}, services);
        screen.resize(1280, 800);
        screen.show();
        GuandanRoomAssistSettings settings;
        settings.robotCount = 3;
        screen.createLocalRoom(std::nullopt, settings);
        QCoreApplication::processEvents();
        screen.markLocalReadyIfJoined();
        screen.toggleLocalDelegation();
        // Read after the room is set up, so events logged by then are left out of the count.
        const qint64 before = screen.controller().state().events.size();
        const auto start = std::chrono::steady_clock::now();
        // The step limit ends the loop even if no round is archived; 20,000 steps of 3 s are
        // 60,000 s of fake time.
        for (int step = 0; step < 20000 && screen.controller().state().roundArchives.isEmpty();
             ++step) {
            clock->advance(3s);
            QCoreApplication::processEvents();
            // repaint() paints at once, whereas update() would queue the paint and could merge
            // several into one.
            screen.repaint();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        events += screen.controller().state().events.size() - before;
    }
    // Both totals run over all iterations: 900 events in 3 iterations and 2 s would give 300
    // events and 450 per second.
    state.counters["events"] = double(events) / double(state.iterations());
    state.counters["events_per_s"] = seconds > 0 ? double(events) / seconds : 0;
}
BENCHMARK(robotsOnlyRound)->Unit(benchmark::kMillisecond)->Iterations(3);

void snapshotFromStateAt1000Events(benchmark::State &state)
{
    // Built once outside the timed loop, so only the snapshot is measured.
    test::GuandanTableHarness table({u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s});
    // A whole game, then banter until the log holds 1,000 events.
    const GuandanSessionState session = table.finishedGameWithEvents(1000);
    GuandanSnapshotInputs inputs;
    inputs.surface = GuandanGameSurface::phonePlayer;
    for (auto _ : state) {
        const GuandanGameSnapshot snapshot = guandanSnapshotFromState(session, inputs);
        // Uses the result so the compiler can't drop the work as dead code.
        benchmark::DoNotOptimize(snapshot.players.size());
    }
    state.counters["events"] = double(session.events.size());
}
BENCHMARK(snapshotFromStateAt1000Events)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
