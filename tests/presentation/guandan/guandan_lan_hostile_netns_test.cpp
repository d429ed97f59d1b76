// A device that does not play fair against a real Guandan host, each in its
// own network namespace: the host is a whole application controller with
// the session screen and the hub's room lists (guandan_peer), the hostile
// device forges sightings, adverts and joins, or takes the id of a seated
// device that went away (hostile_lan_peer), and counts what the host sends
// it. The host's memory, threads and open files are
// read before, during and after each flood and printed.
#include "application/gamehub/lan_join_password_guard.h"
#include "presentation/texts/guandan_strings.h"
#include "support/controller_process.h"
#include "support/guessing.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString hostileProgram = QStringLiteral(VANTREL_HOSTILE_LAN_PEER);

struct Stats
{
    qint64 rssKiB = 0;
    qint64 threads = 0;
    qint64 files = 0;
};

Stats statsOf(ControllerProcess &peer)
{
    const Json answer = peer.command(Json{{"cmd", "stats"}});
    return {answer.value("rssKiB", qint64(0)), answer.value("threads", qint64(0)),
            answer.value("files", qint64(0))};
}

void report(const char *what, const Stats &before, const Stats &during, const Stats &after)
{
    std::printf("%s: rss %lld/%lld/%lld MiB, threads %lld/%lld/%lld, open files %lld/%lld/%lld "
                "(before/during/after)\n",
                what, before.rssKiB / 1024, during.rssKiB / 1024, after.rssKiB / 1024,
                before.threads, during.threads, after.threads, before.files, during.files,
                after.files);
}

void expectBounded(const Stats &before, const Stats &other, const char *when)
{
    EXPECT_LT(other.threads, before.threads + 16) << when;
    EXPECT_LT(other.files, before.files + 64) << when;
}

// The host's own sends and pulls have all ended.
bool hostIsIdle(ControllerProcess &host)
{
    return waitUntil(
        [&] {
            const Json hub = host.command(Json{{"cmd", "hub"}});
            return hub.value("outbox", 0) == 0 && hub.value("sending", 0) == 0 &&
                   hub.value("pulls", 0) == 0;
        },
        30s);
}

class GuandanLanHostileNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!net.isReady())
            GTEST_SKIP() << net.error().toStdString();
        host.program = QStringLiteral(VANTREL_GUANDAN_PEER);
        ASSERT_TRUE(host.start(net, 0, net.peerFolder(0) + u"/app"_s)) << host.error.toStdString();
        hostile.program = hostileProgram;
        ASSERT_TRUE(hostile.start(net, 1, net.peerFolder(1), {u"--address"_s, net.address(1)}))
            << hostile.error.toStdString();
        const QString endpoint = net.address(0) + u':' + QString::number(host.port);
        const Json target = hostile.command(Json{{"cmd", "target"}, {"endpoint", endpoint}});
        ASSERT_EQ(target["ok"], true) << target.dump();
    }

    QString hostRoom(const std::optional<QString> &password = std::nullopt)
    {
        Json command{{"cmd", "host"}};
        if (password)
            command["password"] = *password;
        const Json hosted = host.command(command);
        EXPECT_EQ(hosted["ok"], true) << host.log().toStdString();
        return text(hosted, "room");
    }

    qint64 requestsToHostile()
    {
        return hostile.command(Json{{"cmd", "count"}}).value("requests", qint64(0));
    }

    qint64 hostileCount(const char *what)
    {
        return hostile.command(Json{{"cmd", "count"}}).value(what, qint64(0));
    }

    qint64 devicesListed() { return host.command(Json{{"cmd", "stats"}}).value("devices", 0); }

    // The key the host lists for the device, or nothing.
    std::optional<QString> hostListedKey(const QString &deviceId)
    {
        const Json listed = host.command(Json{{"cmd", "device"}, {"id", deviceId}});
        if (!listed.contains("publicKey"))
            return std::nullopt;
        return listed["publicKey"].get<QString>();
    }

    NetnsHarness net{3};
    ControllerProcess host;
    ControllerProcess hostile;
};

