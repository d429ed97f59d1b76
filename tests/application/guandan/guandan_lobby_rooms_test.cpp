// The Guandan lobby's bounds: texts a screen can show, a few rooms per host
// (its newest win), a total across hosts (the least recently heard goes),
// rooms that stop being advertised go, ids too long to be real are not
// listed, and a closed room comes back only from a frame made after the close.
#include "application/guandan/guandan_lobby_rooms.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

const QDateTime start(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

GuandanOfflineRoom advert(const QString &id)
{
    GuandanOfflineRoom room;
    room.id = id;
    room.playerCount = 1;
    return room;
}

QStringList idsOf(const GuandanLobbyRooms &lobby)
{
    return lobby.rooms().keys();
}

TEST(GuandanLobbyRooms, TextsAreCutAndRoomsWithIdsTooLongAreNotListed)
{
    GuandanLobbyRooms lobby;
    GuandanOfflineRoom room = advert(u"r"_s);
    room.title = QString(5000, u'题');
    room.hostName = QString(5000, u'h');
    room.levelLabel = QString(5000, u'l');
    room.statusLabel = QString(5000, u's');
    room.joinChallengeNonce = QString(5000, u'0');
    ASSERT_TRUE(lobby.put(room, u"host"_s, start));
    const GuandanOfflineRoom *listed = lobby.find(u"r"_s);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->title, QString(GuandanLobbyRooms::maxTitleLength - 1, u'题') + u'…');
    EXPECT_EQ(listed->hostName, QString(GuandanLobbyRooms::maxTitleLength - 1, u'h') + u'…');
    EXPECT_EQ(listed->levelLabel, QString(GuandanLobbyRooms::maxLabelLength - 1, u'l') + u'…');
    EXPECT_EQ(listed->statusLabel, QString(GuandanLobbyRooms::maxLabelLength - 1, u's') + u'…');
    EXPECT_FALSE(listed->joinChallengeNonce);

    const QString longId(GuandanLobbyRooms::maxIdLength + 1, u'x');
    GuandanOfflineRoom namingLongHost = advert(u"n"_s);
    namingLongHost.hostDeviceId = longId;
    EXPECT_FALSE(lobby.put(advert(longId), u"host"_s, start));
    EXPECT_FALSE(lobby.put(advert(u"h"_s), longId, start));
    EXPECT_FALSE(lobby.put(namingLongHost, u"host"_s, start));
    EXPECT_EQ(idsOf(lobby), QStringList{u"r"_s});
}

TEST(GuandanLobbyRooms, AHostKeepsItsNewestRoomsAndTheTotalDropsTheLeastRecentlyHeard)
{
    GuandanLobbyRooms lobby;
    QDateTime now = start;
    const auto put = [&](const QString &id, const QString &host) {
        now = now.addSecs(1);
        QStringList gone;
        EXPECT_TRUE(lobby.put(advert(id), host, now, &gone));
        return gone;
    };
    put(u"a1"_s, u"a"_s);
    put(u"a2"_s, u"a"_s);
    // Heard again: a1 is now a's newest, and keeps its place in the list.
    put(u"a1"_s, u"a"_s);
    EXPECT_EQ(put(u"a3"_s, u"a"_s), QStringList{u"a2"_s});
    EXPECT_EQ(idsOf(lobby), (QStringList{u"a1"_s, u"a3"_s}));

    // Many hosts: past the total, the room heard from least recently goes.
    for (int i = 0; i < GuandanLobbyRooms::maxRooms - 2; ++i)
        put(u"r"_s + QString::number(i), u"h"_s + QString::number(i));
    EXPECT_EQ(lobby.size(), GuandanLobbyRooms::maxRooms);
    put(u"a1"_s, u"a"_s);
    EXPECT_EQ(put(u"late"_s, u"late-host"_s), QStringList{u"a3"_s});
    EXPECT_EQ(lobby.size(), GuandanLobbyRooms::maxRooms);
    EXPECT_TRUE(lobby.contains(u"a1"_s));
    EXPECT_EQ(lobby.hostOf(u"late"_s), u"late-host"_s);

    // A room no longer advertised goes once stale; one heard recently stays.
    now = now.addSecs(GuandanLobbyRooms::staleAfter.count() - 1);
    put(u"r5"_s, u"h5"_s);
    const QStringList gone = lobby.removeStale(now.addSecs(2));
    EXPECT_EQ(gone.size(), GuandanLobbyRooms::maxRooms - 1);
    EXPECT_EQ(idsOf(lobby), QStringList{u"r5"_s});
    EXPECT_FALSE(lobby.hostOf(u"a1"_s));
}

GuandanLobbyRooms::Heard sealed(const QString &run, qint64 sequence)
{
    return {LanFrameSeal{run, sequence}, std::nullopt};
}

// The host "h" closed room "r" under its run "a" at counter 10; what comes
// of "r" next lists it again only when made after the close.
TEST(GuandanLobbyRooms, AClosedRoomComesBackOnlyFromAFrameMadeAfterTheClose)
{
    struct Case
    {
        const char *what;
        QString host;
        // Closes taken before the frame's pull began: 0 when it began before the close.
        std::function<GuandanLobbyRooms::Heard(quint64 closes)> heard;
        bool listed;
    };
    const std::vector<Case> cases = {
        {"pushed before the close", u"h"_s, [](quint64) { return sealed(u"a"_s, 7); }, false},
        {"pulled while the close came", u"h"_s,
         [](quint64) { return GuandanLobbyRooms::pulled(0); }, false},
        {"pushed after the close", u"h"_s, [](quint64) { return sealed(u"a"_s, 11); }, true},
        {"pushed by the host started again", u"h"_s, [](quint64) { return sealed(u"b"_s, 1); },
         true},
        {"pulled after the close", u"h"_s,
         [](quint64 closes) { return GuandanLobbyRooms::pulled(closes); }, true},
        {"with no seal", u"h"_s, [](quint64) { return GuandanLobbyRooms::Heard{}; }, true},
        {"advertised by another host", u"g"_s, [](quint64) { return sealed(u"a"_s, 7); }, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        GuandanLobbyRooms lobby;
        ASSERT_TRUE(lobby.put(advert(u"r"_s), u"h"_s, start, nullptr, sealed(u"a"_s, 5)));
        EXPECT_TRUE(lobby.close(u"r"_s, u"h"_s, sealed(u"a"_s, 10)));
        EXPECT_FALSE(lobby.contains(u"r"_s));
        EXPECT_EQ(lobby.put(advert(u"r"_s), test.host, start, nullptr, test.heard(lobby.closes())),
                  test.listed);
        EXPECT_EQ(lobby.contains(u"r"_s), test.listed);
    }

    // A host's closes are kept a few at a time, its newest: an older frame
    // of a room whose close went lists it again, as it did before closes were
    // kept; another host's closes stay.
    GuandanLobbyRooms lobby;
    lobby.close(u"g1"_s, u"g"_s, sealed(u"c"_s, 10));
    for (int i = 0; i <= GuandanLobbyRooms::roomsPerHost; ++i)
        lobby.close(u"h"_s + QString::number(i), u"h"_s, sealed(u"a"_s, 10 + i));
    EXPECT_TRUE(lobby.put(advert(u"h0"_s), u"h"_s, start, nullptr, sealed(u"a"_s, 1)));
    EXPECT_FALSE(lobby.put(advert(u"h1"_s), u"h"_s, start, nullptr, sealed(u"a"_s, 1)));
    EXPECT_FALSE(lobby.put(advert(u"g1"_s), u"g"_s, start, nullptr, sealed(u"c"_s, 1)));
}

} // namespace
