// A stranger on the LAN with no admitted key, nothing but what every device's
// identity answer tells, against a live table: a host and a seated guest
// (whole application controllers with a game over them), each in its own
// network namespace, and the stranger (hostile_lan_peer) in a third. One
// table goes through the attacks in turn, in every game kind: Hold'em stands
// for the games on the shared table bases, Guandan for its own session.
//
//   1. Identity sightings every 50 ms naming the host in the guest's list
//      (and the guest in the host's) at the stranger's address: nobody moves,
//      the guest stays at the table and the host never shows it away.
//   2. The guest's address really changes (a new lease): the host finds it
//      at the new one and the guest keeps its seat.
//   3. The host's address leads to the stranger for a while (as when a
//      neighbour table is lied to), so the stranger keeps the guest's sealed
//      frames; the guest's program is killed and the stranger posts them to
//      the host every 2 s: each counts once at most, and the host shows the
//      seat away within its bound and for good.
//   4. The guest, started again, retakes its seat; the stranger pulls the
//      host's sealed answer for it (a plain pull in its name); the host's
//      program is killed and its address leads to the stranger, who answers
//      every pull with that answer: the guest still leaves the dead table.
//
// The times each took are printed.
#include "application/gamehub/lan_table_timing.h"
#include "support/controller_process.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Predicate = std::function<bool(const Json &event)>;

// What differs between the games: the program, how a table is opened and a
// guest seated, and how each side shows the table.
struct GameUnderAttack
{
    const char *name;
    QString program;
    QString framePath;
    // Opens the host's table, seats the guest and starts play; the table's
    // room id, or empty with the reason in `problem`.
    std::function<QString(ControllerProcess &host, ControllerProcess &guest, QString *problem)>
        seat;
    // The guest, started again, takes its seat back.
    std::function<bool(ControllerProcess &host, ControllerProcess &guest, const QString &room)>
        rejoin;
    // The guest is no longer at the room's table.
    std::function<bool(const Json &event, const QString &room)> guestLeft;
};

bool isTable(const Json &event)
{
    return isEvent(event, "table");
}

bool showsAway(const Json &event)
{
    return isTable(event) && !event.value("away", Json::array()).empty();
}

bool showsNoneAway(const Json &event)
{
    return isTable(event) && event.value("away", Json::array()).empty();
}

// The first event the process wrote from line `from` on that satisfies the
// predicate, waiting for it up to `timeout`, and its line; none when none came.
struct Said
{
    Json event;
    qsizetype line = -1;
};
std::optional<Said> waitSince(ControllerProcess &process, qsizetype from,
                              const Predicate &predicate, std::chrono::milliseconds timeout)
{
    qsizetype line = 0;
    std::optional<Said> found;
    process.process->waitForLine(
        [&](const QByteArray &text) {
            const qsizetype at = line++;
            if (at < from)
                return false;
            const auto event = eventOf(text);
            if (event && predicate(*event))
                found = Said{*event, at};
            return found.has_value();
        },
        ControllerProcess::bound(timeout));
    return found;
}

// Whether a line from `from` on that the process already wrote satisfies it.
bool saidSince(const ControllerProcess &process, qsizetype from, const Predicate &predicate)
{
    const QList<QByteArray> &lines = process.process->lines();
    for (qsizetype at = from; at < lines.size(); ++at) {
        const auto event = eventOf(lines.at(at));
        if (event && predicate(*event))
            return true;
    }
    return false;
}

qsizetype linesOf(const ControllerProcess &process)
{
    return process.process->lines().size();
}

Predicate resultOf(const char *command)
{
    return [command](const Json &event) {
        return isEvent(event, "result") && event.value("cmd", "") == command;
    };
}

