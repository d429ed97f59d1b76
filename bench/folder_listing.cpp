// Listing a folder to send: the walk and sort of 10,000 and 50,000 files, and
// the longest pause of the event loop while 50,000 are listed off it (a 5 ms
// timer keeps ticking; the counter "longest_tick_gap_ms" is the worst gap).
#include "platform/background.h"
#include "platform/file_system.h"
#include "screen_benchmark_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// `count` files in folders of 500, made once per size.
const QString &folderOf(int count)
{
    static QTemporaryDir root;
    static QHash<int, QString> made;
    if (!made.contains(count)) {
        const QString folder = root.filePath(QString::number(count));
        for (int i = 0; i < count; ++i) {
            const QString dir = folder + u"/part-%1"_s.arg(i / 500);
            if (i % 500 == 0)
                QDir().mkpath(dir);
            QFile file(dir + u"/file-%1.txt"_s.arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
        made.insert(count, folder);
    }
    return made[count];
}

void walkAndSort(benchmark::State &state)
{
    const QString &folder = folderOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(sortedFilesUnderFolder(folder));
}
BENCHMARK(walkAndSort)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

QCoro::Task<void> listOffTheLoop(QString folder, bool *done)
{
    auto listing = runInBackground([folder] { return sortedFilesUnderFolder(folder); });
    const QStringList files = co_await std::move(listing);
    benchmark::DoNotOptimize(files);
    *done = true;
}

void eventLoopWhileListing(benchmark::State &state)
{
    const QString &folder = folderOf(50'000);
    qint64 worst = 0;
    for (auto _ : state) {
        bool done = false;
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            worst = std::max(worst, clock.elapsed() - last);
            last = clock.elapsed();
            if (done)
                loop.quit();
        });
        tick.start();
        auto task = listOffTheLoop(folder, &done);
        loop.exec();
    }
    state.counters["longest_tick_gap_ms"] = double(worst);
}
BENCHMARK(eventLoopWhileListing)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
