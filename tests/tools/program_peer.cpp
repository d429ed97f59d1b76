// The whole application as the program runs it (the library's entry with the
// root view, home, game hub, dashboard and controller), drawn offscreen, for
// scenario tests that start it inside a network namespace and act in it as a
// person would: by the object names of what it shows.
//
//   program_peer --data FOLDER [--size WxH] [--screen WxH] [--language CODE]
//                [--reduced-motion] [--sounds] [LAUNCH INPUT...]
//
// The folder is the program's home: its support folder, settings and
// received files live under it. On the first start the settings turn
// Bluetooth discovery off, receive into "<data>/received" and take the
// language (English unless given) and Guandan's reduced motion. The window is
// 1280 x 800 unless --size says otherwise, on a screen of --screen's size
// (the offscreen platform's own otherwise). Of the host's plug-ins it has file
// drop, file dialogs and the clipboard, and with --sounds audio playback; it
// never opens links or records sound.
//
// Commands, one JSON object a line; each gets one result line, in order:
//   {"cmd":"click","name":N[,"hotspot":TOOLTIP]}   presses N where it shows
//   {"cmd":"type","name":N,"text":T[,"clear":true]} clicks the field, types
//   {"cmd":"key","key":"Return"[,"name":N]}
//   {"cmd":"drag","name":N,"points":[[X,Y],...]}  a drag with the left button
//                                                   through fractions of N
//   {"cmd":"wait",CONDITION[,"timeoutMs":MS]}      answers once it holds
//   {"cmd":"read","name":N}    {"cmd":"list"[,"prefix":P]}
//   {"cmd":"shot","path":FILE[,"name":N]}          PNG of the window or N
//   {"cmd":"state","name":N}   the game summary N gives of itself
//   {"cmd":"stats"}            the process's "rssKiB", "threads" and "files",
//                              and the ids of the devices listed ("devices")
//   {"cmd":"resize","width":W,"height":H}          drags the window to W x H
//                                                   and waits for it to settle
//   {"cmd":"layout"}           what lies outside, cut, covered or cut short
//                                                   (see layout_check.h)
// (see widget_driver.h for selectors and conditions). A command may carry
// "id", which its result repeats.
// Events:   {"event":"ready","id","publicKey","port","endpoint"} once the
//           controller has started, or {"event":"startFailed","status"};
//           {"event":"device","id","name","host","port"} when a device is
//           first listed; {"event":"log","text"} for every diagnostic;
//           {"event":"result","cmd","ok","error",...}.
#include "layout_check.h"
#include "peer_process.h"
#include "plugins/host_plugins.h"
#include "widget_driver.h"

#include "app/vantrel_app.h"
#include "domain/core/app_settings.h"
#include "main/app_entry.h"
#include "platform/async.h"
#include "platform/file_system.h"
#include "support/event_loop_leftovers.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

#include <cstdio>
#include <deque>

using namespace vantrel;
using namespace vantrel::peer_process;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

extern "C" int vantrel_app_main(const vantrel::AppEntryContext *context);

namespace {

// The program's home inside the data folder, set before anything reads it.
void useHome(const QString &data)
{
    const QString home = QFileInfo(data).absoluteFilePath();
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + u"/.local/share"_s));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + u"/.config"_s));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + u"/.cache"_s));
    // No desktop session inside a namespace: notifications stay quiet.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

QString argumentAfter(int argc, char **argv, const char *option)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], option) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return {};
}

