// Cleaning of the names and folder paths a sender offers, and the choice of
// the file a received item is written to. Every destination stays inside the
// folder it is given: no part can be empty, "." or "..", hold a separator or
// name one of the service's own state folders.
#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace vantrel {

class TransferPaths
{
public:
    static QString fallbackFileName() { return QStringLiteral("received-file"); }

    // The last non-empty part of a name, "/" and "\" both separating, with
    // the characters that no file system takes replaced by "_".
    static QString displayFileName(const QString &name);
    // One folder name: blank, "." and ".." give the empty text.
    static QString cleanPathPart(const QString &part);
    // A relative folder path joined with "/", or nothing when no part is left.
    static std::optional<QString> cleanRelativePath(const std::optional<QString> &path);
    // The folder an item lands in: base / root name / relative folders.
    static QString destinationDirectory(const QString &base,
                                        const std::optional<QString> &relativePath,
                                        const QString &rootName);
    // A file in `folder` that exists nowhere yet (as file, folder or link) and
    // is not in `reserved`: the name itself, else "stem (n).ext". Makes the
    // folder first; throws FileSystemError when it cannot.
    static QString uniqueDestinationFile(const QString &folder, const QString &name,
                                         const QSet<QString> &reserved);
    // Whether a path names any entry on disk, dangling links included.
    static bool entryExists(const QString &path);
};

} // namespace vantrel
