// File helpers every document on disk goes through.
#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QString>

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

// The whole contents of a file; throws FileSystemError.
QByteArray readWholeFile(const QString &path);

// Creates the folder with its parents; throws FileSystemError.
void ensureDirectory(const QString &path);

} // namespace vantrel