// The offscreen platform's one screen at the given size, set before the
// application reads the platform.
void useScreen(const QString &home, const QString &size)
{
    const QStringList parts = size.split(u'x');
    const int width = parts.value(0).toInt();
    const int height = parts.value(1).toInt();
    if (width <= 0 || height <= 0 || qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    const QString file = home + u"/offscreen-screen.json"_s;
    const Json screen{{"name", "screen"}, {"x", 0},           {"y", 0},  {"width", width},
                      {"height", height}, {"logicalDpi", 96}, {"dpr", 1}};
    writeFileAtomically(file, indentedJson(Json{{"screens", Json::array({screen})}}));
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
}

void writeFirstSettings(const QString &home, const QString &language, bool reducedMotion)
{
    const QString folder = home + u"/.local/share/vantrel"_s;
    const QString file = folder + u"/settings.json"_s;
    if (QFileInfo::exists(file))
        return;
    QDir().mkpath(folder);
    AppSettings settings;
    settings.languageCode = language;
    settings.receiveDirectoryPath = home + u"/received"_s;
    settings.bluetoothDiscoveryEnabled = false;
    settings.guandanReducedMotion = reducedMotion;
    writeFileAtomically(file, indentedJson(settings.toJson()));
}

class ProgramPeer
{
public:
    explicit ProgramPeer(QWidget *window) : _window(window) { _driver.setMainWindow(window); }

    void watch(TransferAppController *controller)
    {
        _controller = controller;
        QObject::connect(controller, &TransferAppController::changed, controller,
                         [this] { report(); });
        report();
    }

    void enqueue(Json command)
    {
        _commands.push_back(std::move(command));
        if (!_running)
            spawn(runCommands(), u"commands"_s);
    }

private:
    void report()
    {
        if (!_controller)
            return;
        if (_controller->isStarting())
            _starting = true;
        if (!_readyReported &&
            (_controller->isStarted() || (_starting && !_controller->isStarting()))) {
            _readyReported = true;
            printJson(startupEvent(*_controller));
        }
        if (!_controller->isStarted())
            return;
        for (const RemoteDevice &device : _controller->devices()) {
            if (_devices.contains(device.id))
                continue;
            _devices.insert(device.id);
            printJson(Json{{"event", "device"},
                           {"id", device.id},
                           {"name", device.name},
                           {"host", device.host},
                           {"port", device.port}});
        }
    }

    QCoro::Task<void> runCommands()
    {
        _running = true;
        while (!_commands.empty()) {
            const Json command = std::move(_commands.front());
            _commands.pop_front();
            Json result = co_await run(command);
            result["event"] = "result";
            result["cmd"] = readStringOr(command, "cmd");
            if (command.contains("id"))
                result["id"] = command["id"];
            printJson(result);
        }
        _running = false;
    }

    QCoro::Task<Json> run(Json command)
    {
        Json result = Json::object();
        try {
            const QString name = readStringOr(command, "cmd");
            if (name == u"click") {
                _driver.click(command);
            } else if (name == u"type") {
                _driver.type(command, readString(command, "text"),
                             readOptionalBool(command, "clear").value_or(false));
            } else if (name == u"drag") {
                QList<QPointF> points;
                if (const Json *given = readOptionalArray(command, "points")) {
                    for (const Json &point : *given) {
                        if (!point.is_array() || point.size() != 2 || !point[0].is_number() ||
                            !point[1].is_number())
                            throw test::DriverError(u"A point is [x, y]."_s);
                        points.append(QPointF(point[0].get<double>(), point[1].get<double>()));
                    }
                }
                _driver.drag(command, points);
            } else if (name == u"key") {
                _driver.key(command, readString(command, "key"));
            } else if (name == u"wait") {
                co_await wait(command);
            } else if (name == u"read") {
                result = _driver.read(command);
            } else if (name == u"list") {
                result["names"] = _driver.list(readStringOr(command, "prefix"));
            } else if (name == u"shot") {
                const QString path = readString(command, "path");
                const QImage image = _driver.shot(command);
                QDir().mkpath(QFileInfo(path).absolutePath());
                if (image.isNull() || !image.save(path, "PNG"))
                    throw test::DriverError(u"The picture could not be written."_s);
                result["path"] = path;
                result["size"] = Json::array({image.width(), image.height()});
            } else if (name == u"state") {
                result["state"] = _driver.summary(readString(command, "name"));
            } else if (name == u"stats") {
                result = processStats();
                Json ids = Json::array();
                if (_controller) {
                    for (const RemoteDevice &device : _controller->devices())
                        ids.push_back(device.id);
                }
                result["devices"] = ids;
            } else if (name == u"resize") {
                if (!_window)
                    throw test::DriverError(u"No window is shown."_s);
                const QSize size(int(readOptionalInt(command, "width").value_or(0)),
                                 int(readOptionalInt(command, "height").value_or(0)));
                if (size.width() <= 0 || size.height() <= 0)
                    throw test::DriverError(u"A size is a width and a height."_s);
                result = co_await test::resizeWindow(_window, size, 1500ms);
            } else if (name == u"layout") {
                // On a busy machine a layout can still be on its way after
                // the window settled: only faults that stay count.
                result = test::layoutFaults();
                for (int round = 0; round < 5 && !result["faults"].empty(); ++round) {
                    co_await QCoro::sleepFor(100ms);
                    result = test::layoutFaults();
                }
            } else {
                throw VantrelError(u"Unknown command."_s);
            }
            result["ok"] = true;
        } catch (const std::exception &error) {
            result["ok"] = false;
            result["error"] = errorText(error);
        }
        co_return result;
    }

    // Polls the condition on the event loop until it holds or the bound passes.
    QCoro::Task<void> wait(Json condition)
    {
        const auto bound =
            std::chrono::milliseconds(readOptionalInt(condition, "timeoutMs").value_or(20000));
        QElapsedTimer clock;
        clock.start();
        QString last;
        while (true) {
            try {
                if (_driver.holds(condition))
                    co_return;
                last.clear();
            } catch (const std::exception &error) {
                last = errorText(error);
            }
            if (clock.elapsed() >= bound.count())
                break;
            co_await QCoro::sleepFor(25ms);
        }
        Json shown;
        try {
            shown = condition.contains("state") ? _driver.summary(readString(condition, "state"))
                                                : _driver.read(condition);
        } catch (const std::exception &) {
            shown = Json{{"found", false}};
        }
        throw test::DriverError(u"The condition did not hold within %1 ms (%2%3)."_s.arg(
            QString::number(bound.count()), QString::fromUtf8(compactJson(shown)),
            last.isEmpty() ? QString() : u"; "_s + last));
    }

    test::WidgetDriver _driver;
    QPointer<QWidget> _window;
    QPointer<TransferAppController> _controller;
    bool _starting = false;
    bool _readyReported = false;
    QSet<QString> _devices;
    std::deque<Json> _commands;
    bool _running = false;
};

} // namespace

