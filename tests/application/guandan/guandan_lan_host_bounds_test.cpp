// A Guandan host among many devices on the in-memory relay (every frame
// written as JSON and read back): what a sighting, an advert and an event
// cost it whatever the number of devices listed, and how its pushes to a
// slow network coalesce instead of piling up.
#include "application/guandan/guandan_banter_phrases.h"
#include "guandan_lan_sessions.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

class GuandanLanHostBoundsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString problem;
        ASSERT_TRUE(table.openTable(1, &problem)) << problem.toStdString();
        // The host has heard of the devices listed so far.
        lan().devicesChanged();
        table.settle();
    }

    // Devices that show up in the host's list (as sightings add them) and
    // hold no place; the host hears of each as the controller tells it.
    QStringList addStrangers(int count, bool notifyEach)
    {
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            const QString id = u"stranger-"_s + QString::number(strangers++);
            bus.addPeer(id, id);
            ids.append(id);
            if (notifyEach) {
                lan().devicesChanged();
                table.settle();
            }
        }
        if (!notifyEach) {
            lan().devicesChanged();
            table.settle();
        }
        return ids;
    }

    GuandanLanSession &lan() { return *table.device(0).session; }
    const QString &hostId() { return table.device(0).identity.id; }

    // Frames of `type` the host delivered to each of `ids` since `from`.
    QList<int> framesFromHost(const QStringList &ids, const char *type, qsizetype from = 0)
    {
        QList<int> counts(ids.size(), 0);
        const auto &deliveries = bus.deliveries();
        for (qsizetype i = from; i < deliveries.size(); ++i) {
            const auto &delivery = deliveries[i];
            const qsizetype at = ids.indexOf(delivery.to);
            if (at >= 0 && delivery.from == hostId() && delivery.frame.value("type", "") == type)
                ++counts[at];
        }
        return counts;
    }

    GuandanLanSessions table;
    LanGameBus &bus = table.bus();
    int strangers = 0;
};

TEST_F(GuandanLanHostBoundsTest, ASightingCostsTheHostAtMostOneAdvertAndOnePullWhateverIsListed)
{
    const qsizetype deliveriesBefore = bus.deliveries().size();
    const qsizetype pullsBefore = bus.pulls().size();
    const QStringList ids = addStrangers(200, true);

    // The table's adverts reach newcomers in turn, a round at a time.
    for (const int adverts : framesFromHost(ids, "room", deliveriesBefore))
        EXPECT_LE(adverts, 1);
    QList<int> pulls(ids.size(), 0);
    for (qsizetype i = pullsBefore; i < bus.pulls().size(); ++i) {
        const auto &pull = bus.pulls()[i];
        if (pull.from == hostId() && ids.contains(pull.to))
            ++pulls[ids.indexOf(pull.to)];
    }
    EXPECT_EQ(pulls, QList<int>(ids.size(), 1));
    // Nothing changed at the table, so the seated device heard nothing.
    const QString ann = table.device(1).identity.id;
    EXPECT_EQ(framesFromHost({ann}, "room", deliveriesBefore), QList<int>{0});
}

TEST_F(GuandanLanHostBoundsTest, EventsReachTheTableAloneAndAdvertsTheOthersInTurn)
{
    const QStringList ids = addStrangers(40, false);
    const QString ann = table.device(1).identity.id;

    // A table event goes to the devices at the table, none else.
    qsizetype from = bus.deliveries().size();
    table.device(0).controller->playLocalBanterPhrase(guandanBanterPhrases().first().id);
    table.settle();
    EXPECT_GE(framesFromHost({ann}, "event", from).first(), 1);
    EXPECT_EQ(framesFromHost(ids, "event", from), QList<int>(ids.size(), 0));

    // Each advert round reaches the table and the next sixteen others, so
    // three rounds cover forty devices, each at least once.
    from = bus.deliveries().size();
    for (int round = 0; round < 3; ++round) {
        table.clock().advance(table.timing().advertPeriod);
        table.settle();
    }
    const QList<int> adverts = framesFromHost(ids, "room", from);
    int sent = 0;
    for (const int count : adverts) {
        EXPECT_GE(count, 1);
        sent += count;
    }
    EXPECT_EQ(sent, 3 * LanFrameOutbox::lobbyAdvertsPerRound);
    EXPECT_EQ(framesFromHost({ann}, "room", from), QList<int>{3});
}

TEST_F(GuandanLanHostBoundsTest, PushesToASlowNetworkCoalesceAndFewAreUnderWayAtOnce)
{
    const QStringList ids = addStrangers(12, false);
    const qsizetype from = bus.deliveries().size();
    bus.holdSends();
    // Rounds within the seat bound: the seated device, whose presence is
    // held too, is not yet away.
    for (int round = 0; round < 4; ++round) {
        table.clock().advance(table.timing().advertPeriod);
        table.settle();
    }
    // The seated device's send and the lobby's share are under way; the
    // newest advert waits behind each, replacing the older ones.
    int fromHost = 0;
    for (const auto &held : bus.heldDeliveries())
        fromHost += held.from == hostId() ? 1 : 0;
    EXPECT_EQ(fromHost, 1 + LanFrameOutbox::lobbyInFlight);
    EXPECT_EQ(lan().framesInFlight(), 1 + LanFrameOutbox::lobbyInFlight);
    EXPECT_EQ(lan().framesWaiting(), 1 + int(ids.size()));
    bus.releaseSends();
    table.settle();
    for (const int count : framesFromHost(ids, "room", from)) {
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 2);
    }
    EXPECT_EQ(lan().framesWaiting(), 0);
    EXPECT_EQ(lan().framesInFlight(), 0);
}

} // namespace
