// A device that does not play fair against a whole controller's HTTP
// service, each in its own network namespace, from as many IPv6 link-local
// addresses (and identities) as it likes: it guesses the receive PIN, holds
// the service's budgets with bodies that come slowly, and sends frames that
// would take a great deal of memory to read. A device the victim knows (it
// wrote to it) talks to it meanwhile. The victim's memory and threads are
// read before and after and printed.
#include "infrastructure/http/http_server.h"
#include "infrastructure/peer/transfer/transfer_receiver.h"
#include "support/controller_process.h"
#include "support/guessing.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct Stats
{
    qint64 rssKiB = 0;
    qint64 peakKiB = 0;
    qint64 threads = 0;
};

// With `resetPeak` the next peak counts from then on.
Stats statsOf(ControllerProcess &peer, bool resetPeak = false)
{
    const Json answer = peer.command(Json{{"cmd", "stats"}, {"resetPeak", resetPeak}});
    return {answer.value("rssKiB", qint64(0)), answer.value("peakKiB", qint64(0)),
            answer.value("threads", qint64(0))};
}

void report(const char *what, const Stats &before, const Stats &after)
{
    std::printf("%s: rss %lld -> %lld MiB, peak %lld MiB, threads %lld -> %lld\n", what,
                before.rssKiB / 1024, after.rssKiB / 1024, after.peakKiB / 1024, before.threads,
                after.threads);
}

class ServiceHostileNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!net.isReady())
            GTEST_SKIP() << net.error().toStdString();
        ASSERT_TRUE(victim.start(net, 0, net.peerFolder(0) + u"/app"_s, {u"--accept-all"_s}))
            << victim.error.toStdString();
        ASSERT_TRUE(known.start(net, 2, net.peerFolder(2) + u"/app"_s))
            << known.error.toStdString();
        hostile.program = QStringLiteral(VANTREL_HOSTILE_LAN_PEER);
        ASSERT_TRUE(hostile.start(net, 1, net.peerFolder(1), {u"--address"_s, net.address(1)}))
            << hostile.error.toStdString();
        const QString endpoint = net.address(0) + u':' + QString::number(victim.port);
        const Json target = hostile.command(Json{{"cmd", "target"}, {"endpoint", endpoint}});
        ASSERT_EQ(target["ok"], true) << target.dump();
        sources = net.addLinkLocalAddresses(1, 48);
        victimAddress = net.addLinkLocalAddresses(0, 1).value(0);
        ASSERT_FALSE(sources.isEmpty() || victimAddress.isEmpty()) << net.error().toStdString();

        // The victim wrote to the known device, and the known device answered.
        ASSERT_TRUE(victim.seesDevice(known.id, net.address(2))) << victim.log().toStdString();
        ASSERT_TRUE(known.seesDevice(victim.id, net.address(0))) << known.log().toStdString();
        ASSERT_EQ(send(victim, known, u"hello"_s)["ok"], true) << victim.log().toStdString();
        ASSERT_EQ(send(known, victim, u"hello back"_s)["ok"], true) << known.log().toStdString();
        ASSERT_TRUE(victim.hasMessage(u"hello back"_s, known.id, false));
    }

    static Json send(ControllerProcess &from, const ControllerProcess &to, const QString &text)
    {
        return from.command(Json{{"cmd", "send"}, {"to", to.id}, {"text", text}});
    }

    // The hostile device's command, sent from its addresses to the victim's.
    Json fromEverywhere(Json command, int addresses,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        command["from"] = sources.mid(0, addresses);
        command["to"] = victimAddress;
        command["port"] = victim.port;
        return hostile.command(command, timeout);
    }

    NetnsHarness net{3};
    ControllerProcess victim;
    ControllerProcess known;
    ControllerProcess hostile;
    QStringList sources;
    QString victimAddress;
};

// Receive PINs guessed from 48 addresses, each offer from a new identity:
// past a few wrong ones every further guess waits, longer each time; the
// user is told; the device the user knows sends its file meanwhile.
TEST_F(ServiceHostileNetns, PinGuessesFromManyAddressesAndKeysWaitLongerEachTime)
{
    ASSERT_EQ(victim.command(Json{{"cmd", "requirePin"}, {"pin", "4711"}})["ok"], true);
    const Json guessed = fromEverywhere(Json{{"cmd", "pin"}, {"seconds", 8}}, 48);
    ASSERT_EQ(guessed["ok"], true) << guessed.dump();
    std::printf("a new address and identity per PIN for 8 s: %s\n", guessed.dump().c_str());
    expectGuessesWaitLongerEachTime(guessed, TransferReceiver::freePinFailures,
                                    "receive_pin_locked");
    EXPECT_EQ(guessed["reasons"].value("accepted", 0), 0) << guessed.dump();
    EXPECT_TRUE(victim.waitFor([](const Json &event) { return isEvent(event, "pinGuessed"); }))
        << victim.log().toStdString();

    // A device the user trusts gives no PIN and does not wait.
    const QString file = net.peerFolder(2) + u"/notes.txt"_s;
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write("notes") == 5);
    out.close();
    const Json sent = known.command(Json{{"cmd", "sendFile"}, {"to", victim.id}, {"file", file}});
    EXPECT_EQ(sent.value("status", ""), "completed") << sent.dump() << known.log().toStdString();
}

