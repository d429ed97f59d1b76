// One application controller with the chat dashboard over it, drawn
// offscreen, for the end-to-end tests that start it inside a network
// namespace. Commands and events are JSON lines as in controller_peer.
//
//   dashboard_peer --data FOLDER [--tone HZ [--camera] [--broken-microphone]]
//                  [--host-sounds]
//
// With --tone the call media use a test tone for the microphone (and with
// --camera a test picture for the camera, with --broken-microphone a
// microphone that fails), as controller_peer does. With --host-sounds the
// message sound plays through the program's own audio player, as in the
// real program.
//
// Commands: {"cmd":"select","device":ID} opens the device's conversation;
//           {"cmd":"accept","task":ID} presses Accept on the transfer's row;
//           {"cmd":"acceptCall"} and {"cmd":"endCall"} press the call
//           panel's accept and end buttons.
// Events:   "ready" or "startFailed" as controller_peer; {"event":"device","id"}
//           when the dashboard first lists a device; {"event":"timeline",
//           "title","rows":[TEXT...],"transfers":[{"id","status","path"}...]}
//           whenever the shown timeline changes, each row the texts it paints
//           joined by "|", and the transfers it shows with their wire status
//           and local file;
//           {"event":"callWindow","form","status","incoming","shows",
//           "notice","frame":[W,H]} whenever the call layer's window changes:
//           the form ("none", "panel", "miniWindow", "compactBar"), the
//           panel's status line, whether accept is offered, the line under
//           the status, what the stage's main window
//           draws ("video", "waiting", "preparing") and the frame it draws;
//           {"event":"result","cmd","ok","error"}.
#include "peer_process.h"
#include "plugins/host_plugins.h"

#include "platform/async.h"
#include "platform/plugins/platform_plugin_registry.h"
#include "presentation/dashboard/call_and_management_bindings.h"
#include "presentation/dashboard/calls/call_controls.h"
#include "presentation/dashboard/calls/call_panel_surface.h"
#include "presentation/dashboard/calls/call_video_window.h"
#include "presentation/dashboard/calls/call_windows.h"
#include "presentation/dashboard/calls/video_call_stage.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/kit/painted_scene.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/chat_message_list.h"
#include "presentation/widgets/chat_timeline_model.h"
#include "presentation/widgets/timeline_bubbles.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSet>
#include <QTimer>

#include "infrastructure/media/webrtc_lan_call_media_session.h"
#include "support/call_media_fixture.h"

using namespace vantrel;
using namespace vantrel::peer_process;
using namespace Qt::StringLiterals;

namespace {

class DashboardReporter
{
public:
    DashboardReporter(TransferDashboard &dashboard, CallWindows *calls)
        : _dashboard(dashboard), _calls(calls)
    {
    }

    void reportCallWindow()
    {
        static const char *const forms[] = {"none", "panel", "miniWindow", "compactBar"};
        static const char *const shows[] = {"video", "waiting", "preparing"};
        const CallSessionOverlay *overlay = _calls->overlay();
        const CallPanelSurface *panel = overlay->panel();
        const CallVideoWindowView *main = panel->stage()->mainWindow();
        const bool panelShown = overlay->form() == CallWindowForm::panel;
        const bool stageShown = panelShown && panel->stage()->isVisible();
        const QSize frame = stageShown ? main->frameSize() : QSize();
        const Json event{{"event", "callWindow"},
                         {"form", forms[int(overlay->form())]},
                         {"status", panelShown ? panel->statusText() : QString()},
                         {"incoming", panelShown && panel->acceptButton()->isVisible()},
                         {"notice", panelShown ? panel->errorText() : QString()},
                         {"shows", stageShown ? shows[int(main->shows())] : ""},
                         {"frame", Json::array({frame.width(), frame.height()})}};
        const QByteArray shown = compactJson(event);
        if (shown == _shownCall)
            return;
        _shownCall = shown;
        printJson(event);
    }

    void report()
    {
        for (const RemoteDevice &device : _dashboard.snapshot().devices) {
            if (_devices.contains(device.id))
                continue;
            _devices.insert(device.id);
            printJson(Json{{"event", "device"}, {"id", device.id}});
        }
        ChatMessageList *list = _dashboard.messageList();
        const ChatTimelineModel *model = list->timelineModel();
        QStringList rows;
        Json transfers = Json::array();
        for (int row = 0; row < model->rowCount(); ++row) {
            rows.append(list->sceneOf(row)->texts().join(u'|'));
            if (const FileTransferTask *task = model->items()[model->itemIndexOf(row)].transfer())
                transfers.push_back(Json{{"id", task->id},
                                         {"status", toWire(task->status)},
                                         {"path", task->localPath.value_or(QString())}});
        }
        const QString title = _dashboard.composer()->model().targetName.value_or(QString());
        const QByteArray shown =
            compactJson(Json{{"title", title}, {"rows", rows}, {"transfers", transfers}});
        if (shown == _shown)
            return;
        _shown = shown;
        Json event = parseJson(shown);
        event["event"] = "timeline";
        printJson(event);
    }

