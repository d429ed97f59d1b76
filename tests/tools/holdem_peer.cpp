// One application controller with a LAN Hold'em table's state over it, for
// the namespace tests that start it inside a network namespace. Commands and
// events are JSON lines as in controller_peer.
//
//   holdem_peer --data FOLDER
//
// Commands: {"cmd":"host"} hosts this device's table ("password" makes it
//           ask for one); {"cmd":"start"} deals its first hand;
//           {"cmd":"join","host":ID} joins that device's table ("password" is
//           typed when asked); {"cmd":"leave"} leaves it; {"cmd":"device",
//           "id":ID} answers the "publicKey", "host" and "port" this device
//           lists for ID (none when it lists no such device); {"cmd":"stats"} answers the
//           process's "rssKiB", "threads" and "files".
// Events:   "ready" or "startFailed" as controller_peer;
//           {"event":"table","view","status","joined","pending","away",
//           "cards"} whenever the table changes (the view, its status by name,
//           the devices seated at this host's table, the host a join waits
//           for, the players shown away, the hole cards this seat holds);
//           {"event":"result","cmd","ok","error"}.
#include "peer_process.h"

#include "application/gamehub/lan_game_link.h"
#include "platform/async.h"
#include "presentation/games/holdem/texas_holdem_session_state.h"

#include <QApplication>
#include <QCommandLineParser>
#include <qcoro/qcorotimer.h>

using namespace vantrel;
using namespace vantrel::peer_process;
using namespace Qt::StringLiterals;

namespace {

class HoldemPeer
{
public:
    explicit HoldemPeer(TransferAppController &controller) : _controller(controller) {}

    // Made once the controller has its identity.
    void open()
    {
        const auto identity = _controller.identity();
        TexasHoldemSessionState::Inputs inputs;
        if (identity)
            inputs.identity = TexasHoldemSessionState::Identity{identity->id, identity->name,
                                                                identity->publicKey};
        inputs.askPassword = [this](QString, QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(_typed);
        };
        _state = std::make_unique<TexasHoldemSessionState>(
            &_controller.gameLink(LanGame::texasHoldem), std::move(inputs));
        QObject::connect(&_controller, &TransferAppController::texasHoldemFrames, _state.get(),
                         [this](const TexasHoldemLanFrame &frame) { _state->handleFrame(frame); });
        QObject::connect(&_controller, &TransferAppController::changed, _state.get(),
                         [this] { _state->handleDevicesChanged(); });
        QObject::connect(_state.get(), &TexasHoldemSessionState::changed, _state.get(),
                         [this] { report(); });
        report();
    }

    void report()
    {
        static const char *const views[] = {"snapshotTable", "waitingForStart", "hostTable",
                                            "lobby", "joining"};
        const auto &status = _state->status();
        int cards = 0;
        if (const auto &snapshot = _state->clientBinding().snapshot()) {
            for (const auto &seat : snapshot->seats)
                cards += seat.playerId == _state->clientBinding().ownPlayerId()
                             ? int(seat.holeCards.size())
                             : 0;
        }
        const Json table{{"event", "table"},
                         {"view", views[int(_state->view())]},
                         {"status", status ? texasHoldemNoticeName(status->notice) : QString()},
                         {"joined", _state->joinedPlayerCount()},
                         {"pending", _state->pendingJoinHostDeviceId().value_or(QString())},
                         {"away", _state->awayPlayerIds()},
                         {"cards", cards}};
        const QByteArray shown = compactJson(table);
        if (shown == _shown)
            return;
        _shown = shown;
        printJson(table);
    }

    QCoro::Task<void> run(Json command)
    {
        const QString name = readOptionalString(command, "cmd").value_or(QString());
        Json result{{"event", "result"}, {"cmd", name}, {"ok", true}};
        try {
            if (!_state)
                throw VantrelError(u"Not started."_s);
            if (name == u"host") {
                const auto password = readOptionalString(command, "password");
                _state->host().setRequirePassword(password.has_value());
                if (password)
                    _state->host().setRoomPassword(*password);
            } else if (name == u"start") {
                _state->startHostTable();
                if (!_state->hostTableStarted())
                    throw VantrelError(u"The table was not dealt."_s);
            } else if (name == u"join") {
                _typed = readOptionalString(command, "password").value_or(QString());
                co_await join(readString(command, "host"));
            } else if (name == u"leave") {
                _state->leaveClientTable();
            } else if (name == u"device") {
                if (const auto device = _controller.listedDevice(readString(command, "id"))) {
                    result["publicKey"] = device->publicKey;
                    result["host"] = device->host;
                    result["port"] = device->port;
                }
            } else if (name == u"stats") {
                result.update(processStats());
            } else {
                throw VantrelError(u"Unknown command."_s);
            }
        } catch (const std::exception &error) {
            result["ok"] = false;
            result["error"] = errorText(error);
        }
        printJson(result);
    }

private:
    // As the lobby joins a listed room, once the host is found.
    QCoro::Task<void> join(QString hostId)
    {
        for (int i = 0; i < 100; ++i) {
            co_await _state->refreshRoomFrames();
            for (const TexasHoldemLanRoomAnnouncement &room : _state->visibleRooms()) {
                if (room.hostDeviceId == hostId) {
                    co_await _state->joinRoom(room);
                    co_return;
                }
            }
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        }
        throw VantrelError(u"The host's room is not listed."_s);
    }

    TransferAppController &_controller;
    std::unique_ptr<TexasHoldemSessionState> _state;
    QString _typed;
    QByteArray _shown;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dataOption(u"data"_s, u"data folder"_s, u"folder"_s);
    parser.addOption(dataOption);
    parser.process(app);
    printDiagnosticsAsEvents();
    const std::unique_ptr<TransferAppController> controller =
        makeController(parser.value(dataOption));
    HoldemPeer peer(*controller);
    readCommands(app, [&](const Json &command) { spawn(peer.run(command), u"command"_s); });

    const auto startUp = [](TransferAppController *controller,
                            HoldemPeer *peer) -> QCoro::Task<void> {
        co_await controller->start();
        peer->open();
        printJson(startupEvent(*controller));
    };
    spawn(startUp(controller.get(), &peer), u"start"_s);
    return execAndFinish(app);
}
