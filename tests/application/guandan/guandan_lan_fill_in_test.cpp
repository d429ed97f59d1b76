// The host's fill-in at a Guandan table on the LAN, without any screen: the
// seat of a device that leaves mid-round or lets its turn stand is played by
// the host's robot, whoever chose the teams, until the device is back
// (joining again, or heard again once the robot has played the turn it let
// stand), and the round reaches its score alike everywhere. A device that
// goes quiet is in guandan_lan_session_test.cpp.
#include "guandan_lan_sessions.h"
#include "support/guandan_table_harness.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Named apart from the other cases, which share one unity build.
namespace guandan_fill_in {

using Device = GuandanLanSessions::Device;

const LanTableTiming timing;

int steps(std::chrono::milliseconds span)
{
    return int(span / 500ms);
}

class GuandanLanFillInTest : public ::testing::Test
{
protected:
    void openTableOfFour(size_t teamChooser = 0)
    {
        QString problem;
        ASSERT_TRUE(table.openTable(3, &problem, teamChooser)) << problem.toStdString();
        roomId = table.roomId();
    }

    std::vector<Device *> all(std::initializer_list<size_t> indexes) const
    {
        std::vector<Device *> devices;
        for (size_t i : indexes)
            devices.push_back(table.devices().at(i).get());
        return devices;
    }

    std::vector<Device *> everyone() const { return all({0, 1, 2, 3}); }

    bool robotPlayed(const QString &seat) const
    {
        for (const auto &event : table.devices().front()->state().events) {
            if (const auto *play = event->as<GuandanPlayEvent>(); play && play->playerId == seat)
                return true;
        }
        return false;
    }

    // The plays and passes of the seat, as the host's table shows them.
    int movesOf(const QString &seat) const
    {
        int moves = 0;
        for (const auto &event : table.devices().front()->state().events) {
            const auto *play = event->as<GuandanPlayEvent>();
            const auto *pass = event->as<GuandanPassEvent>();
            moves += (play && play->playerId == seat) || (pass && pass->playerId == seat);
        }
        return moves;
    }

    // Whoever's turn it is plays until the turn is a guest's.
    Device *guestOnTurn()
    {
        Device &host = table.device(0);
        for (int i = 0; i < 8 && table.deviceOnTurn() == &host; ++i)
            table.playTurn(host);
        Device *onTurn = table.deviceOnTurn();
        return onTurn == &host ? nullptr : onTurn;
    }

