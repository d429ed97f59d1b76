// Sends one file between two services over loopback in each security mode
// and prints MB/s, the CPU seconds and peak memory of each side, and the
// single-core SHA-256 and AES-256-GCM throughput measured in the same run,
// with the ratio of the secure transfer to B = 1 / (2/SHA + 1/AES): the
// sender hashes the file once, the receiver once more, and every byte is
// sealed once and opened once (opening counts with sealing on the other
// core); fast LAN mode is set against B_fast = SHA / 2. A raw baseline sends
// the same file over one plain TCP connection to another process that
// writes it to disk: the limit of this machine's loopback and disk. Then
// many small files go one after another through FileSender (and two at a
// time), with files/s per thousand and the receiver's record writes per file.
//
//   transfer_throughput [--size-mib N] [--small-files N] [--small-kb N] [--dir D]
//                       (defaults 1024, 10000, 100; --small-files 0 skips; the
//                       files go to a new folder in D, the temporary folder by
//                       default: /dev/shm for a tmpfs)
//
// The same program runs the two sides as child processes (--role).
#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "infrastructure/http/http_router.h"
#include "infrastructure/http/http_server.h"
#include "infrastructure/peer/transfer/file_sender.h"
#include "infrastructure/peer/transfer/transfer_receiver.h"
#include "platform/aes_gcm_in_place.h"
#include "platform/crypto.h"
#include "platform/json.h"
#include "platform/secure_random.h"

#include "infrastructure/peer/transfer/transfer_resume_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// What one process has used up to now. Each child role prints these two figures in its last line,
// and the parent only passes them on, so sender and receiver are never mixed.
struct Usage
{
    // User and system time together, so time the kernel spends on sockets and files counts as
    // well.
    double cpuSeconds = 0;
    // A high-water mark of the whole process, so memory that has since been freed still shows.
    double peakRssMiB = 0;
};

// RUSAGE_SELF covers all threads of the calling process but not its children, which is why each
// side measures itself. Linux gives ru_maxrss in KiB, so 51200 becomes 50 MiB.
Usage usage()
{
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return {seconds(self.ru_utime) + seconds(self.ru_stime), double(self.ru_maxrss) / 1024.0};
}

// The protocol between child and parent: one compact JSON object per line on stdout. The flush is
// needed because stdout is a pipe here and would be buffered in full. Without it a receiver's port
// line would stay in the child while the parent waits for it.
void printLine(const Json &json)
{
    std::printf("%s\n", compactJson(json).constData());
    std::fflush(stdout);
}

// The word after the first occurrence of the name. A name that is missing, or stands last with no
// word after it, gives the fallback.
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
    // The routes are installed before the server listens, so the first request already finds them.
    TransferReceiver receiver({[identity] { return identity; }, {}, {}}, settings);
    receiver.install(router);
    HttpServer server([&](std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpReply> reply) {
        return router.handle(std::move(request), std::move(reply));
    });
    server.listen();
    // Printed only after listen(), when the port is known. The parent blocks in Side::start until
    // it has this line, so it cannot start a sender too early.
    printLine(Json{{"port", server.port()}, {"publicKey", identity.publicKey}});
    // Watches stdin from within the event loop, so that the server keeps answering while it waits.
    // Both a line starting with q and the end of the stream stop the service, so it also ends when
    // the parent goes away.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (std::fgets(buffer, sizeof buffer, stdin) == nullptr || buffer[0] == 'q')
            app.quit();
    });
    app.exec();
    const Usage used = usage();
    // Every run starts its own receiving process, so these counts belong to that run alone.
    const auto writes = TransferResumeStore::writesSoFar();
    printLine(Json{{"cpuSeconds", used.cpuSeconds},
                   {"peakRssMiB", used.peakRssMiB},
                   {"recordWrites", writes.records},
                   {"receiptWrites", writes.receipts}});
    return 0;
}

