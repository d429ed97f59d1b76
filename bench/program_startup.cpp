// Start-up of the real program under the offscreen platform: the time from
// starting the process to its first painted window, and to the controller's
// "Local network ready" status. Runs the program several times (10 unless
// --runs N) with one home folder, so every run but the first finds its
// identity and settings as a user's second start does, and prints the median
// and the range of each. With --baseline, another build of the program (an
// earlier commit's, say) starts in turn with this one, each with its own
// home folder, and its figures are printed beside these with the ratio of
// the medians, so a busy machine still gives a fair comparison.
//
//   program_startup [--runs N] [--program PATH] [--baseline PATH]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Run
{
    std::optional<double> firstPaint;
    std::optional<double> networkReady;
};

Run runOnce(const QString &program, const QString &home)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VANTREL_TEST_REPORT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);

    Run run;
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray pending;
    while ((!run.firstPaint || !run.networkReady) && clock.elapsed() < 30000 &&
           process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(pending.left(end)).object();
            pending.remove(0, end + 1);
            const double at = double(clock.nsecsElapsed()) / 1e6;
            const QString event = line.value(QStringLiteral("event")).toString();
            if (event == QStringLiteral("firstPaint") && !run.firstPaint)
                run.firstPaint = at;
            if (event == QStringLiteral("status") && !run.networkReady &&
                line.value(QStringLiteral("text"))
                    .toString()
                    .startsWith(QStringLiteral("Local network ready")))
                run.networkReady = at;
        }
    }
    process.kill();
    process.waitForFinished();
    return run;
}

// Prints the figures and returns the median, if any run reached the point.
std::optional<double> printFigures(const char *name, std::vector<double> values, int runs)
{
    if (values.empty()) {
        std::printf("%-38s never reached in %d runs\n", name, runs);
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    std::printf("%-38s median %7.1f ms   min %7.1f   max %7.1f   (%zu of %d runs)\n", name, median,
                values.front(), values.back(), n, runs);
    return median;
}

// One program's home folder with discovery off, and its runs.
struct Subject
{
    QString program;
    QTemporaryDir home;
    std::vector<double> paints;
    std::vector<double> ready;

    explicit Subject(QString path) : program(std::move(path))
    {
        // Discovery stays off: the runs send nothing onto the network (start-up
        // does not wait for discovery anyway).
        QDir().mkpath(home.filePath(QStringLiteral(".local/share/vantrel")));
        QFile settings(home.filePath(QStringLiteral(".local/share/vantrel/settings.json")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write(R"({"lanDiscoveryEnabled": false, "bluetoothDiscoveryEnabled": false})");
    }

    void runAndRecord()
    {
        const Run run = runOnce(program, home.path());
        if (run.firstPaint)
            paints.push_back(*run.firstPaint);
        if (run.networkReady)
            ready.push_back(*run.networkReady);
    }

    bool complete(int runs) const
    {
        return paints.size() == size_t(runs) && ready.size() == size_t(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs"),
                                        QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("program"), QStringLiteral("path"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../vantrel"));
    const QCommandLineOption baselineOption(QStringLiteral("baseline"),
                                            QStringLiteral("another build to compare with"),
                                            QStringLiteral("path"));
    parser.addOption(runsOption);
    parser.addOption(programOption);
    parser.addOption(baselineOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    Subject current(parser.value(programOption));
    std::optional<Subject> baseline;
    if (parser.isSet(baselineOption))
        baseline.emplace(parser.value(baselineOption));
    // The first start creates the identity and the settings; it is reported alone.
    const Run first = runOnce(current.program, current.home.path());
    std::printf("first start (new identity):  window %.1f ms, network ready %.1f ms\n",
                first.firstPaint.value_or(-1), first.networkReady.value_or(-1));
    if (baseline)
        runOnce(baseline->program, baseline->home.path());
    // In turn, so that both see the same load on the machine.
    for (int i = 0; i < runs; ++i) {
        if (baseline)
            baseline->runAndRecord();
        current.runAndRecord();
    }
    const auto paint = printFigures("start to first painted window", current.paints, runs);
    const auto ready = printFigures("start to Local network ready", current.ready, runs);
    if (baseline) {
        const auto basePaint =
            printFigures("baseline: start to first painted window", baseline->paints, runs);
        const auto baseReady =
            printFigures("baseline: start to Local network ready", baseline->ready, runs);
        if (paint && basePaint)
            std::printf("first painted window: %.2f of the baseline's median\n",
                        *paint / *basePaint);
        if (ready && baseReady)
            std::printf("Local network ready:  %.2f of the baseline's median\n",
                        *ready / *baseReady);
    }
    return current.complete(runs) && (!baseline || baseline->complete(runs)) ? 0 : 1;
}