int main(int argc, char **argv)
{
    const QString data = argumentAfter(argc, argv, "--data");
    if (data.isEmpty()) {
        std::fprintf(stderr, "program_peer: --data FOLDER is required\n");
        return 2;
    }
    useHome(data);
    useScreen(QFileInfo(data).absoluteFilePath(), argumentAfter(argc, argv, "--screen"));
    QApplication::setApplicationName(u"vantrel"_s);
    QApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    QApplication::setDesktopFileName(u"vantrel"_s);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption dataOption(u"data"_s, u"home folder"_s, u"folder"_s);
    const QCommandLineOption sizeOption(u"size"_s, u"window size"_s, u"WxH"_s, u"1280x800"_s);
    const QCommandLineOption screenOption(u"screen"_s, u"screen size"_s, u"WxH"_s);
    const QCommandLineOption languageOption(u"language"_s, u"language code"_s, u"code"_s, u"en"_s);
    const QCommandLineOption motionOption(u"reduced-motion"_s, u"Guandan's reduced motion"_s);
    const QCommandLineOption soundsOption(u"sounds"_s, u"audio playback"_s);
    parser.addOptions(
        {dataOption, sizeOption, screenOption, languageOption, motionOption, soundsOption});
    parser.process(app);
    printDiagnosticsAsEvents();
    const QString home = QFileInfo(data).absoluteFilePath();
    writeFirstSettings(home, parser.value(languageOption), parser.isSet(motionOption));

    QWidget window;
    window.setWindowTitle(u"Vantrel"_s);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(&window);
    layout->addWidget(content);
    const QStringList size = parser.value(sizeOption).split(u'x');
    window.resize(size.value(0).toInt() > 0 ? size.value(0).toInt() : 1280,
                  size.value(1).toInt() > 0 ? size.value(1).toInt() : 800);

    PlatformPlugins plugins;
    if (parser.isSet(soundsOption)) {
        plugins.audioPlayback = host::qtAudioPlayerFactory();
        plugins.registrationOrder.append(u"audio_playback"_s);
    }
    plugins.fileDrop = host::createWindowFileDrop(&window);
    plugins.fileDialogs = host::createQtFileDialogs();
    plugins.clipboard = host::createQtClipboard();
    plugins.registrationOrder.append({u"file_drop"_s, u"file_dialogs"_s, u"clipboard"_s});

    ProgramPeer peer(&window);
    std::vector<std::string> arguments;
    for (const QString &argument : parser.positionalArguments())
        arguments.push_back(argument.toStdString());
    std::vector<const char *> argumentPointers;
    for (const std::string &argument : arguments)
        argumentPointers.push_back(argument.c_str());
    AppEntryContext context;
    context.argumentCount = int(argumentPointers.size());
    context.arguments = argumentPointers.data();
    context.content = content;
    context.plugins = &plugins;
    context.rootViewReady = [&window, content, &peer] {
        window.show();
        if (auto *root = content->findChild<VantrelApp *>())
            peer.watch(root->controller());
    };
    const int entry = vantrel_app_main(&context);
    if (entry != appEntryRunLoop)
        return entry;
    readCommands(app, [&peer](const Json &command) { peer.enqueue(command); });

    const int code = app.exec();
    // As the program ends: the views and the controller go while posted work
    // can still be delivered.
    delete content;
    test::deliverEventLoopLeftovers();
    return code;
}