// The raw baseline's receiving side: one TCP connection, every byte to disk.
int runRawReceiver(const QString &path)
{
    // The port stays 0 in the zeroed address, so the system picks a free one, and getsockname then
    // writes the chosen port back into the same structure. The order of the calls in the condition
    // matters: each needs the one before it.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 1;
    // The socket is already listening here, so a sender that connects before accept() is reached
    // waits in the backlog and is not refused.
    printLine(Json{{"port", ntohs(address.sin_port)}});
    const int connection = ::accept(listener, nullptr, nullptr);
    QFile out(path);
    if (connection < 0 || !out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    // Left uninitialized since recv overwrites what is used; only the first `got` bytes are ever
    // written out.
    QByteArray buffer(4 * 1024 * 1024, Qt::Uninitialized);
    for (;;) {
        // There is no length header: the sender closing its connection makes recv return 0, and
        // that marks the end of the file.
        const ssize_t got = ::recv(connection, buffer.data(), size_t(buffer.size()), 0);
        if (got <= 0)
            break;
        if (out.write(buffer.constData(), got) != got)
            return 1;
    }
    out.close();
    ::close(connection);
    ::close(listener);
    const Usage used = usage();
    printLine(Json{{"cpuSeconds", used.cpuSeconds}, {"peakRssMiB", used.peakRssMiB}});
    return 0;
}

// The raw baseline's sending side.
int runRawSender(const QStringList &args)
{
    // Mirrors runRawReceiver: the same buffer size and an unbuffered file, so that neither side
    // adds a copy through QFile's own buffer.
    const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(argument(args, QStringLiteral("--port")).toInt()));
    QFile in(argument(args, QStringLiteral("--file")));
    if (connection < 0 ||
        ::connect(connection, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        !in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 1;
    QByteArray buffer(4 * 1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got <= 0)
            break;
        // One send may take only part of the block. If 4194304 bytes were read and the first call
        // takes 1000000, the next starts at offset 1000000 with 3194304 left.
        for (qint64 sent = 0; sent < got;) {
            // MSG_NOSIGNAL turns a connection closed by the other side into an error result.
            // Without it SIGPIPE would end the process before it could return 1.
            const ssize_t n =
                ::send(connection, buffer.constData() + sent, size_t(got - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return 1;
            sent += n;
        }
    }
    ::close(connection);
    const Usage used = usage();
    printLine(Json{{"cpuSeconds", used.cpuSeconds}, {"peakRssMiB", used.peakRssMiB}});
    return 0;
}

// The receiver as both FileSender roles see it. Port and key come from the receiver's first line,
// by way of ReceivingService::target().
RemoteDevice receiverDevice(const QStringList &args)
{
    RemoteDevice device;
    device.id = QStringLiteral("bench-receiver");
    device.name = device.id;
    device.host = QStringLiteral("127.0.0.1");
    device.port = argument(args, QStringLiteral("--port")).toInt();
    device.publicKey = argument(args, QStringLiteral("--key"));
    device.version = 2;
    return device;
}

// The sending side: one file to the receiver, then its own figures.
int runSender(const QStringList &args)
{
    const RemoteDevice device = receiverDevice(args);
    FileSendOptions options;
    // Only the exact word fastLan selects the fast mode; any other value, or none, runs the secure
    // one.
    options.securityMode = argument(args, QStringLiteral("--mode")) == u"fastLan"
                               ? FileTransferSecurityMode::fastLan
                               : FileTransferSecurityMode::secure;
    const DeviceIdentity identity = DeviceIdentity::create(QStringLiteral("bench-sender"));
    int exitCode = 0;
    QElapsedTimer timer;
    // Started after the identity is made, so the seconds cover the transfer but neither the start
    // of the process nor the key generation.
    timer.start();
    // The lambda has a name because a coroutine reaches its captures through the lambda object
    // after every suspension. A temporary one would be gone by the first resume.
    auto work = [&]() -> QCoro::Task<void> {
        try {
            co_await FileSender::sendFile(device, std::make_shared<FileTransferControl>(),
                                          argument(args, QStringLiteral("--file")), std::nullopt,
                                          {}, identity, QString(), QStringLiteral("bench-transfer"),
                                          options);
        } catch (const std::exception &error) {
            // Errors go to stderr, which the parent forwards to its own, so stdout carries nothing
            // but JSON lines.
            std::fprintf(stderr, "send failed: %s\n", error.what());
            exitCode = 1;
        }
        QCoreApplication::quit();
    };
    auto running = work();
    QCoreApplication::exec();
    const Usage used = usage();
    // Printed after a failure too: the parent reads this line first and looks at the exit code
    // afterwards.
    printLine(Json{{"seconds", double(timer.nsecsElapsed()) / 1e9},
                   {"cpuSeconds", used.cpuSeconds},
                   {"peakRssMiB", used.peakRssMiB}});
    return exitCode;
}

// The sending side of the small-files run: every file of the folder through
// FileSender, `--parallel` at a time, with files/s for each thousand.
int runManySender(const QStringList &args)
{
    const RemoteDevice device = receiverDevice(args);
    const DeviceIdentity identity = DeviceIdentity::create(QStringLiteral("bench-sender"));
    const QDir folder(argument(args, QStringLiteral("--folder")));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    const int parallel = argument(args, QStringLiteral("--parallel"), QStringLiteral("1")).toInt();
    // The workers share these plain integers without a lock. That relies on them being coroutines
    // that take turns on the event loop's thread; moving them to threads would need
    // synchronisation.
    int next = 0;
    int done = 0;
    int running = parallel;
    int exitCode = 0;
    QElapsedTimer total;
    QElapsedTimer lap;
    total.start();
    lap.start();
    auto worker = [&](int workerId) -> QCoro::Task<void> {
        // After the first failure no worker takes another file, while sends already under way run
        // to their end.
        while (next < names.size() && exitCode == 0) {
            // Taken before the co_await, so a worker that runs during the suspension gets the next
            // index and no file is sent twice.
            const int index = next++;
            try {
                co_await FileSender::sendFile(
                    device, std::make_shared<FileTransferControl>(),
                    folder.filePath(names.at(index)), std::nullopt, {}, identity, QString(),
                    QStringLiteral("bench-many-%1-%2").arg(parallel).arg(index));
            } catch (const std::exception &error) {
                std::fprintf(stderr, "send %d failed: %s\n", index, error.what());
                exitCode = 1;
            }
            // Counts across all workers. A thousand files in 2.5 s prints 400 files/s; a remainder
            // below a thousand gets no lap line and shows only in the total.
            if (++done % 1000 == 0) {
                printLine(Json{{"files", done},
                               {"filesPerSecond", 1000.0 / (double(lap.nsecsElapsed()) / 1e9)}});
                lap.restart();
            }
        }
        Q_UNUSED(workerId);
        // Only the last worker to finish ends the event loop. Quitting earlier would cut off a
        // send that another worker still awaits.
        if (--running == 0)
            QCoreApplication::quit();
    };
    std::vector<QCoro::Task<void>> workers;
    for (int i = 0; i < parallel; ++i)
        workers.push_back(worker(i));
    QCoreApplication::exec();
    const Usage used = usage();
    // The key "seconds" tells smallFiles() that this is the last line, so the lap lines above must
    // not carry it.
    printLine(Json{{"seconds", double(total.nsecsElapsed()) / 1e9},
                   {"cpuSeconds", used.cpuSeconds},
                   {"peakRssMiB", used.peakRssMiB}});
    return exitCode;
}

// Repeats the work for at least 1.5 s and divides by the time really taken. The clock is checked
// between calls, so a call that runs past the limit counts in both bytes and time. 90 calls on 16
// MiB are about 1510 MB; in 1.51 s that gives 1000 MB/s, in decimal megabytes.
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

// Looks for a buffered line before it waits, so output left by a child that has already exited is
// still read. The timeout holds for each wait, not for the whole line, and a child that ends
// without a line also leads to the exception.
Json readJsonLine(QProcess &process, int timeoutMs)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(timeoutMs))
            throw std::runtime_error("a side of the benchmark did not answer");
    }
    return parseJson(process.readLine().trimmed());
}

