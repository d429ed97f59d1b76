// Sends one file between two services over loopback in each security mode
// and prints MB/s, the CPU seconds and peak memory of each side, and the
// single-core SHA-256 and AES-256-GCM throughput measured in the same run,
// with the ratio of the secure transfer to B = 1 / (2/SHA + 1/AES): the
// sender hashes the file once, the receiver once more, and every byte is
// sealed once and opened once (opening counts with sealing on the other
// core).
//
//   transfer_throughput [--size-mib N]        (default 1024)
//
// The same program runs the two sides as child processes (--role).
#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "infrastructure/http/http_router.h"
#include "infrastructure/http/http_server.h"
#include "infrastructure/peer/transfer/file_sender.h"
#include "infrastructure/peer/transfer/transfer_receiver.h"
#include "platform/crypto.h"
#include "platform/json.h"
#include "platform/secure_random.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace vantrel;

namespace {

struct Usage
{
    double cpuSeconds = 0;
    double peakRssMiB = 0;
};

Usage usage()
{
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return {seconds(self.ru_utime) + seconds(self.ru_stime), double(self.ru_maxrss) / 1024.0};
}

void printLine(const Json &json)
{
    std::printf("%s\n", compactJson(json).constData());
    std::fflush(stdout);
}

QString argument(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

// The receiving side: a service that takes everything, until stdin closes.
int runReceiver(QCoreApplication &app, const QString &folder)
{
    const DeviceIdentity identity = DeviceIdentity::create(QStringLiteral("bench-receiver"));
    HttpRouter router;
    const auto transfer = [](const char *action) {
        return HttpRouter::segments({QStringLiteral("transfer"), QLatin1String(action)}, 3);
    };
    router.addReserved(QStringLiteral("transfer.offer"), QStringLiteral("POST"),
                       HttpRouter::paths({QStringLiteral("/transfer/offer")}));
    router.addReserved(QStringLiteral("transfer.upload"), QStringLiteral("PUT"),
                       transfer("upload"));
    router.addReserved(QStringLiteral("transfer.status"), QStringLiteral("GET"),
                       transfer("status"));
    router.addReserved(QStringLiteral("transfer.complete"), QStringLiteral("POST"),
                       transfer("complete"));
    TransferReceiveSettings settings;
    settings.receiveDirectory = folder;
    settings.batchPolicy = BatchReceivePolicy::acceptAll;
    TransferReceiver receiver({[identity] { return identity; }, {}, {}}, settings);
    receiver.install(router);
    HttpServer server([&](std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpReply> reply) {
        return router.handle(std::move(request), std::move(reply));
    });
    server.listen();
    printLine(Json{{"port", server.port()}, {"publicKey", identity.publicKey}});
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (std::fgets(buffer, sizeof buffer, stdin) == nullptr || buffer[0] == 'q')
            app.quit();
    });
    app.exec();
    const Usage used = usage();
    printLine(Json{{"cpuSeconds", used.cpuSeconds}, {"peakRssMiB", used.peakRssMiB}});
    return 0;
}

// The sending side: one file to the receiver, then its own figures.
int runSender(const QStringList &args)
{
    RemoteDevice device;
    device.id = QStringLiteral("bench-receiver");
    device.name = device.id;
    device.host = QStringLiteral("127.0.0.1");
    device.port = argument(args, QStringLiteral("--port")).toInt();
    device.publicKey = argument(args, QStringLiteral("--key"));
    device.version = 2;
    FileSendOptions options;
    options.securityMode = argument(args, QStringLiteral("--mode")) == u"fastLan"
                               ? FileTransferSecurityMode::fastLan
                               : FileTransferSecurityMode::secure;
    const DeviceIdentity identity = DeviceIdentity::create(QStringLiteral("bench-sender"));
    int exitCode = 0;
    QElapsedTimer timer;
    timer.start();
    auto work = [&]() -> QCoro::Task<void> {
        try {
            co_await FileSender::sendFile(device, std::make_shared<FileTransferControl>(),
                                          argument(args, QStringLiteral("--file")), std::nullopt,
                                          {}, identity, QString(), QStringLiteral("bench-transfer"),
                                          options);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "send failed: %s\n", error.what());
            exitCode = 1;
        }
        QCoreApplication::quit();
    };
    auto running = work();
    QCoreApplication::exec();
    const Usage used = usage();
    printLine(Json{{"seconds", double(timer.nsecsElapsed()) / 1e9},
                   {"cpuSeconds", used.cpuSeconds},
                   {"peakRssMiB", used.peakRssMiB}});
    return exitCode;
}

