/*
 * Picks a folder by trying sources in order and creates it before giving its path. Both resolvers
 * share that pattern but differ at the end: one always has the temporary folder to fall back on,
 * the other fails when its sources run out.
 */
#include "infrastructure/storage/local_folders.h"

#include "platform/async.h"
#include "platform/file_system.h"
#include "platform/logging.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {

QCoro::Task<QString> resolveAppSupportDirectory(std::shared_ptr<StandardFolders> folders)
{
    try {
        if (const auto folder = co_await folders->applicationSupportFolder();
            folder && !folder->isEmpty()) {
            // Inside the try, so a failure to create the folder also leads to the temporary one.
            ensureDirectory(*folder);
            co_return *folder;
        }
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote()
            << "app support folder unavailable, using the temporary folder:" << errorText(error);
    }
    const QString fallback = QDir(folders->temporaryFolder()).filePath(QStringLiteral("vantrel"));
    ensureDirectory(fallback);
    co_return fallback;
}

QCoro::Task<QString> resolveReceiveDirectory(std::shared_ptr<StandardFolders> folders,
                                             std::chrono::milliseconds wait)
{
    std::optional<QString> base;
    try {
        base = co_await withTimeout(folders->downloadsFolder(), wait);
    } catch (const TimeoutError &) {
        // Only a time-out counts as "no folder" here; another error from the Downloads request
        // ends the function.
        base.reset();
    }
    // Documents gets a full wait of its own, so with 3000 ms the two requests may take about 6
    // seconds.
    if (!base || base->isEmpty())
        base = co_await withTimeout(folders->documentsFolder(), wait);
    if (!base || base->isEmpty())
        throw FileSystemError(QStringLiteral("No Downloads or Documents folder is available."),
                              QString());
    const QString folder = QDir(*base).filePath(QStringLiteral("Vantrel"));
    ensureDirectory(folder);
    co_return folder;
}

std::optional<QString> localFileIdentityPath(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QFileInfo info(trimmed);
    // exists() follows symbolic links, so a link whose target is gone gives nothing.
    if (!info.exists() || info.isDir())
        return std::nullopt;
    const QString resolved = info.canonicalFilePath();
    // Empty when, for example, the file vanished after the check above.
    if (resolved.isEmpty())
        return info.absoluteFilePath();
    return resolved;
}

} // namespace vantrel
