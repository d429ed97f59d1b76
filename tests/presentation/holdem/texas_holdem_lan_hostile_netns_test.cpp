// A device that does not play fair against a real Hold'em host, each in its
// own network namespace: the host is a whole application controller with a
// table's state over it (holdem_peer), the hostile device guesses the
// table's password from many addresses with new identities, or takes the
// place of a seated device that went away (hostile_lan_peer), and a real
// device sits at the table.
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

    // The key the host lists for the device, or nothing.
    std::optional<QString> hostListedKey(const QString &deviceId)
    {
        const Json listed = host.command(Json{{"cmd", "device"}, {"id", deviceId}});
        if (!listed.contains("publicKey"))
            return std::nullopt;
        return listed["publicKey"].get<QString>();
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
        return isEvent(event, "table") && text(event, "status") == u"passwordGuessing";
    })) << host.log().toStdString();

    // While every guess waits, the seated device leaves and comes back at once.
    ASSERT_EQ(guest.command(Json{{"cmd", "leave"}})["ok"], true) << guest.log().toStdString();
    const qsizetype left = guest.process->lines().size();
    ASSERT_EQ(guest.command(join)["ok"], true) << guest.log().toStdString();
    EXPECT_TRUE(guestIsSeated(left)) << guest.log().toStdString();
}

// The seated device's program is killed mid-hand: the host shows it away.
// New identities from many addresses push it out of the host's device list,
// and a made-up identity under its id and with a key of its own is listed
// in its place and joins the table as it: the seat is held for the key it
// was taken with, so the impostor gets no answer, no seat and no card of the
// hand, pushed or pulled.
TEST_F(HoldemLanHostileNetns, ADeviceGoneFromTheListKeepsItsSeatAndCardsFromAnImpostorUnderItsId)
{
    const QStringList sources = net.addLinkLocalAddresses(1, 48);
    ASSERT_FALSE(sources.isEmpty()) << net.error().toStdString();
    ASSERT_EQ(host.command(Json{{"cmd", "host"}})["ok"], true) << host.log().toStdString();
    ASSERT_EQ(guest.command(Json{{"cmd", "join"}, {"host", host.id}})["ok"], true)
        << guest.log().toStdString();
    ASSERT_TRUE(guestIsSeated(0)) << guest.log().toStdString();
    ASSERT_EQ(host.command(Json{{"cmd", "start"}})["ok"], true) << host.log().toStdString();
    ASSERT_TRUE(guest.waitFor([](const Json &event) {
        return isEvent(event, "table") && text(event, "view") == u"snapshotTable" &&
               event.value("cards", 0) == 2;
    })) << guest.log().toStdString();

    guest.process->kill();
    const auto awayAtHost = [](const Json &event) {
        return isEvent(event, "table") && event.value("away", Json::array()).size() == 1 &&
               event["away"][0] == "player-2";
    };
    ASSERT_TRUE(host.waitFor(awayAtHost)) << host.log().toStdString();

    // Fresh identities from forty-eight addresses until the host has let the
    // silent device go from its list (it keeps a device heard lately).
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const Json flooded = hostile.command(
                Json{{"cmd", "identities"}, {"count", 96}, {"from", sources}, {"inFlight", 16}});
            return flooded.value("ok", false) && !hostListedKey(guest.id);
        },
        test::timeLeftInTest() - std::chrono::seconds(60)))
        << host.log().toStdString();
    // The impostor's sighting takes a place once one is free again.
    QString impostorKey;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const Json sighted = hostile.command(Json{{"cmd", "impersonate"}, {"id", guest.id}});
            impostorKey = text(sighted, "publicKey");
            return !impostorKey.isEmpty() && hostListedKey(guest.id) == impostorKey;
        },
        test::timeLeftInTest() - std::chrono::seconds(30)))
        << host.log().toStdString();
    ASSERT_NE(impostorKey, guest.publicKey);

    const Json stolen = hostile.command(Json{{"cmd", "steal"}});
    ASSERT_EQ(stolen["ok"], true) << stolen.dump();
    std::printf("an impostor joins under the away device's id: %s\n", stolen.dump().c_str());
    EXPECT_EQ(stolen["pulled"], "room");
    EXPECT_EQ(stolen["answer"], "no answer");
    EXPECT_EQ(stolen["cards"], 0);
    for (const Json &type : stolen["frames"])
        EXPECT_TRUE(type != "join-accepted" && type != "snapshot") << stolen.dump();
}

} // namespace
