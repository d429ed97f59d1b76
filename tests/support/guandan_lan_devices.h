// Guandan session screens on several devices joined through an in-memory
// frame relay (every frame written as JSON and read back), on one fake clock:
// a host at north, joiners admitted through the host, and the steps that
// bring the table to its deal and play the round out.
#pragma once

#include "domain/core/device_identity.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "support/fake_clock.h"
#include "support/lan_game_bus.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel::test {

class GuandanLanDevices
{
public:
    struct Device
    {
        DeviceIdentity identity;
        LanGameBus::Peer *peer = nullptr;
        std::unique_ptr<GuandanSessionGameScreen> screen;

        const GuandanSessionState &state() const { return screen->controller().state(); }
        QString playerId() const { return state().localPlayerId.value_or(QString()); }
    };

    GuandanLanDevices();
    ~GuandanLanDevices();

    Device &addDevice(const QString &name);
    // The device's program starts again as another running instance: a new
    // screen on the same identity and relay peer.
    void restartScreen(Device &device, const QString &instanceId);
    // The device's program is killed: it says nothing more and answers
    // nothing, while the others still list it.
    void crashScreen(Device &device);
    // A second copy of the device's program runs at once (the same identity
    // from another home or port); frames to the device reach it only while
    // the relay routes them there.
    Device &addCopy(const Device &of, const QString &instanceId);
    // The device's Guandan window closes: its screen goes.
    void closeScreen(Device &device);
    Device &device(size_t index) { return *_devices.at(index); }
    // The voice call each screen opened from now on reaches; by default none.
    std::function<GuandanGroupCallAccess(const Device &device)> groupCalls;
    const std::vector<std::unique_ptr<Device>> &devices() const { return _devices; }
    LanGameBus &bus() { return _bus; }
    FakeClock &clock() { return *_clock; }
    const QString &roomId() const { return _roomId; }

    // Delivers every frame and lets every screen react, until all is quiet.
    void settle();
    // Moves the clock in half-second steps until the condition holds.
    bool runUntil(const std::function<bool()> &done, int steps = 600);
    // How a table is set up: the host moves to north or keeps the seat a
    // new room gives it, and which device chooses the teams.
    struct TableSetup
    {
        bool hostTakesNorth = true;
        size_t teamChooser = 0;
        // A device that first plays a table of its own against three robots
        // (see playRobotTable) before it joins.
        std::optional<size_t> playedRobotsFirst;
    };
    // A host and `joiners` devices joined, ready and teamed up; false (with
    // the reason) when a step did not come about.
    bool openTable(int joiners, QString *problem, TableSetup setup);
    bool openTable(int joiners, QString *problem = nullptr)
    {
        return openTable(joiners, problem, TableSetup{});
    }
    // The same with devices already here, which may have sat at another
    // table before: `host` opens the table and `joiners` join it in turn
    // (the team chooser counts from the host).
    bool gatherTable(Device &host, const std::vector<Device *> &joiners, QString *problem,
                     TableSetup setup);
    // The device opens a table of its own with three robots, gets ready and
    // plays on auto-play until its round is scored, then takes its turns
    // back and ends the game from the settlement; false when no round was
    // scored.
    bool playRobotTable(Device &device);
    // Hands every listed device's turns to its robot and plays until each
    // has scored the round.
    bool playUntilScored(const std::vector<Device *> &players);

private:
    void openScreen(Device &device, const QString &instanceId);

    std::shared_ptr<FakeClock> _clock = std::make_shared<FakeClock>();
    LanGameBus _bus;
    std::vector<std::unique_ptr<Device>> _devices;
    QString _roomId;
};

} // namespace vantrel::test
