// What the Color Clash table costs at 1920x1080 with six seats and twelve
// cards in every hand: one frame while a played card flies and the hand
// closes up, and the time from a new table state to the repainted table
// (median and worst of all of them as counters, wall and CPU time).
#include "frame_timing.h"
#include "presentation/games/colorclash/color_clash_game_screen.h"
#include "presentation/games/colorclash/color_clash_table_view.h"
#include "screen_benchmark_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace vantrel;

namespace {

// Times one step, as wall and process CPU milliseconds.
template<typename Step>
void timeStep(benchmark::State &state, std::vector<double> &wall, std::vector<double> &cpu,
              Step step)
{
    QElapsedTimer clock;
    const double cpuStart = processCpuMs();
    clock.start();
    step();
    const double ms = clock.nsecsElapsed() / 1e6;
    cpu.push_back(processCpuMs() - cpuStart);
    wall.push_back(ms);
    state.SetIterationTime(ms / 1000);
}

struct Workload
{
    std::unique_ptr<ColorClashGameScreen> screen;
    ColorClashTableModel model;
    ColorClashTableModel played;

    Workload()
    {
        ColorClashScreenDependencies deps;
        deps.seeds = ColorClashSessionController::documentedSeeds();
        screen = std::make_unique<ColorClashGameScreen>(TransferLanguage::english,
                                                        ColorClashLaunchInputs{}, deps, [] {});
        screen->startLocalPractice();
        screen->engine().startDemoGame({12, 5, 500, true});
        screen->resize(1920, 1080);
        screen->show();
        QApplication::processEvents();
        // The same table before and after the local seat plays a card.
        model.state = screen->engine().state();
        model.strings = ColorClashStrings(TransferLanguage::english);
        ColorClashSessionController engine(model.state.roomId,
                                           ColorClashSessionController::documentedSeeds());
        engine.startDemoGame({12, 5, 500, true});
        const auto playable = engine.state().playableLocalCards();
        if (!playable.isEmpty())
            engine.playCard(playable.first().id, ColorClashColor::blue);
        else
            engine.drawCard();
        played = model;
        played.state = engine.state();
    }
};

Workload &workload()
{
    static Workload shared;
    return shared;
}

// One repaint of the table while the card flies and the hand re-fans.
void BM_FrameWhileACardFlies(benchmark::State &state)
{
    Workload &w = workload();
    ColorClashTableView *table = w.screen->table();
    bool toggle = false;
    std::vector<double> wall;
    std::vector<double> cpu;
    for (auto _ : state) {
        table->apply(toggle ? w.model : w.played);
        toggle = !toggle;
        timeStep(state, wall, cpu, [table] { table->repaint(); });
    }
    reportFrameTimes(state, wall, cpu);
}
BENCHMARK(BM_FrameWhileACardFlies)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

// From a newly received table state to the repainted table.
void BM_StateToRepaintedTable(benchmark::State &state)
{
    Workload &w = workload();
    ColorClashTableView *table = w.screen->table();
    bool toggle = false;
    std::vector<double> wall;
    std::vector<double> cpu;
    for (auto _ : state) {
        timeStep(state, wall, cpu, [&] {
            table->apply(toggle ? w.model : w.played);
            table->repaint();
        });
        toggle = !toggle;
    }
    reportFrameTimes(state, wall, cpu);
}
BENCHMARK(BM_StateToRepaintedTable)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
