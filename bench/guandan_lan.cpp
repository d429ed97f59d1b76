// Guandan over the LAN with four session screens on an in-memory relay that
// writes and reads every frame as JSON, as the network does:
//   - playToRepaintedTables: from one device's play to the table repainted
//     on the other three (every frame through the host and back);
//   - roundFrameBytes: the frames of one whole round, counted as they leave
//     each device sealed for their receiver (frames, sealed bytes).
//
//   scripts/bench guandanlan [--benchmark_min_time=2]
#include "infrastructure/peer/secure_transfer_codec.h"
#include "screen_benchmark_main.h"
#include "support/guandan_lan_devices.h"

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

using Device = GuandanLanDevices::Device;

std::unique_ptr<GuandanLanDevices> openTable()
{
    auto table = std::make_unique<GuandanLanDevices>();
    if (!table->openTable(3))
        return nullptr;
    return table;
}

bool seenEverywhere(const GuandanLanDevices &table, const QString &eventId)
{
    for (const auto &device : table.devices()) {
        bool seen = false;
        for (const auto &event : device->state().events)
            seen = seen || event->eventId == eventId;
        if (!seen)
            return false;
    }
    return true;
}

// The device whose turn it is plays what its robot would, or passes.
std::optional<QString> playOneTurn(GuandanLanDevices &table)
{
    for (const auto &device : table.devices()) {
        const auto &state = device->state();
        if (state.phase != GuandanGamePhase::playing || !state.localPlayerId ||
            state.currentTurnPlayerId != state.localPlayerId)
            continue;
        const qint64 before = state.lastSequence;
        const auto cards =
            device->screen->controller().recommendedPlayCardsForPlayer(*state.localPlayerId);
        if (cards && !cards->isEmpty())
            device->screen->playCards(*cards);
        else
            device->screen->passLocalTurn();
        const auto &after = device->state();
        if (after.lastSequence == before)
            return std::nullopt;
        return after.events.at(after.events.size() - 1)->eventId;
    }
    return std::nullopt;
}

void playToRepaintedTables(benchmark::State &state)
{
    auto table = openTable();
    for (auto _ : state) {
        auto played = table ? playOneTurn(*table) : std::nullopt;
        if (!played) {
            state.PauseTiming();
            table = openTable();
            state.ResumeTiming();
            if (!table) {
                state.SkipWithError("the table did not open");
                break;
            }
            continue;
        }
        while (!seenEverywhere(*table, *played))
            table->settle();
        // The queued repaints of the last change.
        table->settle();
    }
}
BENCHMARK(playToRepaintedTables)->Unit(benchmark::kMillisecond);

void roundFrameBytes(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto table = openTable();
        state.ResumeTiming();
        if (!table) {
            state.SkipWithError("the table did not open");
            break;
        }
        const qsizetype first = table->bus().deliveries().size();
        std::vector<Device *> players;
        for (const auto &device : table->devices())
            players.push_back(device.get());
        if (!table->playUntilScored(players)) {
            state.SkipWithError("the round did not end");
            break;
        }
        QHash<QString, const Device *> byId;
        for (const auto &device : table->devices())
            byId.insert(device->identity.id, device.get());
        double sealed = 0;
        double frames = 0;
        const auto &deliveries = table->bus().deliveries();
        for (qsizetype i = first; i < deliveries.size(); ++i) {
            const Device *from = byId.value(deliveries[i].from);
            const Device *to = byId.value(deliveries[i].to);
            if (!from || !to)
                continue;
            const Json envelope = SecureTransferCodec::encryptJson(
                from->identity, purpose::guandanFrame, to->identity.publicKey, deliveries[i].frame);
            sealed += double(compactJson(envelope).size());
            ++frames;
        }
        state.counters["frames"] = frames;
        state.counters["sealedKiB"] = sealed / 1024.0;
    }
}
BENCHMARK(roundFrameBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
