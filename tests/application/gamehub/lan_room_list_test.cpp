// The room list a game's client binding keeps, under a device that announces
// rooms without end: texts cut to what a screen shows, announcements with
// ids too long or settings larger than any game's dropped, a host's newest
// rooms kept and a total across hosts.
#include "application/gamehub/lan_room_list.h"
#include "domain/gamehub/lan_room_descriptor.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

struct Announcement
{
    LanRoomDescriptor room;
    QString hostDeviceId;
};

Announcement announced(const QString &id, const QString &host)
{
    Announcement announcement;
    announcement.room.id = id;
    announcement.room.title = id;
    announcement.hostDeviceId = host;
    return announcement;
}

QStringList idsOf(const LanRoomList<Announcement> &list)
{
    QStringList ids;
    for (const Announcement &announcement : list.inOrder())
        ids.append(announcement.room.id);
    return ids;
}

TEST(LanRoomList, KeepsShortTextsAndRefusesWhatNoGameSends)
{
    LanRoomList<Announcement> list;
    Announcement big = announced(u"r"_s, u"h"_s);
    big.room.title = QString(1 << 20, u'T');
    big.room.hostName = QString(1 << 20, u'H');
    big.room.statusLabel = QString(1 << 20, u'S');
    EXPECT_TRUE(list.put(u"r"_s, big));
    const Announcement *kept = list.find(u"r"_s);
    ASSERT_TRUE(kept);
    // A cut text says so with its ellipsis.
    EXPECT_EQ(kept->room.title, QString(lan_room_bounds::maxTitleLength - 1, u'T') + u'…');
    EXPECT_EQ(kept->room.hostName, QString(lan_room_bounds::maxTitleLength - 1, u'H') + u'…');
    EXPECT_EQ(*kept->room.statusLabel, QString(lan_room_bounds::maxLabelLength - 1, u'S') + u'…');

    const QString longId(lan_room_bounds::maxIdLength + 1, u'x');
    Announcement settings = announced(u"s"_s, u"h"_s);
    settings.room.settings = Json{{"blob", std::string(lan_room_bounds::maxSettingsBytes, 'b')}};
    struct Case
    {
        const char *what;
        QString key;
        Announcement announcement;
    };
    const Case refused[] = {
        {"a key too long", longId, announced(u"a"_s, u"h"_s)},
        {"a room id too long", u"b"_s, announced(longId, u"h"_s)},
        {"a host id too long", u"c"_s, announced(u"c"_s, longId)},
        {"settings larger than any game's", u"s"_s, settings},
    };
    for (const Case &c : refused)
        EXPECT_FALSE(list.put(c.key, c.announcement)) << c.what;
    EXPECT_EQ(idsOf(list), QStringList{u"r"_s});
}

TEST(LanRoomList, AHostKeepsItsNewestRoomsAndAllHostsATotal)
{
    LanRoomList<Announcement> list;
    // One device announcing room after room, keyed by room id.
    for (int i = 0; i < 100; ++i) {
        const QString id = u"flood-"_s + QString::number(i);
        list.put(id, announced(id, u"flooder"_s));
    }
    EXPECT_EQ(idsOf(list), (QStringList{u"flood-98"_s, u"flood-99"_s}));
    // Heard again, a room is its host's newest.
    list.put(u"flood-98"_s, announced(u"flood-98"_s, u"flooder"_s));
    list.put(u"flood-100"_s, announced(u"flood-100"_s, u"flooder"_s));
    EXPECT_EQ(idsOf(list), (QStringList{u"flood-98"_s, u"flood-100"_s}));

    // Many hosts: past the total, the room heard from least recently goes.
    for (int i = 0; i < lan_room_bounds::maxRooms; ++i) {
        const QString host = u"h"_s + QString::number(i);
        list.put(host, announced(u"room-"_s + host, host));
    }
    EXPECT_EQ(list.inOrder().size(), lan_room_bounds::maxRooms);
    EXPECT_FALSE(list.find(u"flood-98"_s));
    EXPECT_FALSE(list.find(u"flood-100"_s));
    EXPECT_TRUE(list.find(u"h0"_s));
}

} // namespace
