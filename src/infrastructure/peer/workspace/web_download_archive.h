// The ZIP archive behind a download link of several items: the entries a
// selection of files and folders gives, their unique names, and the archive
// itself in a new temporary folder "vantrel_web_download_*". A failed archive
// leaves nothing behind; a finished one is removed with its folder by remove().
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vantrel {

class WebDownloadArchive
{
public:
    struct Entry
    {
        QString file; // local path
        QString name; // "/"-separated name inside the archive
    };

    static QString noFilesText();

    // The cleaned "/"-joined form of `name` ("file" when empty), made unique
    // against `taken` with " (n)" before the extension; the result is added.
    static QString uniqueEntryName(const QString &name, QSet<QString> &taken);
    // Files give one entry each; folders are walked (following links) and
    // give an entry per file under their cleaned name; the rest is skipped.
    static QList<Entry> entriesFor(const QStringList &items);

    // Writes the archive of `items` as a new temporary folder's file named by
    // the display name of `archiveName` and gives its path. Throws StateError
    // (noFilesText) when nothing is left to pack, the writer's errors
    // otherwise; on every failure the temporary folder is removed.
    static QString create(const QStringList &items, const QString &archiveName);
    // Deletes the archive and then its folder when that is empty.
    static void remove(const QString &archivePath);
};

} // namespace vantrel
