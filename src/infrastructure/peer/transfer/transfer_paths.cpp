#include "infrastructure/peer/transfer/transfer_paths.h"

#include "platform/file_system.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace vantrel {

namespace {

// Names starting like this belong to the service's own state folders
// (resume records, partial files); a sender never gets to write there.
const QString reservedPrefix = QStringLiteral(".vantrel-");

QString replaceUnsafeCharacters(QString text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'?':
        case u'<':
        case u'>':
        case u'|':
        case u'"':
            c = u'_';
            break;
        default:
            break;
        }
    }
    return text;
}

QString withoutReservedPrefix(const QString &name)
{
    return name.startsWith(reservedPrefix, Qt::CaseInsensitive) ? QStringLiteral("_") + name : name;
}

} // namespace

QString TransferPaths::displayFileName(const QString &name)
{
    QString unified = name;
    unified.replace(u'\\', u'/');
    const QStringList parts = unified.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return fallbackFileName();
    const QString cleaned = replaceUnsafeCharacters(parts.last().trimmed());
    if (cleaned.isEmpty() || cleaned == u"." || cleaned == u"..")
        return fallbackFileName();
    return withoutReservedPrefix(cleaned);
}

QString TransferPaths::cleanPathPart(const QString &part)
{
    const QString trimmed = part.trimmed();
    if (trimmed.isEmpty() || trimmed == u"." || trimmed == u"..")
        return QString();
    return withoutReservedPrefix(replaceUnsafeCharacters(trimmed));
}

std::optional<QString> TransferPaths::cleanRelativePath(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    QString unified = *path;
    unified.replace(u'\\', u'/');
    unified = unified.trimmed();
    if (unified.isEmpty())
        return std::nullopt;
    QStringList kept;
    for (const QString &part : unified.split(u'/')) {
        const QString cleaned = cleanPathPart(part);
        if (!cleaned.isEmpty())
            kept.append(cleaned);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(u'/');
}

QString TransferPaths::destinationDirectory(const QString &base,
                                            const std::optional<QString> &relativePath,
                                            const QString &rootName)
{
    QStringList parts;
    const QString root = cleanPathPart(rootName);
    if (!root.isEmpty())
        parts.append(root);
    if (relativePath) {
        for (const QString &part : relativePath->split(u'/')) {
            const QString cleaned = cleanPathPart(part);
            if (!cleaned.isEmpty())
                parts.append(cleaned);
        }
    }
    QString folder = QDir::cleanPath(base);
    for (const QString &part : parts)
        folder = QDir(folder).filePath(part);
    return QDir::toNativeSeparators(folder);
}

bool TransferPaths::entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString TransferPaths::uniqueDestinationFile(const QString &folder, const QString &name,
                                             const QSet<QString> &reserved)
{
    ensureDirectory(folder);
    const QString cleanName = displayFileName(name);
    const QDir dir(folder);
    const auto taken = [&](const QString &candidate) {
        return reserved.contains(candidate) || entryExists(candidate);
    };
    QString candidate = QDir::toNativeSeparators(dir.filePath(cleanName));
    if (!taken(candidate))
        return candidate;
    const qsizetype dot = cleanName.lastIndexOf(u'.');
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? cleanName.left(dot) : cleanName;
    const QString extension = hasExtension ? cleanName.mid(dot) : QString();
    for (int n = 1;; ++n) {
        candidate = QDir::toNativeSeparators(
            dir.filePath(stem + QStringLiteral(" (") + QString::number(n) + u')' + extension));
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace vantrel
