/*
 * Turns one launch argument or opened link into a path, an offer text or shared text. Everything
 * is trimmed and parsed by LinkUri first; the two vantrel readers then pass through vantrelLink,
 * which checks scheme and target before a parameter is read. They give nothing on a mismatch,
 * while the file reader falls back to the trimmed argument.
 */
#include "infrastructure/links/launch_links.h"

#include "domain/connection/connection_payload.h"
#include "platform/link_uri.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Exactly one ASCII letter and a colon: "C:" passes, "C:x" and "1:" do not.
bool isDriveLetter(QStringView segment)
{
    return segment.size() == 2 && segment[1] == u':' &&
           ((segment[0] >= u'a' && segment[0] <= u'z') ||
            (segment[0] >= u'A' && segment[0] <= u'Z'));
}

std::optional<QString> filePathFromUri(const LinkUri &uri, FilePathStyle style)
{
    // None of these has a place in a local path, so the URI is refused rather than cut down.
    if (uri.query || uri.fragment || uri.port || !uri.userInfo.isEmpty())
        return std::nullopt;
#ifdef Q_OS_WIN
    constexpr bool nativeIsWindows = true;
#else
    constexpr bool nativeIsWindows = false;
#endif
    const bool windows =
        style == FilePathStyle::windows || (style == FilePathStyle::native && nativeIsWindows);
    const QStringList segments = uri.pathSegments();
    for (const QString &segment : segments) {
        // An escaped separator would change which folder the path names.
        if (segment.contains(u'/') || (windows && segment.contains(u'\\')) ||
            segment.contains(QChar(0)))
            return std::nullopt;
    }
    if (!windows) {
        if (!uri.host.isEmpty() || !uri.path.startsWith(u'/'))
            return std::nullopt;
        return u'/' + segments.join(u'/');
    }
    QString path;
    if (!uri.host.isEmpty()) {
        path = u"\\\\"_s + uri.host + u'\\' + segments.join(u'\\');
    } else if (!segments.isEmpty() && isDriveLetter(segments.front())) {
        QStringList rest = segments.mid(1);
        path = segments.front() + u'\\' + rest.join(u'\\');
    } else {
        path = u'\\' + segments.join(u'\\');
    }
    return path;
}

// The host in lower case, else the first path segment ("vantrel:connect?...").
QString linkTarget(const LinkUri &uri)
{
    if (!uri.host.isEmpty())
        return uri.host;
    const QStringList segments = uri.pathSegments();
    return segments.isEmpty() ? QString() : segments.front().toLower();
}

std::optional<LinkUri> vantrelLink(const QString &trimmed, QStringView target)
{
    if (trimmed.isEmpty())
        return std::nullopt;
    auto uri = LinkUri::parse(trimmed);
    if (!uri || uri->scheme != u"vantrel"_s || linkTarget(*uri) != target)
        return std::nullopt;
    return uri;
}

} // namespace

QString localFilePathFromLaunchArg(const QString &argument, FilePathStyle style)
{
    const QString trimmed = argument.trimmed();
    // The lower-case copy serves the test alone; a returned argument keeps its case.
    if (!trimmed.toLower().startsWith(u"file:"_s))
        return trimmed;
    const auto uri = LinkUri::parse(trimmed);
    if (!uri || uri->scheme != u"file"_s)
        return trimmed;
    return filePathFromUri(*uri, style).value_or(trimmed);
}

std::optional<QString> vantrelConnectPayloadFromUri(const QString &text)
{
    const QString trimmed = text.trimmed();
    const auto uri = vantrelLink(trimmed, u"connect");
    if (!uri)
        return std::nullopt;
    // A duplicated "code" is ambiguous and is not read.
    if (const auto code = uri->uniqueQueryValue(u"code")) {
        const QString cleaned = code->trimmed();
        // Decoding only tests the text here; the caller gets the text itself, not the decoded
        // offer.
        if (!cleaned.isEmpty() && ConnectionPayload::decodeOffer(cleaned))
            return cleaned;
    }
    if (ConnectionPayload::decodeOffer(trimmed))
        return trimmed;
    return std::nullopt;
}

std::optional<QString> vantrelShareTextFromUri(const QString &text)
{
    const auto uri = vantrelLink(text.trimmed(), u"share");
    if (!uri)
        return std::nullopt;
    QStringList parts;
    // The list fixes the order of the result, whatever the order in the link: link=B&text=A gives
    // A, then B.
    for (const QString &name : {u"text"_s, u"url"_s, u"link"_s}) {
        const QString value = uri->lastQueryValue(name).value_or(QString()).trimmed();
        if (!value.isEmpty())
            parts.append(value);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u'\n').trimmed();
}

} // namespace vantrel
