// Desktop notifications of incoming messages: their texts in both languages,
// their ids, and the Notify call a real session bus carries.
#include "infrastructure/alerts/local_incoming_message_notifier.h"
#include "support/await.h"
#include "support/private_session_bus.h"

#include <QDBusConnection>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

using Notifier = LocalIncomingMessageNotifier;

// Builds a direct message from Ana; tests add a group or change the id. The default id is valid
// hexadecimal, which matters because the notification's id is derived from it.
IncomingMessage message(MessageKind kind, const QString &content)
{
    IncomingMessage result;
    result.id = u"00000000000000aa"_s;
    result.deviceId = u"ana-device"_s;
    result.deviceName = u"Ana"_s;
    result.kind = kind;
    result.content = content;
    return result;
}

// A notification server that records what it is asked to show.
class NotificationsService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Keeps only the arguments the test compares.
    struct Shown
    {
        QString application;
        uint replacesId;
        QString summary;
        QString body;
    };
    QList<Shown> shown;
public Q_SLOTS:
    // Exported over the bus under the interface name given above. The unnamed parameters are not
    // used but must stay: Qt matches a call to a slot by its argument types, and without them the
    // Notify call would find no method.
    uint Notify(const QString &application, uint replacesId, const QString &,
                const QString &summary, const QString &body, const QStringList &,
                const QVariantMap &, int)
    {
        shown.append({application, replacesId, summary, body});
        // The running count serves as the notification's id: the first is 1, so 0 is not given
        // out.
        return uint(shown.size());
    }
};

} // namespace

TEST(IncomingMessageNotifier, SummariesFollowTheKindInTheSystemLanguage)
{
    struct Case
    {
        MessageKind kind;
        QString content;
        QString english;
        QString chinese;
    };
    // One character over the limit and exactly at it: 121 are cut to 119 plus three dots, while
    // 120 stay whole.
    const QString long121(121, u'x');
    const QString long120(120, u'y');
    // Text and links show their trimmed content, and a blank text falls back to a general phrase.
    // Pictures, audio, video and invites ignore their content, so no file path reaches the screen.
    // A sticker shows its content uncut, even at 121 characters, and has a phrase only when it is
    // empty.
    const QList<Case> cases{
        {MessageKind::text, u"  hi there  "_s, u"hi there"_s, u"hi there"_s},
        {MessageKind::text, u"   "_s, u"New message"_s, u"收到一条新消息"_s},
        {MessageKind::link, long121, QString(119, u'x') + u"..."_s, QString(119, u'x') + u"..."_s},
        {MessageKind::text, long120, long120, long120},
        {MessageKind::image, u"/tmp/a.png"_s, u"Sent an image"_s, u"发来一张图片"_s},
        {MessageKind::audio, u"/tmp/a.m4a"_s, u"Sent a voice message"_s, u"发来一段语音"_s},
        {MessageKind::video, u"/tmp/a.mp4"_s, u"Sent a video"_s, u"发来一段视频"_s},
        {MessageKind::sticker, long121, long121, long121},
        {MessageKind::sticker, QString(), u"Sent a sticker"_s, u"发来一个表情"_s},
        {MessageKind::gameInvite, u"{}"_s, u"Sent a game invite"_s, u"发来一个游戏邀请"_s},
    };
    for (const Case &c : cases) {
        const IncomingMessage m = message(c.kind, c.content);
        EXPECT_EQ(Notifier::incomingMessageNotificationSummary(m, false), c.english);
        EXPECT_EQ(Notifier::incomingMessageNotificationSummary(m, true), c.chinese);
    }
    // The language alone decides, so Taiwan's locale gets the same Chinese texts as the
    // mainland's.
    EXPECT_TRUE(Notifier::isChineseLocale(QLocale(u"zh_TW"_s)));
    EXPECT_TRUE(Notifier::isChineseLocale(QLocale(u"zh_CN"_s)));
    EXPECT_FALSE(Notifier::isChineseLocale(QLocale(u"ja_JP"_s)));
}

