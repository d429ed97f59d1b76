/*
 * Joins cleaned path parts onto a base folder to get an item's folder, then picks a file there
 * that neither the disk nor the caller's reserved set holds; both paths come back with native
 * separators.
 */
#include "infrastructure/peer/transfer/transfer_paths.h"

#include "platform/file_names.h"
#include "platform/file_system.h"

#include <QDir>
#include <QStringList>

namespace vantrel {

QString TransferPaths::destinationDirectory(const QString &base,
                                            const std::optional<QString> &relativePath,
                                            const QString &rootName)
{
    QStringList parts;
    const QString root = file_names::pathPart(rootName);
    if (!root.isEmpty())
        parts.append(root);
    if (const auto folders = file_names::relativePath(relativePath))
        parts.append(folders->split(u'/'));
    QString folder = QDir::cleanPath(base);
    for (const QString &part : parts)
        folder = QDir(folder).filePath(part);
    return QDir::toNativeSeparators(folder);
}

QString TransferPaths::uniqueDestinationFile(const QString &folder, const QString &name,
                                             const QSet<QString> &reserved)
{
    ensureDirectory(folder);
    // Reserved paths are compared as text in native separators, the form this function returns, so
    // a path kept from an earlier call matches here.
    const auto isReserved = [&reserved](const QString &path) {
        return reserved.contains(QDir::toNativeSeparators(path));
    };
    return QDir::toNativeSeparators(
        unusedFilePath(folder, file_names::fileName(name), {}, isReserved));
}

} // namespace vantrel
