// Captures of the primary screen into a PNG file, for sending as a picture.
//
// Windows runs a fixed PowerShell script. The free desktops ask the desktop
// portal (org.freedesktop.portal.Screenshot) and, when no portal answers,
// grab the primary screen of the X server; with neither there is no capture.
#pragma once

#include "platform/errors.h"

#include <QString>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vantrel {

class DesktopLauncher;

// The capture itself failed (the command, the portal or the grab).
class ScreenshotFailedError : public VantrelError
{
public:
    ScreenshotFailedError();
};

// The capture ended without a picture (no file, an empty one, or the user
// dismissed the desktop's dialog): nothing to report.
class ScreenshotCancelledError : public VantrelError
{
public:
    ScreenshotCancelledError();
};

class ScreenCapturer
{
public:
    virtual ~ScreenCapturer() = default;
    // Writes the primary screen as PNG to `path` (a new file in a folder that
    // exists). Throws ScreenshotFailedError or ScreenshotCancelledError.
    virtual QCoro::Task<void> capture(QString path) = 0;
};

class DesktopScreenCapturer : public ScreenCapturer
{
public:
    struct Options
    {
        // A connection made with QDBusConnection::connectToBus; empty means
        // the session bus.
        QString dbusConnection;
        // How long the portal may take to answer, its dialog included.
        std::chrono::milliseconds portalResponseTimeout = std::chrono::minutes(2);
        // Runs the capture command on Windows; none means the platform's.
        std::shared_ptr<DesktopLauncher> launcher;
    };

    DesktopScreenCapturer();
    explicit DesktopScreenCapturer(Options options);

    QCoro::Task<void> capture(QString path) override;

    // The PowerShell script that captures the primary screen into the PNG
    // file named by its first argument, and the arguments it runs with.
    static QString windowsCaptureScript();
    static QStringList windowsCaptureArguments(const QString &path);

private:
    Options _options;
};

// The file at `path` when it exists and is not empty; else throws
// ScreenshotCancelledError.
void requireScreenshotFile(const QString &path);

} // namespace vantrel
