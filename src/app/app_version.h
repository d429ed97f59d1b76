// The application's version text: "<version> (<build number>)", or the
// version alone without a build number; none without a version.
#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

// Version and build number as this build was made (CMake's project version
// and VANTREL_BUILD_NUMBER).
struct AppPackageInfo
{
    QString version;
    QString buildNumber;

    static AppPackageInfo current();
};

std::optional<QString> formatAppVersion(const QString &version, const QString &buildNumber);

// The version text of this build, read off the event loop's current turn;
// never fails (a failure gives none).
QCoro::Task<std::optional<QString>> loadAppVersion();

} // namespace vantrel
