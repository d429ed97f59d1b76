// One application controller with the Guandan session screen over it, drawn
// offscreen, and the game hub's room lists as the home keeps them, for the
// end-to-end tests that start it inside a network namespace. Commands and
// events are JSON lines as in controller_peer.
//
//   guandan_peer --data FOLDER [--tone HZ]
//
// With --tone the call media use a test tone for the microphone and report
// the tone heard, as controller_peer does.
//
// Commands: {"cmd":"host"} creates a table and sits at north ("password"
//           makes it ask for one; with "robots" that many robots sit and the
//           host stays at south);
//           {"cmd":"join","room":R,"host":ID} joins the room as the hub does
//           ("password" gives the room's password);
//           {"cmd":"sit"} takes the first free seat; {"cmd":"ready"};
//           {"cmd":"team"} teams up with the player at
//           south; {"cmd":"delegate"}
//           hands the local turns to the robot; {"cmd":"leave"};
//           {"cmd":"stats"} answers the process's "rssKiB", "threads" and
//           "files", and the devices listed ("devices"); {"cmd":"device",
//           "id":ID} answers the "publicKey", "host" and "port" this device
//           lists for ID (none when it lists no such device); {"cmd":"hub"} answers the Guandan
//           rooms the hub lists
//           ("rooms", each with "id" and "title") and the session's lobby
//           ("lobby"), and the session's "outbox" and "pulls" under way.
// Events:   "ready" or "startFailed" as controller_peer;
//           {"event":"device","id","host","port"} when a device is first listed;
//           {"event":"table","room","phase","player","players":[ID...],"seated",
//           "rounds","message","away":[ID...],"cards"} whenever the table
//           changes (the players shown away, the cards of this seat's hand);
//           {"event":"groupCall","active","peers":{ID:status}} and
//           {"event":"heard","hz"} as controller_peer;
//           {"event":"result","cmd","ok","error","room"}.
#include "peer_process.h"

#include "application/gamehub/game_hub_rooms.h"
#include "application/guandan/guandan_lan_session.h"
#include "infrastructure/media/webrtc_lan_call_media_session.h"
#include "platform/async.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "support/call_media_fixture.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSet>
#include <QTimer>
#include <qcoro/qcorotimer.h>

using namespace vantrel;
using namespace vantrel::peer_process;
using namespace Qt::StringLiterals;

namespace {

class GuandanPeer
{
public:
    GuandanPeer(TransferAppController &controller, GuandanSessionGameScreen &screen,
                GameHubRooms &hub)
        : _controller(controller), _screen(screen), _hub(hub)
    {
    }

    void report()
    {
        for (const RemoteDevice &device : _controller.devices()) {
            if (_devices.contains(device.id))
                continue;
            _devices.insert(device.id);
            printJson(Json{{"event", "device"},
                           {"id", device.id},
                           {"host", device.host},
                           {"port", device.port}});
        }
        const auto &state = _screen.controller().state();
        Json players = Json::array();
        int seated = 0;
        for (const auto &player : state.players()) {
            players.push_back(player.id);
            seated += player.seat ? 1 : 0;
        }
        const Json table{{"event", "table"},
                         {"room", state.roomId.value_or(QString())},
                         {"phase", toWire(state.phase)},
                         {"player", state.localPlayerId.value_or(QString())},
                         {"players", players},
                         {"seated", seated},
                         {"rounds", state.roundSummaries.size()},
                         {"message", _screen.message()},
                         {"away", _screen.lan()->awayPlayerIds()},
                         {"cards", state.localHand().size()}};
        const QByteArray shown = compactJson(table);
        if (shown != _shownTable) {
            _shownTable = shown;
            printJson(table);
        }
        const Json group = groupCallEvent(_controller);
        const QByteArray groupShown = compactJson(group);
        if (groupShown != _shownGroup) {
            _shownGroup = groupShown;
            printJson(group);
        }
    }

    void reportTone(const test::ToneMeter &meter)
    {
        const Json event = heardEvent(meter.frequency());
        if (event["hz"] == _heard)
            return;
        _heard = event["hz"].get<int>();
        printJson(event);
    }

