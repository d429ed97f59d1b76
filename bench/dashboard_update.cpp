// What one change costs the dashboard with 200 devices, 10,000 messages and
// 500 transfers, the conversation with one device open: a transfer's
// progress, a new message, a device seen again.
#include "presentation/dashboard/transfer_dashboard.h"
#include "screen_benchmark_main.h"
#include "support/recording_dashboard_source.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Times one publish at a time against a dashboard that is already filled, shown and settled. A
// Workload is built before the timed loop of a benchmark; the loop edits the source's state in
// place and then calls change(), which publishes the state and runs the pending events. The edit
// has to come before change(), or the dashboard is told of nothing new. State carries over between
// iterations, so lists and counters keep growing during a run.
constexpr int kDevices = 200;
constexpr int kMessages = 10'000;
constexpr int kTransfers = 500;

struct Workload
{
    std::shared_ptr<test::RecordingDashboardSource> source =
        std::make_shared<test::RecordingDashboardSource>();
    std::unique_ptr<TransferDashboard> dashboard;

    Workload()
    {
        DashboardSnapshot &s = source->state;
        s.isStarted = true;
        s.languageCode = u"en"_s;
        s.localEndpoint = u"192.168.1.2:5000"_s;
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
        for (int i = 0; i < kDevices; ++i) {
            RemoteDevice device;
            device.id = u"peer-%1"_s.arg(i);
            device.name = u"Device %1"_s.arg(i);
            device.host = u"192.168.1.%1"_s.arg(i % 250);
            device.port = 5000;
            device.lastSeenAt = start;
            s.devices.append(device);
        }
        // Counts down so that the newest message comes first: m9999, received 299,970 seconds
        // after the start, is at the front and m0 at the back. BM_NewMessageInTheOpenConversation
        // keeps that order by prepending.
        for (int i = kMessages - 1; i >= 0; --i) {
            IncomingMessage message;
            message.id = u"m%1"_s.arg(i);
            // Half of them with the open device.
            message.deviceId = i % 2 == 0 ? u"peer-0"_s : u"peer-%1"_s.arg(i % kDevices);
            message.deviceName = u"Device"_s;
            message.content = u"Message number %1 of the benchmark conversation."_s.arg(i);
            message.receivedAt = start.addSecs(i * 30);
            s.messages.append(message);
        }
        for (int i = 0; i < kTransfers; ++i) {
            FileTransferTask task;
            task.id = u"t%1"_s.arg(i);
            // An odd i modulo an even kDevices stays odd, so the second branch never yields peer-0
            // and exactly 250 of the 500 tasks belong to it.
            task.deviceId = i % 2 == 0 ? u"peer-0"_s : u"peer-%1"_s.arg(i % kDevices);
            task.deviceName = u"Device"_s;
            task.fileName = u"file-%1.bin"_s.arg(i);
            task.totalBytes = 100'000'000;
            task.status = FileTransferStatus::completed;
            task.direction =
                i % 3 == 0 ? FileTransferDirection::receive : FileTransferDirection::send;
            task.createdAt = start.addSecs(i * 60);
            s.transfers.append(task);
        }
        // Only t0 is left running; BM_TransferProgress advances this same index.
        s.transfers[0].status = FileTransferStatus::transferring;
        dashboard = std::make_unique<TransferDashboard>(source, TransferDashboard::Config{});
        dashboard->resize(1280, 860);
        dashboard->show();
        // The first device is peer-0, the one with half of the messages. Running the events here
        // keeps the first layout and paint out of the timed loops.
        dashboard->selectDevice(s.devices.first());
        QApplication::processEvents();
    }

    void change()
    {
        source->publish();
        QApplication::processEvents();
    }
};

void BM_TransferProgress(benchmark::State &state)
{
    Workload work;
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes += 65536;
        work.source->state.transfers[0].transferredBytes = bytes;
        work.change();
    }
}
BENCHMARK(BM_TransferProgress)->Unit(benchmark::kMillisecond);

void BM_NewMessageInTheOpenConversation(benchmark::State &state)
{
    Workload work;
    int next = kMessages;
    for (auto _ : state) {
        // Copies the front message, which at first is m9999 of peer-199, so both the id and the
        // device must be overwritten. New ids start at m10000, past the existing ones.
        IncomingMessage message = work.source->state.messages.first();
        message.id = u"m%1"_s.arg(next++);
        message.deviceId = u"peer-0"_s;
        work.source->state.messages.prepend(message);
        work.change();
    }
}
BENCHMARK(BM_NewMessageInTheOpenConversation)->Unit(benchmark::kMillisecond);

void BM_DeviceSeenAgain(benchmark::State &state)
{
    Workload work;
    int i = 0;
    for (auto _ : state) {
        // Yields indexes 1 to 199 and wraps from 199 back to 1, so the open device at index 0 is
        // never the one touched.
        RemoteDevice &device = work.source->state.devices[1 + (i++ % (kDevices - 1))];
        device.lastSeenAt = device.lastSeenAt.addSecs(1);
        work.change();
    }
}
BENCHMARK(BM_DeviceSeenAgain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