// Two hundred sightings of new devices, all at the hostile device: the host
// advertises to and pulls each newcomer once, not every device at every
// sighting, and a real device still joins its table.
TEST_F(GuandanLanHostileNetns, SightingsCostTheHostAFewRequestsEachAndARealDeviceStillJoins)
{
    const QString room = hostRoom();
    const Stats before = statsOf(host);
    const qint64 requestsBefore = requestsToHostile();
    constexpr int sightings = 200;
    const Json sighted =
        hostile.command(Json{{"cmd", "sight"}, {"count", sightings}, {"everyMs", 20}});
    ASSERT_EQ(sighted["ok"], true) << sighted.dump();
    const Stats during = statsOf(host);
    ASSERT_TRUE(hostIsIdle(host)) << host.log().toStdString();
    const qint64 requests = requestsToHostile() - requestsBefore;
    std::printf("%d sightings: the host sent %lld requests (%.1f per sighting)\n", sightings,
                requests, double(requests) / sightings);
    EXPECT_LE(requests, 4 * sightings);

    ControllerProcess joiner;
    joiner.program = QStringLiteral(VANTREL_GUANDAN_PEER);
    ASSERT_TRUE(joiner.start(net, 2, net.peerFolder(2) + u"/app"_s)) << joiner.error.toStdString();
    ASSERT_TRUE(joiner.seesDevice(host.id, net.address(0))) << joiner.log().toStdString();
    ASSERT_EQ(joiner.command(Json{{"cmd", "join"}, {"room", room}, {"host", host.id}})["ok"], true)
        << joiner.log().toStdString();
    EXPECT_TRUE(joiner.waitFor([&](const Json &event) {
        return isEvent(event, "table") && text(event, "room") == room &&
               !text(event, "player").isEmpty() && event["players"].size() == 2;
    })) << joiner.log().toStdString();
    const Stats after = statsOf(host);
    report("sightings", before, during, after);
    expectBounded(before, during, "during");
    expectBounded(before, after, "after");
}

// Fifty-five identities from one address ask to watch at once: the table
// seats its few watchers, and the rest are refused before any work or, past
// the few places one address has in the device list, not answered at all.
TEST_F(GuandanLanHostileNetns, AJoinFloodSeatsTheTablesWatchersAndRefusesTheRest)
{
    const QString room = hostRoom();
    const Stats before = statsOf(host);
    const Json joined = hostile.command(Json{{"cmd", "joins"}, {"room", room}, {"count", 55}});
    ASSERT_EQ(joined["ok"], true) << joined.dump();
    const Stats during = statsOf(host);
    const Json reasons = joined["reasons"];
    std::printf("55 joins: %s\n", reasons.dump().c_str());
    EXPECT_EQ(reasons.value("admitted", 0), 8) << reasons.dump();
    EXPECT_EQ(reasons.value("join_unavailable", 0) + reasons.value("no answer", 0), 47)
        << reasons.dump();
    ASSERT_TRUE(hostIsIdle(host)) << host.log().toStdString();
    const Stats after = statsOf(host);
    report("joins", before, during, after);
    expectBounded(before, during, "during");
    expectBounded(before, after, "after");
}

// Twenty sightings naming an endpoint that takes each connection and closes
// it unanswered (a device that went away, or never was): the host's calls
// there back off and end, and its devices leave the host's list, while a
// device that answers still hears the room's adverts round after round.
TEST_F(GuandanLanHostileNetns, CallsToAnEndpointThatNeverAnswersBackOffAndEnd)
{
    hostRoom();
    const Stats before = statsOf(host);
    const qint64 listedBefore = devicesListed();
    const Json sighted = hostile.command(Json{{"cmd", "sight"}, {"count", 20}, {"mute", true}});
    ASSERT_EQ(sighted["ok"], true) << sighted.dump();
    ASSERT_TRUE(waitUntil([&] { return devicesListed() > listedBefore; }));
    ASSERT_TRUE(waitUntil([&] { return devicesListed() == listedBefore; }, 90s))
        << devicesListed() << " listed\n"
        << host.log().toStdString();
    const qint64 calls = hostileCount("mute");
    std::printf("calls to the silent endpoint before they ended: %lld\n", calls);

    // A device that answers: three of its adverts mean three rounds went by.
    const qint64 posts = hostileCount("posts");
    ASSERT_EQ(hostile.command(Json{{"cmd", "sight"}, {"count", 1}})["ok"], true);
    ASSERT_TRUE(waitUntil([&] { return hostileCount("posts") >= posts + 3; }));
    EXPECT_EQ(hostileCount("mute"), calls);
    const Stats after = statsOf(host);
    report("silent endpoint", before, after, after);
    expectBounded(before, after, "after");
}

