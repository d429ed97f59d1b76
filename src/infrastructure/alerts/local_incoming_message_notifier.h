// Incoming-message notifications on the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Without a session bus
// the set-up fails once and nothing is ever shown, quietly.
//
// Texts are Chinese when the system locale's language is Chinese and English
// otherwise, whatever interface language the application uses.
#pragma once

#include "infrastructure/alerts/incoming_message_notifier.h"
#include "platform/async.h"

#include <QLocale>
#include <QObject>
#include <functional>
#include <optional>

namespace vantrel {

class LocalIncomingMessageNotifier : public QObject, public IncomingMessageNotifier
{
    Q_OBJECT

public:
    static constexpr char16_t applicationName[] = u"Vantrel";

    // What one notification shows.
    struct Notification
    {
        quint32 id = 0;
        QString title;
        QString body;
        // The conversation the message belongs to (its group, else its sender).
        QString payload;
    };

    // `dbusConnection` names a connection made with QDBusConnection::connectToBus;
    // empty means the session bus. `locale` gives the system locale.
    explicit LocalIncomingMessageNotifier(QString dbusConnection = {},
                                          std::function<QLocale()> locale = {},
                                          QObject *parent = nullptr);

    // The first call starts the one set-up of the run; every call waits for it.
    QCoro::Task<void> initialize() override;
    QCoro::Task<void> showIncomingMessage(IncomingMessage message) override;

    // The notification for a message; `nextFallbackId` is used (and advanced)
    // when the message id is not hexadecimal.
    static Notification notificationFor(const IncomingMessage &message, bool isChinese,
                                        quint32 &nextFallbackId);
    static QString incomingMessageNotificationSummary(const IncomingMessage &message,
                                                      bool isChinese);
    static bool isChineseLocale(const QLocale &locale);
    // Longer than 120 UTF-16 units: the first 119 and "...".
    static QString truncate(const QString &text);

private:
    QCoro::Task<void> setUp();

    QString _dbusConnection;
    std::function<QLocale()> _locale;
    std::optional<Completer<void>> _setUp;
    quint32 _nextFallbackId = 1;
};

} // namespace vantrel
