// File helpers every document on disk goes through.
#pragma once

#include "platform/errors.h"
#include "platform/file_names.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantrel {

// A failure of the file system, with the path it concerns.
class FileSystemError : public VantrelError
{
public:
    FileSystemError(const QString &text, const QString &path);
    const QString &path() const { return _path; }

private:
    QString _path;
};

// Replaces the file's whole contents atomically (a temporary file in the same
// folder, flushed, then renamed over it), creating the folder with its parents.
// A crash or a full disk leaves either the old file or the new one, never half.
void writeFileAtomically(const QString &path, const QByteArray &contents);

// The same replacement for small records written for every one of many
// files: the new contents are in place (renamed over the old) when it
// returns, and are forced to disk afterwards instead of before, in batches
// on a thread of their own, so the caller never waits for the disk. A power cut in between can
// leave the record unreadable (readers treat that as absent); a process that
// dies loses nothing.
void replaceFileSoonSynced(const QString &path, const QByteArray &contents);

// The whole contents of a file; throws FileSystemError.
QByteArray readWholeFile(const QString &path);

// Creates the folder with its parents; throws FileSystemError.
void ensureDirectory(const QString &path);

// Whether a path names any entry on disk (file, folder, link, dangling links
// included).
bool entryExists(const QString &path);

// The files under a folder, depth first, following links to files and to
// folders; each folder is entered once, so a link loop ends. Throws
// FileSystemError for a folder or a file that cannot be read.
QStringList filesUnderFolder(const QString &folder);
// The same files sorted by path in code-unit order, which does not depend on
// what the file system lists first.
QStringList sortedFilesUnderFolder(const QString &folder);

// A path in `folder` for `name` at which no entry exists and that
// `alsoTaken` (when given) does not name: the name itself, else its first
// free numbered form (file_names::unusedName). Nothing is created.
QString unusedFilePath(const QString &folder, const QString &name,
                       const file_names::Numbering &numbering = {},
                       const std::function<bool(const QString &)> &alsoTaken = {});

} // namespace vantrel