// Guessing a room's 4-digit password online: one signed join buys one guess,
// a replayed signature is refused, and wrong guesses hold the device and its
// address back longer each time, new identities from that address included.
TEST_F(GuandanLanHostileNetns, PasswordGuessesAreHeldBackAndASignatureServesOneGuess)
{
    const QString room = hostRoom(u"0300"_s);
    // The same signature twice: the second is refused for its spent
    // challenge, whatever password it carries.
    const Json replayed =
        hostile.command(Json{{"cmd", "replay"}, {"room", room}, {"password", "9999"}});
    ASSERT_EQ(replayed["ok"], true) << replayed.dump();
    EXPECT_EQ(replayed["first"], "password_incorrect") << replayed.dump();
    EXPECT_EQ(replayed["second"], "invalid_device_identity") << replayed.dump();

    // One identity guessing as fast as the host answers, each guess signed
    // over a fresh challenge: after the free guesses come holds of 2 s, 4 s.
    const Json guessed = hostile.command(Json{{"cmd", "guess"}, {"room", room}, {"seconds", 5}});
    ASSERT_EQ(guessed["ok"], true) << guessed.dump();
    std::printf("one identity guessing for 5 s: %s\n", guessed.dump().c_str());
    EXPECT_EQ(guessed["admitted"], false);
    EXPECT_LE(guessed["reasons"].value("password_incorrect", 0), 5) << guessed.dump();

    // New identities from the same address are held back with it.
    const Json sybil =
        hostile.command(Json{{"cmd", "guess"}, {"room", room}, {"seconds", 3}, {"fresh", true}});
    ASSERT_EQ(sybil["ok"], true) << sybil.dump();
    std::printf("a new identity per guess for 3 s: %s\n", sybil.dump().c_str());
    EXPECT_EQ(sybil["admitted"], false);
    EXPECT_LE(sybil["reasons"].value("password_incorrect", 0), 1) << sybil.dump();
}

