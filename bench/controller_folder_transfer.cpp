// One folder of many small files sent through the application controller from
// one copy to another, each in its own network namespace (two controller_peer
// processes that find each other by mDNS): files per second for each
// thousand, the sender's transfer-list writes per second, and peak memory of
// both sides. Beside it, measured in the same run on the receiver's disk, the
// baseline of writing each file durably on its own (one write, one fdatasync,
// one rename), taken just before and just after the transfer, and the ratio
// of the transfer to their mean. Aims: 0.8 of that baseline on a disk, and
// 1,000 files/s when the folders are on a tmpfs.
//
//   controller_folder_transfer [--files N] [--size-kib K] [--fast-lan]
//                              [--dir FOLDER] [--peer PROGRAM]
//
// Defaults: 10,000 files of 100 KiB in secure mode, the folders under TMPDIR
// (--dir puts them elsewhere, a tmpfs for instance), both sides run by this
// build's controller_peer (--peer runs another build's, to compare two builds
// in one sitting). Needs root (namespaces).
#include "platform/json.h"
#include "support/json_lines.h"
#include "support/netns_harness.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

const QString builtControllerProgram = QStringLiteral(VANTREL_CONTROLLER_PEER);

bool isTmpfs(const QString &folder)
{
    struct statfs info
    {
    };
    return ::statfs(QFile::encodeName(folder).constData(), &info) == 0 &&
           info.f_type == TMPFS_MAGIC;
}

