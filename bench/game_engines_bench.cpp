// Speed of the game engines: seven-card evaluations over random hands, the
// showdown and settlement of a ten-seat hand with three side pots, and a whole
// Werewolf game played by the autofills.
//
//   build/bench/game_engines_bench --benchmark_min_time=2
#include "application/werewolf/werewolf_session_controller.h"
#include "domain/holdem/texas_holdem_rules.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <random>

using namespace vantrel;

namespace {

std::vector<std::array<quint8, 7>> randomHands(std::size_t count)
{
    std::mt19937 random(2026);
    std::vector<quint8> deck(52);
    for (int i = 0; i < 52; ++i)
        deck[std::size_t(i)] = quint8(i);
    std::vector<std::array<quint8, 7>> hands(count);
    for (auto &hand : hands) {
        std::shuffle(deck.begin(), deck.end(), random);
        std::copy_n(deck.begin(), 7, hand.begin());
    }
    return hands;
}

// The strength of the best five of seven: what every showdown comparison uses.
void sevenCardStrength(benchmark::State &state)
{
    const auto hands = randomHands(1 << 16);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(texas_holdem_evaluator::strengthKey(hands[i].data(), 7));
        i = (i + 1) & (hands.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sevenCardStrength);

// The full evaluation with checks, tie-break list and the five cards chosen.
void sevenCardEvaluation(benchmark::State &state)
{
    std::vector<TexasHoldemCards> hands;
    for (const auto &indexes : randomHands(1 << 12)) {
        TexasHoldemCards hand;
        for (quint8 index : indexes)
            hand.push_back(TexasHoldemCard::fromIndex(index));
        hands.push_back(hand);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TexasHoldemRules::evaluate(hands[i]));
        i = (i + 1) & (hands.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sevenCardEvaluation);

// Ten seats all in: stacks of 100, 200, 300 and seven of 1000 make a main pot
// and three side pots.
void tenSeatShowdownAndSettlement(benchmark::State &state)
{
    std::vector<TexasHoldemPlayer> players;
    QHash<QString, qint64> stacks;
    const qint64 amounts[] = {100, 200, 300, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    for (int i = 0; i < 10; ++i) {
        players.push_back({QStringLiteral("p%1").arg(i), QStringLiteral("P%1").arg(i), i});
        stacks.insert(players.back().id, amounts[i]);
    }
    TexasHoldemHandState hand = TexasHoldemRules::startHand(players, 9, 10, 20, stacks, 7);
    while (hand.street != TexasHoldemStreet::showdown)
        hand = TexasHoldemRules::applyAction(hand, {TexasHoldemActionType::allIn, std::nullopt});
    if (hand.pots().size() != 4)
        state.SkipWithError("expected a main pot and three side pots");
    for (auto _ : state)
        benchmark::DoNotOptimize(TexasHoldemRules::settleHand(hand));
}
BENCHMARK(tenSeatShowdownAndSettlement)->Unit(benchmark::kMicrosecond);

// A ten-seat Werewolf game from the deal to its winner through the autofills.
void werewolfRobotGame(benchmark::State &state)
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names.append(QStringLiteral("Player %1").arg(i + 1));
    const WerewolfRoomSettings settings{WerewolfGameVariant::werewolf, 10, std::nullopt, true,
                                        true};
    quint64 seed = 1;
    for (auto _ : state) {
        WerewolfSessionController game(names, settings, [&] { return seed++; });
        while (game.state().phase != WerewolfPhase::resolved) {
            if (game.state().phase == WerewolfPhase::night) {
                game.autoFillNightActions();
                game.resolveNight();
            } else if (game.state().phase == WerewolfPhase::dayDiscussion) {
                game.finishDiscussion();
                game.beginVoting();
            } else {
                game.autoFillVotes();
                game.resolveVote();
            }
        }
        benchmark::DoNotOptimize(game.state().winner);
    }
}
BENCHMARK(werewolfRobotGame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
