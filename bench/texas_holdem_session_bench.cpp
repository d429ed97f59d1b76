// The Hold'em table screen's state without painting: hands per second of a
// table of ten where robots hold every seat but the host's, which checks or
// calls, each hand dealt from the secure source as a LAN table deals.
//
//   build/bench/texas_holdem_session_bench --benchmark_min_time=2
#include "presentation/games/holdem/texas_holdem_host_table_state.h"
#include "presentation/games/holdem/texas_holdem_session_state.h"
#include "screen_benchmark_main.h"

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

void playTheHostSeat(TexasHoldemHostTableState &table)
{
    while (table.isLocalTurn()) {
        const qint64 toCall = table.hand().callAmountFor(table.localSeatIndex());
        table.applyLocal(toCall > 0 ? TexasHoldemActionType::call : TexasHoldemActionType::check);
    }
}

void robotHandsPerSecond(benchmark::State &state)
{
    TexasHoldemSessionState::Inputs inputs;
    inputs.identity = TexasHoldemSessionState::Identity{u"host"_s, u"Host"_s, u"key"_s};
    TexasHoldemSessionState session(nullptr, inputs);
    session.host().setStartingStack(10000);
    session.startHostTable();
    TexasHoldemHostTableState &table = *session.hostTable();
    qint64 hands = 0;
    for (auto _ : state) {
        playTheHostSeat(table);
        if (!table.canStartNextHand()) {
            state.SkipWithError("the table ended");
            break;
        }
        table.resetHand();
        ++hands;
    }
    state.counters["hands"] = benchmark::Counter(double(hands), benchmark::Counter::kIsRate);
}
BENCHMARK(robotHandsPerSecond)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