// Three addresses declare 16 + 16 + 8 MiB on a frame route and eight more
// seventeen bodies of 256 KiB each, every one fed a little at a time: the
// device the victim knows still gets its messages through.
TEST_F(ServiceHostileNetns, BodiesHeldFromManyAddressesLeaveAKnownDevicesMessageThrough)
{
    const Stats before = statsOf(victim);
    const Json large = fromEverywhere(Json{{"cmd", "hold"},
                                           {"path", "/texas-holdem/frame"},
                                           {"bodies", {16 << 20, 16 << 20, 8 << 20}},
                                           {"bytesPerSecond", 1300}},
                                      3);
    ASSERT_EQ(large["ok"], true) << large.dump();
    Json small = Json{{"cmd", "hold"},
                      {"path", "/werewolf/frame"},
                      {"bodies", std::vector<int>(17, 256 << 10)},
                      {"bytesPerSecond", 1300}};
    small["from"] = sources.mid(3, 8);
    small["to"] = victimAddress;
    small["port"] = victim.port;
    const Json smallHeld = hostile.command(small);
    ASSERT_EQ(smallHeld["ok"], true) << smallHeld.dump();
    std::printf("held: %s and %s\n", large.dump().c_str(), smallHeld.dump().c_str());
    // What others may hold is full: a stranger's small body is refused.
    ASSERT_GT(smallHeld.value("refused", 0), 0) << smallHeld.dump();

    for (const QString &text : {u"through the held bodies"_s, u"and once more"_s}) {
        EXPECT_EQ(send(known, victim, text)["ok"], true) << known.log().toStdString();
        EXPECT_TRUE(victim.hasMessage(text, known.id, false)) << victim.log().toStdString();
    }
    const Stats during = statsOf(victim);
    ASSERT_EQ(hostile.command(Json{{"cmd", "release"}})["ok"], true);
    const Stats after = statsOf(victim);
    report("bodies held", before, during);
    report("bodies released", before, after);
}

// Frames that take many times their length once read, all at once from
// several addresses: eight of 15 MiB of empty objects; six sealed ones of
// three million empty texts, each from a new identity (the values of a
// sealed frame are read only once it is opened); then two dozen sealed ones
// of 400,000 empty texts from six addresses, each small enough to be read.
// Reading them takes no more than the body budget (their bodies and values
// together) and what their texts' copies take beside it, and it is given
// back.
TEST_F(ServiceHostileNetns, FramesOfManyValuesTakeNoMoreThanTheBodyBudgetAndGiveItBack)
{
    struct Case
    {
        const char *what;
        Json command;
        int addresses;
    };
    const Case cases[] = {
        {"eight frames of empty objects",
         Json{{"cmd", "frames"}, {"path", "/guandan/frame"}, {"count", 8}, {"bytes", 15 << 20}}, 4},
        {"six sealed frames of three million empty texts",
         Json{{"cmd", "frames"},
              {"path", "/werewolf/frame"},
              {"sealed", true},
              {"value", R"("")"},
              {"count", 6},
              {"bytes", 9'500'000}},
         3},
        {"24 sealed frames of 400,000 empty texts",
         Json{{"cmd", "frames"},
              {"path", "/werewolf/frame"},
              {"sealed", true},
              {"value", R"("")"},
              {"count", 24},
              {"bytes", 1'200'000}},
         6},
    };
    for (const Case &sent : cases) {
        const Stats before = statsOf(victim, true);
        QElapsedTimer clock;
        clock.start();
        const Json answered = fromEverywhere(sent.command, sent.addresses, 90s);
        std::printf("%s: %lld ms\n", sent.what, clock.elapsed());
        ASSERT_EQ(answered["ok"], true) << sent.what << ' ' << answered.dump();
        std::printf("%s answered: %s\n", sent.what, answered["statuses"].dump().c_str());
        const Stats peak = statsOf(victim);
        Stats after = peak;
        if (test::residentMemoryIsTheProcesssOwn) {
            EXPECT_LT(peak.peakKiB, before.rssKiB + 2 * HttpServer::maxHeldBodyBytes / 1024)
                << sent.what;
            // Freed memory goes back to the system shortly after.
            EXPECT_TRUE(waitUntil(
                [&] {
                    after = statsOf(victim);
                    return after.rssKiB < before.rssKiB + 64 * 1024;
                },
                10s))
                << sent.what;
        }
        report(sent.what, before, after);
        EXPECT_LT(after.threads, before.threads + 8) << sent.what;
    }
    // The service still answers a known device.
    EXPECT_EQ(send(known, victim, u"still here"_s)["ok"], true) << known.log().toStdString();
}

} // namespace