// Guessing a room's 4-digit password from many IPv6 link-local addresses,
// each guess with a new identity: past a few wrong passwords every further
// guess waits, longer each time, whoever sends it; the host is told once;
// a device seated at the table before comes back at once meanwhile.
TEST_F(GuandanLanHostileNetns,
       GuessesFromManyAddressesAndKeysWaitLongerEachTimeButASeatedDeviceDoesNot)
{
    const QStringList sources = net.addLinkLocalAddresses(1, 48);
    const QStringList victim = net.addLinkLocalAddresses(0, 1);
    ASSERT_FALSE(sources.isEmpty() || victim.isEmpty()) << net.error().toStdString();
    const QString room = hostRoom(u"0300"_s);
    ControllerProcess joiner;
    joiner.program = QStringLiteral(VANTREL_GUANDAN_PEER);
    ASSERT_TRUE(joiner.start(net, 2, net.peerFolder(2) + u"/app"_s)) << joiner.error.toStdString();
    ASSERT_TRUE(joiner.seesDevice(host.id, net.address(0))) << joiner.log().toStdString();
    // Seated, as told after the line `from` of its output.
    const auto seated = [&](qsizetype from) {
        qsizetype line = 0;
        return joiner.waitFor([&](const Json &event) {
            return line++ >= from && isEvent(event, "table") && text(event, "room") == room &&
                   !text(event, "player").isEmpty() && event["players"].size() == 2;
        });
    };
    const Json join{{"cmd", "join"}, {"room", room}, {"host", host.id}, {"password", "0300"}};
    ASSERT_EQ(joiner.command(join)["ok"], true) << joiner.log().toStdString();
    ASSERT_TRUE(seated(0)) << joiner.log().toStdString();

    const Json guessing{{"cmd", "guess"},  {"room", room},         {"seconds", 8},
                        {"from", sources}, {"to", victim.first()}, {"port", host.port}};
    const Json guessed = hostile.command(guessing);
    ASSERT_EQ(guessed["ok"], true) << guessed.dump();
    std::printf("a new address and identity per guess for 8 s: %s\n", guessed.dump().c_str());
    EXPECT_EQ(guessed["admitted"], false);
    expectGuessesWaitLongerEachTime(guessed, LanJoinPasswordGuard::freeTableFailures,
                                    "join_unavailable");
    // The host's person is told in its table's words (Chinese here).
    const QString told =
        GuandanStrings().notice({.code = GuandanTableNotice::Code::passwordGuessed});
    EXPECT_TRUE(host.waitFor([&](const Json &event) {
        return isEvent(event, "table") && text(event, "message") == told;
    })) << host.log().toStdString();

    // While every guess waits, the seated device leaves and comes back at
    // once; the right password from anyone else still waits (or goes unheard:
    // the guesses' identities fill the list's places for devices nobody knows).
    ASSERT_EQ(joiner.command(Json{{"cmd", "leave"}})["ok"], true) << joiner.log().toStdString();
    const qsizetype left = joiner.process->lines().size();
    ASSERT_EQ(joiner.command(join)["ok"], true) << joiner.log().toStdString();
    EXPECT_TRUE(seated(left)) << joiner.log().toStdString();
    const Json held =
        hostile.command(Json{{"cmd", "replay"}, {"room", room}, {"password", "0300"}});
    ASSERT_EQ(held["ok"], true) << held.dump();
    EXPECT_TRUE(held["first"] == "join_unavailable" || held["first"] == "no answer") << held.dump();
}