TEST(IncomingMessageNotifier, GroupMessagesAreTitledByTheGroupAndNamedByTheSender)
{
    // Passed by reference and counted up when a message's id cannot be read as hexadecimal.
    quint32 fallback = 1;
    IncomingMessage inGroup = message(MessageKind::text, u"lunch?"_s);
    inGroup.id = u"ffffffffffffffff"_s;
    inGroup.groupId = u"group-1"_s;
    inGroup.groupName = u"Team"_s;
    const auto grouped = Notifier::notificationFor(inGroup, false, fallback);
    EXPECT_EQ(grouped.title, u"Team");
    EXPECT_EQ(grouped.body, u"Ana: lunch?");
    EXPECT_EQ(grouped.payload, u"group-1");
    // An id of all ones comes out as the largest positive signed 32-bit number, so it cannot turn
    // negative.
    EXPECT_EQ(grouped.id, 0x7fffffffu);

    // A group name of spaces counts as missing, and the sender's name becomes the title.
    inGroup.groupName = u"  "_s;
    EXPECT_EQ(Notifier::notificationFor(inGroup, false, fallback).title, u"Ana");

    IncomingMessage plain = message(MessageKind::text, u"hi"_s);
    plain.id = u"not-hex"_s;
    const auto first = Notifier::notificationFor(plain, false, fallback);
    const auto second = Notifier::notificationFor(plain, false, fallback);
    // The two group messages had readable ids and left the counter alone, so the first fallback is
    // still 1 and the next is 2.
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(second.id, 2u);
    EXPECT_EQ(first.title, u"Ana");
    EXPECT_EQ(first.body, u"hi");
    // Outside a group the payload is the sender's device id; in a group it was the group's id.
    EXPECT_EQ(first.payload, u"ana-device");
}

TEST(IncomingMessageNotifier, TheNotificationServiceIsAskedWithTheTitleAndBody)
{
    if (!PrivateSessionBus::isAvailable())
        GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection service = bus.connect(u"notifications-service"_s);
    NotificationsService server;
    // The object is registered before the name, so that whoever sees the service can already call
    // it.
    ASSERT_TRUE(service.registerObject(u"/org/freedesktop/Notifications"_s, &server,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(u"org.freedesktop.Notifications"_s));
    // Opens the connection under the name the notifier is given below; the notifier receives only
    // that name, not the connection.
    ASSERT_TRUE(bus.connect(u"notifications-client"_s).isConnected());

    // The fixed locale makes the expected Chinese text independent of the machine's language.
    Notifier notifier(u"notifications-client"_s, [] { return QLocale(u"zh_TW"_s); });
    IncomingMessage inGroup = message(MessageKind::image, u"/tmp/cat.png"_s);
    inGroup.groupId = u"group-1"_s;
    inGroup.groupName = u"Team"_s;
    await(notifier.showIncomingMessage(inGroup));
    // The service lives in this process, so its slot needs a running event loop to be called.
    // Reading shown[0] below is valid only after this has passed.
    ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 1; }));
    EXPECT_EQ(server.shown[0].application, u"Vantrel");
    // 0 asks for a new notification instead of replacing one on the screen.
    EXPECT_EQ(server.shown[0].replacesId, 0u);
    EXPECT_EQ(server.shown[0].summary, u"Team");
    EXPECT_EQ(server.shown[0].body, u"Ana: 发来一张图片");
}

TEST(IncomingMessageNotifier, WithoutABusNothingIsShownAndNothingFails)
{
    Notifier notifier(u"notifications-never-connected"_s);
    // Set-up reports the missing bus as an error, while showing a message swallows it, so a
    // desktop without notifications does not disturb the receiving of messages.
    EXPECT_THROW(await(notifier.initialize()), VantrelError);
    EXPECT_NO_THROW(await(notifier.showIncomingMessage(message(MessageKind::text, u"hi"_s))));
}

#include "incoming_message_notifier_test.moc"
