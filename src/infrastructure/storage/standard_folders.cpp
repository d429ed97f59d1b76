/*
 * Answers folder requests from QStandardPaths and QDir, turning Qt's empty string for an
 * undeterminable location into nothing. The asynchronous requests finish without suspending.
 */
#include "infrastructure/storage/standard_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace vantrel {

namespace {

std::optional<QString> writableLocation(QStandardPaths::StandardLocation location)
{
    // Qt names the location without making sure that it exists, so the caller may have to create
    // it.
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

QCoro::Task<std::optional<QString>> PlatformStandardFolders::applicationSupportFolder()
{
    // This path contains the application's name, so that must be set before the request.
    co_return writableLocation(QStandardPaths::AppLocalDataLocation);
}

QCoro::Task<std::optional<QString>> PlatformStandardFolders::downloadsFolder()
{
    co_return writableLocation(QStandardPaths::DownloadLocation);
}

QCoro::Task<std::optional<QString>> PlatformStandardFolders::documentsFolder()
{
    co_return writableLocation(QStandardPaths::DocumentsLocation);
}

QString PlatformStandardFolders::temporaryFolder()
{
    return QDir::tempPath();
}

std::shared_ptr<StandardFolders> PlatformStandardFolders::instance()
{
    static const auto folders = std::make_shared<PlatformStandardFolders>();
    return folders;
}

} // namespace vantrel
