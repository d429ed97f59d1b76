// A LAN where one device makes up new devices by the thousand: identity
// requests with fresh ids, first from its own address, then from forty more
// addresses it takes on. The person whose program hears them has a device it
// trusts (which also writes to it) and opens a Drawing Telephone LAN room from
// the Game Center in the middle of it: the program keeps a bounded list with
// the trusted device on it, keeps answering identity requests and the trusted
// device's messages, and its memory and threads are printed before the flood,
// after it and with the room open. With the Game Center open (it asks every
// listed device for its tables), the program's open files stay bounded and
// the made-up devices leave once they are no longer heard.
#include "application/transfer_app_controller/device_registry.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "domain/core/app_settings.h"
#include "infrastructure/http/http_server.h"
#include "platform/file_system.h"
#include "support/controller_process.h"
#include "support/program_peers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <cstdio>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString crowdedSketchScreen = u"drawing-telephone-game-screen"_s;

struct Stats
{
    qint64 rssKiB = 0;
    qint64 threads = 0;
    qsizetype devices = 0;
    qint64 files = 0;
};

Stats statsOf(ProgramPeer &program)
{
    const Json answer = program.command(Json{{"cmd", "stats"}});
    return {answer.value("rssKiB", qint64(0)), answer.value("threads", qint64(0)),
            answer.contains("devices") ? qsizetype(answer["devices"].size()) : 0,
            answer.value("files", qint64(0))};
}

bool lists(ProgramPeer &program, const QString &deviceId)
{
    const Json answer = program.command(Json{{"cmd", "stats"}});
    for (const Json &id : answer.value("devices", Json::array())) {
        if (id == deviceId.toStdString())
            return true;
    }
    return false;
}

// The program's first settings, as they are after the person trusted `trusted`.
void writeSettingsTrusting(const QString &home, const TrustedDevice &trusted)
{
    AppSettings settings;
    settings.languageCode = u"en"_s;
    settings.receiveDirectoryPath = home + u"/received"_s;
    settings.bluetoothDiscoveryEnabled = false;
    settings.trustedDevices = {trusted};
    const QString folder = home + u"/.local/share/vantrel"_s;
    QDir().mkpath(folder);
    writeFileAtomically(folder + u"/settings.json"_s, indentedJson(settings.toJson()));
}

} // namespace

TEST(CrowdedLanScenario, ASightingFloodLeavesABoundedListAndARoomThatAnswers)
{
    NetnsHarness net(3);
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    ControllerProcess trusted;
    ASSERT_TRUE(trusted.start(net, 2, net.peerFolder(2) + u"/app"_s))
        << trusted.error.toStdString();
    TrustedDevice record;
    record.id = trusted.id;
    record.name = u"Trusted"_s;
    record.platform = u"linux"_s;
    record.publicKey = trusted.publicKey;
    record.host = net.address(2);
    record.port = trusted.port;
    record.firstTrustedAt = record.lastSeenAt = QDateTime::currentDateTimeUtc();
    writeSettingsTrusting(net.peerFolder(0) + u"/home"_s, record);

    ProgramPeer host(net, 0, scenarioPrograms());
    ASSERT_TRUE(host.start()) << host.error().toStdString();
    ASSERT_TRUE(host.seesDevice(trusted.id)) << host.logTail().toStdString();
    ASSERT_TRUE(trusted.seesDevice(host.id(), net.address(0))) << trusted.log().toStdString();
    const auto say = [&](const QString &text) {
        return trusted.command(Json{{"cmd", "send"}, {"to", host.id()}, {"text", text}});
    };
    ASSERT_EQ(say(u"before the crowd"_s)["ok"], true) << trusted.log().toStdString();

    ControllerProcess hostile;
    hostile.program = QStringLiteral(VANTREL_HOSTILE_LAN_PEER);
    ASSERT_TRUE(hostile.start(net, 1, net.peerFolder(1), {u"--address"_s, net.address(1)}))
        << hostile.error.toStdString();
    const QString endpoint = net.address(0) + u':' + QString::number(host.port());
    Json addresses = Json::array();
    for (int i = 0; i < 40; ++i) {
        const QString address = u"10.231.0.%1"_s.arg(100 + i);
        const ProcessResult added =
            net.run(1, u"ip"_s, {u"addr"_s, u"add"_s, address + u"/24"_s, u"dev"_s, u"eth0"_s});
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        addresses.push_back(address);
    }
    const Stats before = statsOf(host);
    const Json target = hostile.command(Json{{"cmd", "target"}, {"endpoint", endpoint}});
    ASSERT_EQ(target["ok"], true) << target.dump();

    // Fresh ids from the hostile device's own address, then from forty.
    int sent = 0;
    for (int round = 0; round < 15; ++round) {
        Json command{{"cmd", "identities"}, {"count", 100}, {"inFlight", 16}};
        if (round >= 3)
            command["from"] = addresses;
        const Json flooded = hostile.command(command);
        ASSERT_EQ(flooded["ok"], true) << flooded.dump();
        sent += 100;
    }
    const Stats flooded = statsOf(host);
    std::printf("%d identity requests with fresh ids: %lld devices listed\n", sent,
                qlonglong(flooded.devices));
    EXPECT_LE(flooded.devices, DeviceRegistry::unknownDeviceLimit + 1);
    EXPECT_TRUE(lists(host, trusted.id));

    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));
    ASSERT_TRUE(host.click(u"game-home-open-drawing_telephone"_s));
    ASSERT_TRUE(host.click(u"drawing-telephone-create-lan-room"_s));
    ASSERT_TRUE(host.waitState(crowdedSketchScreen, u"/mode"_s, "lanHost"));
    // Round after round of the room's frames, the program still answers an
    // identity request and the trusted device.
    const auto posts = [&] {
        return hostile.command(Json{{"cmd", "count"}}).value("posts", qint64(0));
    };
    for (int round = 0; round < 5; ++round) {
        const qint64 seen = posts();
        ASSERT_TRUE(waitUntil([&] { return posts() >= seen + 16; }, 60s)) << round;
        const Json asked = hostile.command(Json{{"cmd", "target"}, {"endpoint", endpoint}});
        ASSERT_EQ(asked["ok"], true) << round << ' ' << asked.dump();
        ASSERT_EQ(say(u"in the crowd %1"_s.arg(round))["ok"], true)
            << round << ' ' << trusted.log().toStdString();
    }
    const Stats room = statsOf(host);
    EXPECT_LE(room.devices, DeviceRegistry::unknownDeviceLimit + 1);
    EXPECT_TRUE(lists(host, trusted.id));
    std::printf("host: rss %lld/%lld/%lld MiB, threads %lld/%lld/%lld "
                "(before the flood/after it/with the room open)\n",
                before.rssKiB / 1024, flooded.rssKiB / 1024, room.rssKiB / 1024, before.threads,
                flooded.threads, room.threads);
    EXPECT_LT(room.threads, before.threads + 16);
}

