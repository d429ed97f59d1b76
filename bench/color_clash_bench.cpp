// Color Clash engine speed: a whole four-player match of random legal moves
// (every seat moves through applyIntent, as at a LAN table of four devices),
// and cutting one viewer's snapshot and writing it as JSON text.
#include "application/colorclash/color_clash_session_controller.h"
#include "domain/colorclash/color_clash_table_snapshot.h"
#include "domain/gamehub/seeded_random.h"
#include "platform/json.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

// A random legal move for the seat on turn: mostly a playable card, else a draw.
ColorClashActionIntent randomMove(const ColorClashSessionState &state, SeededRandom &random)
{
    const QString seat = state.currentPlayer()->id;
    const QList<ColorClashCard> hand = state.handFor(seat);
    QList<ColorClashCard> playable;
    for (const ColorClashCard &card : hand) {
        if (state.canPlay(card))
            playable.append(card);
    }
    if (playable.isEmpty() || random.below(10) == 0)
        return ColorClashActionIntent::draw(seat, QStringLiteral("a"));
    const ColorClashCard card = playable[qsizetype(random.below(quint64(playable.size())))];
    std::optional<ColorClashColor> colour;
    if (card.wild)
        colour = ColorClashColor(random.below(4));
    return ColorClashActionIntent::play(seat, QStringLiteral("a"), card.id, colour);
}

// Plays one match to its winner; answers the number of moves.
int playMatch(ColorClashSessionController &engine, SeededRandom &random)
{
    int moves = 0;
    int roundMoves = 0;
    while (!engine.state().matchWinnerPlayerId) {
        // A round whose cards all sit in unplayable hands would never end.
        if (engine.state().phase == ColorClashPhase::roundOver || roundMoves > 5000) {
            engine.startNextRound();
            roundMoves = 0;
            continue;
        }
        engine.applyIntent(randomMove(engine.state(), random));
        ++moves;
        ++roundMoves;
    }
    return moves;
}

void fourPlayerMatch(benchmark::State &bench)
{
    SeededRandom random(42);
    qint64 moves = 0;
    for (auto _ : bench) {
        ColorClashSessionController engine(QStringLiteral("room"),
                                           ColorClashSessionController::documentedSeeds());
        engine.setRemoteControlledPlayerIds(
            {QStringLiteral("player-2"), QStringLiteral("player-3"), QStringLiteral("player-4")});
        moves += playMatch(engine, random);
    }
    bench.counters["moves/match"] = benchmark::Counter(double(moves) / double(bench.iterations()));
    bench.counters["time/move"] =
        benchmark::Counter(double(moves), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(fourPlayerMatch)->Unit(benchmark::kMillisecond);

// A table in the middle of a round, with a full action log.
ColorClashSessionController &midGame()
{
    static ColorClashSessionController *engine = [] {
        auto *made = new ColorClashSessionController(
            QStringLiteral("room"), ColorClashSessionController::documentedSeeds());
        made->setRemoteControlledPlayerIds(
            {QStringLiteral("player-2"), QStringLiteral("player-3"), QStringLiteral("player-4")});
        SeededRandom random(7);
        for (int i = 0; i < 14 && made->state().phase == ColorClashPhase::playing; ++i)
            made->applyIntent(randomMove(made->state(), random));
        return made;
    }();
    return *engine;
}

void snapshotCutAndWrite(benchmark::State &bench)
{
    const ColorClashSessionState &state = midGame().state();
    const QString viewer = QStringLiteral("player-2");
    qint64 bytes = 0;
    for (auto _ : bench) {
        const QByteArray text = compactJson(state.snapshotFor(viewer).toJson());
        bytes += text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    bench.counters["bytes"] = benchmark::Counter(double(bytes) / double(bench.iterations()));
}
BENCHMARK(snapshotCutAndWrite)->Unit(benchmark::kMicrosecond);

void snapshotReadAndRebuild(benchmark::State &bench)
{
    const Json json = midGame().state().snapshotFor(QStringLiteral("player-2")).toJson();
    for (auto _ : bench) {
        const ColorClashSessionState state =
            ColorClashSessionState::fromSnapshot(ColorClashTableSnapshot::fromJson(json));
        benchmark::DoNotOptimize(state.turnSequence);
    }
}
BENCHMARK(snapshotReadAndRebuild)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