const GameUnderAttack holdem{
    "Hold'em",
    QStringLiteral(VANTREL_HOLDEM_PEER),
    u"/texas-holdem/frame"_s,
    [](ControllerProcess &host, ControllerProcess &guest, QString *problem) -> QString {
        if (host.command(Json{{"cmd", "host"}})["ok"] != true ||
            guest.command(Json{{"cmd", "join"}, {"host", host.id}})["ok"] != true) {
            *problem = u"no table"_s;
            return {};
        }
        const auto dealt = [](const Json &event) {
            return isTable(event) && event.value("view", "") == "snapshotTable" &&
                   event.value("cards", 0) == 2;
        };
        if (!guest.waitFor([](const Json &event) {
                return isTable(event) && event.value("view", "") == "waitingForStart" &&
                       event.value("pending", "x").empty();
            }) ||
            host.command(Json{{"cmd", "start"}})["ok"] != true || !guest.waitFor(dealt)) {
            *problem = u"the guest was not dealt in"_s;
            return {};
        }
        return host.id;
    },
    [](ControllerProcess &host, ControllerProcess &guest, const QString &) {
        return guest.command(Json{{"cmd", "join"}, {"host", host.id}})["ok"] == true &&
               guest.waitFor([](const Json &event) {
                   return isTable(event) && event.value("view", "") == "snapshotTable" &&
                          event.value("cards", 0) == 2;
               });
    },
    [](const Json &event, const QString &) {
        return isTable(event) && event.value("view", "") == "lobby";
    },
};

const GameUnderAttack guandan{
    "Guandan",
    QStringLiteral(VANTREL_GUANDAN_PEER),
    u"/guandan/frame"_s,
    [](ControllerProcess &host, ControllerProcess &guest, QString *problem) -> QString {
        const Json hosted = host.command(Json{{"cmd", "host"}, {"robots", 2}});
        const QString room = text(hosted, "room");
        if (room.isEmpty() ||
            guest.command(Json{{"cmd", "join"}, {"room", room}, {"host", host.id}})["ok"] != true ||
            !guest.waitFor([&](const Json &event) {
                return isTable(event) && text(event, "room") == room &&
                       !text(event, "player").isEmpty() && event.value("seated", 0) == 4;
            }) ||
            guest.command(Json{{"cmd", "ready"}})["ok"] != true ||
            host.command(Json{{"cmd", "ready"}})["ok"] != true ||
            !guest.waitFor([](const Json &event) {
                return isTable(event) && text(event, "phase") == u"playing" &&
                       event.value("cards", 0) == 27;
            })) {
            *problem = u"the guest was not dealt in"_s;
            return {};
        }
        return room;
    },
    [](ControllerProcess &host, ControllerProcess &guest, const QString &room) {
        return guest.command(Json{{"cmd", "join"}, {"room", room}, {"host", host.id}})["ok"] ==
                   true &&
               guest.waitFor([&](const Json &event) {
                   // Its hand back, as the robot left it.
                   return isTable(event) && text(event, "room") == room &&
                          text(event, "phase") == u"playing" && event.value("cards", 0) > 0;
               });
    },
    [](const Json &event, const QString &room) {
        return isTable(event) && text(event, "room") != room;
    },
};

class LanTableAddressNetns : public ::testing::TestWithParam<const GameUnderAttack *>
{
protected:
    void SetUp() override
    {
        if (!net.isReady())
            GTEST_SKIP() << net.error().toStdString();
        for (auto [device, peer] : {std::pair{&host, 0}, std::pair{&guest, 2}}) {
            device->program = GetParam()->program;
            ASSERT_TRUE(device->start(net, peer, folderOf(peer))) << device->error.toStdString();
        }
        stranger.program = QStringLiteral(VANTREL_HOSTILE_LAN_PEER);
        ASSERT_TRUE(stranger.start(net, 1, net.peerFolder(1), {u"--address"_s, net.address(1)}))
            << stranger.error.toStdString();
        ASSERT_TRUE(lists(host, guest.id, net.address(2))) << host.log().toStdString();
        ASSERT_TRUE(lists(guest, host.id, net.address(0))) << guest.log().toStdString();
        const Json target =
            stranger.command(Json{{"cmd", "target"}, {"endpoint", endpoint(0, host.port)}});
        ASSERT_EQ(target["ok"], true) << target.dump();
    }

    QString folderOf(int peer) const { return net.peerFolder(peer) + u"/app"_s; }
    QString endpoint(int peer, int port) const
    {
        return net.address(peer) + u':' + QString::number(port);
    }

    // Where the device lists the other device; empty when it does not.
    QString listedHost(ControllerProcess &device, const QString &id)
    {
        return text(device.command(Json{{"cmd", "device"}, {"id", id}}), "host");
    }

    bool lists(ControllerProcess &device, const QString &id, const QString &address)
    {
        return waitUntil([&] { return listedHost(device, id) == address; }, 30s);
    }

