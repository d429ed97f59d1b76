#include "infrastructure/peer/workspace/web_download_archive.h"

#include "infrastructure/peer/workspace/stored_zip_writer.h"
#include "platform/errors.h"
#include "platform/file_system.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

namespace vantrel {

namespace {

QStringList nonEmptyParts(const QString &path)
{
    return QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
}

QString replaceReserved(QString text, bool backslashToo)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            c = u'_';
            break;
        case '\\':
            if (backslashToo)
                c = u'_';
            break;
        default:
            break;
        }
    }
    return text;
}

QString normalizeFilePath(QString path)
{
    path.replace(u'\\', u'/');
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString folderEntryName(const QString &folder)
{
    const QStringList parts = nonEmptyParts(folder);
    const QString cleaned =
        parts.isEmpty() ? QString() : WebDownloadArchive::cleanPathPart(parts.last());
    return cleaned.isEmpty() ? QStringLiteral("Folder") : cleaned;
}

QString relativePathInside(const QString &folder, const QString &file, const QString &folderName)
{
    const QString folderPath = normalizeFilePath(folder);
    const QString filePath = normalizeFilePath(file);
    const QString rest = filePath.startsWith(folderPath + u'/')
                             ? filePath.mid(folderPath.size() + 1)
                             : WebDownloadArchive::displayFileName(file);
    QStringList parts;
    for (const QString &part : rest.split(u'/')) {
        const QString cleaned = WebDownloadArchive::cleanPathPart(part);
        if (!cleaned.isEmpty())
            parts.append(cleaned);
    }
    return parts.isEmpty() ? folderName : folderName + u'/' + parts.join(u'/');
}

} // namespace

QString WebDownloadArchive::noFilesText()
{
    return QStringLiteral("Download files are no longer available.");
}

QString WebDownloadArchive::displayFileName(const QString &pathOrName)
{
    const QStringList parts = nonEmptyParts(pathOrName);
    const QString last =
        parts.isEmpty() ? QString() : replaceReserved(parts.last().trimmed(), false);
    return last.isEmpty() ? QStringLiteral("received-file") : last;
}

QString WebDownloadArchive::cleanPathPart(const QString &part)
{
    const QString trimmed = part.trimmed();
    if (trimmed == u"." || trimmed == u"..")
        return QString();
    return replaceReserved(trimmed, true);
}

QString WebDownloadArchive::uniqueEntryName(const QString &name, QSet<QString> &taken)
{
    QStringList parts;
    for (const QString &part : QString(name).replace(u'\\', u'/').split(u'/')) {
        const QString cleaned = cleanPathPart(part);
        if (!cleaned.isEmpty())
            parts.append(cleaned);
    }
    QString candidate = parts.isEmpty() ? QStringLiteral("file") : parts.join(u'/');
    if (taken.contains(candidate)) {
        const qsizetype slash = candidate.lastIndexOf(u'/');
        const QString prefix = candidate.left(slash + 1);
        const QString base = candidate.mid(slash + 1);
        const qsizetype dot = base.lastIndexOf(u'.');
        const QString stem = dot > 0 ? base.left(dot) : base;
        const QString extension = dot > 0 ? base.mid(dot) : QString();
        for (int n = 1;; ++n) {
            const QString numbered = prefix + stem + QStringLiteral(" (%1)").arg(n) + extension;
            if (!taken.contains(numbered)) {
                candidate = numbered;
                break;
            }
        }
    }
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
            entries.append({item, uniqueEntryName(displayFileName(item), taken)});
            continue;
        }
        if (!info.isDir())
            continue;
        const QString folderName = folderEntryName(item);
        QStringList files;
        QDirIterator walk(item, QDir::Files | QDir::Hidden | QDir::System,
                          QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (walk.hasNext())
            files.append(walk.next());
        // A stable order, whatever the file system lists first.
        std::sort(files.begin(), files.end());
        for (const QString &file : std::as_const(files)) {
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

    const QString archivePath = folder.path() + u'/' + displayFileName(archiveName);
    {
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
    if (dir.exists() &&
        dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        dir.rmdir(folder);
}

} // namespace vantrel
