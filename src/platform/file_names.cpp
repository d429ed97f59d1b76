/*
 * Cleans foreign names and paths in small steps chosen by a Cleaning, and finds free numbered
 * names. Separators are unified before anything is split, so a backslash cannot carry a path
 * through as a name. Everything works on text alone; whether a name exists is known only through
 * the caller's `taken`.
 */
#include "platform/file_names.h"

#include <QStringList>

namespace vantrel::file_names {

namespace {

const QString stateFolderPrefix = QStringLiteral(".vantrel-");

QString unified(const QString &text)
{
    QString result = text;
    result.replace(u'\\', u'/');
    return result;
}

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

bool isDotName(const QString &name)
{
    return name == u"." || name == u"..";
}

// Case is ignored, so ".Vantrel-x" becomes "_.Vantrel-x" too. Runs last in its callers, on the
// name as it will be used.
QString guarded(const QString &name, const Cleaning &cleaning)
{
    return cleaning.guardStateFolders && name.startsWith(stateFolderPrefix, Qt::CaseInsensitive)
               ? QStringLiteral("_") + name
               : name;
}

} // namespace

Cleaning offlineLink()
{
    Cleaning cleaning;
    cleaning.fallback = QStringLiteral("Nearby file");
    cleaning.replaceUnsafeCharacters = false;
    cleaning.removeControlCharacters = true;
    cleaning.lastNonEmptyPart = false;
    return cleaning;
}

Cleaning downloads()
{
    Cleaning cleaning;
    cleaning.guardStateFolders = false;
    return cleaning;
}

QString withoutControlCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 0x1F)
            result.append(c);
    }
    return result;
}

QString fileName(const QString &name, const Cleaning &cleaning)
{
    const QString text = unified(name);
    QString last;
    // For "a/b/" this branch gives "b"; the other gives the empty text, and so the fallback.
    if (cleaning.lastNonEmptyPart) {
        const QStringList parts = text.split(u'/', Qt::SkipEmptyParts);
        last = parts.isEmpty() ? QString() : parts.last();
    } else {
        last = text.section(u'/', -1);
    }
    last = last.trimmed();
    if (cleaning.removeControlCharacters)
        last = withoutControlCharacters(last);
    if (cleaning.replaceUnsafeCharacters)
        last = replaceUnsafeCharacters(last);
    // Tested after control characters are removed, since that can leave nothing or bare dots
    // behind.
    if (last.isEmpty() || isDotName(last))
        return cleaning.fallback;
    return guarded(last, cleaning);
}

QString pathPart(const QString &part, const Cleaning &cleaning)
{
    QString trimmed = part.trimmed();
    if (cleaning.removeControlCharacters)
        trimmed = withoutControlCharacters(trimmed);
    if (trimmed.isEmpty() || isDotName(trimmed))
        return QString();
    if (cleaning.replaceUnsafeCharacters)
        trimmed = replaceUnsafeCharacters(trimmed);
    return guarded(trimmed, cleaning);
}

// A ".." is dropped, not resolved: "a\..\b" becomes "a/b". The result therefore cannot climb out
// of the folder it is joined to.
std::optional<QString> relativePath(const std::optional<QString> &path, const Cleaning &cleaning)
{
    if (!path)
        return std::nullopt;
    const QString text = unified(*path).trimmed();
    QStringList kept;
    for (const QString &part : text.split(u'/')) {
        const QString cleaned = pathPart(part, cleaning);
        if (!cleaned.isEmpty())
            kept.append(cleaned);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(u'/');
}

// A path made only of dots and separators, such as "../", gives an empty text rather than nothing.
std::optional<QString> offeredRelativePath(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    const QString text = unified(*path).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QStringList kept;
    for (const QString &part : text.split(u'/', Qt::SkipEmptyParts)) {
        if (!isDotName(part))
            kept.append(part);
    }
    return kept.join(u'/');
}

// With ".done" as an ending, "a.done" becomes "a%2Edone". An id that really contains "%2E" arrives
// as "%252E", so the two cannot meet.
QString recordFileStem(const QString &encodedId, const QStringList &kindEndings)
{
    for (const QString &ending : kindEndings) {
        if (encodedId.endsWith(ending, Qt::CaseInsensitive))
            return QString(encodedId).replace(u'.', QStringLiteral("%2E"));
    }
    return encodedId;
}

// If "a.tar.gz" is taken, "a.tar (1).gz" is tried, then "a.tar (2).gz". The loop ends only when
// `taken` answers false, and nothing reserves the name returned.
QString unusedName(const QString &name, const std::function<bool(const QString &)> &taken,
                   const Numbering &numbering)
{
    if (!taken(name))
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at index 0 does not split, so ".profile" becomes ".profile (1)". For "a." the flag
    // decides between "a (1)." and "a. (1)".
    const bool split = dot > 0 && (numbering.trailingDotIsExtension || dot < name.size() - 1);
    const QString stem = split ? name.left(dot) : name;
    const QString extension = split ? name.mid(dot) : QString();
    for (int n = numbering.first;; ++n) {
        const QString candidate =
            stem + QStringLiteral(" (") + QString::number(n) + u')' + extension;
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace vantrel::file_names
