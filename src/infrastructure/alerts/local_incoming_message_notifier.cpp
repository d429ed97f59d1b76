/*
 * Turns an incoming message into a Notify call on the desktop bus. Showing a message first awaits
 * the shared set-up, which only tests that the bus connection is up, then builds title and body
 * from the message and the current locale, and sends the call without waiting for a reply. The
 * outcome of the set-up is kept in one completer, so later messages reuse it, including a failure.
 * Text building is static and needs no bus.
 */
#include "infrastructure/alerts/local_incoming_message_notifier.h"

#include "platform/logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QPointer>
#include <QVariantMap>

namespace vantrel {

namespace {

constexpr qsizetype maxSummaryLength = 120;

QDBusConnection busConnection(const QString &name)
{
    // A name under which no connection was made gives a disconnected QDBusConnection, which
    // setUp() then reports as an error.
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

} // namespace

LocalIncomingMessageNotifier::LocalIncomingMessageNotifier(QString dbusConnection,
                                                           std::function<QLocale()> locale,
                                                           QObject *parent)
    : QObject(parent), _dbusConnection(std::move(dbusConnection)),
      _locale(locale ? std::move(locale) : [] { return QLocale::system(); })
{
}

bool LocalIncomingMessageNotifier::isChineseLocale(const QLocale &locale)
{
    return locale.language() == QLocale::Chinese;
}

QString LocalIncomingMessageNotifier::truncate(const QString &text)
{
    if (text.size() <= maxSummaryLength)
        return text;
    return text.left(maxSummaryLength - 1) + QStringLiteral("...");
}

QString
LocalIncomingMessageNotifier::incomingMessageNotificationSummary(const IncomingMessage &message,
                                                                 bool isChinese)
{
    const QString content = message.content.trimmed();
    const auto pick = [isChinese](const char16_t *chinese, const char16_t *english) {
        return QString::fromUtf16(isChinese ? chinese : english);
    };
    switch (message.kind) {
    case MessageKind::text:
    case MessageKind::link:
        // Content is already trimmed here, so a text of blanks only gets the stock phrase too.
        return content.isEmpty() ? pick(u"收到一条新消息", u"New message") : truncate(content);
    case MessageKind::image:
        return pick(u"发来一张图片", u"Sent an image");
    case MessageKind::audio:
        return pick(u"发来一段语音", u"Sent a voice message");
    case MessageKind::video:
        return pick(u"发来一段视频", u"Sent a video");
    case MessageKind::sticker:
        // Unlike text, a sticker's content is returned at its full length.
        return content.isEmpty() ? pick(u"发来一个表情", u"Sent a sticker") : content;
    case MessageKind::gameInvite:
        return pick(u"发来一个游戏邀请", u"Sent a game invite");
    }
    return content;
}

LocalIncomingMessageNotifier::Notification
LocalIncomingMessageNotifier::notificationFor(const IncomingMessage &message, bool isChinese,
                                              quint32 &nextFallbackId)
{
    Notification notification;
    bool isHex = false;
    const quint64 value = message.id.toULongLong(&isHex, 16);
    if (isHex) {
        // Keeps the low 31 bits, so the id "ffffffff" becomes 0x7fffffff. Ids that differ only in
        // higher bits get the same number. An id that is empty, has a non-hex character such as a
        // dash, or exceeds 64 bits fails to parse and takes the counter instead.
        notification.id = quint32(value & 0x7fffffffu);
    } else {
        notification.id = nextFallbackId++;
    }
    const bool isGroup = message.groupId.has_value();
    const QString groupName = message.groupName.value_or(QString()).trimmed();
    // A blank group name counts as none: the title is then the sender's device name, while the
    // body still starts with it. Group "Team" and device "Ann" give the title "Team" and the body
    // "Ann: New message" for an empty text.
    notification.title = isGroup && !groupName.isEmpty() ? *message.groupName : message.deviceName;
    const QString summary = incomingMessageNotificationSummary(message, isChinese);
    notification.body = isGroup ? message.deviceName + QStringLiteral(": ") + summary : summary;
    notification.payload = message.groupId.value_or(message.deviceId);
    return notification;
}

QCoro::Task<void> LocalIncomingMessageNotifier::setUp()
{
    if (!busConnection(_dbusConnection).isConnected())
        throw VantrelError(QStringLiteral("No desktop notification service is reachable."));
    // Makes this function a coroutine, so the exception above reaches whoever awaits the task.
    co_return;
}

QCoro::Task<void> LocalIncomingMessageNotifier::initialize()
{
    if (!_setUp) {
        // Filled before the first suspension, so a call arriving during the set-up finds it and
        // waits below instead of starting a second one.
        _setUp.emplace();
        Completer<void> completer = *_setUp;
        try {
            co_await setUp();
            completer.complete();
        } catch (...) {
            completer.completeError(std::current_exception());
        }
    }
    const Completer<void> setUpDone = *_setUp;
    co_await setUpDone;
}

QCoro::Task<void> LocalIncomingMessageNotifier::showIncomingMessage(IncomingMessage message)
{
    QPointer<LocalIncomingMessageNotifier> self(this);
    try {
        co_await initialize();
    } catch (const std::exception &error) {
        qCDebug(lcVantrel).noquote() << "notification not shown:" << errorText(error);
        co_return;
    }
    // The notifier may have been destroyed while the set-up was awaited; its members must not be
    // touched then.
    if (!self)
        co_return;
    const Notification notification =
        notificationFor(message, isChineseLocale(_locale()), _nextFallbackId);
    // The server numbers its notifications itself: ours would ask it to
    // replace one it may be showing under that number.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The explicit integer types matter, since D-Bus matches arguments by signature. The final -1
    // leaves the display time to the server.
    call << QString::fromUtf16(applicationName) << quint32(0) << QString() << notification.title
         << notification.body << QStringList() << QVariantMap() << qint32(-1);
    if (!busConnection(_dbusConnection).send(call))
        qCDebug(lcVantrel) << "notification not sent";
}

} // namespace vantrel
