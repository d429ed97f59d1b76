// Google Benchmark figures of the Guandan engine: recognition, the robot's
// choice on a full hand, the fold as the log grows, a whole four-device
// robot game and the size of the log each viewer receives.
//
//   build/bench/guandan_engine_bench [--benchmark_filter=...]
#include "application/guandan/guandan_session_controller.h"
#include "domain/guandan/guandan_rules.h"
#include "platform/json.h"
#include "support/guandan_table_harness.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Runs the Guandan rules and session controller without any window, from single calls up to whole
// games. The small benchmarks work on prepared input: a fixed list of plays for recognition, and a
// controller brought into mid-game by one snapshot event for the robot's choice. The larger ones
// apply events to a controller or let the table harness play, then read the resulting log from the
// controller's state. Input is prepared outside the timed part where single calls are measured,
// while the whole-game runs include setting up the table.
GuandanRulesCard card(GuandanRulesRank rank, GuandanRulesSuit suit, int deck = 0)
{
    return {rank, suit, deck};
}

// Plays of 1 to 10 cards with 0 to 2 wild cards (hearts of the level, five).
struct RecognitionCase
{
    // Only the pointer is kept, so the label has to be a string literal or something else that
    // outlives the list.
    const char *label;
    QList<GuandanRulesCard> cards;
};

// Built on first use and kept for the whole process, so the returned reference stays valid. The
// position in the list is the benchmark argument: there are 11 cases, matching DenseRange(0, 10)
// below, and a new case needs a wider range.
const QList<RecognitionCase> &recognitionCases()
{
    using R = GuandanRulesRank;
    using S = GuandanRulesSuit;
    static const QList<RecognitionCase> cases = [] {
        // The five of hearts is wild only because recognize() passes five as the level; change one
        // and the other must follow. The argument tells the two copies apart.
        const auto wild = [](int deck) { return card(R::five, S::hearts, deck); };
        QList<RecognitionCase> list;
        list.append({"1 single", {card(R::nine, S::spades)}});
        list.append({"2 pair+1wild", {card(R::nine, S::spades), wild(0)}});
        list.append({"3 triple+2wild", {card(R::nine, S::spades), wild(0), wild(1)}});
        list.append({"4 bomb",
                     {card(R::nine, S::spades), card(R::nine, S::clubs), card(R::nine, S::diamonds),
                      card(R::nine, S::hearts)}});
        // Two kings and two sixes: the wild card can complete either pair to a triple.
        list.append({"5 fullhouse+1wild",
                     {card(R::king, S::spades), card(R::king, S::clubs), card(R::six, S::spades),
                      card(R::six, S::clubs), wild(0)}});
        // Ten, jack and king leave a gap. One wild card has to be the queen, and the other extends
        // the run at an end, as a nine or an ace.
        list.append({"5 straight+2wild",
                     {card(R::ten, S::spades), card(R::jack, S::clubs), card(R::king, S::spades),
                      wild(0), wild(1)}});
        // Five different ranks with gaps, mixed suits and no wild card, so this case measures how
        // long it takes to find that nothing fits.
        list.append({"5 no play",
                     {card(R::three, S::spades), card(R::four, S::clubs), card(R::nine, S::spades),
                      card(R::jack, S::clubs), card(R::king, S::diamonds)}});
        list.append({"6 pairstraight+1wild",
                     {card(R::three, S::spades), card(R::three, S::clubs), card(R::four, S::spades),
                      card(R::four, S::clubs), card(R::six, S::spades), wild(0)}});
        // Each wild card completes one pair, giving three eights and three nines.
        list.append({"6 triplestraight+2wild",
                     {card(R::eight, S::spades), card(R::eight, S::clubs), card(R::nine, S::spades),
                      card(R::nine, S::clubs), wild(0), wild(1)}});
        // All eight sevens of the two decks plus both wild cards, ten cards of one rank.
        QList<GuandanRulesCard> ten;
        for (const auto suit : {S::spades, S::clubs, S::diamonds, S::hearts}) {
            ten.append(card(R::seven, suit, 0));
            ten.append(card(R::seven, suit, 1));
        }
        ten.append(wild(0));
        ten.append(wild(1));
        list.append({"10 bomb+2wild", ten});
        QList<GuandanRulesCard> run;
        for (int rank = int(R::three); rank <= int(R::queen); ++rank)
            run.append(card(R(rank), S(rank % 4)));
        list.append({"10 straight", run});
        return list;
    }();
    return cases;
}