double measureMBps(const std::function<void(const QByteArray &)> &work, const QByteArray &buffer)
{
    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    while (timer.elapsed() < 1500) {
        work(buffer);
        bytes += buffer.size();
    }
    return double(bytes) / 1e6 / (double(timer.nsecsElapsed()) / 1e9);
}

Json readJsonLine(QProcess &process, int timeoutMs)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(timeoutMs))
            throw std::runtime_error("a side of the benchmark did not answer");
    }
    return parseJson(process.readLine().trimmed());
}

int orchestrate(const QStringList &args)
{
    const qint64 sizeMiB =
        argument(args, QStringLiteral("--size-mib"), QStringLiteral("1024")).toLongLong();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("payload.bin"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray block = secureRandomBytes(1024 * 1024);
        for (qint64 i = 0; i < sizeMiB; ++i)
            out.write(block);
    }
    const QByteArray buffer = secureRandomBytes(16 * 1024 * 1024);
    const QByteArray key = secureRandomBytes(32);
    const QByteArray nonce = secureRandomBytes(12);
    const double sha = measureMBps([](const QByteArray &b) { crypto::sha256(b); }, buffer);
    const double aes =
        measureMBps([&](const QByteArray &b) { crypto::aesGcmSeal(key, nonce, b); }, buffer);
    const double bound = 1.0 / (2.0 / sha + 1.0 / aes);
    std::printf(
        "file %lld MiB; single core: SHA-256 %.0f MB/s, AES-256-GCM %.0f MB/s; bound B %.0f MB/s\n",
        sizeMiB, sha, aes, bound);

    const QString self = QCoreApplication::applicationFilePath();
    for (const QString &mode : {QStringLiteral("secure"), QStringLiteral("fastLan")}) {
        const QString folder = dir.filePath(QStringLiteral("received-") + mode);
        QDir().mkpath(folder);
        QProcess receiver;
        receiver.start(self, {QStringLiteral("--role"), QStringLiteral("receive"),
                              QStringLiteral("--folder"), folder});
        const Json ready = readJsonLine(receiver, 30000);
        QProcess sender;
        sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sender.start(self, {QStringLiteral("--role"), QStringLiteral("send"),
                            QStringLiteral("--port"), QString::number(readInt(ready, "port")),
                            QStringLiteral("--key"), readString(ready, "publicKey"),
                            QStringLiteral("--file"), file, QStringLiteral("--mode"), mode});
        sender.waitForFinished(-1);
        const Json sent = readJsonLine(sender, 1000);
        receiver.write("quit\n");
        receiver.closeWriteChannel();
        const Json received = readJsonLine(receiver, 30000);
        receiver.waitForFinished(30000);
        const double seconds = readNumber(sent, "seconds");
        const double mbps = double(sizeMiB) * 1024 * 1024 / 1e6 / seconds;
        std::printf("%-8s %8.0f MB/s  %6.2f s  sender cpu %6.2f s peak %6.0f MiB  receiver cpu "
                    "%6.2f s peak %6.0f MiB"
                    "%s\n",
                    qPrintable(mode), mbps, seconds, readNumber(sent, "cpuSeconds"),
                    readNumber(sent, "peakRssMiB"), readNumber(received, "cpuSeconds"),
                    readNumber(received, "peakRssMiB"),
                    mode == u"secure"
                        ? qPrintable(QStringLiteral("  (%1 B)").arg(mbps / bound, 0, 'f', 2))
                        : "");
        if (sender.exitCode() != 0)
            return sender.exitCode();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString role = argument(args, QStringLiteral("--role"));
    if (role == u"receive")
        return runReceiver(app, argument(args, QStringLiteral("--folder")));
    if (role == u"send")
        return runSender(args);
    return orchestrate(args);
}
