// The mini-app runtime on loopback: requests per second for a 100 kB file of
// a served package and for a bridge call, each from 8 concurrent clients;
// and, with the embedded web view, the time from opening an installed app
// to its page's first bridge call.
#include "application/miniapps/mini_app_runtime_controller.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "presentation/miniapps/mini_app_embedded_runtime_view.h"
#include "presentation/miniapps/mini_app_runtime_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int clients = 8;
// 8 clients with 250 requests each make 2,000 requests per measurement.
constexpr int requestsPerClient = 250;

// Writes the files and fills in the installed-package record by hand, so the runtime can be
// measured without going through an install. The storage permission goes with the storage calls
// made by the entry script and by the bridge request in main.
InstalledMiniAppPackage writePackage(const QString &folder, const QByteArray &entryScript)
{
    QDir().mkpath(folder + u"/pages"_s);
    writeFileAtomically(folder + u"/pages/index.js"_s, entryScript);
    writeFileAtomically(folder + u"/assets.bin"_s, QByteArray(100 * 1000, 'b'));
    InstalledMiniAppPackage package;
    package.manifest.id = u"com.example.bench"_s;
    package.manifest.name = u"Bench"_s;
    package.manifest.version = u"1.0.0"_s;
    package.manifest.entry = u"pages/index.js"_s;
    package.manifest.permissions = {MiniAppPermission::storageLocal, MiniAppPermission::uiToast};
    package.installPath = folder;
    package.status = MiniAppInstallStatus::installed;
    return package;
}

// One client: sends the request, reads the reply until the server closes,
// and starts again until its share is done.
struct Client
{
    QTcpSocket socket;
    QByteArray request;
    quint16 port = 0;
    // Requests still to start; next() counts it down.
    int left = 0;
    int failures = 0;
    std::function<void()> done;

    // With left at 250, the first 250 calls each open a connection and the 251st reports done.
    // start() makes the first call and the disconnected handler makes the others.
    void next()
    {
        if (left-- <= 0) {
            done();
            return;
        }
        // Drops anything left of the previous connection, so that the socket connects from a clean
        // state.
        socket.abort();
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // Call once per client: the handlers stay connected for all its requests, and a second call
    // would make each of them run twice.
    void start()
    {
        QObject::connect(&socket, &QTcpSocket::connected, [this] { socket.write(request); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { socket.readAll(); });
        // The end of a reply is recognised by the server closing the connection, so a server that
        // kept it open would stall the client. The zero timer puts the reconnect off until the
        // socket has finished its own disconnect handling.
        QObject::connect(&socket, &QTcpSocket::disconnected,
                         [this] { QTimer::singleShot(0, [this] { next(); }); });
        QObject::connect(&socket, &QTcpSocket::errorOccurred,
                         [this](QAbstractSocket::SocketError e) {
                             // The server's close is the normal end of a reply here, so it does
                             // not count as a failure.
                             if (e != QAbstractSocket::RemoteHostClosedError)
                                 ++failures;
                         });
        next();
    }
};

// Requests per second of `request` from 8 concurrent clients.
double requestsPerSecond(quint16 port, const QByteArray &request, int *failures)
{
    // The handlers capture each client's address, which has to stay the same while the vector
    // grows; hence the pointers.
    std::vector<std::unique_ptr<Client>> all;
    int running = clients;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < clients; ++i) {
        auto client = std::make_unique<Client>();
        client->request = request;
        client->port = port;
        client->left = requestsPerClient;
        // The last of the 8 clients to finish stops the loop. This can't happen before exec()
        // below, because done is reached through a timer that needs a running loop.
        client->done = [&] {
            if (--running == 0)
                loop.quit();
        };
        client->start();
        all.push_back(std::move(client));
    }
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Adds to the caller's count instead of setting it, so one counter can serve several
    // measurements.
    for (const auto &client : all)
        *failures += client->failures;
    // 2,000 requests in 0.5 s, for example, give 4,000 per second.
    return double(clients * requestsPerClient) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is built, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Chromium's sandbox refuses to run as root (containers); never the program's choice.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only if set before
    // the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // The entry script stores a value as soon as it runs; that is the bridge call the web view
    // part waits for.
    const InstalledMiniAppPackage package =
        writePackage(folder.filePath(u"app"_s),
                     "window.vantrel.storage.local.set('opened', String(Date.now()));\n");

    auto controller = defaultMiniAppRuntimeController(package, std::nullopt, std::nullopt);
    MiniAppRuntimeState state;
    bool started = false;
    auto starting = [&]() -> QCoro::Task<void> {
        state = co_await controller->startServing();
        started = true;
    }();
    while (!started)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!state.launchUri) {
        std::fprintf(stderr, "runtime did not start\n");
        return 1;
    }
    const quint16 port = quint16(state.launchUri->port());
    // Keeps the first two path segments: "/a/b/index.html" splits into "", "a", "b" and
    // "index.html", and sections 0 to 2 give "/a/b".
    const QByteArray mount = state.launchUri->path().section(u'/', 0, 2).toLatin1();

    int failures = 0;
    const double files = requestsPerSecond(
        port, "GET " + mount + "/assets.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", &failures);
    const QByteArray call = R"({"id":"b1","method":"storage.local.get","params":{"key":"k"}})";
    // Content-Length is computed from the body, so the JSON can be edited without touching the
    // header.
    const double bridge = requestsPerSecond(
        port,
        "POST " + mount + "/__vantrel_bridge HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
            QByteArray::number(call.size()) + "\r\n\r\n" + call,
        &failures);
    std::printf("100 kB file, %d clients: %.0f requests/s\n", clients, files);
    std::printf("bridge call, %d clients: %.0f requests/s\n", clients, bridge);
    std::printf("failed requests: %d\n", failures);

#ifdef VANTREL_HAS_WEB_VIEW
    // Opening the app in the window until its page's first bridge call.
    MiniAppEmbeddedRuntimeView::setLibraryFile(QStringLiteral(VANTREL_WEB_VIEW_LIBRARY));
    QWidget window;
    window.resize(480, 640);
    // Started before the screen is built, so its construction is part of the figure.
    QElapsedTimer open;
    open.start();
    auto *screen = new MiniAppRuntimeScreen(
        package, [] {}, QString(), std::nullopt, {}, {}, &window);
    window.show();
    while (screen->controller()->inspect().events.isEmpty() && open.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The wait also ends after 60 s, so the condition is tested again to tell a call from a
    // timeout.
    if (screen->controller()->inspect().events.isEmpty()) {
        std::fprintf(stderr, "the page made no bridge call\n");
        return 1;
    }
    std::printf("open to first bridge call: %lld ms\n", open.elapsed());
    // Deleting the screen also takes it off the window's list of children, so the window won't
    // delete it a second time.
    delete screen;
#endif
    return failures == 0 ? 0 : 1;
}
