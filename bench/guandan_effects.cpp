// What the Guandan table's effects cost: one frame of the tablet table at
// 1920x1080 while each landing effect (and the tribute flight) runs through
// its busiest stretch, median and worst frame.
//
//   build/bench/guandan_effects [--benchmark_filter=...]
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_tablet_table.h"
#include "screen_benchmark_main.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

using S = GuandanSuit;
using R = GuandanRank;
using Kind = GuandanVisualEffectKind;

// Paints the table again and again at chosen points of an effect and times each paint by hand. For
// a given effect kind, playFor() picks cards, table() puts them in front of p1, and effectFrame()
// hands the same cards to the screen as effect cues. The stage's items are then set to a moment
// with showFrame() instead of being left to run by the clock, so each run paints the same moments.
// Cues have to be set, and events run, before the frames are driven.
QList<GuandanCard> playFor(Kind kind)
{
    QList<GuandanCard> cards;
    const S suits[] = {S::hearts, S::diamonds, S::spades, S::clubs};
    switch (kind) {
    case Kind::straightFlush:
        for (R r : {R::nine, R::ten, R::jack, R::queen, R::king})
            cards.append({S::spades, r, 0});
        return cards;
    case Kind::jokerBomb:
        return {{S::joker, R::smallJoker, 0},
                {S::joker, R::bigJoker, 0},
                {S::joker, R::smallJoker, 1},
                {S::joker, R::bigJoker, 1}};
    case Kind::normal:
        return {{S::hearts, R::eight, 0}, {S::clubs, R::eight, 0}};
    default:
        break;
    }
    // The default kinds get kings: eight, five or four of them. Suits rotate and the third value
    // goes up after four cards, so for i = 5 the card is the king of diamonds with 1.
    const int count = kind == Kind::bombSixPlus ? 8 : kind == Kind::bombFive ? 5 : 4;
    for (int i = 0; i < count; ++i)
        cards.append({suits[i % 4], R::king, i / 4});
    return cards;
}

GuandanGameSnapshot table(const QList<GuandanCard> &trick)
{
    GuandanGameSnapshot s;
    s.title = u"附近掼蛋"_s;
    s.phaseLabel = u"对局中"_s;
    s.levelLabel = u"打 7"_s;
    s.localPlayerId = u"p2"_s;
    for (int i = 0; i < 4; ++i) {
        GuandanPlayerHud p;
        p.id = u"p"_s + QString::number(i);
        p.name = p.id;
        p.seat = GuandanSeat(i);
        p.cardsLeft = 27;
        p.isReady = true;
        s.players.append(p);
    }
    // The trick belongs to p1, the player whom the landing cue in effectFrame() names; the two
    // have to agree.
    s.players[1].cards = trick;
    s.lastTrickCards = trick;
    return s;
}

// Frames across the middle of the effect, where most layers overlap.
void effectFrame(benchmark::State &state)
{
    // The argument is cast straight to the enum, so DenseRange(0, 5) has to stay within the values
    // of Kind.
    const auto kind = Kind(state.range(0));
    const QList<GuandanCard> cards = playFor(kind);
    GuandanGameScreen screen(table(cards), GuandanGameSurface::tabletTable, {});
    screen.resize(1920, 1080);
    screen.show();
    // Only bombFour carries p3 as the extra player. Taking cards.first() for the tribute relies on
    // playFor() returning at least one card, which holds for each of its branches.
    screen.setEffectCues(
        GuandanVisualEffectCue{u"bench"_s, u"p1"_s, cards, kind,
                               kind == Kind::bombFour ? std::optional(u"p3"_s) : std::nullopt},
        GuandanInteractionEffectCue{u"t"_s, u"p3"_s, u"p1"_s, cards.first(),
                                    GuandanInteractionEffectKind::tribute});
    QApplication::processEvents();
    GuandanTabletStage *stage = screen.tabletTable()->stage();
    std::vector<double> frames;
    int step = 0;
    // One untimed pass: images decoded and scaled once.
    for (int i = 0; i < 20; ++i) {
        stage->landing()->showFrame(0.3 + 0.02 * i);
        screen.repaint();
    }
    for (auto _ : state) {
        // Walks through 20 moments from 0.30 to 0.68 and starts over, so 100 iterations paint each
        // moment five times.
        const qreal t = 0.3 + 0.02 * (step++ % 20);
        const auto start = std::chrono::steady_clock::now();
        stage->landing()->showFrame(t);
        stage->interactionFlight()->showFrame(t);
        // repaint() paints before it returns, whereas update() would only schedule the paint and
        // leave it outside the two clock readings.
        screen.repaint();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(frames.begin(), frames.end());
    // With 100 frames this is index 50 of the sorted list, the upper of the two middle values. The
    // fixed iteration count also ensures that the list is not empty.
    state.counters["median_ms"] = frames[frames.size() / 2] * 1000;
    state.counters["worst_ms"] = frames.back() * 1000;
    state.SetLabel(guandan_effects::kindKey(kind).toStdString());
}
BENCHMARK(effectFrame)
    ->DenseRange(0, 5)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
