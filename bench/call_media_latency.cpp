// Call set-up time and mouth-to-ear latency of two call media sessions in one
// process on this machine's network: set-up runs from the offer to both
// sides connected, with candidates handed over as the call machines do; the
// latency runs from unmuting a test tone on one side to its first loud sample
// decoded on the other (Opus frame, network, jitter buffer and decoding).
//
//   call_media_latency [runs]
#include "infrastructure/media/webrtc_lan_call_media_session.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/call_media_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QString missing;
    if (!WebRtcLanCallMediaFactory::isAvailable(&missing)) {
        std::printf("GStreamer element missing: %s\n", qPrintable(missing));
        return 1;
    }
    QList<double> setups;
    QList<double> latencies;
    for (int run = 0; run < runs; ++run) {
        CallMediaPeer caller;
        CallMediaPeer callee;
        caller.open(LanCallKind::audio, 440);
        callee.open(LanCallKind::audio, 1000);
        await(caller.session->setMuted(true));
        QElapsedTimer setup;
        setup.start();
        if (!negotiate(caller, callee)) {
            std::printf("run %d: no connection\n", run + 1);
            continue;
        }
        setups.append(double(setup.elapsed()));
        // Let the jitter buffer settle on silence first.
        waitUntil([&] { return callee.meter->receivedSamples() > 48000; }, 20s);
        callee.meter->start();
        await(caller.session->setMuted(false));
        waitUntil([&] { return callee.meter->firstSoundMs().has_value(); }, 10s);
        if (const auto heard = callee.meter->firstSoundMs())
            latencies.append(double(*heard));
        await(caller.session->close());
        await(callee.session->close());
    }
    std::printf("call media set-up (offer to connected), median of %lld: %.0f ms\n",
                static_cast<long long>(setups.size()), median(setups));
    std::printf("mouth-to-ear latency (unmute to first decoded sample), median of %lld: %.0f ms\n",
                static_cast<long long>(latencies.size()), median(latencies));
    return 0;
}
