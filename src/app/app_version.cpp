/*
 * Builds the version text from two macros set at compile time. loadAppVersion reads them through
 * AppPackageInfo, passes them to formatAppVersion and turns an exception into a logged warning and
 * no version.
 */
#include "app/app_version.h"

#include "platform/logging.h"

#ifndef VANTREL_VERSION
#define VANTREL_VERSION ""
#endif
#ifndef VANTREL_BUILD_NUMBER
#define VANTREL_BUILD_NUMBER ""
#endif

using namespace Qt::StringLiterals;

namespace vantrel {

AppPackageInfo AppPackageInfo::current()
{
    // QStringLiteral needs a string literal, so both macros must expand to quoted text.
    return {QStringLiteral(VANTREL_VERSION), QStringLiteral(VANTREL_BUILD_NUMBER)};
}

std::optional<QString> formatAppVersion(const QString &version, const QString &buildNumber)
{
    const QString trimmedVersion = version.trimmed();
    if (trimmedVersion.isEmpty())
        return std::nullopt;
    const QString trimmedBuild = buildNumber.trimmed();
    if (trimmedBuild.isEmpty())
        return trimmedVersion;
    // Version "2.1" and build "40" give "2.1 (40)".
    return trimmedVersion + u" ("_s + trimmedBuild + u')';
}

QCoro::Task<std::optional<QString>> loadAppVersion()
{
    try {
        const AppPackageInfo info = AppPackageInfo::current();
        co_return formatAppVersion(info.version, info.buildNumber);
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote() << "app version unreadable:" << error.what();
        co_return std::nullopt;
    }
}

} // namespace vantrel
