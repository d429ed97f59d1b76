// The HTTP service under connection floods, in a process of its own that runs
// with a small open-file limit (as a desktop session would give it), flooded
// from loopback aliases (127.0.0.x need no setup on Linux) while another
// address keeps asking.
#include "support/http_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace vantrel::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QString toolPath = QStringLiteral(VANTREL_HTTP_FLOOD_PEER);

// Reads one line of a child's standard output, keeping the caller's loop idle.
QByteArray readLine(QProcess &process, std::chrono::milliseconds timeout = 15s)
{
    QElapsedTimer clock;
    clock.start();
    while (!process.canReadLine() && clock.elapsed() < timeout.count()) {
        if (!process.waitForReadyRead(int(timeout.count() - clock.elapsed())))
            break;
    }
    return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
}

// The service alone, started with the given soft and hard limits of open files.
class ServiceProcess
{
public:
    ServiceProcess(rlim_t soft, rlim_t hard)
    {
        _process.setChildProcessModifier([soft, hard] {
            const rlimit limit{soft, hard};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        _process.start(toolPath, {u"serve"_s});
        const QRegularExpressionMatch ready =
            QRegularExpression(u"^ready port=(\\d+) nofile=(\\d+)/(\\d+)$"_s)
                .match(QString::fromUtf8(readLine(_process)));
        if (ready.hasMatch()) {
            port = quint16(ready.captured(1).toUInt());
            softLimit = ready.captured(2).toLongLong();
            hardLimit = ready.captured(3).toLongLong();
        }
    }

    ~ServiceProcess()
    {
        _process.closeWriteChannel();
        if (!_process.waitForFinished(10000))
            _process.kill();
        _process.waitForFinished(5000);
    }

    // User and system time the service has used so far.
    std::chrono::microseconds cpuTime()
    {
        _process.write("cpu\n");
        const QByteArray line = readLine(_process);
        return std::chrono::microseconds(line.startsWith("cpu ") ? line.mid(4).toLongLong() : -1);
    }

    QByteArray log()
    {
        _log += _process.readAllStandardError();
        return _log;
    }

    quint16 port = 0;
    qint64 softLimit = 0;
    qint64 hardLimit = 0;

private:
    QProcess _process;
    QByteArray _log;
};

// Holds `perAddress` half-open connections from each source address for the
// given time, reopening what the service closes.
class Flood
{
public:
    Flood(quint16 port, const QStringList &sources, int perAddress, std::chrono::seconds duration)
    {
        _process.start(toolPath,
                       {u"flood"_s, u"--port"_s, QString::number(port), u"--from"_s,
                        sources.join(u','), u"--per-address"_s, QString::number(perAddress),
                        u"--seconds"_s, QString::number(duration.count())});
        started = readLine(_process) == "flooding";
    }

    ~Flood()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

    bool running() const { return _process.state() != QProcess::NotRunning; }

    // Ends the flood before its time.
    void stop() { _process.closeWriteChannel(); }

    // Waits for the end of the flood; the number of connections the service closed.
    qint64 finish()
    {
        const QByteArray done = readLine(_process, 60s);
        _process.waitForFinished(10000);
        const qsizetype at = done.indexOf("closed=");
        return at < 0 ? -1 : done.mid(at + 7).toLongLong();
    }

    bool started = false;

private:
    QProcess _process;
};

CurlResult hello(quint16 port, const QString &from)
{
    return runCurl(
        {u"--interface"_s, from, u"--max-time"_s, u"8"_s, u"http://127.0.0.1:%1/hello"_s.arg(port)},
        {}, 15s);
}

bool answered(const CurlResult &result)
{
    return result.exitCode == 0 && result.out == R"({"status":"ok"})";
}

// After a flood, every address is served again (the service may still be
// closing the flood's connections when the first request arrives).
void expectAnsweredAgain(quint16 port, const QStringList &addresses)
{
    for (const QString &from : addresses) {
        EXPECT_TRUE(waitUntil([&] { return answered(hello(port, from)); }, 20s))
            << from.toStdString();
    }
}

TEST(HttpFloodTest, OneAddressFloodingLeavesOthersServedAndTheServiceIdle)
{
    ServiceProcess service(256, 256);
    ASSERT_NE(service.port, 0) << service.log().constData();
    const auto cpuBefore = service.cpuTime();

    // A thousand half-open heads from one device, renewed every second.
    Flood flood(service.port, {u"127.0.0.1"_s}, 1000, 10s);
    ASSERT_TRUE(flood.started);
    int requests = 0;
    int failures = 0;
    qint64 slowestMs = 0;
    while (flood.running()) {
        QElapsedTimer clock;
        clock.start();
        const auto result = hello(service.port, u"127.0.0.2"_s);
        slowestMs = std::max(slowestMs, clock.elapsed());
        ++requests;
        if (!answered(result)) {
            ++failures;
            ADD_FAILURE() << "request " << requests << " not answered: " << result.err.constData();
        }
        waitUntil([&] { return !flood.running(); }, 250ms);
    }
    const qint64 closedByService = flood.finish();
    const auto cpu = service.cpuTime() - cpuBefore;

    EXPECT_GE(requests, 5);
    EXPECT_EQ(failures, 0);
    // Beyond its own share the flood was closed at once, not left to time out.
    EXPECT_GT(closedByService, 1000);
    // Spinning on a failing accept would take the whole ten seconds.
    EXPECT_LT(cpu, 3s) << "cpu " << cpu.count() << " us";
    std::printf("flood from one address: %d requests, slowest %lld ms, %lld connections closed, "
                "service cpu %lld ms\n",
                requests, slowestMs, closedByService, qint64(cpu.count() / 1000));
    expectAnsweredAgain(service.port, {u"127.0.0.1"_s, u"127.0.0.2"_s});
}

TEST(HttpFloodTest, RunningOutOfFilesPausesAcceptingQuietlyAndRecovers)
{
    ServiceProcess service(256, 256);
    ASSERT_NE(service.port, 0) << service.log().constData();
    const auto cpuBefore = service.cpuTime();

    // Eight devices within their own limits hold more than the process may open.
    QStringList sources;
    for (int host = 3; host <= 10; ++host)
        sources << u"127.0.0.%1"_s.arg(host);
    Flood flood(service.port, sources, 64, 4s);
    ASSERT_TRUE(flood.started);
    flood.finish();
    const auto cpu = service.cpuTime() - cpuBefore;

    EXPECT_LT(cpu, 2s) << "cpu " << cpu.count() << " us";
    std::printf("out of files for 4 s: service cpu %lld ms\n", qint64(cpu.count() / 1000));
    expectAnsweredAgain(service.port, {u"127.0.0.2"_s, u"127.0.0.3"_s});
    EXPECT_EQ(service.log().count("http accept paused"), 1) << service.log().constData();
}

TEST(HttpFloodTest, SlowHeadsFromManyAddressesAtTheTotalLeaveANewPeerServed)
{
    // Twelve devices within their own limits hold more connections than the
    // service's total, so the process needs files for all of them.
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < 4096)
        GTEST_SKIP() << "hard limit too low for 768 held connections";
    ServiceProcess service(4096, 4096);
    ASSERT_NE(service.port, 0) << service.log().constData();
    QStringList sources;
    for (int host = 3; host <= 14; ++host)
        sources << u"127.0.0.%1"_s.arg(host);
    // On a loaded machine the flood may take a while to pass the total: it
    // lasts until the service closed heads for new connections.
    Flood flood(service.port, sources, 64, 60s);
    ASSERT_TRUE(flood.started);

    // The heads would time out only after 30 s; every request within the
    // flood is answered within 2 s all the same.
    int requests = 0;
    int requestsSinceHeadsClosed = 0;
    while (flood.running()) {
        const auto result = runCurl({u"--interface"_s, u"127.0.0.2"_s, u"--max-time"_s, u"2"_s,
                                     u"http://127.0.0.1:%1/hello"_s.arg(service.port)},
                                    {}, 10s);
        ++requests;
        EXPECT_TRUE(answered(result)) << "request " << requests << ": " << result.err.constData();
        if (service.log().contains("http waiting heads closed"))
            ++requestsSinceHeadsClosed;
        // A few requests after the first closing, so the flood has seen it.
        if (requests >= 5 && requestsSinceHeadsClosed >= 3)
            flood.stop();
        waitUntil([&] { return !flood.running(); }, 250ms);
    }
    EXPECT_GE(requests, 5);
    // The flood's heads were closed to make room, not left to time out.
    EXPECT_GT(flood.finish(), 0) << service.log().constData();
    expectAnsweredAgain(service.port, {u"127.0.0.2"_s, u"127.0.0.3"_s});
}

TEST(HttpFloodTest, StartRaisesTheSoftFileLimitToTheHardLimit)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max <= 256)
        GTEST_SKIP() << "hard limit too low to tell";
    ServiceProcess service(256, own.rlim_max);
    ASSERT_NE(service.port, 0) << service.log().constData();
    EXPECT_EQ(service.softLimit, qint64(own.rlim_max));
    EXPECT_EQ(service.hardLimit, qint64(own.rlim_max));
}

} // namespace
