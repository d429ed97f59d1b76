/*
 * Connects a test program to its driver by lines of JSON and builds the controller it acts on.
 * Input is gathered into whole lines, parsed and handed to a callback, while events and redirected
 * diagnostics leave through one printing function, so a reader sees a single ordered stream. A
 * data folder gets its settings before the controller is built on it, and later starts reuse them.
 * The event builders only read the controller or the process and return JSON for the caller to
 * print.
 */
#include "peer_process.h"

#include "infrastructure/alerts/local_incoming_message_notifier.h"
#include "infrastructure/alerts/platform_vantrel_alert_presenter.h"
#include "infrastructure/storage/file_app_settings_store.h"
#include "infrastructure/storage/file_device_identity_store.h"
#include "infrastructure/storage/file_transfer_history_store.h"
#include "platform/async.h"
#include "support/event_loop_leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cmath>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vantrel::peer_process {

void printJson(const Json &event)
{
    const QByteArray line = compactJson(event);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Standard output to a pipe is fully buffered, so without the flush a test waiting for this
    // event could wait until the buffer fills or the process ends.
    std::fflush(stdout);
}

void printDiagnosticsAsEvents()
{
    // The handler is process-wide and replaces Qt's default output. It captures nothing because Qt
    // takes a plain function pointer here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        Json event = Json::object();
        event["event"] = "log";
        event["text"] = message;
        printJson(event);
    });
}

std::unique_ptr<TransferAppController> makeController(const QString &data,
                                                      ControllerOptions options)
{
    QDir().mkpath(data);
    auto settingsStore = std::make_shared<FileAppSettingsStore>(data);
    // An existing settings file is left as it is, so a restart on the same folder keeps its
    // settings and ignores lanDiscoveryEnabled and acceptAll.
    if (!QFileInfo::exists(settingsStore->settingsFile())) {
        AppSettings settings;
        settings.receiveDirectoryPath = QDir(data).filePath(u"received"_s);
        settings.bluetoothDiscoveryEnabled = false;
        settings.lanDiscoveryEnabled = options.lanDiscoveryEnabled;
        if (options.acceptAll)
            settings.batchReceivePolicy = BatchReceivePolicy::acceptAll;
        // The store and settings are parameters, not captures: a coroutine keeps its parameters in
        // its own frame, while captures would go with this lambda at the end of the block, perhaps
        // before the save resumes.
        const auto save = [](std::shared_ptr<FileAppSettingsStore> store,
                             AppSettings settings) -> QCoro::Task<void> {
            co_await store->save(settings);
        };
        spawn(save(settingsStore, settings), u"settings"_s);
    }
    TransferAppController::Environment environment;
    environment.appSupportDirectory = [data]() -> QCoro::Task<QString> { co_return data; };
    // Runs after the support folder is set, so a caller can replace that too.
    if (options.adjustEnvironment)
        options.adjustEnvironment(environment);
    return std::make_unique<TransferAppController>(
        std::make_shared<PlatformVantrelAlertPresenter>(),
        options.historyStore ? options.historyStore
                             : std::make_shared<FileTransferHistoryStore>(data),
        std::make_shared<FileDeviceIdentityStore>(data, u"default"_s),
        std::make_shared<LocalIncomingMessageNotifier>(), settingsStore, environment);
}

int execAndFinish(QCoreApplication &app)
{
    const int code = app.exec();
    test::deliverEventLoopLeftovers();
    return code;
}

void readCommands(QCoreApplication &app, std::function<void(const Json &command)> handle)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    // A read may end in the middle of a line; the rest waits here, shared with the handler, until
    // its newline arrives.
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, &app, [&app, pending, handle] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input and a read error both quit; an unfinished last line is dropped.
        if (count <= 0) {
            app.quit();
            return;
        }
        pending->append(buffer, count);
        qsizetype end;
        // One read can bring several commands, and each is cut from the buffer before it is
        // handled.
        while ((end = pending->indexOf('\n')) >= 0) {
            const QByteArray line = pending->left(end).trimmed();
            pending->remove(0, end + 1);
            if (line.isEmpty())
                continue;
            // An exception must not escape into Qt's event loop. One that parsing or the handler
            // throws becomes a warning, and the next line is still handled.
            try {
                handle(parseJson(line));
            } catch (const std::exception &error) {
                qWarning().noquote() << "bad command:" << errorText(error);
            }
        }
    });
}

Json startupEvent(const TransferAppController &controller)
{
    Json event = Json::object();
    // A controller that is still starting also lands in the failure branch, so ask only once the
    // start has ended.
    if (controller.isStarted()) {
        event["event"] = "ready";
        event["id"] = controller.identity()->id;
        event["publicKey"] = controller.identity()->publicKey;
        event["port"] = controller.localPort().value_or(0);
        event["endpoint"] = controller.localEndpoint().value_or(QString());
    } else {
        event["event"] = "startFailed";
        event["status"] = controller.statusText().value_or(QString());
    }
    return event;
}

Json groupCallEvent(const TransferAppController &controller)
{
    // Indexed by the numeric value of the peer's status, so the order here must match that enum.
    static const char *const peerNames[] = {"invited", "connecting", "active", "left", "failed"};
    Json peers = Json::object();
    if (const auto &active = controller.activeGroupCall()) {
        for (const LanGroupCallPeer &peer : active->peers)
            peers[toUtf8String(peer.deviceId)] = peerNames[int(peer.status)];
    }
    return Json{{"event", "groupCall"},
                {"active", controller.activeGroupCall().has_value()},
                {"peers", peers}};
}

Json heardEvent(std::optional<double> frequency)
{
    // 444 Hz gives 44.4, then 44, then 440; 445 Hz gives 450. A tone under 5 Hz comes out as 0,
    // like silence.
    const int hz = frequency ? int(std::lround(*frequency / 10.0) * 10) : 0;
    return Json{{"event", "heard"}, {"hz", hz}};
}

Json processStats()
{
    qint64 rssKiB = 0;
    qint64 peakKiB = 0;
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // From "VmRSS:   5120 kB" the six characters of the label are dropped, the padding is
            // trimmed and the first word, 5120, is kept. The figures stay 0 if the file cannot be
            // opened.
            if (line.startsWith("VmRSS:"))
                rssKiB = line.mid(6).trimmed().split(' ').first().toLongLong();
            if (line.startsWith("VmHWM:"))
                peakKiB = line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    // QDir::System is needed for descriptors of sockets and pipes: their links point to no real
    // path, and QDir would leave them out.
    const auto entries = [](const QString &folder) {
        return QDir(folder)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
            .size();
    };
    return Json{{"rssKiB", rssKiB},
                {"peakKiB", peakKiB},
                {"threads", entries(u"/proc/self/task"_s)},
                {"files", entries(u"/proc/self/fd"_s)}};
}

void resetPeakMemory()
{
    // Linux takes a 5 written to this file as the request to set VmHWM back to the current
    // resident size.
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace vantrel::peer_process
