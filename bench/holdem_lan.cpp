// Hold'em over the LAN with four session screens (a host and three joined
// devices, no robots) on an in-memory relay that writes and reads every
// frame as JSON, as the network does: from one device's action to the table
// repainted on the other three (the action goes to the host, which sends
// each seat its view). Each hand is checked or called down and the next one
// dealt; median and p95 of all actions as counters.
//
//   scripts/bench holdemlan
#include "presentation/games/holdem/texas_holdem_host_table_state.h"
#include "screen_benchmark_main.h"
#include "support/await.h"
#include "support/holdem_lan_devices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// What a table shows of the betting: whose turn, the street, the board and
// each seat's chips in and fold.
QList<qint64> betting(const TexasHoldemHandState &hand)
{
    QList<qint64> out = {qint64(hand.street), hand.currentTurnIndex.value_or(-1),
                         qint64(hand.communityCards.size())};
    for (const auto &seat : hand.seats)
        out << seat.committedChips << qint64(seat.hasFolded);
    return out;
}

std::optional<QList<qint64>> shownBetting(const HoldemLanScreenDevice &device)
{
    HoldemTableView *view = device.shownTable();
    if (!view || !view->table()->model())
        return std::nullopt;
    return betting(view->table()->model()->state);
}

// Notes whether the table's viewport painted while it showed `expected`;
// set up before the change, so no paint of it is missed.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const HoldemLanScreenDevice &device) : _device(device)
    {
        _viewport = device.shownTable()->table()->viewport();
        _viewport->installEventFilter(this);
    }
    ~PaintWatch() override
    {
        if (_viewport)
            _viewport->removeEventFilter(this);
    }

    const HoldemLanScreenDevice &device() const { return _device; }
    // What the table must show; none until the host took the action.
    std::function<std::optional<QList<qint64>>()> expected;
    bool painted = false;

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The paint runs after this returns; what it draws is what is shown now.
        if (event->type() == QEvent::Paint && expected) {
            const auto wanted = expected();
            painted = painted || (wanted && shownBetting(_device) == *wanted);
        }
        return false;
    }

private:
    const HoldemLanScreenDevice &_device;
    QPointer<QWidget> _viewport;
};

class LanTable
{
public:
    LanTable()
    {
        const QSize size(1280, 800);
        _devices.push_back(std::make_unique<HoldemLanScreenDevice>(_bus, u"host"_s, size));
        for (const QString &id : {u"ann"_s, u"bo"_s, u"cy"_s})
            _devices.push_back(std::make_unique<HoldemLanScreenDevice>(_bus, id, size));
    }

    TexasHoldemSessionState &host() { return _devices.front()->screen->state(); }

    void settle()
    {
        _bus.settle();
        QApplication::processEvents();
    }

    // Every device joined and the first hand dealt on every table.
    bool open()
    {
        host().host().setTableName(u"Bench"_s);
        host().host().setSeatCount(int(_devices.size()));
        settle();
        for (size_t i = 1; i < _devices.size(); ++i) {
            TexasHoldemSessionState &guest = _devices[i]->screen->state();
            await(guest.refreshRoomFrames());
            // Every device hosts a table of its own until it joins one.
            const auto rooms = guest.visibleRooms();
            const auto room =
                std::find_if(rooms.begin(), rooms.end(), [](const auto &announcement) {
                    return announcement.hostDeviceId == u"host"_s;
                });
            if (room == rooms.end())
                return false;
            await(guest.joinRoom(*room));
            _devices[i]->rebuild(_bus);
            if (!guest.isSeated())
                return false;
        }
        host().startHostTable();
        return everyoneShows(betting(*host().session().currentHand()));
    }

    // Lets the devices run until each one shows `expected`.
    bool everyoneShows(const QList<qint64> &expected)
    {
        for (int turn = 0; turn < 20000; ++turn) {
            settle();
            bool all = true;
            for (const auto &device : _devices) {
                if (!device->shownTable())
                    device->screen->rebuildNow();
                all = all && shownBetting(*device) == expected;
            }
            if (all)
                return true;
        }
        return false;
    }

    // Watches every table but the actor's repaint.
    std::vector<std::unique_ptr<PaintWatch>> watchOthers(const HoldemLanScreenDevice *actor)
    {
        std::vector<std::unique_ptr<PaintWatch>> watches;
        for (const auto &device : _devices) {
            if (device.get() != actor)
                watches.push_back(std::make_unique<PaintWatch>(*device));
        }
        return watches;
    }

    // Lets the devices run until every watched table painted the host's hand
    // as it stands once it differs from `before`.
    bool repainted(std::vector<std::unique_ptr<PaintWatch>> &watches, const QList<qint64> &before)
    {
        for (auto &watch : watches) {
            watch->expected = [this, before]() -> std::optional<QList<qint64>> {
                const QList<qint64> now = betting(*host().session().currentHand());
                return now == before ? std::nullopt : std::optional(now);
            };
        }
        for (int turn = 0; turn < 20000; ++turn) {
            settle();
            if (std::all_of(watches.begin(), watches.end(),
                            [](const auto &watch) { return watch->painted; }))
                return true;
        }
        return false;
    }

    // The device whose turn it is, null at the hand's end.
    HoldemLanScreenDevice *toAct()
    {
        const auto &hand = *host().session().currentHand();
        if (!hand.currentTurnIndex || hand.street == TexasHoldemStreet::showdown ||
            hand.street == TexasHoldemStreet::handComplete)
            return nullptr;
        if (host().hostTable()->isLocalTurn())
            return _devices.front().get();
        const QString id = hand.seats.at(std::size_t(*hand.currentTurnIndex)).player.id;
        for (const auto &device : _devices) {
            if (device->screen->state().clientBinding().ownPlayerId() == id)
                return device.get();
        }
        return nullptr;
    }

    // The device checks or calls.
    void act(HoldemLanScreenDevice &device)
    {
        const auto &hand = *host().session().currentHand();
        const TexasHoldemActionType type = hand.callAmountFor(*hand.currentTurnIndex) > 0
                                               ? TexasHoldemActionType::call
                                               : TexasHoldemActionType::check;
        if (&device == _devices.front().get())
            host().hostTable()->applyLocal(type);
        else
            device.screen->state().sendClientAction({type, std::nullopt});
    }

    bool nextHand()
    {
        host().session().settleCurrentHand();
        host().hostTable()->resetHand();
        return everyoneShows(betting(*host().session().currentHand()));
    }

private:
    LanGameBus _bus;
    std::vector<std::unique_ptr<HoldemLanScreenDevice>> _devices;
};

void actionToRepaintedTables(benchmark::State &state)
{
    LanTable table;
    if (!table.open()) {
        state.SkipWithError("the table did not open");
        return;
    }
    std::vector<double> times;
    int hands = 1;
    for (auto _ : state) {
        HoldemLanScreenDevice *actor = table.toAct();
        if (!actor) {
            state.PauseTiming();
            ++hands;
            const bool dealt = table.nextHand();
            state.ResumeTiming();
            actor = dealt ? table.toAct() : nullptr;
            if (!actor) {
                state.SkipWithError("the next hand did not reach every table");
                return;
            }
        }
        auto watches = table.watchOthers(actor);
        const QList<qint64> before = betting(*table.host().session().currentHand());
        QElapsedTimer clock;
        clock.start();
        table.act(*actor);
        if (!table.repainted(watches, before)) {
            state.SkipWithError("an action did not reach every table");
            return;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    state.counters["hands"] = hands;
}
BENCHMARK(actionToRepaintedTables)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(120);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