    void run(const Json &command)
    {
        const QString name = readOptionalString(command, "cmd").value_or(QString());
        Json result{{"event", "result"}, {"cmd", name}, {"ok", true}};
        try {
            if (name == u"select")
                select(readString(command, "device"));
            else if (name == u"accept")
                accept(readString(command, "task"));
            else if (name == u"acceptCall")
                press(_calls->overlay()->panel()->acceptButton());
            else if (name == u"endCall")
                press(_calls->overlay()->panel()->controls()->button(CallControl::end));
            else
                throw VantrelError(u"Unknown command."_s);
        } catch (const std::exception &error) {
            result["ok"] = false;
            result["error"] = errorText(error);
        }
        printJson(result);
        report();
    }

private:
    void select(const QString &id)
    {
        for (const RemoteDevice &device : _dashboard.snapshot().devices) {
            if (device.id == id)
                return _dashboard.selectDevice(device);
        }
        throw VantrelError(u"No such device."_s);
    }

    void accept(const QString &taskId)
    {
        ChatMessageList *list = _dashboard.messageList();
        const ChatTimelineModel *model = list->timelineModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const ChatTimelineItem &item = model->items()[model->itemIndexOf(row)];
            if (item.transfer() && item.transfer()->id == taskId)
                return list->triggerAction(row, transferAccept);
        }
        throw VantrelError(u"No such transfer row."_s);
    }

    static void press(QAbstractButton *button)
    {
        if (!button || !button->isVisible() || !button->isEnabled())
            throw VantrelError(u"The button is not offered."_s);
        button->click();
    }

    TransferDashboard &_dashboard;
    CallWindows *_calls;
    QSet<QString> _devices;
    QByteArray _shown;
    QByteArray _shownCall;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dataOption(u"data"_s, u"data folder"_s, u"folder"_s);
    const QCommandLineOption toneOption(u"tone"_s, u"test tone in place of the microphone"_s,
                                        u"hz"_s);
    const QCommandLineOption cameraOption(u"camera"_s, u"test picture in place of the camera"_s);
    parser.addOption(dataOption);
    parser.addOption(toneOption);
    parser.addOption(cameraOption);
    const QCommandLineOption brokenMicrophoneOption(u"broken-microphone"_s,
                                                    u"a microphone that fails"_s);
    parser.addOption(brokenMicrophoneOption);
    const QCommandLineOption hostSoundsOption(u"host-sounds"_s,
                                              u"sounds through the program's audio player"_s);
    parser.addOption(hostSoundsOption);
    parser.process(app);
    if (parser.isSet(hostSoundsOption)) {
        PlatformPlugins plugins;
        plugins.audioPlayback = host::qtAudioPlayerFactory();
        PlatformPluginRegistry::instance().install(plugins);
    }
    printDiagnosticsAsEvents();
    const bool tone = parser.isSet(toneOption);
    const int toneHz = parser.value(toneOption).toInt();
    const bool camera = parser.isSet(cameraOption);
    const std::unique_ptr<TransferAppController> controller =
        makeController(parser.value(dataOption),
                       {.adjustEnvironment = [&](TransferAppController::Environment &environment) {
                           if (!tone)
                               return;
                           LanCallMediaDevices devices =
                               test::testCallDevices(toneHz, nullptr, camera);
                           if (parser.isSet(brokenMicrophoneOption))
                               devices.microphone = test::brokenMicrophone;
                           environment.callMediaFactory =
                               std::make_shared<WebRtcLanCallMediaFactory>(std::move(devices));
                       }});
    TransferDashboard::Config config;
    config.onGameEntry = [] {};
    TransferDashboard dashboard(controller.get(), config);
    dashboard.resize(1100, 760);
    dashboard.show();
    // The dashboard's call handlers behind the call windows, as the application binds them.
    TransferDashboard::EntryPoints points;
    const CallAndManagementActions managed =
        bindCallAndManagementActions(points, &dashboard, controller.get());
    dashboard.setEntryPoints(std::move(points));
    CallWindows *calls = bindCallWindows(&dashboard, controller.get(), managed.calls);
    DashboardReporter reporter(dashboard, calls);
    // After the dashboard's own update of the same change.
    QObject::connect(
        controller.get(), &TransferAppController::changed, &dashboard,
        [&] {
            reporter.report();
            reporter.reportCallWindow();
        },
        Qt::QueuedConnection);
    // Frames arrive without a change of the controller.
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, [&] { reporter.reportCallWindow(); });
    frames.start(200);
    readCommands(app, [&](const Json &command) { reporter.run(command); });

    const auto startUp = [](TransferAppController *controller,
                            DashboardReporter *reporter) -> QCoro::Task<void> {
        co_await controller->start();
        printJson(startupEvent(*controller));
        reporter->report();
    };
    spawn(startUp(controller.get(), &reporter), u"start"_s);
    return execAndFinish(app);
}