// A guest's program is killed mid-round at a table its host shares with
// two robots: the host's robot plays the seat and the table shows it away.
// New identities from many addresses push the device out of the host's
// list, and a made-up identity under its id with a key of its own is listed
// in its place and asks for the table as it: the seat is held for the key
// it was taken with, so the impostor gets no answer, no seat and no card of
// the hand, pushed or pulled.
TEST_F(GuandanLanHostileNetns, AnAwaySeatAndItsHandStayWithItsKeyWhenAnImpostorTakesItsId)
{
    const QStringList sources = net.addLinkLocalAddresses(1, 48);
    ASSERT_FALSE(sources.isEmpty()) << net.error().toStdString();
    const Json hosted = host.command(Json{{"cmd", "host"}, {"robots", 2}});
    ASSERT_EQ(hosted["ok"], true) << host.log().toStdString();
    const QString room = text(hosted, "room");
    ControllerProcess guest;
    guest.program = QStringLiteral(VANTREL_GUANDAN_PEER);
    ASSERT_TRUE(guest.start(net, 2, net.peerFolder(2) + u"/app"_s)) << guest.error.toStdString();
    ASSERT_TRUE(guest.seesDevice(host.id, net.address(0))) << guest.log().toStdString();
    ASSERT_EQ(guest.command(Json{{"cmd", "join"}, {"room", room}, {"host", host.id}})["ok"], true)
        << guest.log().toStdString();
    ASSERT_TRUE(guest.waitFor([&](const Json &event) {
        return isEvent(event, "table") && text(event, "room") == room &&
               !text(event, "player").isEmpty() && event.value("seated", 0) == 4;
    })) << guest.log().toStdString();
    ASSERT_EQ(guest.command(Json{{"cmd", "ready"}})["ok"], true) << guest.log().toStdString();
    ASSERT_EQ(host.command(Json{{"cmd", "ready"}})["ok"], true) << host.log().toStdString();
    QString player;
    ASSERT_TRUE(guest.waitFor([&](const Json &event) {
        player = text(event, "player");
        return isEvent(event, "table") && text(event, "phase") == u"playing" &&
               event.value("cards", 0) == 27;
    })) << guest.log().toStdString();

    guest.process->kill();
    ASSERT_TRUE(host.waitFor([&](const Json &event) {
        return isEvent(event, "table") &&
               event.value("away", Json::array()) == Json::array({player});
    })) << host.log().toStdString();

    // Fresh identities from forty-eight addresses until the host has let the
    // silent device go from its list.
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json flooded = hostile.command(
                Json{{"cmd", "identities"}, {"count", 96}, {"from", sources}, {"inFlight", 16}});
            return flooded.value("ok", false) && !hostListedKey(guest.id);
        },
        timeLeftInTest() - std::chrono::seconds(60)))
        << host.log().toStdString();
    // The impostor's sighting takes a place once one is free again.
    QString impostorKey;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json sighted = hostile.command(Json{{"cmd", "impersonate"}, {"id", guest.id}});
            impostorKey = text(sighted, "publicKey");
            return !impostorKey.isEmpty() && hostListedKey(guest.id) == impostorKey;
        },
        timeLeftInTest() - std::chrono::seconds(30)))
        << host.log().toStdString();
    ASSERT_NE(impostorKey, guest.publicKey);

    const Json stolen = hostile.command(Json{{"cmd", "stealSeat"}, {"room", room}});
    ASSERT_EQ(stolen["ok"], true) << stolen.dump();
    std::printf("an impostor joins under the away device's id: %s\n", stolen.dump().c_str());
    EXPECT_EQ(stolen["pulled"], "room");
    EXPECT_EQ(stolen["answer"], "no answer");
    EXPECT_EQ(stolen["cards"], 0);
    for (const Json &type : stolen["frames"])
        EXPECT_NE(type, "join-accepted") << stolen.dump();
}

// Forty adverts of rooms with titles of a megabyte from one device (a
// hundred of 4 MB once took a program past 900 MB for good): the hub and the
// session's lobby keep its newest rooms with titles a screen can show, and
// the host keeps no more memory than a few of them would take.
TEST_F(GuandanLanHostileNetns, AdvertsWithHugeTitlesKeepTheNewestRoomsWithShortTitles)
{
    const Stats before = statsOf(host);
    Stats during;
    // In rounds of ten, each answered within a command's time.
    for (int first = 0; first < 40; first += 10) {
        const Json sent = hostile.command(
            Json{{"cmd", "adverts"}, {"first", first}, {"count", 10}, {"bytes", 1024 * 1024}});
        ASSERT_EQ(sent["ok"], true) << sent.dump();
        EXPECT_EQ(sent["refused"], 0) << sent.dump();
        const Stats now = statsOf(host);
        during.rssKiB = std::max(during.rssKiB, now.rssKiB);
        during.threads = std::max(during.threads, now.threads);
        during.files = std::max(during.files, now.files);
    }
    Json hub;
    ASSERT_TRUE(waitUntil([&] {
        hub = host.command(Json{{"cmd", "hub"}});
        return hub["rooms"].size() == 2 && hub.value("lobby", 0) == 2;
    })) << hub.dump();
    for (const Json &room : hub["rooms"])
        EXPECT_LE(text(room, "title").size(), 48) << text(room, "id").toStdString();
    EXPECT_EQ(text(hub["rooms"][0], "id"), u"flood-38"_s);
    EXPECT_EQ(text(hub["rooms"][1], "id"), u"flood-39"_s);
    const Stats after = statsOf(host);
    report("adverts", before, during, after);
    expectBounded(before, after, "after");
    if (test::residentMemoryIsTheProcesssOwn) {
        EXPECT_LT(after.rssKiB, before.rssKiB + 64 * 1024);
    }
}

} // namespace
