// The game hub with 50 devices on the LAN and five games: how long a refresh
// takes from the tap to the hub's painted frame with the rooms, and how many
// frame pulls it makes; and how long a game window takes from the tap that
// opens it to its first painted frame.
#include "app/vantrel_home.h"
#include "application/gamehub/lan_game_link.h"
#include "application/transfer_app_controller/controller_fixture.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "infrastructure/gamehub/bundled_game_catalog.h"
#include "presentation/gamehub/game_home_screen.h"
#include "screen_benchmark_main.h"
#include "support/await.h"

#include <QElapsedTimer>
#include <atomic>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Measures two paths through the home window with manual timing, so that building and closing
// windows stays out of the figures. For the refresh, Lan starts two controllers: the host answers
// room requests and counts them, while the guest holds the device records and drives the hub.
// Lan::start() must succeed before either pointer is used. The window benchmark needs no peer and
// reuses one home for its whole run.
constexpr int kDevices = 50;

VantrelHome::SnapshotFuture catalog()
{
    // The future is completed before it is returned, so the catalog is read here, ahead of the
    // timers, and the hub does not wait for it.
    VantrelHome::SnapshotFuture future;
    future.complete(readBundledGameHomeSnapshot(
        {}, {}, QStringLiteral(VANTREL_SOURCE_ROOT "/assets/game_catalog/local_catalog.json")));
    return future;
}

Json roomFrame(LanGame game, const QString &hostId)
{
    // Guandan rooms have a frame shape of their own, without the common header; their id is "g-"
    // plus the first eight characters of the host's id.
    if (game == LanGame::guandan) {
        return {{"type", "room"},
                {"room", {{"id", "g-" + hostId.left(8).toStdString()}, {"playerCount", 2}}}};
    }
    Json frame = LanGameProtocol::frameHeader(LanFrameType::room, u"room"_s, u"token"_s);
    frame["room"] = {{"id", "room"},
                     {"title", "Bench table"},
                     {"hostDeviceId", hostId},
                     {"playerCount", 2},
                     {"capacity", 6}};
    return frame;
}

// One peer answers for 50 device records of the LAN.
struct Lan
{
    // The two sides come first and hand out the controllers; host and guest below only point at
    // them and stay null until start() has run.
    test::ControllerSide hostSide, guestSide;
    TransferAppController *host = nullptr;
    TransferAppController *guest = nullptr;
    // Each provider closure holds its own share of the counter, so it stays valid for as long as a
    // closure does. Being atomic, it counts correctly whichever thread asks for a frame.
    std::shared_ptr<std::atomic<int>> pulls = std::make_shared<std::atomic<int>>(0);

    bool start()
    {
        const QString address = test::machineAddress();
        if (address.isEmpty())
            return false;
        host = &hostSide.started();
        guest = &guestSide.started();
        const QString hostId = host->identity()->id;
        for (LanGame game : hubGameOrder) {
            host->gameLink(game).setSnapshotProvider(
                [pulls = pulls, game, hostId](const QString &, const QString &) {
                    ++*pulls;
                    return std::optional<Json>(roomFrame(game, hostId));
                });
        }
        for (int i = 0; i < kDevices; ++i) {
            // Record 0 keeps the host's own id. The others are the same record under the ids
            // lan-peer-1 to lan-peer-49, so one running controller stands behind all 50.
            RemoteDevice device = test::deviceOf(*host, address);
            if (i > 0)
                device.id = u"lan-peer-%1"_s.arg(i);
            TransferAppControllerProbe::rememberDevice(*guest, device);
        }
        return true;
    }
};

void BM_HubRefreshWith50Devices(benchmark::State &state)
{
    Lan lan;
    if (!lan.start()) {
        state.SkipWithError("this machine has no address besides loopback");
        return;
    }
    int pulls = 0;
    for (auto _ : state) {
        // A new home for each iteration makes openGameHome() start from a hub that has not been
        // opened; its construction is over before the timer starts.
        VantrelHome::Inputs inputs;
        inputs.controller = lan.guest;
        inputs.gameHomeSnapshot = catalog();
        VantrelHome home(inputs);
        home.resize(1280, 800);
        home.show();
        *lan.pulls = 0;
        QElapsedTimer timer;
        timer.start();
        home.openGameHome();
        test::waitUntil(
            [&] {
                return std::none_of(hubGameOrder.begin(), hubGameOrder.end(),
                                    [&](LanGame game) { return home.rooms().isRefreshing(game); });
            },
            std::chrono::seconds(120));
        // Pending updates are delivered first, then grab() renders the screen at once, so the
        // paint falls inside the measured time.
        QCoreApplication::processEvents();
        home.gameHomeScreen()->grab();
        // Manual time is given in seconds: 250,000,000 ns becomes 0.25 and is reported as 250 ms.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // The count is reset before each refresh, so the reported figure is that of the last
        // refresh and not a sum.
        pulls = *lan.pulls;
    }
    state.counters["devices"] = double(lan.guest->devices().size());
    state.counters["pulls"] = pulls;
}
BENCHMARK(BM_HubRefreshWith50Devices)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_OpenGameWindowFromATap(benchmark::State &state)
{
    test::ControllerSide side;
    VantrelHome::Inputs inputs;
    inputs.controller = &side.make();
    inputs.gameHomeSnapshot = catalog();
    VantrelHome home(inputs);
    // An empty widget stands in as the dashboard, which keeps the real one's cost out of the
    // figure.
    home.setDashboard(new QWidget);
    home.resize(1280, 800);
    home.show();
    home.openGameHome();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        home.openGame(LanGame::colorClash);
        home.gameWindow(LanGame::colorClash)->grab();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Closing comes after the time is recorded, so it is not counted, and it lets the next
        // iteration open the window anew.
        home.exitGame(LanGame::colorClash);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OpenGameWindowFromATap)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
