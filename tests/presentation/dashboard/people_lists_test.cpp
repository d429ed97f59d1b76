// The member, trusted and blocked rows of the dashboard's dialogs and the
// avatar's fallbacks.
#include "../widgets/view_fixtures.h"
#include "presentation/dashboard/people_lists.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

// Checks how a group's stored members are merged with live devices, trusted devices and the own
// identity, and what the list widgets draw and report from such data. The merge test passes the
// rows of groupMemberRows on to a GroupMembersList. The widget tests call apply first and then
// either read the scene's texts or trigger an action and look at what the callback collected. The
// avatar test needs no widget and compares the results of avatarFor directly.
GroupMember member(const QString &id, const QString &name, const QString &platform,
                   const QString &host, int port)
{
    GroupMember m;
    m.id = id;
    m.name = name;
    m.platform = platform;
    m.host = host;
    m.port = port;
    return m;
}

TEST(PeopleListsTest, MembersTakeLiveValuesAndBadges)
{
    GroupConversation group;
    group.members = {member(u"me"_s, u"Stored me"_s, u"linux"_s, {}, 0),
                     member(u"a"_s, u"Stored Mia"_s, u"IOS"_s, u"10.0.0.2"_s, 4000),
                     member(u"b"_s, u"Noah"_s, u"plan9"_s, u"10.0.0.3"_s, 0)};
    RemoteDevice mia;
    mia.id = u"a"_s;
    mia.name = u"Mia live"_s;
    mia.platform = u"macos"_s;
    mia.host = u"10.0.0.9"_s;
    mia.port = 5000;
    DeviceIdentity me = DeviceIdentity::create(u"default"_s);
    me.id = u"me"_s;
    me.name = u"Renamed me"_s;
    const QList<GroupMemberRow> rows = groupMemberRows(group, {{mia}, {}, me});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].isLocal);
    EXPECT_EQ(rows[0].name, u"Renamed me"_s);
    // The own row counts as online although no live device carries the id "me".
    EXPECT_TRUE(rows[0].isOnline);
    EXPECT_EQ(rows[1].name, u"Mia live"_s);
    EXPECT_TRUE(rows[1].isOnline);
    EXPECT_FALSE(rows[2].isOnline);
    // The address is left out when the host is empty or the port is 0, and a platform without a
    // label of its own, such as "plan9", becomes "Device".
    EXPECT_EQ(memberDetailText(rows[1].host, rows[1].platform, rows[1].port),
              u"macOS \u00B7 10.0.0.9:5000"_s);
    EXPECT_EQ(memberDetailText(u"10.0.0.3"_s, u"plan9"_s, 0), u"Device"_s);
    EXPECT_EQ(memberDetailText(QString(), u"IOS"_s, 4000), u"iOS"_s);

    // A member that renamed itself and went offline: the name it last gave.
    TrustedDevice noah;
    noah.id = u"b"_s;
    noah.name = u"Noah's tablet"_s;
    noah.platform = u"android"_s;
    // Mia is neither live nor trusted this time, so her row goes back to the stored name.
    const QList<GroupMemberRow> later = groupMemberRows(group, {{}, {noah}, me});
    EXPECT_EQ(later[2].name, u"Noah's tablet"_s);
    EXPECT_EQ(later[2].platform, u"android"_s);
    EXPECT_FALSE(later[2].isOnline);
    EXPECT_EQ(later[1].name, u"Stored Mia"_s);
    EXPECT_FALSE(later[1].isOnline);

    GroupMembersList list;
    list.resize(420, 200);
    // These are the first rows, not the later ones: the own device and Mia are online, Noah is
    // offline, hence two and one.
    list.apply(rows, TransferLanguage::english);
    const QStringList texts = list.scene().texts();
    EXPECT_TRUE(texts.contains(u"This device"_s));
    EXPECT_EQ(texts.count(u"Online"_s), 2);
    EXPECT_EQ(texts.count(u"Offline"_s), 1);
}

TEST(PeopleListsTest, TrustedAndBlockedListsAndTheirEmptyTexts)
{
    QStringList removed;
    TrustedDevicesList trusted;
    trusted.resize(400, 300);
    trusted.apply({}, TransferLanguage::english, {});
    EXPECT_TRUE(trusted.scene().texts().contains(u"No trusted devices yet"_s));
    TrustedDevice device;
    device.id = u"t1"_s;
    device.name = u"Laptop"_s;
    device.platform = u"ios"_s;
    trusted.apply({device}, TransferLanguage::english,
                  [&](const QString &id) { removed.append(id); });
    // The stored platform text, without host or port.
    EXPECT_TRUE(trusted.scene().texts().contains(u"ios"_s));
    // With a single device in the list, the first focusable action is its removal, which hands the
    // device's id to the callback.
    trusted.triggerAction(trusted.scene().focusOrder().front());
    EXPECT_EQ(removed, QStringList{u"t1"_s});

    BlockedDevicesList blocked;
    blocked.resize(400, 300);
    blocked.apply({}, TransferLanguage::english, {});
    EXPECT_TRUE(blocked.scene().texts().contains(u"No blocked devices yet"_s));
}

TEST(PeopleListsTest, DisabledMemberTileIgnoresTaps)
{
    QList<bool> changes;
    RemoteDevice device;
    device.id = u"a"_s;
    device.name = u"Mia"_s;
    CreateGroupMemberTile tile;
    tile.resize(360, 60);
    tile.apply(device, false, true, [&](bool selected) { changes.append(selected); });
    tile.triggerAction(1);
    tile.apply(device, true, false, [&](bool selected) { changes.append(selected); });
    tile.triggerAction(1);
    // Both taps write to the same list, so a single true means that one combination of the two
    // flags reported a change and the other stayed silent.
    EXPECT_EQ(changes, QList<bool>{true});
}

TEST(PeopleListsTest, AvatarFallsBackFromPictureToEmojiToIcon)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(u"me.png"_s);
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // A readable picture is used even when an emoji is given too.
    EXPECT_FALSE(avatarFor(picture, u"x"_s, IconKind::person, 28, 1).picture.isNull());
    const AvatarSpec missing =
        avatarFor(dir.filePath(u"gone.png"_s), u" 🦊 "_s, IconKind::person, 28, 1);
    EXPECT_TRUE(missing.picture.isNull());
    // The emoji is trimmed, so one made of blanks alone, as in the next check, counts as none.
    EXPECT_EQ(missing.emoji, u"🦊"_s);
    EXPECT_TRUE(avatarFor(std::nullopt, u"  "_s, IconKind::person, 28, 1).emoji.isEmpty());
}

} // namespace
} // namespace vantrel
