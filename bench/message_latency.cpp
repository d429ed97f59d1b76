// How long a text message takes to show on the other side: one copy
// (controller_peer) sends, another (dashboard_peer, with the sender's
// conversation open and the program's own message sound) shows it, each in its own network
// namespace. A message counts from the moment the send is asked for until the receiver's timeline
// holds it; the median and the worst of the run, the first few on their own
// (the first messages between two copies are the slow ones when something
// waits on the network), and the sender's own time to delivery.
//
//   message_latency [--messages N]
//
// Default: 100 messages, one after another. Needs root (namespaces).
#include "platform/json.h"
#include "support/json_lines.h"
#include "support/netns_harness.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

const QString controllerProgram = QStringLiteral(VANTREL_CONTROLLER_PEER);
const QString dashboardProgram = QStringLiteral(VANTREL_DASHBOARD_PEER);

double percentile(QList<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const auto index = qsizetype(std::ceil(share * double(values.size()))) - 1;
    return values.at(std::clamp<qsizetype>(index, 0, values.size() - 1));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption countOption(u"messages"_s, u"number of messages"_s, u"n"_s, u"100"_s);
    parser.addOption(countOption);
    parser.process(app);
    const int count = std::max(1, parser.value(countOption).toInt());

    NetnsHarness net;
    if (!net.isReady()) {
        std::fprintf(stderr, "network namespaces unavailable: %s\n", qPrintable(net.error()));
        return 2;
    }
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    NetnsProcess sender(net, 0, controllerProgram, {u"--data"_s, net.peerFolder(0) + u"/app"_s},
                        environment);
    // The receiver plays the message sound as the program does.
    NetnsProcess receiver(net, 1, dashboardProgram,
                          {u"--data"_s, net.peerFolder(1) + u"/app"_s, u"--host-sounds"_s},
                          environment);
    const auto senderReady = nextEvent(sender, "ready", std::chrono::seconds(30));
    const auto receiverReady = nextEvent(receiver, "ready", std::chrono::seconds(30));
    if (!senderReady || !receiverReady) {
        std::fprintf(stderr, "a copy did not start\n");
        return 1;
    }
    const std::string senderId = (*senderReady)["id"].get<std::string>();
    const std::string receiverId = (*receiverReady)["id"].get<std::string>();
    if (!nextEvent(sender, "device", std::chrono::seconds(30),
                   [&](const Json &event) { return event["id"] == receiverId; }) ||
        !nextEvent(receiver, "device", std::chrono::seconds(30),
                   [&](const Json &event) { return event["id"] == senderId; })) {
        std::fprintf(stderr, "the copies never saw each other\n");
        return 1;
    }
    receiver.writeLine(compactJson(Json{{"cmd", "select"}, {"device", senderId}}));
    if (!nextEvent(receiver, "result", std::chrono::seconds(30),
                   [](const Json &event) { return event["cmd"] == "select"; })) {
        std::fprintf(stderr, "the receiver did not open the conversation\n");
        return 1;
    }

    QList<double> shown;
    QList<double> delivered;
    for (int i = 0; i < count; ++i) {
        const QByteArray token =
            QStringLiteral("bench-message-%1.").arg(i, 4, 10, QChar(u'0')).toUtf8();
        const qsizetype earlierResults = sender.lines().size();
        QElapsedTimer clock;
        clock.start();
        sender.writeLine(compactJson(
            Json{{"cmd", "send"}, {"to", receiverId}, {"text", QString::fromUtf8(token)}}));
        if (!receiver.waitForLine(
                [&](const QByteArray &line) {
                    return line.contains(R"("event":"timeline")") && line.contains(token);
                },
                std::chrono::seconds(30))) {
            std::fprintf(stderr, "message %d never showed\n", i);
            return 1;
        }
        shown.append(double(clock.nsecsElapsed()) / 1e6);
        qsizetype index = 0;
        if (!sender.waitForLine(
                [&](const QByteArray &line) {
                    return index++ >= earlierResults && line.contains(R"("event":"result")") &&
                           line.contains(R"("cmd":"send")");
                },
                std::chrono::seconds(30))) {
            std::fprintf(stderr, "message %d was never confirmed\n", i);
            return 1;
        }
        delivered.append(double(clock.nsecsElapsed()) / 1e6);
    }

    std::printf("%d text messages, one after another, between two copies in two network "
                "namespaces (shown: in the receiver's open conversation)\n",
                count);
    std::printf("  shown:     median %7.1f ms, 90th %7.1f ms, worst %7.1f ms\n",
                percentile(shown, 0.5), percentile(shown, 0.9), percentile(shown, 1.0));
    std::printf("  delivered: median %7.1f ms, 90th %7.1f ms, worst %7.1f ms (the sender's "
                "result)\n",
                percentile(delivered, 0.5), percentile(delivered, 0.9), percentile(delivered, 1.0));
    std::printf("  first messages shown after:");
    for (qsizetype i = 0; i < std::min<qsizetype>(5, shown.size()); ++i)
        std::printf(" %.1f", shown.at(i));
    std::printf(" ms\n");
    sender.finish();
    receiver.finish();
    return 0;
}