void recognize(benchmark::State &state)
{
    // The reference points into the static list, so nothing is copied and the lookup stays outside
    // the timed loop.
    const auto &c = recognitionCases()[state.range(0)];
    const GuandanRuleContext context{GuandanRulesRank::five};
    for (auto _ : state)
        benchmark::DoNotOptimize(GuandanRules::recognize(c.cards, context));
    state.SetLabel(c.label);
}
BENCHMARK(recognize)->DenseRange(0, 10)->Unit(benchmark::kNanosecond);

// A player session of north holding a dealt 27-card hand; east optionally
// holds the trick with a single.
std::unique_ptr<GuandanSessionController> dealtTable(bool following)
{
    auto table = std::make_unique<GuandanSessionController>(u"n"_s, GuandanParticipantRole::player);
    auto snapshot = std::make_shared<GuandanSnapshotEvent>();
    snapshot->eventId = u"snapshot"_s;
    snapshot->senderId = u"n"_s;
    const QStringList ids = {u"n"_s, u"e"_s, u"s"_s, u"w"_s};
    QList<GuandanPlayer> players;
    for (qsizetype i = 0; i < 4; ++i) {
        GuandanParticipant participant;
        participant.id = ids[i];
        // ids, guandanSeats and GuandanRulesSeat are all indexed by the same i. The order of ids
        // therefore decides who sits where, both for the participants and for the deal.
        participant.seat = guandanSeats[size_t(i)];
        participant.teamId = teamIdForSeat(*participant.seat);
        snapshot->participants.append(participant);
        players.append({ids[i], GuandanRulesSeat(int(i))});
    }
    // The deal returns cards of the rules engine, while the snapshot holds table cards, so each
    // one is converted. Four hands of 27 make 108 cards, the whole double deck.
    for (const auto &[player, cards] : GuandanRules::dealForPlayers(players, 2024)) {
        QList<GuandanCard> hand;
        for (const auto &dealt : cards)
            hand.append(fromRulesCard(dealt));
        snapshot->handsByPlayerId.insert(player.id, hand);
        snapshot->handCountsByPlayerId.insert(player.id, 27);
    }
    snapshot->phase = GuandanGamePhase::playing;
    // It is north's turn in both variants. When following, the lead is east's nine of spades, so
    // the choice has to answer that single instead of opening a trick.
    snapshot->currentTurnPlayerId = u"n"_s;
    if (following) {
        GuandanCard nine;
        nine.suit = GuandanSuit::spades;
        nine.rank = GuandanRank::nine;
        snapshot->activeTrickLead = GuandanPlayedTurn{u"e"_s, {nine}, u"single"_s, 1};
    }
    // The position is installed through the same call that folds ordinary events, so the
    // controller reaches it without any special setter.
    table->applyPublicEvent(snapshot);
    return table;
}

