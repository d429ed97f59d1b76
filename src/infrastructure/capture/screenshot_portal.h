// One request to the desktop portal's Screenshot interface: the call answers
// a request object whose Response signal carries the outcome and the file.
#pragma once

#include "platform/async.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>

namespace vantrel {

enum class PortalScreenshotOutcome
{
    // The portal's picture was copied to the target path.
    saved,
    // The user dismissed the portal's dialog.
    cancelled,
    // The portal answered with a failure, or its picture could not be copied.
    failed,
    // No portal answered the call: another way of capturing may be tried.
    unavailable,
};

// Asks the portal on the bus for a picture of the screen and copies it to
// `targetPath`. `dbusConnection` empty means the session bus.
QCoro::Task<PortalScreenshotOutcome>
takePortalScreenshot(QString dbusConnection, QString targetPath, std::chrono::milliseconds timeout);

// Receives the Response signal of one request object.
class PortalRequestResponse : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        uint response = 2;
        QVariantMap results;
    };
    Completer<Answer> answer;

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);
};

} // namespace vantrel
