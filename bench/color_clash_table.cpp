// What the Color Clash table costs at 1920x1080 with six seats and twelve
// cards in every hand: one frame while a played card flies and the hand
// closes up, and the time from a new table state to the repainted table.
#include "presentation/games/colorclash/color_clash_game_screen.h"
#include "presentation/games/colorclash/color_clash_table_view.h"
#include "screen_benchmark_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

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
    for (auto _ : state) {
        state.PauseTiming();
        table->apply(toggle ? w.model : w.played);
        toggle = !toggle;
        state.ResumeTiming();
        table->repaint();
    }
}
BENCHMARK(BM_FrameWhileACardFlies)->Unit(benchmark::kMillisecond)->Repetitions(5);

// From a newly received table state to the repainted table.
void BM_StateToRepaintedTable(benchmark::State &state)
{
    Workload &w = workload();
    ColorClashTableView *table = w.screen->table();
    bool toggle = false;
    for (auto _ : state) {
        table->apply(toggle ? w.model : w.played);
        toggle = !toggle;
        table->repaint();
    }
}
BENCHMARK(BM_StateToRepaintedTable)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