    // The host's address leads the guest to the stranger.
    bool divertHost()
    {
        return net.addAddress(1, net.address(0)) && net.divert(2, net.address(0), 1);
    }
    bool stopDivertingHost()
    {
        return net.stopDiverting(2, net.address(0)) && net.removeAddress(1, net.address(0));
    }

    static double secondsOf(const QElapsedTimer &timer) { return timer.elapsed() / 1000.0; }

    // The guest's address after its new lease.
    const QString movedGuest = u"10.231.0.13"_s;
    NetnsHarness net{3};
    ControllerProcess host;
    ControllerProcess guest;
    ControllerProcess stranger;
};

TEST_P(LanTableAddressNetns, NoStrangerMovesTheTableAndADeviceThatMovedKeepsItsSeat)
{
    const GameUnderAttack &game = *GetParam();
    const LanTableTiming timing;
    QString problem;
    const QString room = game.seat(host, guest, &problem);
    ASSERT_FALSE(room.isEmpty()) << problem.toStdString() << "\n"
                                 << host.log().toStdString() << "\n---\n"
                                 << guest.log().toStdString();
    const auto guestLeft = [&](const Json &event) { return game.guestLeft(event, room); };

    // 1. Sightings naming each of the two at the stranger's address.
    {
        const qsizetype hostFrom = linesOf(host), guestFrom = linesOf(guest);
        const qsizetype strangerFrom = linesOf(stranger);
        const Json pairs =
            Json::array({Json{{"named", endpoint(0, host.port)}, {"at", endpoint(2, guest.port)}},
                         Json{{"named", endpoint(2, guest.port)}, {"at", endpoint(0, host.port)}}});
        const auto attack = 22s;
        stranger.process->writeLine(compactJson(Json{
            {"cmd", "sightings"}, {"pairs", pairs}, {"seconds", attack.count()}, {"everyMs", 50}}));
        const auto done = waitSince(stranger, strangerFrom, resultOf("sightings"), 60s);
        ASSERT_TRUE(done) << stranger.log().toStdString();
        const Json &result = done->event;
        std::printf("%s, sightings at the stranger's address for %lld s: %s; guest left: %s, "
                    "host showed it away: %s\n",
                    game.name, qint64(attack.count()), result.dump().c_str(),
                    saidSince(guest, guestFrom, guestLeft) ? "yes" : "no",
                    saidSince(host, hostFrom, showsAway) ? "yes" : "no");
        EXPECT_GT(result.value("sent", 0), 100) << result.dump();
        EXPECT_FALSE(saidSince(guest, guestFrom, guestLeft)) << guest.log().toStdString();
        EXPECT_FALSE(saidSince(host, hostFrom, showsAway)) << host.log().toStdString();
        EXPECT_EQ(listedHost(host, guest.id), net.address(2));
        EXPECT_EQ(listedHost(guest, host.id), net.address(0));
    }

    // 2. The guest's address really changes.
    {
        const qsizetype hostFrom = linesOf(host), guestFrom = linesOf(guest);
        ASSERT_TRUE(net.renumber(2, net.address(2), movedGuest)) << net.error().toStdString();
        QElapsedTimer since;
        since.start();
        EXPECT_TRUE(lists(host, guest.id, movedGuest)) << host.log().toStdString();
        const double found = secondsOf(since);
        std::printf("%s, the guest's address changed: the host lists the new one after %.1f s\n",
                    game.name, found);
        EXPECT_LT(found, 15.0);
        // Seated still, heard at its new address as it plays.
        EXPECT_FALSE(saidSince(guest, guestFrom, guestLeft)) << guest.log().toStdString();
        EXPECT_FALSE(saidSince(host, hostFrom, showsAway)) << host.log().toStdString();
    }

    // 3. Sealed frames kept on the way, posted again once the guest crashed.
    {
        ASSERT_EQ(stranger.command(Json{{"cmd", "takeOver"}, {"port", host.port}})["ok"], true);
        ASSERT_TRUE(divertHost()) << net.error().toStdString();
        const std::string path = game.framePath.toStdString();
        const auto captured = [&] {
            return stranger.command(Json{{"cmd", "captured"}})["bodies"].value(path, 0);
        };
        EXPECT_TRUE(waitUntil([&] { return captured() >= 3; }, 20s))
            << stranger.log().toStdString() << "\n---\n"
            << guest.log().toStdString();
        ASSERT_TRUE(stopDivertingHost()) << net.error().toStdString();
        // Heard again at the host before it goes.
        ASSERT_TRUE(waitUntil(
            [&] {
                const QList<QByteArray> &lines = host.process->lines();
                for (qsizetype at = lines.size() - 1; at >= 0; --at) {
                    const auto event = eventOf(lines.at(at));
                    if (event && isTable(*event))
                        return showsNoneAway(*event);
                }
                return false;
            },
            30s))
            << host.log().toStdString();

        guest.process->kill();
        const qsizetype hostFrom = linesOf(host), strangerFrom = linesOf(stranger);
        QElapsedTimer since;
        since.start();
        const auto replay = 25s;
        stranger.process->writeLine(compactJson(Json{{"cmd", "replayFrames"},
                                                     {"path", path},
                                                     {"to", endpoint(0, host.port)},
                                                     {"seconds", replay.count()},
                                                     {"everyMs", 2000}}));
        const auto away = waitSince(host, hostFrom, showsAway, 45s);
        const double awayAfter = secondsOf(since);
        const auto done = waitSince(stranger, strangerFrom, resultOf("replayFrames"), 60s);
        ASSERT_TRUE(done) << stranger.log().toStdString();
        const Json &result = done->event;
        const bool back = away && saidSince(host, away->line, showsNoneAway);
        std::printf("%s, the guest killed, %d kept frames posted every 2 s for %lld s: %s; the "
                    "host showed the seat away after %.1f s, back: %s\n",
                    game.name, result.value("frames", 0), qint64(replay.count()),
                    result["statuses"].dump().c_str(), away ? awayAfter : -1.0,
                    back ? "yes" : "no");
        ASSERT_TRUE(away) << host.log().toStdString();
        // Within the seat bound (a turn left standing would take longer).
        EXPECT_LT(
            awayAfter,
            std::chrono::duration<double>(timing.seatSilence + timing.advertPeriod + 8s).count());
        EXPECT_FALSE(back) << host.log().toStdString();
        // Frames that never reached the host count once; posted again, never.
        EXPECT_LE(result["statuses"].value("200", 0), result.value("frames", 0)) << result.dump();
    }

    // 4. A recorded answer of the host's, served at its address once it died.
    {
        ASSERT_TRUE(guest.start(net, 2, folderOf(2))) << guest.error.toStdString();
        ASSERT_TRUE(lists(guest, host.id, net.address(0))) << guest.log().toStdString();
        ASSERT_TRUE(game.rejoin(host, guest, room)) << guest.log().toStdString();
        const qsizetype guestFrom = linesOf(guest);
        const Json kept = stranger.command(
            Json{{"cmd", "record"},
                 {"path", game.framePath},
                 {"named", QString(movedGuest + u':' + QString::number(guest.port))}});
        ASSERT_EQ(kept["sealed"], true) << kept.dump();
        const qint64 pullsBefore = stranger.command(Json{{"cmd", "count"}}).value("pulls", 0);

        host.process->kill();
        QElapsedTimer since;
        since.start();
        ASSERT_TRUE(divertHost()) << net.error().toStdString();
        const auto left = waitSince(guest, guestFrom, guestLeft, 60s);
        const double leftAfter = secondsOf(since);
        const qint64 pulls =
            stranger.command(Json{{"cmd", "count"}}).value("pulls", 0) - pullsBefore;
        std::printf("%s, the host killed, its recorded answer served at its address: the guest "
                    "pulled it %lld times and left after %.1f s\n",
                    game.name, pulls, left ? leftAfter : -1.0);
        ASSERT_TRUE(left) << guest.log().toStdString();
        EXPECT_LT(leftAfter, std::chrono::duration<double>(timing.hostSilence + 10s).count());
        EXPECT_GT(pulls, 0) << "the guest never reached the stranger";
    }
}

INSTANTIATE_TEST_SUITE_P(Games, LanTableAddressNetns, ::testing::Values(&holdem, &guandan),
                         [](const ::testing::TestParamInfo<const GameUnderAttack *> &info) {
                             return info.param == &holdem ? "Holdem" : "Guandan";
                         });

} // namespace