    QCoro::Task<void> run(Json command)
    {
        const QString name = readOptionalString(command, "cmd").value_or(QString());
        Json result{{"event", "result"}, {"cmd", name}, {"ok", true}};
        try {
            if (name == u"host") {
                GuandanRoomAssistSettings settings;
                const auto password = readOptionalString(command, "password");
                settings.requiresPassword = password.has_value();
                settings.robotCount = command.value("robots", 0);
                _screen.createLocalRoom(u"LAN table"_s, settings, password);
                // Among robots the host keeps the seat a new table gives it.
                if (settings.robotCount == 0)
                    _screen.changeLocalSeat(GuandanSeat::north);
                result["room"] = _screen.controller().state().roomId.value_or(QString());
            } else if (name == u"join") {
                co_await join(readString(command, "room"), readString(command, "host"),
                              readOptionalString(command, "password"));
            } else if (name == u"sit") {
                _screen.changeLocalSeat(freeSeat());
            } else if (name == u"ready") {
                _screen.markLocalReadyIfJoined();
            } else if (name == u"team") {
                _screen.assignTeammate(southPlayer());
            } else if (name == u"delegate") {
                _screen.toggleLocalDelegation();
            } else if (name == u"leave") {
                _screen.leaveLocalRoom();
            } else if (name == u"device") {
                if (const auto device = _controller.listedDevice(readString(command, "id"))) {
                    result["publicKey"] = device->publicKey;
                    result["host"] = device->host;
                    result["port"] = device->port;
                }
            } else if (name == u"stats") {
                result.update(processStats());
                result["devices"] = _controller.devices().size();
            } else if (name == u"hub") {
                Json rooms = Json::array();
                for (const auto &room : _hub.nearbyRoomSummaries(LanGame::guandan, {}))
                    rooms.push_back(Json{{"id", room.roomId}, {"title", room.title}});
                result["rooms"] = rooms;
                result["lobby"] = _screen.lan()->nearbyRooms().size();
                result["outbox"] = _screen.lan()->framesWaiting();
                result["sending"] = _screen.lan()->framesInFlight();
                result["pulls"] = _screen.lan()->pullsUnderWay();
            } else {
                throw VantrelError(u"Unknown command."_s);
            }
        } catch (const std::exception &error) {
            result["ok"] = false;
            result["error"] = errorText(error);
        }
        printJson(result);
        report();
    }

private:
    GuandanSeat freeSeat() const
    {
        for (const auto seat : guandanSeats) {
            bool taken = false;
            for (const auto &player : _screen.controller().state().players())
                taken = taken || player.seat == seat;
            if (!taken)
                return seat;
        }
        throw VantrelError(u"Every seat is taken."_s);
    }

    QString southPlayer() const
    {
        for (const auto &player : _screen.controller().state().players()) {
            if (player.seat == GuandanSeat::south)
                return player.id;
        }
        throw VantrelError(u"Nobody sits at south."_s);
    }

    // As the hub opens a listed room: the host's frame first, then the join.
    QCoro::Task<void> join(QString roomId, QString hostId, std::optional<QString> password)
    {
        GuandanLanSession *lan = _screen.lan();
        for (int i = 0; i < 100 && !lan->nearbyRooms().contains(roomId); ++i) {
            lan->pullDevice(hostId);
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        }
        if (!lan->nearbyRooms().contains(roomId))
            throw VantrelError(u"The room is not listed."_s);
        _screen.joinLocalSeat(roomId, password);
    }

    TransferAppController &_controller;
    GuandanSessionGameScreen &_screen;
    GameHubRooms &_hub;
    QSet<QString> _devices;
    QByteArray _shownTable;
    QByteArray _shownGroup;
    int _heard = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dataOption(u"data"_s, u"data folder"_s, u"folder"_s);
    const QCommandLineOption toneOption(u"tone"_s, u"test tone in place of the microphone"_s,
                                        u"hz"_s);
    parser.addOption(dataOption);
    parser.addOption(toneOption);
    parser.process(app);
    printDiagnosticsAsEvents();
    const auto meter = std::make_shared<test::ToneMeter>();
    const bool tone = parser.isSet(toneOption);
    const int toneHz = parser.value(toneOption).toInt();
    const std::unique_ptr<TransferAppController> controller =
        makeController(parser.value(dataOption),
                       {.adjustEnvironment = [&](TransferAppController::Environment &environment) {
                           if (!tone)
                               return;
                           environment.callMediaFactory =
                               std::make_shared<WebRtcLanCallMediaFactory>(
                                   test::testCallDevices(toneHz, meter, false));
                       }});
    GuandanSessionScreenInputs inputs;
    inputs.controller = controller.get();
    // The tables' own language, whatever the test machine's locale.
    inputs.language = TransferLanguage::chinese;
    GuandanSessionGameScreen screen(std::move(inputs));
    screen.resize(1280, 800);
    screen.show();
    GameHubRooms hub(controller.get());
    GuandanPeer peer(*controller, screen, hub);
    QTimer reports;
    QObject::connect(&reports, &QTimer::timeout, [&] {
        peer.report();
        if (tone)
            peer.reportTone(*meter);
    });
    reports.start(100);
    readCommands(app, [&](const Json &command) { spawn(peer.run(command), u"command"_s); });

    const auto startUp = [](TransferAppController *controller,
                            GuandanPeer *peer) -> QCoro::Task<void> {
        co_await controller->start();
        printJson(startupEvent(*controller));
        peer->report();
    };
    spawn(startUp(controller.get(), &peer), u"start"_s);
    return execAndFinish(app);
}
