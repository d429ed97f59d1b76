// Call set-up time and mouth-to-ear latency of two call media sessions in one
// process on this machine's network: set-up runs from the offer to both
// sides connected, with candidates handed over as the call machines do; the
// latency runs from unmuting a test tone on one side to its first loud sample
// decoded on the other (Opus frame, network, jitter buffer and decoding).
// When network namespaces can be made (root), it also times whole calls
// between two controller_peer processes in two namespaces: from the invite to
// both sides active, with the callee accepting as soon as it rings.
//
//   call_media_latency [runs]
#include "infrastructure/media/webrtc_lan_call_media_session.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/call_media_fixture.h"
#include "support/controller_process.h"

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

// Invite to active on both sides between two controllers in namespaces.
QList<double> controllerCallSetups(int runs)
{
    QList<double> setups;
    NetnsHarness net;
    if (!net.isReady()) {
        std::printf("controller calls skipped: %s\n", qPrintable(net.error()));
        return setups;
    }
    ControllerProcess a;
    ControllerProcess b;
    if (!a.start(net, 0, net.peerFolder(0) + QStringLiteral("/app"),
                 {QStringLiteral("--tone"), QStringLiteral("440")}) ||
        !b.start(net, 1, net.peerFolder(1) + QStringLiteral("/app"),
                 {QStringLiteral("--tone"), QStringLiteral("1000")}) ||
        !a.seesDevice(b.id, net.address(1))) {
        std::printf("controller calls skipped: the peers did not start\n");
        return setups;
    }
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer setup;
        setup.start();
        const Json placed = a.command(Json{{"cmd", "call"}, {"to", b.id}, {"kind", "audio"}});
        if (placed["ok"] != true || !b.waitForCall("ringing") ||
            b.command(Json{{"cmd", "accept"}})["ok"] != true || !a.waitForCall("active") ||
            !b.waitForCall("active")) {
            std::printf("controller call %d did not become active\n", run + 1);
            break;
        }
        setups.append(double(setup.elapsed()));
        a.command(Json{{"cmd", "end"}});
        b.waitForCall("none");
    }
    return setups;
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
    const QList<double> calls = controllerCallSetups(runs);
    if (!calls.isEmpty())
        std::printf("call set-up between controllers (invite to active on both sides), median of "
                    "%lld: %.0f ms\n",
                    static_cast<long long>(calls.size()), median(calls));
    return 0;
}
