// One application controller with the chat dashboard over it, drawn
// offscreen, for the end-to-end tests that start it inside a network
// namespace. Commands and events are JSON lines as in controller_peer.
//
//   dashboard_peer --data FOLDER
//
// Commands: {"cmd":"select","device":ID} opens the device's conversation;
//           {"cmd":"accept","task":ID} presses Accept on the transfer's row.
// Events:   "ready" or "startFailed" as controller_peer; {"event":"device","id"}
//           when the dashboard first lists a device; {"event":"timeline",
//           "title","rows":[TEXT...],"transfers":[{"id","status","path"}...]}
//           whenever the shown timeline changes, each row the texts it paints
//           joined by "|", and the transfers it shows with their wire status
//           and local file;
//           {"event":"result","cmd","ok","error"}.
#include "peer_process.h"

#include "platform/async.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/kit/painted_scene.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/chat_message_list.h"
#include "presentation/widgets/chat_timeline_model.h"
#include "presentation/widgets/timeline_bubbles.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSet>

using namespace vantrel;
using namespace vantrel::peer_process;
using namespace Qt::StringLiterals;

namespace {

class DashboardReporter
{
public:
    explicit DashboardReporter(TransferDashboard &dashboard) : _dashboard(dashboard) {}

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

    TransferDashboard &_dashboard;
    QSet<QString> _devices;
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
    TransferDashboard::Config config;
    config.onGameEntry = [] {};
    TransferDashboard dashboard(controller.get(), config);
    dashboard.resize(1100, 760);
    dashboard.show();
    DashboardReporter reporter(dashboard);
    // After the dashboard's own update of the same change.
    QObject::connect(
        controller.get(), &TransferAppController::changed, &dashboard, [&] { reporter.report(); },
        Qt::QueuedConnection);
    readCommands(app, [&](const Json &command) { reporter.run(command); });

    const auto startUp = [](TransferAppController *controller,
                            DashboardReporter *reporter) -> QCoro::Task<void> {
        co_await controller->start();
        printJson(startupEvent(*controller));
        reporter->report();
    };
    spawn(startUp(controller.get(), &reporter), u"start"_s);
    return app.exec();
}
