// Calls between whole controllers in separate network namespaces: each is its
// own process with a test tone for a microphone and a meter for a speaker,
// and the link between them can be cut for real.
#include "support/controller_process.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The newest call event the peer printed.
Json lastCall(const ControllerProcess &peer)
{
    const QList<QByteArray> &lines = peer.process->lines();
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const auto event = eventOf(*it);
        if (event && isEvent(*event, "call"))
            return *event;
    }
    return Json::object();
}

// Runs the event loop for exactly this long: the length of a cut is what is
// tested, so unlike the waits for a condition it never grows in a slower build.
void hold(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

void setLink(const NetnsHarness &net, int peer, bool up)
{
    const ProcessResult result =
        net.run(peer, u"ip"_s, {u"link"_s, u"set"_s, u"eth0"_s, up ? u"up"_s : u"down"_s});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
}

struct CallPair
{
    NetnsHarness net;
    ControllerProcess a;
    ControllerProcess b;

    bool start()
    {
        if (!a.start(net, 0, net.peerFolder(0) + u"/app"_s, {u"--tone"_s, u"440"_s}) ||
            !b.start(net, 1, net.peerFolder(1) + u"/app"_s, {u"--tone"_s, u"1000"_s}))
            return false;
        return a.seesDevice(b.id, net.address(1)) && b.seesDevice(a.id, net.address(0));
    }

    bool connect()
    {
        if (a.command(Json{{"cmd", "call"}, {"to", b.id}, {"kind", "audio"}})["ok"] != true)
            return false;
        if (!b.waitForCall("ringing"))
            return false;
        if (b.command(Json{{"cmd", "accept"}})["ok"] != true)
            return false;
        return a.waitForCall("active") && b.waitForCall("active");
    }
};

} // namespace

TEST(CallsNetns, AnAudioCallCarriesEachSidesToneAndSurvivesAShortCut)
{
    CallPair pair;
    if (!pair.net.isReady())
        GTEST_SKIP() << pair.net.error().toStdString();
    ASSERT_TRUE(pair.start()) << pair.a.log().toStdString() << pair.b.log().toStdString();
    ASSERT_TRUE(pair.connect()) << pair.a.log().toStdString() << "\n---\n"
                                << pair.b.log().toStdString();
    EXPECT_TRUE(pair.b.hears(440)) << pair.b.log().toStdString();
    EXPECT_TRUE(pair.a.hears(1000)) << pair.a.log().toStdString();

    // Four seconds without a link (long enough to be noticed, shorter than the
    // six that fail a call), then the link is back: the call goes on.
    setLink(pair.net, 1, false);
    hold(4s);
    setLink(pair.net, 1, true);
    hold(8s);
    EXPECT_EQ(lastCall(pair.a).value("status", ""), "active") << pair.a.log().toStdString();
    EXPECT_EQ(lastCall(pair.b).value("status", ""), "active") << pair.b.log().toStdString();
    // The cut was noticed, and so was the return.
    QStringList states;
    for (const QByteArray &line : pair.b.process->lines()) {
        const auto event = eventOf(line);
        if (event && isEvent(*event, "callDiagnostic") &&
            text(*event, "name").startsWith(u"media.ice_state."_s))
            states.append(text(*event, "name").mid(16));
    }
    const qsizetype cutAt = states.indexOf(u"disconnected"_s);
    EXPECT_GE(cutAt, 0) << states.join(u' ').toStdString();
    EXPECT_GT(states.indexOf(u"connected"_s, cutAt), cutAt) << states.join(u' ').toStdString();
    EXPECT_TRUE(pair.b.hears(440));

    EXPECT_EQ(pair.a.command(Json{{"cmd", "end"}})["ok"], true);
    EXPECT_TRUE(pair.b.waitForCall("none")) << pair.b.log().toStdString();
}

TEST(CallsNetns, ALinkCutLongerThanSixSecondsFailsTheCall)
{
    CallPair pair;
    if (!pair.net.isReady())
        GTEST_SKIP() << pair.net.error().toStdString();
    ASSERT_TRUE(pair.start()) << pair.a.log().toStdString() << pair.b.log().toStdString();
    ASSERT_TRUE(pair.connect()) << pair.a.log().toStdString() << "\n---\n"
                                << pair.b.log().toStdString();
    // The media flows first: a cut while ICE still checks is not a disconnection.
    ASSERT_TRUE(pair.b.hears(440)) << pair.b.log().toStdString();
    QElapsedTimer cut;
    cut.start();
    setLink(pair.net, 1, false);
    EXPECT_TRUE(pair.a.waitForCall("failed", 40s)) << pair.a.log().toStdString();
    // The link went quiet, was reported disconnected, and failed six seconds later.
    EXPECT_GE(cut.elapsed(), 6000);
    EXPECT_TRUE(QString::fromStdString(lastCall(pair.a).value("message", ""))
                    .startsWith(u"Bad state: WebRTC "_s))
        << lastCall(pair.a).dump();
    EXPECT_TRUE(pair.b.waitForCall("failed", 40s)) << pair.b.log().toStdString();
    setLink(pair.net, 1, true);
}

// A group call of three across namespaces: the host's two seated players
// join by themselves and hear the host.
TEST(CallsNetns, AGroupCallOfThreeHearsTheHost)
{
    NetnsHarness net(3);
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    std::array<ControllerProcess, 3> peers;
    // Only the host sounds: the players may hear each other too, and a mix
    // of tones reads as none of them.
    const int tones[] = {440, 0, 0};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(peers[i].start(net, i, net.peerFolder(i) + u"/app"_s,
                                   {u"--tone"_s, QString::number(tones[i])}))
            << peers[i].error.toStdString();
    ControllerProcess &host = peers[0];
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(host.seesDevice(peers[i].id, net.address(i))) << host.log().toStdString();
        ASSERT_EQ(peers[i].command(
                      Json{{"cmd", "voiceRoom"}, {"room", "table-1"}, {"host", host.id}})["ok"],
                  true);
    }
    const Json targets = Json::array({Json{{"id", peers[1].id}, {"participant", "seat-2"}},
                                      Json{{"id", peers[2].id}, {"participant", "seat-3"}}});
    ASSERT_EQ(host.command(Json{{"cmd", "groupCall"},
                                {"callId", "voice-1"},
                                {"room", "table-1"},
                                {"participant", "seat-1"},
                                {"targets", targets}})["ok"],
              true)
        << host.log().toStdString();
    EXPECT_TRUE(host.waitFor([&](const Json &event) {
        return isEvent(event, "groupCall") &&
               event["peers"].value(peers[1].id.toStdString(), "") == "active" &&
               event["peers"].value(peers[2].id.toStdString(), "") == "active";
    })) << host.log().toStdString();
    EXPECT_TRUE(peers[1].hears(440)) << peers[1].log().toStdString();
    EXPECT_TRUE(peers[2].hears(440)) << peers[2].log().toStdString();
}
