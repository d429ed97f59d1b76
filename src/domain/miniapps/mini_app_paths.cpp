/*
 * Judges and normalizes package paths, ids and folder names as plain text, without touching the
 * file system. An archive name goes through normalizedEntryPath first, and canonicalEntryPath then
 * drops its redundant segments, so a canonical path has already passed the rejections.
 * isSafeRelativePath only answers yes or no, so its caller still holds the untrimmed text.
 */
#include "domain/miniapps/mini_app_paths.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Compares whole segments, so "a..b/c" passes and "a/../b" does not.
bool hasParentSegment(const QString &path, QChar separator)
{
    const QStringList segments = path.split(separator);
    return segments.contains(u".."_s);
}

} // namespace

bool isSafeRelativePath(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'/') || trimmed.startsWith(u'\\'))
        return false;
    if (trimmed.contains(QChar(0)))
        return false;
    return !hasParentSegment(trimmed, u'/') && !hasParentSegment(trimmed, u'\\');
}

std::optional<QString> normalizedEntryPath(const QString &name)
{
    QString path = name;
    // Has to come before the checks: "\a" is then caught as a leading "/" and "a\..\b" as a parent
    // segment.
    path.replace(u'\\', u'/');
    path = path.trimmed();
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(QChar(0)))
        return std::nullopt;
    if (hasParentSegment(path, u'/'))
        return std::nullopt;
    return path;
}

std::optional<QString> canonicalEntryPath(const QString &name)
{
    const auto normalized = normalizedEntryPath(name);
    if (!normalized)
        return std::nullopt;
    QStringList kept;
    for (const QString &segment : normalized->split(u'/')) {
        if (!segment.isEmpty() && segment != u"."_s)
            kept.append(segment);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(u'/');
}

bool isMiniAppId(const QString &text)
{
    // "com.example.app" has the two further labels needed, "com.example" only one; \z, unlike $,
    // refuses a trailing newline.
    static const QRegularExpression pattern(u"^[a-z0-9]+(\\.[a-z0-9][a-z0-9-]*){2,}\\z"_s);
    return pattern.match(text).hasMatch();
}

bool isSafePathSegment(const QString &text)
{
    static const QRegularExpression pattern(u"^[a-zA-Z0-9._-]+\\z"_s);
    const QString trimmed = text.trimmed();
    return pattern.match(trimmed).hasMatch() && !trimmed.contains(u".."_s);
}

} // namespace vantrel
