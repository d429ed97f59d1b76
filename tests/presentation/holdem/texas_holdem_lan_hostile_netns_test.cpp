// A device that does not play fair against a real Hold'em host, each in its
// own network namespace: the host is a whole application controller with a
// table's state over it (holdem_peer), the hostile device guesses the
// table's password from many addresses with new identities
// (hostile_lan_peer), and a real device sits at the table.
#include "application/gamehub/lan_join_password_guard.h"
#include "support/controller_process.h"
#include "support/guessing.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

class HoldemLanHostileNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!net.isReady())
            GTEST_SKIP() << net.error().toStdString();
        for (auto [device, peer] : {std::pair{&host, 0}, std::pair{&guest, 2}}) {
            device->program = QStringLiteral(VANTREL_HOLDEM_PEER);
            ASSERT_TRUE(device->start(net, peer, net.peerFolder(peer) + u"/app"_s))
                << device->error.toStdString();
        }
        hostile.program = QStringLiteral(VANTREL_HOSTILE_LAN_PEER);
        ASSERT_TRUE(hostile.start(net, 1, net.peerFolder(1), {u"--address"_s, net.address(1)}))
            << hostile.error.toStdString();
        const QString endpoint = net.address(0) + u':' + QString::number(host.port);
        const Json target = hostile.command(Json{{"cmd", "target"}, {"endpoint", endpoint}});
        ASSERT_EQ(target["ok"], true) << target.dump();
    }

    // Seated at the host's table, as told after the line `from` of its output.
    bool guestIsSeated(qsizetype from)
    {
        qsizetype line = 0;
        return guest.waitFor([&](const Json &event) {
            return line++ >= from && isEvent(event, "table") &&
                   text(event, "view") == u"waitingForStart" && text(event, "pending").isEmpty();
        });
    }

    NetnsHarness net{3};
    ControllerProcess host;
    ControllerProcess guest;
    ControllerProcess hostile;
};

// Guessing the table's 4-digit password from many IPv6 link-local
// addresses, each guess with a new identity: past a few wrong passwords
// every further guess waits, longer each time; the host is told; the device
// seated before comes back at once meanwhile.
TEST_F(HoldemLanHostileNetns,
       GuessesFromManyAddressesAndKeysWaitLongerEachTimeButASeatedDeviceDoesNot)
{
    const QStringList sources = net.addLinkLocalAddresses(1, 48);
    const QStringList victim = net.addLinkLocalAddresses(0, 1);
    ASSERT_FALSE(sources.isEmpty() || victim.isEmpty()) << net.error().toStdString();
    ASSERT_EQ(host.command(Json{{"cmd", "host"}, {"password", "0300"}})["ok"], true)
        << host.log().toStdString();
    const Json join{{"cmd", "join"}, {"host", host.id}, {"password", "0300"}};
    ASSERT_EQ(guest.command(join)["ok"], true) << guest.log().toStdString();
    ASSERT_TRUE(guestIsSeated(0)) << guest.log().toStdString();

    const Json guessed = hostile.command(Json{{"cmd", "guess"},
                                              {"game", "texas-holdem"},
                                              {"seconds", 8},
                                              {"from", sources},
                                              {"to", victim.first()},
                                              {"port", host.port}});
    ASSERT_EQ(guessed["ok"], true) << guessed.dump();
    std::printf("a new address and identity per guess for 8 s: %s\n", guessed.dump().c_str());
    EXPECT_EQ(guessed["admitted"], false);
    expectGuessesWaitLongerEachTime(guessed, LanJoinPasswordGuard::freeTableFailures,
                                    "join_unavailable");
    EXPECT_TRUE(host.waitFor([](const Json &event) {
        return isEvent(event, "table") &&
               text(event, "status") == LanJoinPasswordGuard::guessedNotice();
    })) << host.log().toStdString();

    // While every guess waits, the seated device leaves and comes back at once.
    ASSERT_EQ(guest.command(Json{{"cmd", "leave"}})["ok"], true) << guest.log().toStdString();
    const qsizetype left = guest.process->lines().size();
    ASSERT_EQ(guest.command(join)["ok"], true) << guest.log().toStdString();
    EXPECT_TRUE(guestIsSeated(left)) << guest.log().toStdString();
}

} // namespace
