// Discovery services in separate network namespaces, each in its own process,
// finding each other over a veth pair.
#include "support/netns_avahi.h"
#include "support/netns_harness.h"

#include "platform/json.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// The build passes the program's path in as a macro. Each test starts it as a separate process
// inside a namespace.
const QString peerProgram = QStringLiteral(VANTREL_DISCOVERY_PEER);

// Makes a test for one output line of a peer. The arguments are captured by copy, so the returned
// function may outlive them. An empty instance matches whichever run is reported.
std::function<bool(const QByteArray &)> deviceLine(const QString &id, const QString &host,
                                                   const QString &instance = {})
{
    return [=](const QByteArray &line) {
        // Peers also print plain lines such as "ready", which must not reach the JSON parser.
        if (!line.startsWith('{'))
            return false;
        const Json json = parseJson(line);
        return json["id"].get<QString>() == id && json["host"].get<QString>() == host &&
               (instance.isEmpty() || json["instanceId"].get<QString>() == instance);
    };
}

// Compares only the beginning, because the line goes on with "broadcast=1" or "broadcast=0".
bool isReady(const QByteArray &line)
{
    return line.startsWith("ready");
}

// Looks through the lines received so far and does not wait, so a false result means something
// only once announcements are known to have travelled.
bool linesMention(const NetnsProcess &process, const QString &id)
{
    for (const QByteArray &line : process.lines()) {
        if (line.startsWith('{') && parseJson(line)["id"].get<QString>() == id)
            return true;
    }
    return false;
}

} // namespace

TEST(MdnsDiscoveryNetns, TwoCopiesFindEachOtherWithinOneAnnouncementPeriod)
{
    NetnsHarness net;
    // Without working namespaces the test is skipped and not failed.
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    NetnsProcess a(net, 0, peerProgram,
                   {u"--id"_s, u"peer-a"_s, u"--instance"_s, u"run-a"_s, u"--port"_s, u"41001"_s,
                    u"--code"_s, u"0420"_s});
    NetnsProcess b(net, 1, peerProgram,
                   {u"--id"_s, u"peer-b"_s, u"--instance"_s, u"run-b"_s, u"--port"_s, u"41002"_s});
    // Both peers must be up before the time limits for finding each other begin.
    ASSERT_TRUE(a.waitForLine(isReady)) << a.standardError().toStdString();
    ASSERT_TRUE(b.waitForLine(isReady)) << b.standardError().toStdString();
    // The 1 says that the broadcast channel is in use; with the port blocked, the next test
    // expects 0.
    EXPECT_TRUE(a.lines().contains("ready broadcast=1"));

    ASSERT_TRUE(a.waitForLine(deviceLine(u"peer-b"_s, net.address(1)), std::chrono::seconds(5)));
    ASSERT_TRUE(b.waitForLine(
        [&](const QByteArray &line) {
            // Comes first because it also turns away lines that are not JSON, which the parser
            // below could not take.
            if (!deviceLine(u"peer-a"_s, net.address(0))(line))
                return false;
            const Json json = parseJson(line);
            // The port travels as a number but the group code as text, so the leading zero of
            // "0420" survives.
            return json["port"] == 41001 && json["ftfCode"] == "0420";
        },
        std::chrono::seconds(5)));
    // Each hears its own announcements on both channels and drops them.
    EXPECT_FALSE(linesMention(a, u"peer-a"_s));
    // By now each side has found the other, so both have certainly announced themselves, and an
    // own announcement let through could have shown up.
    EXPECT_FALSE(linesMention(b, u"peer-b"_s));
    EXPECT_EQ(a.finish(), 0);
    EXPECT_EQ(b.finish(), 0);
}

// With the broadcast port taken on both sides, mDNS alone carries the
// announcements; two runs of one identity see each other as devices.
TEST(MdnsDiscoveryNetns, MdnsAloneWhenTheBroadcastPortIsTaken)
{
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    // Both sides share the id, so only the instance tells them apart, and the line checks below
    // name it for that reason.
    const QStringList common{u"--id"_s, u"same-identity"_s, u"--block-broadcast"_s};
    NetnsProcess a(net, 0, peerProgram, common + QStringList{u"--instance"_s, u"run-1"_s});
    NetnsProcess b(net, 1, peerProgram, common + QStringList{u"--instance"_s, u"run-2"_s});
    ASSERT_TRUE(a.waitForLine(isReady)) << a.standardError().toStdString();
    ASSERT_TRUE(b.waitForLine(isReady)) << b.standardError().toStdString();
    EXPECT_TRUE(a.lines().contains("ready broadcast=0"));
    EXPECT_TRUE(a.waitForLine(deviceLine(u"same-identity"_s, net.address(1), u"run-2"_s)));
    EXPECT_TRUE(b.waitForLine(deviceLine(u"same-identity"_s, net.address(0), u"run-1"_s)));
}

