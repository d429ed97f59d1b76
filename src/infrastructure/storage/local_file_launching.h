// Opening a local file with its default application, showing it in its
// folder, and handing it to another application.
#pragma once

#include "infrastructure/storage/desktop_launcher.h"

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vantrel {

// Gives whether the desktop accepted the request.
QCoro::Task<bool>
launchLocalPath(QString path,
                std::shared_ptr<DesktopLauncher> launcher = PlatformDesktopLauncher::instance());

// Shows the file selected in its folder. True whatever the file manager
// answers; a program that cannot start is passed on.
QCoro::Task<bool> revealLocalPathInFolder(
    QString path, std::shared_ptr<DesktopLauncher> launcher = PlatformDesktopLauncher::instance());

// On the desktop the same as launchLocalPath.
QCoro::Task<bool> shareLocalPathWithOtherApp(
    QString path, std::shared_ptr<DesktopLauncher> launcher = PlatformDesktopLauncher::instance());

} // namespace vantrel