TEST(CrowdedLanScenario, WithTheGameCenterOpenASightingFloodHoldsFewFilesAndItsDevicesGo)
{
    NetnsHarness net(2);
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    ProgramPeer host(net, 0, scenarioPrograms());
    ASSERT_TRUE(host.start()) << host.error().toStdString();
    ASSERT_TRUE(host.clickHotspot(u"workspaceRail"_s, u"Game Center"_s));

    ControllerProcess hostile;
    hostile.program = QStringLiteral(VANTREL_HOSTILE_LAN_PEER);
    ASSERT_TRUE(hostile.start(net, 1, net.peerFolder(1), {u"--address"_s, net.address(1)}))
        << hostile.error.toStdString();
    Json addresses = Json::array();
    for (int i = 1; i <= 200; ++i) {
        const QString address = u"10.231.1.%1"_s.arg(i);
        const ProcessResult added =
            net.run(1, u"ip"_s, {u"addr"_s, u"add"_s, address + u"/24"_s, u"dev"_s, u"eth0"_s});
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        addresses.push_back(address);
    }
    const QString endpoint = net.address(0) + u':' + QString::number(host.port());
    const Json target = hostile.command(Json{{"cmd", "target"}, {"endpoint", endpoint}});
    ASSERT_EQ(target["ok"], true) << target.dump();

    // Fresh ids from two hundred addresses, each naming an endpoint there
    // that the Game Center then asks, five games at a time.
    const Stats before = statsOf(host);
    qint64 mostFiles = before.files;
    for (int round = 0; round < 10; ++round) {
        const Json flooded = hostile.command(
            Json{{"cmd", "identities"}, {"count", 200}, {"inFlight", 64}, {"from", addresses}});
        ASSERT_EQ(flooded["ok"], true) << flooded.dump();
        mostFiles = std::max(mostFiles, statsOf(host).files);
    }
    const Stats flooded = statsOf(host);
    EXPECT_EQ(flooded.devices, DeviceRegistry::unknownDeviceLimit);
    EXPECT_LT(mostFiles, before.files + HttpServer::maxConnections);
    // Once the flood ends, the made-up devices' endpoints hold no sockets,
    // though the Game Center goes on asking them.
    Stats after = flooded;
    EXPECT_TRUE(waitUntil(
        [&] {
            after = statsOf(host);
            return after.files <= before.files + 16;
        },
        20s))
        << after.files << " files, " << before.files << " before the flood";
    // Nobody here knows them: they leave once they are no longer heard.
    EXPECT_TRUE(waitUntil([&] { return statsOf(host).devices == 0; },
                          TransferAppController::staleDeviceAge + 30s));
    std::printf("open files: %lld before the flood, at most %lld during it, %lld after it\n",
                before.files, mostFiles, after.files);
}