bool makeFiles(const QString &root, int count, qint64 size)
{
    QByteArray block(int(size), '\0');
    for (int i = 0; i < count; ++i) {
        const QString folder = root + u"/part%1"_s.arg(i / 100, 3, 10, QChar(u'0'));
        if (i % 100 == 0 && !QDir().mkpath(folder))
            return false;
        for (qsizetype b = 0; b < block.size(); ++b)
            block[b] = char(i * 131 + b * 7 + b / 251);
        QFile file(folder + u"/file%1.bin"_s.arg(i, 5, 10, QChar(u'0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size())
            return false;
    }
    return true;
}

// Files per second when each file is written with one write, one fdatasync
// and one rename, as a receiver that keeps every file durable would at least do.
double durableWritesPerSecond(const QString &folder, int count, qint64 size)
{
    if (!QDir().mkpath(folder))
        return 0;
    const QByteArray block(int(size), 'x');
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QFile::encodeName(folder + u"/file%1.bin"_s.arg(i));
        const QByteArray partial = name + ".part";
        const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return 0;
        const bool written = ::write(fd, block.constData(), size_t(block.size())) == block.size() &&
                             ::fdatasync(fd) == 0;
        ::close(fd);
        if (!written || ::rename(partial.constData(), name.constData()) != 0)
            return 0;
    }
    const double rate = count * 1e9 / double(std::max<qint64>(1, timer.nsecsElapsed()));
    QDir(folder).removeRecursively();
    return rate;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption filesOption(u"files"_s, u"number of files"_s, u"n"_s, u"10000"_s);
    const QCommandLineOption sizeOption(u"size-kib"_s, u"size of each file"_s, u"k"_s, u"100"_s);
    const QCommandLineOption fastOption(u"fast-lan"_s, u"send in fast LAN mode"_s);
    const QCommandLineOption dirOption(u"dir"_s, u"folder for both sides' data"_s, u"folder"_s);
    const QCommandLineOption peerOption(u"peer"_s, u"controller_peer program to run"_s,
                                        u"program"_s, builtControllerProgram);
    parser.addOptions({filesOption, sizeOption, fastOption, dirOption, peerOption});
    parser.process(app);
    const int files = parser.value(filesOption).toInt();
    const qint64 size = parser.value(sizeOption).toLongLong() * 1024;
    const QString controllerProgram = parser.value(peerOption);
    // The harness makes its folders under TMPDIR.
    if (parser.isSet(dirOption))
        qputenv("TMPDIR", QFile::encodeName(parser.value(dirOption)));

    NetnsHarness net;
    if (!net.isReady()) {
        std::fprintf(stderr, "network namespaces unavailable: %s\n", qPrintable(net.error()));
        return 2;
    }
    const QString root = net.peerFolder(0) + u"/Bench"_s;
    if (!makeFiles(root, files, size)) {
        std::fprintf(stderr, "could not write the files\n");
        return 1;
    }
    const double baselineBefore =
        durableWritesPerSecond(net.peerFolder(1) + u"/baseline"_s, files, size);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    NetnsProcess sender(net, 0, controllerProgram, {u"--data"_s, net.peerFolder(0) + u"/app"_s},
                        environment);
    NetnsProcess receiver(net, 1, controllerProgram,
                          {u"--data"_s, net.peerFolder(1) + u"/app"_s, u"--accept-all"_s},
                          environment);
    const auto senderReady = nextEvent(sender, "ready", std::chrono::seconds(30));
    const auto receiverReady = nextEvent(receiver, "ready", std::chrono::seconds(30));
    if (!senderReady || !receiverReady) {
        std::fprintf(stderr, "a controller did not start\n");
        return 1;
    }
    const std::string receiverId = (*receiverReady)["id"].get<std::string>();
    if (!nextEvent(sender, "device", std::chrono::seconds(30),
                   [&](const Json &event) { return event["id"] == receiverId; })) {
        std::fprintf(stderr, "the sender never saw the receiver\n");
        return 1;
    }

    Json command = Json::object();
    command["cmd"] = "sendFolder";
    command["to"] = receiverId;
    command["folder"] = root;
    command["fastLan"] = parser.isSet(fastOption);
    sender.writeLine(compactJson(command));
    QList<Json> marks;
    std::optional<Json> result;
    sender.waitForLine(
        [&](const QByteArray &line) {
            const auto event = eventOf(line);
            if (event && isEvent(*event, "sent"))
                marks.append(*event);
            if (event && isEvent(*event, "result"))
                result = event;
            return result.has_value() && !marks.isEmpty() &&
                   marks.last()["completed"].get<int>() + marks.last()["failed"].get<int>() >=
                       files;
        },
        std::chrono::minutes(30));
    if (!result || !(*result)["ok"].get<bool>()) {
        std::fprintf(stderr, "the send did not finish: %s\nsender: %s\nreceiver: %s\n",
                     result ? compactJson(*result).constData() : "no result",
                     sender.standardError().constData(), receiver.standardError().constData());
        std::fprintf(stderr, "sender running %d, last lines:\n", int(sender.isRunning()));
        const auto &lines = sender.lines();
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - 5); i < lines.size(); ++i)
            std::fprintf(stderr, "  %s\n", lines[i].left(300).constData());
        return 1;
    }
    const qint64 totalMs = (*result)["ms"].get<qint64>();

    std::printf("%d files of %lld KiB as one folder, %s mode, sender and receiver in two "
                "namespaces\n",
                files, static_cast<long long>(size / 1024),
                parser.isSet(fastOption) ? "fast LAN" : "secure");
    int previousCount = 0;
    qint64 previousMs = 0;
    for (const Json &mark : std::as_const(marks)) {
        const int count = mark["completed"].get<int>() + mark["failed"].get<int>();
        const qint64 ms = mark["ms"].get<qint64>();
        if (count == previousCount)
            continue;
        const double rate =
            ms > previousMs ? (count - previousCount) * 1000.0 / double(ms - previousMs) : 0.0;
        std::printf("  files %5d-%5d: %8.1f files/s\n", previousCount + 1, count, rate);
        previousCount = count;
        previousMs = ms;
    }
    const Json &last = marks.last();
    std::printf("  completed %d, failed %d in %.2f s: %.1f files/s overall\n",
                last["completed"].get<int>(), last["failed"].get<int>(), double(totalMs) / 1000.0,
                files * 1000.0 / double(std::max<qint64>(1, totalMs)));

    const double baselineAfter =
        durableWritesPerSecond(net.peerFolder(1) + u"/baseline"_s, files, size);
    const double baseline = (baselineBefore + baselineAfter) / 2;
    const double rate = files * 1000.0 / double(std::max<qint64>(1, totalMs));
    std::printf("  baseline, one write + fdatasync + rename per file on the receiver's disk: "
                "%.1f files/s before, %.1f after; transfer/baseline %.2f (aim 0.80)\n",
                baselineBefore, baselineAfter, baseline > 0 ? rate / baseline : 0.0);
    if (isTmpfs(net.peerFolder(1)))
        std::printf("  on a tmpfs: %.1f files/s (aim 1000)\n", rate);

    Json stats = Json::object();
    stats["cmd"] = "stats";
    for (NetnsProcess *side : {&sender, &receiver}) {
        side->writeLine(compactJson(stats));
        const auto answer = nextEvent(*side, "result", std::chrono::seconds(30),
                                      [](const Json &event) { return event["cmd"] == "stats"; });
        if (!answer)
            continue;
        const int writes = (*answer)["historyWrites"].get<int>();
        std::printf("  %s: %d transfer-list writes (%.1f per second of sending), peak memory "
                    "%.1f MiB\n",
                    side == &sender ? "sender  " : "receiver", writes,
                    writes * 1000.0 / double(std::max<qint64>(1, totalMs)),
                    double((*answer)["peakMemoryKiB"].get<qint64>()) / 1024.0);
    }
    sender.finish();
    receiver.finish();
    return 0;
}