    mutable GuandanLanSessions table;
    QString roomId;
};

TEST_F(GuandanLanFillInTest, ADeviceLeavingMidRoundLeavesItsSeatToTheHostsRobot)
{
    openTableOfFour();
    Device &host = table.device(0);
    Device &leaver = table.device(2);
    const QString seat = leaver.playerId();
    const qsizetype before = table.bus().deliveries().size();
    table.leave(leaver);
    EXPECT_EQ(host.session->awayPlayerIds(), QStringList{seat});
    EXPECT_TRUE(host.state().participantById(seat).has_value());
    // The seat stays held for the leaver's key, for it to come back to.
    EXPECT_EQ(host.session->seats().participantOf(leaver.identity.id), seat);

    ASSERT_TRUE(table.playUntilScored(all({0, 1, 3})));
    EXPECT_TRUE(robotPlayed(seat));
    EXPECT_EQ(guandanPublicTable(table.device(1).state()).dump(),
              guandanPublicTable(host.state()).dump());
    // Leaving sticks: the leaver asked for no seat again, and the host's
    // robot kept the seat.
    EXPECT_FALSE(leaver.session->hasLocalSeatInRoom(roomId));
    for (qsizetype i = before; i < table.bus().deliveries().size(); ++i) {
        const auto &delivery = table.bus().deliveries().at(i);
        EXPECT_FALSE(delivery.from == leaver.identity.id &&
                     delivery.frame.value("type", std::string()) == "join-request")
            << "the leaver asked for its seat again";
    }
    EXPECT_EQ(host.session->awayPlayerIds(), QStringList{seat});
}

TEST_F(GuandanLanFillInTest, ARoundGoesOnWithTheHostsRobotWhoeverChoseTheTeams)
{
    // A joiner chose the teams.
    openTableOfFour(1);
    Device &leaver = table.device(2);
    const QString seat = leaver.playerId();
    table.leave(leaver);
    EXPECT_TRUE(table.device(0).session->awayPlayerIds().contains(seat));
    ASSERT_TRUE(table.playUntilScored(all({0, 1, 3})));
    EXPECT_TRUE(robotPlayed(seat));
}

TEST_F(GuandanLanFillInTest, ADeviceThatLeftMidRoundTakesItsSeatBackFromTheRobot)
{
    openTableOfFour();
    Device &host = table.device(0);
    Device &leaver = table.device(2);
    const QString seat = leaver.playerId();
    table.leave(leaver);
    ASSERT_TRUE(host.session->awayPlayerIds().contains(seat));

    table.join(leaver, roomId);
    EXPECT_EQ(leaver.state().role, GuandanParticipantRole::player);
    EXPECT_EQ(leaver.playerId(), seat);
    EXPECT_EQ(host.session->seats().participantOf(leaver.identity.id), seat);
    EXPECT_FALSE(host.session->awayPlayerIds().contains(seat)) << "the robot gives the seat back";
    EXPECT_EQ(leaver.state().localHand().size(), host.state().handCountFor(seat));
    EXPECT_FALSE(leaver.state().localHand().isEmpty());
    ASSERT_TRUE(table.playUntilScored(everyone()));
    EXPECT_EQ(guandanPublicTable(leaver.state()).dump(), guandanPublicTable(host.state()).dump());
}

// A device answers but lets its turn stand: once it has stood past the bound
// the host's robot plays that turn alone; the seat stays the device's, and
// its next turn waits for it.
TEST_F(GuandanLanFillInTest, ATurnLeftStandingIsPlayedOnceByTheRobotAndTheSeatStaysTheDevices)
{
    openTableOfFour();
    Device &host = table.device(0);
    Device *slow = guestOnTurn();
    ASSERT_NE(slow, nullptr);
    const QString seat = slow->playerId();
    bool everAway = false;
    const auto watch = [&](const std::function<bool()> &done) {
        return [&, done] {
            everAway = everAway || host.session->awayPlayerIds().contains(seat);
            return done();
        };
    };
    const int movesBefore = movesOf(seat);
    const auto handBefore = slow->state().localHand();
    ASSERT_TRUE(table.runUntil(watch([&] { return host.state().currentTurnPlayerId != seat; }),
                               steps(timing.unplayedTurn + 3 * timing.advertPeriod)))
        << "the robot plays the turn";
    table.settle();
    EXPECT_EQ(movesOf(seat), movesBefore + 1);
    EXPECT_NE(slow->state().localHand(), handBefore);

    // The others play until the turn is the device's again, which the
    // table then leaves to it.
    for (int i = 0; i < 8 && table.deviceOnTurn() != slow; ++i) {
        Device *onTurn = table.deviceOnTurn();
        ASSERT_NE(onTurn, nullptr);
        table.playTurn(*onTurn);
    }
    ASSERT_EQ(table.deviceOnTurn(), slow);
    const auto handOnTurn = slow->state().localHand();
    EXPECT_FALSE(table.runUntil(watch([&] {
                                    return host.state().currentTurnPlayerId != seat ||
                                           movesOf(seat) > movesBefore + 1;
                                }),
                                steps(timing.unplayedTurn / 2)))
        << "someone played the device's turn";
    EXPECT_EQ(slow->state().localHand(), handOnTurn);
    EXPECT_FALSE(everAway) << "the seat was handed to the robot";
    EXPECT_EQ(host.session->seats().participantOf(slow->identity.id), seat);

    table.playTurn(*slow);
    EXPECT_EQ(movesOf(seat), movesBefore + 2);
    ASSERT_TRUE(table.playUntilScored(everyone()));
    EXPECT_EQ(guandanPublicTable(slow->state()).dump(), guandanPublicTable(host.state()).dump());
}

// A device back at its seat plays its turn while the host's robot still waits
// to play it; the host's own turn comes during that wait and is played once
// the wait is over.
TEST_F(GuandanLanFillInTest, AHostsTurnThatComesDuringItsRobotsWaitIsPlayed)
{
    openTableOfFour();
    Device *back = guestOnTurn();
    ASSERT_NE(back, nullptr);
    table.leave(*back);
    ASSERT_TRUE(table.device(0).session->awayPlayerIds().contains(back->playerId()));
    table.join(*back, roomId);
    ASSERT_FALSE(table.device(0).session->awayPlayerIds().contains(back->playerId()));

    // Everyone on auto-play, the device back first: its turn and the others'
    // up to the host's go by before the robot's wait is over.
    table.delegate(*back);
    std::vector<Device *> players = {back};
    for (Device *device : everyone()) {
        if (device != back)
            players.push_back(device);
    }
    EXPECT_TRUE(table.playUntilScored(players))
        << "the table waits on "
        << table.device(0).state().currentTurnPlayerId.value_or(QString()).toStdString();
}

} // namespace guandan_fill_in
