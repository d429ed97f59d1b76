/*
 * Captures the primary screen into a PNG file, by a route chosen partly when compiling and partly
 * at run time. Windows runs a script through the launcher; elsewhere the desktop portal is asked
 * first, and the X server is read directly only if the portal is unavailable. Each route that
 * succeeds ends in requireScreenshotFile, so a capture that returns normally has left a file with
 * content.
 */
#include "infrastructure/capture/screen_capturer.h"

#include "infrastructure/capture/screenshot_portal.h"
#include "infrastructure/storage/desktop_launcher.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace vantrel {

using namespace Qt::StringLiterals;

ScreenshotFailedError::ScreenshotFailedError()
    : VantrelError(u"The screen could not be captured."_s)
{
}

ScreenshotCancelledError::ScreenshotCancelledError()
    : VantrelError(u"The screen capture produced no picture."_s)
{
}

void requireScreenshotFile(const QString &path)
{
    // An empty file counts as no picture, the same as a missing one, and is reported as a
    // cancelled capture rather than a failed one.
    const QFileInfo file(path);
    if (!file.isFile() || file.size() == 0)
        throw ScreenshotCancelledError();
}

namespace {

#ifndef Q_OS_WIN
// The X server's picture of the primary screen; other window systems give
// none (Wayland only through the portal, offscreen has no screen to take).
bool grabPrimaryScreen(const QString &path)
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        return false;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // Window id 0 stands for the whole screen rather than one window.
    const QPixmap picture = screen->grabWindow(0);
    return !picture.isNull() && picture.save(path, "PNG");
}
#endif

} // namespace

DesktopScreenCapturer::DesktopScreenCapturer() : DesktopScreenCapturer(Options{}) {}

DesktopScreenCapturer::DesktopScreenCapturer(Options options) : _options(std::move(options))
{
    // Filled in here so that capture can use the launcher without a null check.
    if (!_options.launcher)
        _options.launcher = PlatformDesktopLauncher::instance();
}

QString DesktopScreenCapturer::windowsCaptureScript()
{
    return u"Add-Type -AssemblyName System.Windows.Forms\n"
           u"Add-Type -AssemblyName System.Drawing\n"
           u"$bounds = [System.Windows.Forms.Screen]::PrimaryScreen.Bounds\n"
           u"$bitmap = New-Object System.Drawing.Bitmap $bounds.Width, $bounds.Height\n"
           u"$graphics = [System.Drawing.Graphics]::FromImage($bitmap)\n"
           u"$graphics.CopyFromScreen($bounds.Location, [System.Drawing.Point]::Empty, "
           u"$bounds.Size)\n"
           u"$bitmap.Save($args[0], [System.Drawing.Imaging.ImageFormat]::Png)\n"
           u"$graphics.Dispose()\n"
           u"$bitmap.Dispose()\n"_s;
}

QStringList DesktopScreenCapturer::windowsCaptureArguments(const QString &path)
{
    // The path is one this program made in the temporary folder.
    return {u"-NoProfile"_s, u"-ExecutionPolicy"_s,  u"Bypass"_s,
            u"-Command"_s,   windowsCaptureScript(), path};
}

// The path is taken by value because the coroutine still needs it after suspending, when a
// caller's string might be gone.
QCoro::Task<void> DesktopScreenCapturer::capture(QString path)
{
#ifdef Q_OS_WIN
    QCoro::Task<int> run =
        _options.launcher->runProgram(u"powershell"_s, windowsCaptureArguments(path));
    int exitCode = -1;
    // A VantrelError from the launcher and a non-zero exit code end the same way for the caller;
    // exceptions of other types pass through unchanged.
    try {
        exitCode = co_await run;
    } catch (const VantrelError &) {
        throw ScreenshotFailedError();
    }
    if (exitCode != 0)
        throw ScreenshotFailedError();
#else
    QCoro::Task<PortalScreenshotOutcome> portal =
        takePortalScreenshot(_options.dbusConnection, path, _options.portalResponseTimeout);
    // Only an unavailable portal leads to the direct grab. After a cancelled dialog the grab must
    // not run, or the screen would be taken against the user's choice.
    switch (co_await portal) {
    case PortalScreenshotOutcome::saved:
        break;
    case PortalScreenshotOutcome::cancelled:
        throw ScreenshotCancelledError();
    case PortalScreenshotOutcome::failed:
        throw ScreenshotFailedError();
    case PortalScreenshotOutcome::unavailable:
        if (!grabPrimaryScreen(path))
            throw ScreenshotFailedError();
        break;
    }
#endif
    // An exit code of 0 or a saved outcome does not prove that the file has content, so the result
    // is checked on every platform.
    requireScreenshotFile(path);
}

} // namespace vantrel