void recommendedPlayOn27Cards(benchmark::State &state)
{
    // Argument 1 puts a trick on the table and 0 leaves it empty; the label below uses the same
    // test.
    const auto table = dealtTable(state.range(0) == 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(table->recommendedPlayCardsForPlayer(u"n"_s));
    state.SetLabel(state.range(0) == 1 ? "following a single" : "leading");
}
BENCHMARK(recommendedPlayOn27Cards)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One folded event (cut, checked, appended, published) once the log holds
// range(0) events; the 1,000 timed events grow it further.
void foldPerEventAsTheLogGrows(benchmark::State &state)
{
    GuandanSessionController table(u"n"_s, GuandanParticipantRole::player);
    qint64 sequence = 0;
    // The sequence is captured by reference and goes on from the filling loop into the timed one,
    // so no id or sequence number repeats: with an argument of 100, the first timed event is b101.
    const auto banter = [&] {
        auto event = std::make_shared<GuandanBanterEvent>();
        ++sequence;
        event->eventId = u"b"_s + QString::number(sequence);
        event->senderId = u"e"_s;
        event->sequence = sequence;
        event->playerId = u"e"_s;
        event->phraseId = u"nice"_s;
        return event;
    };
    for (qint64 i = 0; i < state.range(0); ++i)
        table.applyPublicEvent(banter());
    for (auto _ : state) {
        // Building the event is kept out of the figure; only its application is timed.
        state.PauseTiming();
        auto event = banter();
        state.ResumeTiming();
        table.applyPublicEvent(event);
    }
    state.counters["log"] = double(table.state().events.size());
}
// The fixed count limits how far the log grows while it is measured. The argument is thus a
// starting size: a run that starts at 100 applies 1,000 more, so its figure is an average over
// that stretch.
BENCHMARK(foldPerEventAsTheLogGrows)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

void wholeFourDeviceRobotGame(benchmark::State &state)
{
    int events = 0;
    int rounds = 0;
    for (auto _ : state) {
        // A fresh table for each iteration, since a finished game cannot be timed again; seating
        // and readying the players count towards the time.
        test::GuandanTableHarness table({u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s});
        table.seatAndReady();
        if (!table.playToFinish())
            state.SkipWithError("the game did not finish");
        // Read from the first controller only and overwritten each time, so the counters describe
        // the last game played.
        events = int(table.controller(0).state().events.size());
        rounds = int(table.controller(0).state().roundSummaries.size());
    }
    state.counters["events"] = events;
    state.counters["rounds"] = rounds;
}
// CPU time covers the whole process, other threads included, and wall time decides how many
// iterations are run.
BENCHMARK(wholeFourDeviceRobotGame)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Characters of the whole log in JSON, as one player and as a watcher
// without a seat receive it, once round range(0) of one game is scored.
void perViewerLogSize(benchmark::State &state)
{
    const int rounds = int(state.range(0));
    double playerChars = 0;
    double watcherChars = 0;
    double events = 0;
    for (auto _ : state) {
        test::GuandanTableHarness table({u"player-1"_s},
                                        {u"player-2"_s, u"player-3"_s, u"player-4"_s});
        table.seatAndReady();
        // Play is asked to go only as far as the given number of rounds, so a run with 1 does not
        // pay for a whole game.
        table.playToFinish(rounds);
        auto &host = table.controller(0);
        playerChars = watcherChars = events = 0;
        int scored = 0;
        // The check comes before the counting, so the score event that ends the last wanted round
        // is still included and whatever follows it is not. With one round and the first score at
        // index 40, 41 events are counted.
        for (const auto &event : host.state().events) {
            if (scored == rounds)
                break;
            scored += event->type() == GuandanGameEventType::score;
            events += 1;
            // Each event is first cut for its viewer and then written as JSON, so the two sums
            // differ by what the viewer is given. The name "watcher" is not among the four players
            // seated above.
            playerChars += double(
                compactJson(host.publicEventForViewer(event, u"player-2"_s)->toJson()).size());
            watcherChars += double(
                compactJson(host.publicEventForViewer(event, u"watcher"_s)->toJson()).size());
        }
    }
    state.counters["events"] = events;
    state.counters["playerChars"] = playerChars;
    state.counters["watcherChars"] = watcherChars;
    // Sealed for the wire: base64 of the cipher text.
    state.counters["playerSealedChars"] = playerChars * 4 / 3;
}
// One iteration is enough, because the sizes in the counters are the result here and not the time.
BENCHMARK(perViewerLogSize)->Arg(1)->Arg(2)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object is created before any benchmark runs and lives until main() returns.
    // The core variant will do, as no widgets are used here.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
