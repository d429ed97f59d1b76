// The folder and file a received item is written to. Every destination stays
// inside the folder it is given: names and folder paths are cleaned with
// file_names (no part can be empty, "." or "..", hold a separator or name one
// of the service's own state folders).
#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace vantrel {

class TransferPaths
{
public:
    // The folder an item lands in: base / root name / relative folders.
    static QString destinationDirectory(const QString &base,
                                        const std::optional<QString> &relativePath,
                                        const QString &rootName);
    // A file in `folder` that exists nowhere yet (as file, folder or link) and
    // is not in `reserved`: the cleaned name itself, else "stem (n).ext".
    // Makes the folder first; throws FileSystemError when it cannot.
    static QString uniqueDestinationFile(const QString &folder, const QString &name,
                                         const QSet<QString> &reserved);
};

} // namespace vantrel