// One child process running this same program in another role. Destroying a QProcess kills a child
// that is still running, so an early return leaves none behind.
struct Side
{
    QProcess process;

    // For roles that print a line as soon as they are ready. The sending roles have no such line,
    // so their callers start `process` directly and read the figures later.
    Json start(const QStringList &arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), arguments);
        return readJsonLine(process, 30000);
    }
};

// A receiving service in a child process; its figures once it is told to stop.
class ReceivingService
{
public:
    explicit ReceivingService(const QString &folder)
    {
        QDir().mkpath(folder);
        ready = side.start({QStringLiteral("--role"), QStringLiteral("receive"),
                            QStringLiteral("--folder"), folder});
    }
    // The arguments that receiverDevice() reads in the sending child, ready to be appended to its
    // command line.
    QStringList target() const
    {
        return {QStringLiteral("--port"), QString::number(readInt(ready, "port")),
                QStringLiteral("--key"), readString(ready, "publicKey")};
    }
    // Call it once, after the sender has finished: the receiver prints its figures when its event
    // loop ends, and they cover its whole life.
    Json stop()
    {
        side.process.write("quit\n");
        side.process.closeWriteChannel();
        const Json figures = readJsonLine(side.process, 60000);
        side.process.waitForFinished(30000);
        return figures;
    }