// Different mDNS ports keep mDNS apart: only the broadcast reaches the other side.
TEST(MdnsDiscoveryNetns, BroadcastAloneWhenMdnsDoesNotMeet)
{
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    // 5353 is the standard mDNS port. With the other side on 5354, neither hears the other's
    // multicast queries or answers, and a device found must have come by broadcast.
    NetnsProcess a(net, 0, peerProgram, {u"--id"_s, u"peer-a"_s, u"--mdns-port"_s, u"5353"_s});
    NetnsProcess b(net, 1, peerProgram, {u"--id"_s, u"peer-b"_s, u"--mdns-port"_s, u"5354"_s});
    ASSERT_TRUE(a.waitForLine(isReady)) << a.standardError().toStdString();
    ASSERT_TRUE(b.waitForLine(isReady)) << b.standardError().toStdString();
    EXPECT_TRUE(a.waitForLine(deviceLine(u"peer-b"_s, net.address(1))));
    EXPECT_TRUE(b.waitForLine(deviceLine(u"peer-a"_s, net.address(0))));
}

// Thousands of malformed datagrams on both channels, then a real announcement:
// the listener survives the flood and still finds the device.
TEST(MdnsDiscoveryNetns, FloodOfMalformedDatagramsIsDropped)
{
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    // The listener must be ready before the flooder starts, or part of the flood would pass before
    // anyone hears it.
    NetnsProcess a(net, 0, peerProgram, {u"--id"_s, u"listener"_s});
    ASSERT_TRUE(a.waitForLine(isReady)) << a.standardError().toStdString();
    NetnsProcess b(net, 1, peerProgram, {u"--id"_s, u"flooder"_s, u"--flood"_s, u"4000"_s});
    ASSERT_TRUE(b.waitForLine(isReady)) << b.standardError().toStdString();
    // Finding the real device after the flood shows that reading goes on. The long message puts
    // both sides' output into the failure report.
    EXPECT_TRUE(a.waitForLine(deviceLine(u"flooder"_s, net.address(1))))
        << a.lines().join('\n').toStdString() << a.standardError().toStdString() << "running "
        << a.isRunning() << " flooder: " << b.lines().join('\n').toStdString()
        << b.standardError().toStdString();
    // Checked separately, as the process could still have died after printing the device's line.
    EXPECT_TRUE(a.isRunning());
    // The flood's own well-formed responses (id "flood", port 1) may pass;
    // its port-70000 broadcasts never do.
    for (const QByteArray &line : a.lines()) {
        if (line.startsWith('{')) {
            // The highest port is 65535, so a device line with 70000 would mean that a broadcast
            // got past the range check.
            EXPECT_NE(parseJson(line)["port"], 70000);
        }
    }
    EXPECT_EQ(a.finish(), 0);
}

// A system mDNS responder's browser, in one namespace on a private D-Bus,
// resolves the service announced from the other namespace.
TEST(MdnsDiscoveryNetns, AvahiBrowseResolvesOurService)
{
    // An empty text means that the needed tools are there; otherwise it becomes the reason for
    // skipping.
    if (const QString missing = NetnsAvahi::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    // Avahi runs in namespace 0 and the peer in namespace 1, so what it resolves must have crossed
    // the veth pair.
    NetnsAvahi avahi(net, 0);
    ASSERT_TRUE(avahi.isReady()) << avahi.error().toStdString();

    NetnsProcess peer(net, 1, peerProgram,
                      {u"--id"_s, u"0123456789abcdef"_s, u"--instance"_s, u"run-b"_s, u"--name"_s,
                       u"Peer B"_s, u"--port"_s, u"41002"_s});
    ASSERT_TRUE(peer.waitForLine(isReady)) << peer.standardError().toStdString();

    const auto browse = avahi.browse(u"_vantrel._tcp"_s);
    // The names are cut from the id "0123456789abcdef": the service name takes its first 8
    // characters, "01234567", and the host name its first 12, "0123456789ab".
    const QByteArray expected = "Vantrel-01234567;_vantrel._tcp;local;vantrel-0123456789ab.local;" +
                                net.address(1).toUtf8() + ";41002;";
    EXPECT_TRUE(browse->waitForLine([&](const QByteArray &line) {
        // A line beginning with "=" is a resolved entry, with address, port and TXT texts; one
        // that was merely seen begins with "+". The TXT entries stand in quotes, which the
        // comparison includes.
        return line.startsWith("=;eth0;IPv4;") && line.contains(expected) &&
               line.contains("\"name=Peer B\"") && line.contains("\"instanceId=run-b\"");
    })) << browse->lines().join('\n').toStdString()
        << browse->standardError().toStdString();
}
