// What the Guandan table costs: one frame of the landscape table while a
// drag runs across a 27-card hand and every crossed card changes (median
// and worst frame, at 1920x1080 and 2560x1600), and building the table's
// view model from a session state that holds a whole robot game's log.
//
//   build/bench/guandan_table [--benchmark_filter=...]
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_hand_view.h"
#include "presentation/games/guandan/guandan_landscape_table.h"
#include "presentation/games/guandan/guandan_phone_player.h"
#include "screen_benchmark_main.h"
#include "support/guandan_table_harness.h"

#include <QMouseEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

GuandanGameSnapshot fullTable()
{
    GuandanGameSnapshot s;
    s.title = u"附近掼蛋"_s;
    s.roomId = u"GD-1"_s;
    s.phaseLabel = u"对局中"_s;
    s.levelLabel = u"打 7"_s;
    s.localPlayerId = u"me"_s;
    const GuandanSeat seats[] = {GuandanSeat::north, GuandanSeat::east, GuandanSeat::south,
                                 GuandanSeat::west};
    for (int i = 0; i < 4; ++i) {
        GuandanPlayerHud p;
        p.id = i == 2 ? u"me"_s : u"p"_s + QString::number(i);
        p.name = p.id;
        p.seat = seats[i];
        p.cardsLeft = 27;
        p.isReady = true;
        p.isLocal = i == 2;
        p.isCurrentTurn = i == 2;
        s.players.append(p);
    }
    s.players[3].cards = {GuandanCard{GuandanSuit::hearts, GuandanRank::four, 0},
                          GuandanCard{GuandanSuit::clubs, GuandanRank::four, 0}};
    s.players[3].actionLabel = u"对子"_s;
    s.lastTrickCards = s.players[3].cards;
    for (int r = 0; r < 13; ++r) {
        s.hand.append(GuandanCard{GuandanSuit::spades, GuandanRank(r), 0});
        s.hand.append(GuandanCard{GuandanSuit::hearts, GuandanRank(r), 1});
    }
    s.hand.append(GuandanCard{GuandanSuit::joker, GuandanRank::bigJoker, 0});
    return s;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void sendMouse(QWidget *target, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Frames of a drag from the first card to the last and back, each move
// crossing into a new card so every frame changes the selection.
void frameWhileDragging(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    GuandanGameScreenCallbacks callbacks;
    callbacks.onPlayCards = [](const QList<GuandanCard> &) {};
    GuandanGameScreen screen(fullTable(), GuandanGameSurface::phonePlayer, callbacks);
    screen.resize(size);
    screen.show();
    QApplication::processEvents();
    GuandanLandscapeTable *table = screen.phonePlayer()->landscapeTable();
    GuandanHandView *hand = table->hand();
    QWidget *viewport = hand->viewport();
    const QStringList ids = hand->registry().orderedIds();
    QList<QPoint> points;
    for (const QString &id : ids) {
        const QRect r = *hand->cardRect(id);
        points.append(QPoint(r.left() + 3, r.bottom() - 4));
    }
    std::vector<double> frames;
    // CPU time of this thread per frame too: the machine may be shared.
    std::vector<double> cpuFrames;
    int at = 0;
    bool forward = true;
    // One untimed pass first: fonts and both looks of every card are ready.
    sendMouse(viewport, QEvent::MouseButtonPress, points.first());
    for (const QPoint &point : points) {
        sendMouse(viewport, QEvent::MouseMove, point);
        screen.repaint();
    }
    sendMouse(viewport, QEvent::MouseButtonRelease, points.last());
    sendMouse(viewport, QEvent::MouseButtonPress, points.first());
    for (auto _ : state) {
        at += forward ? 1 : -1;
        if (at == points.size() - 1 || at == 0) {
            // A new drag each way, so every crossed card changes again.
            sendMouse(viewport, QEvent::MouseButtonRelease, points.at(at));
            sendMouse(viewport, QEvent::MouseButtonPress, points.at(at));
            forward = !forward;
        }
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        sendMouse(viewport, QEvent::MouseMove, points.at(at));
        screen.repaint();
        const auto end = std::chrono::steady_clock::now();
        cpuFrames.push_back(threadCpuSeconds() - cpuStart);
        const double seconds = std::chrono::duration<double>(end - start).count();
        frames.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    sendMouse(viewport, QEvent::MouseButtonRelease, points.at(at));
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2] * 1000;
    state.counters["worst_ms"] = frames.back() * 1000;
    std::sort(cpuFrames.begin(), cpuFrames.end());
    state.counters["cpu_median_ms"] = cpuFrames[cpuFrames.size() / 2] * 1000;
    state.counters["cpu_worst_ms"] = cpuFrames.back() * 1000;
    state.counters["cards"] = double(ids.size());
}
BENCHMARK(frameWhileDragging)
    ->Args({1920, 1080})
    ->Args({2560, 1600})
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// The view model the table is handed at every build, made from a session
// state: players by seat, the local hand, the trick, the played-rank counts
// over every play of the round and the ready flags.
GuandanGameSnapshot snapshotFrom(const GuandanSessionState &state)
{
    GuandanGameSnapshot s;
    s.title = state.title;
    s.roomId = state.roomId.value_or(u"GD-DEMO"_s);
    s.levelLabel = u"打 "_s + toWire(state.levelRank);
    s.localPlayerId = state.localPlayerId.value_or(u"player-1"_s);
    QList<GuandanParticipant> players = state.players();
    std::stable_sort(players.begin(), players.end(), [](const auto &a, const auto &b) {
        return (a.seat ? int(*a.seat) : 4) < (b.seat ? int(*b.seat) : 4);
    });
    for (const GuandanParticipant &p : players) {
        GuandanPlayerHud hud;
        hud.id = p.id;
        hud.name = p.displayName;
        hud.seat = p.seat;
        hud.cardsLeft = state.handCountFor(p.id);
        hud.isReady = state.readyPlayerIds.contains(p.id);
        hud.isCurrentTurn = state.currentTurnPlayerId == p.id;
        hud.isLocal = p.id == s.localPlayerId;
        hud.isRobot = p.isRobot;
        if (state.activeTrickLead && state.activeTrickLead->playerId == p.id) {
            hud.cards = state.activeTrickLead->cards;
            hud.actionLabel = state.activeTrickLead->pattern;
        }
        const int place = int(state.finishedPlayerIds.indexOf(p.id));
        if (place >= 0)
            hud.place = place + 1;
        s.players.append(hud);
    }
    s.hand = state.localHand();
    if (state.activeTrickLead)
        s.lastTrickCards = state.activeTrickLead->cards;
    int counts[15] = {};
    for (const GuandanPlayedTurn &turn : state.playedTurns) {
        for (const GuandanCard &card : turn.cards)
            ++counts[int(card.rank)];
    }
    for (int r = 0; r < 15; ++r) {
        if (counts[r] > 0)
            s.playedRankCounts.append({GuandanRank(r), counts[r]});
    }
    return s;
}

void viewModelFromSessionState(benchmark::State &state)
{
    test::GuandanTableHarness table({u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s});
    // A whole game, then banter until the log holds 1,000 events.
    const GuandanSessionState session = table.finishedGameWithEvents(1000);
    for (auto _ : state) {
        const GuandanGameSnapshot snapshot = snapshotFrom(session);
        benchmark::DoNotOptimize(snapshot.effectivePrimaryActionLabel());
        benchmark::DoNotOptimize(snapshot.lastTrickActionLabel());
    }
    state.counters["events"] = double(session.events.size());
}
BENCHMARK(viewModelFromSessionState)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
