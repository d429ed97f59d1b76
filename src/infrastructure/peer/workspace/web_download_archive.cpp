/*
 * Packs a selection of local files and folders into one ZIP in a fresh temporary folder, and
 * deletes both again. create() has entriesFor() settle the full list of source paths and archive
 * names first, so an empty or too long selection is refused before the writer creates its file.
 * Names are cleaned by file_names and then pass uniqueEntryName(), whose `taken` set spans the
 * whole selection. A finished archive belongs to the caller, who hands its path to remove().
 */
#include "infrastructure/peer/workspace/web_download_archive.h"

#include "infrastructure/peer/workspace/stored_zip_writer.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/file_system.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

namespace vantrel {

namespace {

// Drops trailing slashes so that a prefix test can add exactly one; the length check keeps a bare
// "/" from becoming empty.
QString normalizeFilePath(QString path)
{
    path.replace(u'\\', u'/');
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Uses the last non-empty part, "docs" for "/home/docs/"; a root such as "/" has none and becomes
// "Folder".
QString folderEntryName(const QString &folder)
{
    const QStringList parts = QString(folder).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    const QString cleaned =
        parts.isEmpty() ? QString() : file_names::pathPart(parts.last(), file_names::downloads());
    return cleaned.isEmpty() ? QStringLiteral("Folder") : cleaned;
}

QString relativePathInside(const QString &folder, const QString &file, const QString &folderName)
{
    const QString folderPath = normalizeFilePath(folder);
    const QString filePath = normalizeFilePath(file);
    // The added slash keeps "/a/bc/x" from counting as inside "/a/b". For folder "/a/docs",
    // "/a/docs/sub/x.txt" leaves "sub/x.txt"; a path outside the folder falls back to its bare
    // file name.
    const QString rest = filePath.startsWith(folderPath + u'/')
                             ? filePath.mid(folderPath.size() + 1)
                             : file_names::fileName(file, file_names::downloads());
    const auto inside = file_names::relativePath(rest, file_names::downloads());
    return inside ? folderName + u'/' + *inside : folderName;
}

} // namespace

QString WebDownloadArchive::noFilesText()
{
    return QStringLiteral("Download files are no longer available.");
}

QString WebDownloadArchive::uniqueEntryName(const QString &name, QSet<QString> &taken)
{
    const QString cleaned =
        file_names::relativePath(name, file_names::downloads()).value_or(QStringLiteral("file"));
    // Without a slash this is -1, so the prefix is empty and the base is the whole name.
    // "docs/a.txt" splits into "docs/" and "a.txt", and only the base is ever renamed.
    const qsizetype slash = cleaned.lastIndexOf(u'/');
    const QString prefix = cleaned.left(slash + 1);
    const auto inArchive = [&](const QString &base) { return taken.contains(prefix + base); };
    const QString candidate = prefix + file_names::unusedName(cleaned.mid(slash + 1), inArchive);
    taken.insert(candidate);
    return candidate;
}

QList<WebDownloadArchive::Entry> WebDownloadArchive::entriesFor(const QStringList &items)
{
    QList<Entry> entries;
    QSet<QString> taken;
    for (const QString &item : items) {
        const QFileInfo info(item);
        if (info.isFile()) {
            entries.append({item, uniqueEntryName(
                                      file_names::fileName(item, file_names::downloads()), taken)});
            continue;
        }
        if (!info.isDir())
            continue;
        // Two selected folders with the same last part share this top-level name; only files that
        // clash inside it are renamed.
        const QString folderName = folderEntryName(item);
        QStringList files;
        QDirIterator walk(item, QDir::Files | QDir::Hidden | QDir::System,
                          QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (walk.hasNext())
            files.append(walk.next());
        // A stable order, whatever the file system lists first.
        std::sort(files.begin(), files.end());
        for (const QString &file : std::as_const(files)) {
            // The System filter also lists pipes, sockets and dead links on Unix; only what
            // resolves to a regular file is packed.
            if (QFileInfo(file).isFile())
                entries.append(
                    {file, uniqueEntryName(relativePathInside(item, file, folderName), taken)});
        }
    }
    return entries;
}

QString WebDownloadArchive::create(const QStringList &items, const QString &archiveName)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vantrel_web_download_XXXXXX"));
    if (!folder.isValid())
        throw FileSystemError(QStringLiteral("Could not create a temporary folder."),
                              QDir::tempPath());
    // Removed by the QTemporaryDir on every failure; kept only once complete.
    folder.setAutoRemove(true);

    const QList<Entry> entries = entriesFor(items);
    if (entries.isEmpty())
        throw StateError(noFilesText());
    if (entries.size() > StoredZipWriter::maxEntries)
        throw VantrelError(StoredZipWriter::archiveTooLargeText());

    const QString archivePath =
        folder.path() + u'/' + file_names::fileName(archiveName, file_names::downloads());
    {
        // The block ends the writer's life, and with it the open file, before the folder is kept
        // or the path is handed out.
        StoredZipWriter writer(archivePath);
        for (const Entry &entry : entries)
            writer.addFile(entry.name, entry.file);
        writer.finish();
    }
    folder.setAutoRemove(false);
    return archivePath;
}

void WebDownloadArchive::remove(const QString &archivePath)
{
    QFile::remove(archivePath);
    const QString folder = QFileInfo(archivePath).absolutePath();
    QDir dir(folder);
    // Hidden and system entries count too, so a folder that holds anything else stays.
    if (dir.exists() &&
        dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        dir.rmdir(folder);
}

} // namespace vantrel
