// Guandan tables on several devices without their screens: each device a
// session controller and its LAN session, joined through the in-memory frame
// relay (every frame written as JSON and read back) on one fake clock, and
// wired as the session screen wires them (a join taken, a table left, a
// refused seat). What a session asks of its screen is kept for the tests.
#pragma once

#include "application/gamehub/lan_table_timing.h"
#include "application/guandan/guandan_lan_session.h"
#include "application/guandan/guandan_session_controller.h"
#include "application/guandan/guandan_table_robot.h"
#include "domain/core/device_identity.h"
#include "support/fake_clock.h"
#include "support/lan_game_bus.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel::test {

class GuandanLanSessions
{
public:
    struct Device
    {
        DeviceIdentity identity;
        LanGameBus::Peer *peer = nullptr;
        std::unique_ptr<GuandanSessionController> controller;
        std::unique_ptr<GuandanLanSession> session;
        // Plays the local player's turns while it is handed to the robot.
        std::unique_ptr<GuandanTableRobot> robot;
        // What the session asked of its screen, in order.
        QList<GuandanTableNotice> notices;
        QStringList closedTables;
        QStringList leftCalls;
        bool told(GuandanTableNotice::Code code) const
        {
            return std::any_of(notices.begin(), notices.end(),
                               [&](const auto &notice) { return notice.code == code; });
        }

        const GuandanSessionState &state() const { return controller->state(); }
        QString playerId() const { return state().localPlayerId.value_or(QString()); }
        bool atTable() const { return state().roomId.has_value(); }
    };

    GuandanLanSessions();
    ~GuandanLanSessions();

    Device &addDevice(const QString &name);
    // The device's program is killed: it says nothing more and answers
    // nothing, while the others still list it.
    void crash(Device &device);
    // The program starts again as another running instance: a new
    // controller and session on the same identity and relay peer.
    void restart(Device &device, const QString &instanceId);
    Device &device(size_t index) { return *_devices.at(index); }
    const std::vector<std::unique_ptr<Device>> &devices() const { return _devices; }
    LanGameBus &bus() { return _bus; }
    FakeClock &clock() { return *_clock; }
    const QString &roomId() const { return _roomId; }
    const LanTableTiming &timing() const { return _timing; }

    // Delivers every frame and lets every controller react, until all is quiet.
    void settle();
    // Moves the clock in half-second steps until the condition holds.
    bool runUntil(const std::function<bool()> &done, int steps = 600);

    // The device opens a table, seated at south; host() then lets its
    // advert tell the others.
    void createRoom(Device &device, const GuandanRoomAssistSettings &settings = {},
                    const QString &password = {});
    void host(Device &device, const GuandanRoomAssistSettings &settings = {},
              const QString &password = {});
    // As the screen joins a listed room: a player's place, asked for the
    // first free player id the device's table shows.
    void join(Device &device, const QString &roomId,
              const std::optional<QString> &password = std::nullopt);
    // The person leaves the table, as the leave button does.
    void leave(Device &device);
    // A host and `joiners` devices joined, seated, teamed up (by the device
    // at `teamChooser`, with the player across the table) and ready (a round
    // dealt with four); false (with the reason) when a step did not come
    // about.
    bool openTable(int joiners, QString *problem = nullptr, size_t teamChooser = 0);
    // The device's own turns handed to the robot, or taken back.
    void delegate(Device &device, bool delegated = true);
    // The players hand their turns to the robot and the round is played
    // until each has its score.
    bool playUntilScored(const std::vector<Device *> &players);
    // The device whose turn it is plays the lowest single it may, or passes.
    void playTurn(Device &device);
    // The device of the player whose turn it is, and the host's state says so.
    Device *deviceOnTurn();

private:
    void openSession(Device &device, const QString &instanceId);
    void attach(Device &device);
    void replaceController(Device &device, const std::optional<QString> &playerId,
                           GuandanParticipantRole role,
                           const std::optional<QString> &viewerId = std::nullopt);
    void takeJoined(Device &device, const GuandanParticipant &participant, const QString &roomId);
    void backToLobby(Device &device);

    std::shared_ptr<FakeClock> _clock = std::make_shared<FakeClock>();
    LanTableTiming _timing;
    LanGameBus _bus;
    std::vector<std::unique_ptr<Device>> _devices;
    QString _roomId;
};

} // namespace vantrel::test