    Side side;
    // The receiver's first line, with its port and public key; target() depends on it.
    Json ready;
};

// Rates are in decimal MB/s while memory is in MiB. The ratio text is added as it is and is empty
// for the raw run, which has nothing to be compared with.
void printSides(const char *label, double mbps, double seconds, const Json &sent,
                const Json &received, const QString &ratio)
{
    std::printf("%-8s %8.0f MB/s  %6.2f s  sender cpu %6.2f s peak %6.0f MiB  receiver cpu "
                "%6.2f s peak %6.0f MiB%s\n",
                label, mbps, seconds, readNumber(sent, "cpuSeconds"),
                readNumber(sent, "peakRssMiB"), readNumber(received, "cpuSeconds"),
                readNumber(received, "peakRssMiB"), qPrintable(ratio));
    std::fflush(stdout);
}

// The raw baseline's MB/s: what loopback and this folder's file system allow.
double rawMBps = 0;

// Must run before the two security modes, because it sets rawMBps, by which their rates are
// divided.
int rawBaseline(const QString &file, const QString &folder, qint64 bytes)
{
    QElapsedTimer timer;
    Side receiver;
    const Json ready = receiver.start({QStringLiteral("--role"), QStringLiteral("raw-receive"),
                                       QStringLiteral("--file"), folder + u"/raw.bin"_qs});
    // Started once the receiver is listening, so its start is left out, while the start of the
    // sending process is included. The time is taken when the receiver's figures arrive, which is
    // after it has closed the file.
    timer.start();
    Side sender;
    sender.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sender.process.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--role"), QStringLiteral("raw-send"),
                          QStringLiteral("--port"), QString::number(readInt(ready, "port")),
                          QStringLiteral("--file"), file});
    sender.process.waitForFinished(-1);
    const Json sent = readJsonLine(sender.process, 1000);
    const Json received = readJsonLine(receiver.process, 600000);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    receiver.process.waitForFinished(30000);
    rawMBps = double(bytes) / 1e6 / seconds;
    printSides("raw", rawMBps, seconds, sent, received, QString());
    // Frees the space of the copy before the next transfers write theirs.
    QFile::remove(folder + u"/raw.bin"_qs);
    return sender.process.exitCode();
}

