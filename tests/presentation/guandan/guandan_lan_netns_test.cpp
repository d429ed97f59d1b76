// Four devices in their own network namespaces, each a real application
// controller with the Guandan session screen: one hosts, three join as the
// hub joins a listed room, the table starts, the host's voice room brings
// the seated devices into one call that carries the host's tone, and the
// round is played to its score everywhere.
#include "support/await.h"
#include "support/controller_process.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

bool reachesPhase(ControllerProcess &peer, const char *phase)
{
    return peer.process->waitForLine(
        [&](const QByteArray &line) {
            const auto event = eventOf(line);
            return event && isEvent(*event, "table") && event->value("phase", "") == phase;
        },
        60s);
}

std::chrono::milliseconds remaining(const QDeadlineTimer &deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline.remainingTimeAsDuration());
}

} // namespace

TEST(GuandanLanNetns, FourDevicesSitAtOneTableTalkInItsVoiceRoomAndPlayARound)
{
    NetnsHarness net(4);
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    std::array<ControllerProcess, 4> peers;
    // Only the host sounds: the seated devices hear each other too, and a mix
    // of tones reads as none of them.
    const int tones[] = {440, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        peers[i].program = QStringLiteral(VANTREL_GUANDAN_PEER);
        ASSERT_TRUE(peers[i].start(net, i, net.peerFolder(i) + u"/app"_s,
                                   {u"--tone"_s, QString::number(tones[i])}))
            << peers[i].error.toStdString();
    }
    ControllerProcess &host = peers[0];
    for (int i = 1; i < 4; ++i) {
        ASSERT_TRUE(host.seesDevice(peers[i].id, net.address(i))) << host.log().toStdString();
        ASSERT_TRUE(peers[i].seesDevice(host.id, net.address(0))) << peers[i].log().toStdString();
    }
    const Json hosted = host.command(Json{{"cmd", "host"}});
    ASSERT_EQ(hosted["ok"], true) << host.log().toStdString();
    const QString room = text(hosted, "room");
    for (int i = 1; i < 4; ++i) {
        ASSERT_EQ(peers[i].command(Json{{"cmd", "join"}, {"room", room}, {"host", host.id}})["ok"],
                  true)
            << peers[i].log().toStdString();
        ASSERT_TRUE(peers[i].waitFor([&](const Json &event) {
            return isEvent(event, "table") && text(event, "room") == room &&
                   !text(event, "player").isEmpty() && event["players"].size() == size_t(i + 1);
        })) << peers[i].log().toStdString();
    }
    // Seats, then teams, then everyone ready: a new line-up asks for new
    // deal-seed commitments.
    const auto seesSeats = [](ControllerProcess &peer, int seated) {
        return peer.waitFor([&](const Json &event) {
            return isEvent(event, "table") && event["seated"] == seated;
        });
    };
    for (int i = 1; i < 4; ++i) {
        // Each takes a seat the others' are known to have left free.
        ASSERT_TRUE(seesSeats(peers[i], i)) << peers[i].log().toStdString();
        ASSERT_EQ(peers[i].command(Json{{"cmd", "sit"}})["ok"], true) << i;
        ASSERT_TRUE(seesSeats(host, i + 1))
            << host.log().toStdString() << "\n--- the device that sat:\n"
            << peers[i].log().toStdString();
    }
    ASSERT_EQ(host.command(Json{{"cmd", "team"}})["ok"], true) << host.log().toStdString();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(peers[i].command(Json{{"cmd", "ready"}})["ok"], true) << i;
    for (auto &peer : peers)
        ASSERT_TRUE(reachesPhase(peer, "playing")) << peer.log().toStdString();

    // The host starts the table's call; the seated devices join it on their own.
    EXPECT_TRUE(host.waitFor([&](const Json &event) {
        if (!isEvent(event, "groupCall"))
            return false;
        for (int i = 1; i < 4; ++i) {
            if (event["peers"].value(peers[i].id.toStdString(), "") != "active")
                return false;
        }
        return true;
    })) << host.log().toStdString();
    // Each later wait shares one bound with the others of its step, so a step
    // that never comes fails with the logs well within the test's time limit.
    const QDeadlineTimer heard(ControllerProcess::bound(30s));
    for (int i = 1; i < 4; ++i)
        // hears() grows what it is given by the slowdown itself.
        EXPECT_TRUE(peers[i].hears(440, remaining(heard) / sanitizerSlowdown))
            << peers[i].log().toStdString();

    for (auto &peer : peers)
        ASSERT_EQ(peer.command(Json{{"cmd", "delegate"}})["ok"], true);
    const QDeadlineTimer played(ControllerProcess::bound(60s));
    for (auto &peer : peers) {
        EXPECT_TRUE(peer.process->waitForLine(
            [&](const QByteArray &line) {
                const auto event = eventOf(line);
                return event && isEvent(*event, "table") && event->value("rounds", 0) == 1;
            },
            remaining(played)))
            << peer.log().toStdString();
    }
}
