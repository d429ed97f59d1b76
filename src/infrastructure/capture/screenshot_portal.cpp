/*
 * Takes one screenshot through the desktop portal over D-Bus. takePortalScreenshot works out the
 * path of the coming request object, subscribes to its Response signal, and only then makes the
 * call, because the answer may arrive at once. The slot of PortalRequestResponse completes the
 * value the coroutine waits for, within a time limit. The receiver lives in the coroutine's frame,
 * and each exit after a successful subscription first ends that subscription.
 */
#include "infrastructure/capture/screenshot_portal.h"

#include "platform/secure_random.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QUrl>
#include <qcoro/qcorosignal.h>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

constexpr auto kPortalService = u"org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = u"/org/freedesktop/portal/desktop";
constexpr auto kScreenshotInterface = u"org.freedesktop.portal.Screenshot";
constexpr auto kRequestInterface = u"org.freedesktop.portal.Request";
// The call itself only opens the request; the picture comes with its Response.
constexpr int kCallTimeoutMs = 10000;

// The request object the portal makes for this sender and token, so the
// answer can be listened for before the call (it may come right after).
QString requestPath(const QDBusConnection &bus, const QString &token)
{
    // A connection named ":1.42" with the token "vantrel_ab" gives
    // "/org/freedesktop/portal/desktop/request/1_42/vantrel_ab": the leading colon goes and dots
    // become underscores, as the portal itself does.
    QString sender = bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return QStringView(kPortalPath) + u"/request/"_s + sender + u'/' + token;
}

// Errors of the bus itself: nobody serves the portal here.
bool isMissingService(const QDBusError &error)
{
    // The prefix also covers a call that got no reply in time (NoReply), so that too counts as
    // unavailable and lets the caller try another way. An error under the portal's own names
    // counts as a failure.
    return error.name().startsWith(u"org.freedesktop.DBus.Error."_s);
}

bool listen(QDBusConnection &bus, const QString &path, PortalRequestResponse *receiver)
{
    // The slot is looked up by this text at run time. Renaming onResponse or changing its
    // parameters still compiles, but the connection then fails, so both SLOT texts must change
    // with it.
    return bus.connect(QString::fromUtf16(kPortalService), path,
                       QString::fromUtf16(kRequestInterface), u"Response"_s, receiver,
                       SLOT(onResponse(uint, QVariantMap)));
}

void stopListening(QDBusConnection &bus, const QString &path, PortalRequestResponse *receiver)
{
    bus.disconnect(QString::fromUtf16(kPortalService), path, QString::fromUtf16(kRequestInterface),
                   u"Response"_s, receiver, SLOT(onResponse(uint, QVariantMap)));
}

PortalScreenshotOutcome copyPicture(const QVariantMap &results, const QString &targetPath)
{
    const QUrl uri(results.value(u"uri"_s).toString());
    if (!uri.isLocalFile())
        return PortalScreenshotOutcome::failed;
    // QFile::copy does not overwrite, so a file already at the target path makes the capture fail.
    if (!QFile::copy(uri.toLocalFile(), targetPath))
        return PortalScreenshotOutcome::failed;
    return PortalScreenshotOutcome::saved;
}

} // namespace

void PortalRequestResponse::onResponse(uint response, const QVariantMap &results)
{
    answer.complete(Answer{response, results});
}

QCoro::Task<PortalScreenshotOutcome>
takePortalScreenshot(QString dbusConnection, QString targetPath, std::chrono::milliseconds timeout)
{
    // A given name looks up a connection opened earlier; it does not open one. An unknown name
    // yields a disconnected object, which ends as unavailable just below.
    QDBusConnection bus =
        dbusConnection.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(dbusConnection);
    if (!bus.isConnected())
        co_return PortalScreenshotOutcome::unavailable;

    // The random part gives each request its own path, so captures running at the same time do not
    // receive each other's Response.
    const QString token = u"vantrel_"_s + randomHex(8);
    QString path = requestPath(bus, token);
    PortalRequestResponse receiver;
    if (!listen(bus, path, &receiver))
        co_return PortalScreenshotOutcome::unavailable;

    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromUtf16(kPortalService), QString::fromUtf16(kPortalPath),
        QString::fromUtf16(kScreenshotInterface), u"Screenshot"_s);
    // The portal uses handle_token as the last part of the request path, which is what makes the
    // path computed above the right one to listen on.
    const QVariantMap options{{u"handle_token"_s, token}, {u"interactive"_s, false}};
    call << QString() << options;
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, kCallTimeoutMs));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QDBusObjectPath> reply = watcher;
    if (reply.isError()) {
        stopListening(bus, path, &receiver);
        co_return isMissingService(reply.error()) ? PortalScreenshotOutcome::unavailable
                                                  : PortalScreenshotOutcome::failed;
    }
    // Older portals name the request object themselves.
    const QString answered = reply.value().path();
    // Response is sent by the object the portal returned, so the subscription has to follow it
    // there. When the portal honours the token both paths are equal and nothing moves.
    if (!answered.isEmpty() && answered != path) {
        stopListening(bus, path, &receiver);
        path = answered;
        listen(bus, path, &receiver);
    }

    // Stays empty on a timeout, which is how the code after the try block tells giving up from a
    // real answer.
    std::optional<PortalRequestResponse::Answer> answer;
    try {
        QCoro::Task<PortalRequestResponse::Answer> response = withTimeout(receiver.answer, timeout);
        answer = co_await response;
    } catch (const TimeoutError &) {
    }
    stopListening(bus, path, &receiver);
    if (!answer) {
        // Its dialog is not left open after we gave up on it.
        bus.call(QDBusMessage::createMethodCall(QString::fromUtf16(kPortalService), path,
                                                QString::fromUtf16(kRequestInterface), u"Close"_s),
                 QDBus::NoBlock);
        co_return PortalScreenshotOutcome::failed;
    }
    // By the portal's convention 0 is success and 1 is a cancellation by the user. Anything else
    // is a failure, including the 2 that Answer starts with.
    switch (answer->response) {
    case 0:
        co_return copyPicture(answer->results, targetPath);
    case 1:
        co_return PortalScreenshotOutcome::cancelled;
    default:
        co_return PortalScreenshotOutcome::failed;
    }
}

} // namespace vantrel