// Makes the source files once and sends them all twice, first one at a time and then two at a
// time.
int smallFiles(const QTemporaryDir &dir, int count, int kb)
{
    const QString source = dir.filePath(QStringLiteral("small"));
    QDir().mkpath(source);
    QByteArray content = secureRandomBytes(kb * 1000);
    for (int i = 0; i < count; ++i) {
        // All files share one random body; the index over the first bytes makes each content, and
        // so each hash, different.
        std::memcpy(content.data(), &i, sizeof i);
        // Padded to five digits so that sorting by name follows the index: 42 becomes
        // photo-00042.jpg.
        QFile out(source + QStringLiteral("/photo-%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return 1;
    }
    for (const int parallel : {1, 2}) {
        // A new process and folder for each round, so peak memory, CPU time and write counts start
        // afresh and no file of the first round is in the way.
        ReceivingService receiver(dir.filePath(QStringLiteral("small-received-%1").arg(parallel)));
        Side sender;
        sender.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sender.process.start(QCoreApplication::applicationFilePath(),
                             QStringList{QStringLiteral("--role"), QStringLiteral("send-many"),
                                         QStringLiteral("--folder"), source,
                                         QStringLiteral("--parallel"), QString::number(parallel)} +
                                 receiver.target());
        std::printf("%d x %d kB, %d at a time; files/s per thousand:", count, kb, parallel);
        Json sent;
        // Lap lines are shown as they come, all on one line of output, until the line with the
        // totals arrives.
        for (;;) {
            const Json line = readJsonLine(sender.process, 600000);
            if (line.contains("seconds")) {
                sent = line;
                break;
            }
            std::printf(" %.0f", readNumber(line, "filesPerSecond"));
            std::fflush(stdout);
        }
        sender.process.waitForFinished(30000);
        const Json received = receiver.stop();
        const double seconds = readNumber(sent, "seconds");
        // The write counts are converted before the division to keep the fraction: 15000 writes
        // for 10000 files print as 1.50.
        std::printf("\n  %.0f files/s overall, %.2f s; sender cpu %.2f s peak %.0f MiB; receiver "
                    "cpu %.2f s peak %.0f MiB; per file: %.2f record writes, %.2f receipt writes\n",
                    count / seconds, seconds, readNumber(sent, "cpuSeconds"),
                    readNumber(sent, "peakRssMiB"), readNumber(received, "cpuSeconds"),
                    readNumber(received, "peakRssMiB"),
                    double(readInt(received, "recordWrites")) / count,
                    double(readInt(received, "receiptWrites")) / count);
        std::fflush(stdout);
        // Checked after the figures are printed; a failed first round also leaves out the second.
        if (sender.process.exitCode() != 0)
            return sender.process.exitCode();
    }
    return 0;
}

// The parent's part: it makes the payload, measures hash and cipher in its own process, then
// starts the child roles one run after another.
int orchestrate(const QStringList &args)
{
    const qint64 sizeMiB =
        argument(args, QStringLiteral("--size-mib"), QStringLiteral("1024")).toLongLong();
    const int smallCount =
        argument(args, QStringLiteral("--small-files"), QStringLiteral("10000")).toInt();
    const int smallKb = argument(args, QStringLiteral("--small-kb"), QStringLiteral("100")).toInt();
    const QString parent = argument(args, QStringLiteral("--dir"));
    // Removed with everything in it when this function returns, on the early returns as well. The
    // X's are replaced to give a name of its own.
    QTemporaryDir dir = parent.isEmpty()
                            ? QTemporaryDir()
                            : QTemporaryDir(parent + QStringLiteral("/transfer-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString file = dir.filePath(QStringLiteral("payload.bin"));
    const qint64 bytes = sizeMiB * 1024 * 1024;
    if (sizeMiB > 0) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        // One random MiB written over and over, so a large payload costs little random data to
        // make.
        const QByteArray block = secureRandomBytes(1024 * 1024);
        for (qint64 i = 0; i < sizeMiB; ++i)
            out.write(block);
    }
    // Not const, because the in-place seal works on this very array. Its lambda therefore ignores
    // the parameter, and each call seals what the previous one left.
    QByteArray buffer = secureRandomBytes(16 * 1024 * 1024);
    const QByteArray key = secureRandomBytes(32);
    const QByteArray nonce = secureRandomBytes(12);
    const double sha = measureMBps([](const QByteArray &b) { crypto::sha256(b); }, buffer);
    // Sealed where it lies, as the sender does: a fresh 16 MiB array per call
    // would time the kernel mapping and zeroing pages, not the cipher.
    const double aes = measureMBps(
        [&](const QByteArray &) { crypto::aesGcmSealInPlace(key, nonce, buffer); }, buffer);
    const double aesFresh =
        measureMBps([&](const QByteArray &b) { crypto::aesGcmSeal(key, nonce, b); }, buffer);
    // Times per byte add up, so the rates combine as reciprocals. With SHA at 2000 MB/s and AES at
    // 4000 MB/s, B is 1 / (0.001 + 0.00025) = 800 MB/s and B_fast is 1000 MB/s.
    const double bound = 1.0 / (2.0 / sha + 1.0 / aes);
    const double fastBound = sha / 2.0;
    std::printf("%d cores; file %lld MiB in %s (%s); single core: SHA-256 %.0f MB/s, "
                "AES-256-GCM %.0f MB/s (%.0f into a new array per call); B %.0f MB/s, B_fast "
                "%.0f MB/s\n",
                QThread::idealThreadCount(), sizeMiB, qPrintable(dir.path()),
                QStorageInfo(dir.path()).fileSystemType().constData(), sha, aes, aesFresh, bound,
                fastBound);
    std::fflush(stdout);
    if (sizeMiB > 0) {
        if (const int failed = rawBaseline(file, dir.path(), bytes))
            return failed;
        for (const QString &mode : {QStringLiteral("secure"), QStringLiteral("fastLan")}) {
            ReceivingService receiver(dir.filePath(QStringLiteral("received-") + mode));
            Side sender;
            sender.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            sender.process.start(QCoreApplication::applicationFilePath(),
                                 QStringList{QStringLiteral("--role"), QStringLiteral("send"),
                                             QStringLiteral("--file"), file,
                                             QStringLiteral("--mode"), mode} +
                                     receiver.target());
            // No time limit, since the size is the user's choice. The sender's only line is then
            // already in the pipe, so a short timeout is enough to read it.
            sender.process.waitForFinished(-1);
            const Json sent = readJsonLine(sender.process, 1000);
            const Json received = receiver.stop();
            // The sender's own clock, so unlike the raw run the start of its process is not
            // counted.
            const double seconds = readNumber(sent, "seconds");
            const double mbps = double(bytes) / 1e6 / seconds;
            // Each mode is held against its own bound: 600 MB/s in secure mode with B at 800 gives
            // 0.75.
            const double ratio = mbps / (mode == u"secure" ? bound : fastBound);
            printSides(qPrintable(mode), mbps, seconds, sent, received,
                       QStringLiteral("  (%1 %2, %3 raw)")
                           .arg(ratio, 0, 'f', 2)
                           .arg(mode == u"secure" ? u"B"_qs : u"B_fast"_qs)
                           .arg(mbps / rawMBps, 0, 'f', 2));
            if (sender.process.exitCode() != 0)
                return sender.process.exitCode();
            // Dropped before the next mode, so the folder never holds more than the payload and
            // one received copy.
            QDir(dir.filePath(QStringLiteral("received-") + mode)).removeRecursively();
        }
    }
    if (smallCount > 0)
        return smallFiles(dir, smallCount, smallKb);
    return 0;
}

} // namespace

// Without --role the program is the parent, and the children get theirs from it. The application
// object comes first because the arguments, the program's own path and the event loops all depend
// on it.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString role = argument(args, QStringLiteral("--role"));
    if (role == u"receive")
        return runReceiver(app, argument(args, QStringLiteral("--folder")));
    if (role == u"send")
        return runSender(args);
    if (role == u"send-many")
        return runManySender(args);
    if (role == u"raw-receive")
        return runRawReceiver(argument(args, QStringLiteral("--file")));
    if (role == u"raw-send")
        return runRawSender(args);
    return orchestrate(args);
}
