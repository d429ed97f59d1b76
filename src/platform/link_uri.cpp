/*
 * Splits a URI text into raw parts and decodes them on demand. LinkUri::parse takes scheme and
 * authority from the front, then fragment and query from the back, and what remains is the path.
 * Path, query, fragment and user info stay percent-encoded in the struct; parse only tests that
 * they decode. The segment and query readers split the raw text first and decode each piece
 * afterwards, so an escaped delimiter counts as data, while toString joins the raw parts again.
 */
#include "platform/link_uri.h"

#include <QHostAddress>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hexValue(QChar c)
{
    if (isAsciiDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Gathers bytes first and decodes them as UTF-8 once at the end, because one character may span
// several escapes: "%C3%A9" becomes the bytes C3 A9 and then a single letter.
std::optional<QString> percentDecode(QStringView text, bool plusIsBlank)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'%') {
            // Two digits must follow: "%4" has size 2 and fails at i = 0, while "%41" has size 3
            // and passes.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(char(high * 16 + low));
            i += 3;
        } else if (c == u'+' && plusIsBlank) {
            bytes.append(' ');
            ++i;
        } else {
            // Plain text is converted as a whole run, since converting one QChar at a time would
            // break surrogate pairs.
            qsizetype end = i;
            while (end < text.size() && text[end] != u'%' && !(plusIsBlank && text[end] == u'+'))
                ++end;
            bytes.append(text.sliced(i, end - i).toUtf8());
            i = end;
        }
    }
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call. The conversion runs when the result becomes a QString, so hasError means something
    // only after that.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QString percentEncode(const QString &text, bool blankAsPlus)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString out;
    const QByteArray bytes = text.toUtf8();
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        if (isUnreserved(byte)) {
            out.append(QLatin1Char(byte));
        } else if (byte == ' ' && blankAsPlus) {
            out.append(u'+');
        } else {
            // char may be signed; without the cast a byte such as 0xC3 could give a negative
            // index. Here it gives 12 and 3, written "%C3".
            const auto value = static_cast<unsigned char>(byte);
            out.append(u'%');
            out.append(QLatin1Char(digits[value >> 4]));
            out.append(QLatin1Char(digits[value & 0x0F]));
        }
    }
    return out;
}

bool isSchemeText(QStringView text)
{
    if (text.isEmpty() || !isAsciiLetter(text.front()))
        return false;
    for (const QChar c : text) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

// "%" is not in the set, so a host with escapes is refused, while non-ASCII characters other than
// blanks are accepted as they stand.
bool isRegNameChar(QChar c)
{
    if (c.unicode() >= 0x80)
        return !c.isSpace();
    if (isAsciiLetter(c) || isAsciiDigit(c))
        return true;
    return QStringView(u"-._~!$&'()*+,;=").contains(c);
}

std::optional<int> parsePort(QStringView text)
{
    // Five digits at most keep the value within 99999, so the int cannot overflow before the range
    // check. Leading zeros count as digits: "00080" is 80, "000080" is refused.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 65535)
        return std::nullopt;
    return value;
}

bool parseAuthority(QStringView authority, LinkUri &uri)
{
    QStringView hostAndPort = authority;
    // The last "@" separates, so "a@b@host" gives the user info "a@b" and the host "host".
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        uri.userInfo = authority.first(at).toString();
        hostAndPort = authority.sliced(at + 1);
    }
    QStringView portText;
    bool portWritten = false;
    // Brackets are handled first because the colons inside an IPv6 address would otherwise be
    // taken for the port separator.
    if (hostAndPort.startsWith(u'[')) {
        const qsizetype close = hostAndPort.indexOf(u']');
        if (close < 0)
            return false;
        const QString address = hostAndPort.sliced(1, close - 1).toString();
        QHostAddress parsed;
        // QHostAddress accepts a zone suffix as in "fe80::1%eth0", so "%" is refused separately.
        // The protocol test refuses an IPv4 address in brackets.
        if (address.contains(u'%') || !parsed.setAddress(address) ||
            parsed.protocol() != QAbstractSocket::IPv6Protocol)
            return false;
        uri.host = address.toLower();
        const QStringView after = hostAndPort.sliced(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return false;
            portText = after.sliced(1);
            portWritten = true;
        }
    } else {
        const qsizetype colon = hostAndPort.indexOf(u':');
        const QStringView hostText = colon < 0 ? hostAndPort : hostAndPort.first(colon);
        for (const QChar c : hostText) {
            if (!isRegNameChar(c))
                return false;
        }
        uri.host = hostText.toString().toLower();
        if (colon >= 0) {
            portText = hostAndPort.sliced(colon + 1);
            portWritten = true;
        }
    }
    // "host:" with nothing after the colon names no port.
    if (portWritten && !portText.isEmpty()) {
        const auto port = parsePort(portText);
        if (!port)
            return false;
        uri.port = port;
    }
    return true;
}

// Decodes each piece just as the readers later split it and discards the result. After a
// successful parse the readers therefore do not need their raw-text fallbacks, unless a field is
// changed afterwards.
bool escapesAreValid(const LinkUri &uri)
{
    for (const QStringView segment : QStringView(uri.path).split(u'/')) {
        if (!decodePathComponent(segment))
            return false;
    }
    if (uri.query) {
        for (const QStringView piece : QStringView(*uri.query).split(u'&')) {
            if (!decodeQueryComponent(piece))
                return false;
        }
    }
    if (uri.fragment && !decodePathComponent(*uri.fragment))
        return false;
    return !uri.userInfo.contains(u'%') || decodePathComponent(uri.userInfo).has_value();
}

} // namespace

std::optional<LinkUri> LinkUri::parse(QStringView text)
{
    // Concerns raw characters only; an escaped one such as %0A still parses and appears once
    // decoded.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    }
    LinkUri uri;
    QStringView rest = text;

    const qsizetype colon = rest.indexOf(u':');
    qsizetype delimiter = -1;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'/' || rest[i] == u'?' || rest[i] == u'#') {
            delimiter = i;
            break;
        }
    }
    // A colon after the first "/", "?" or "#" belongs to a later part, so "/a:b" has no scheme.
    // "localhost:8080" reads as scheme "localhost" with path "8080"; a host needs "//" before it.
    if (colon > 0 && (delimiter < 0 || colon < delimiter) && isSchemeText(rest.first(colon))) {
        uri.scheme = rest.first(colon).toString().toLower();
        rest = rest.sliced(colon + 1);
    }

    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        qsizetype end = rest.size();
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == u'/' || rest[i] == u'?' || rest[i] == u'#') {
                end = i;
                break;
            }
        }
        uri.hasAuthority = true;
        if (!parseAuthority(rest.first(end), uri))
            return std::nullopt;
        rest = rest.sliced(end);
    }

    // The fragment is cut before the query because it may contain "?": "a#b?c" has the fragment
    // "b?c" and no query.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        uri.fragment = rest.sliced(hash + 1).toString();
        rest = rest.first(hash);
    }
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        // "a?" gives an empty query rather than none, so toString can write the "?" back.
        uri.query = rest.sliced(question + 1).toString();
        rest = rest.first(question);
    }
    uri.path = rest.toString();

    if (!escapesAreValid(uri))
        return std::nullopt;
    return uri;
}

int LinkUri::defaultPort(const QString &scheme)
{
    if (scheme == u"http"_s)
        return 80;
    if (scheme == u"https"_s)
        return 443;
    return 0;
}

int LinkUri::effectivePort() const
{
    return port.value_or(defaultPort(scheme));
}

QString LinkUri::authorityHost() const
{
    return hasIpv6Host() ? QString(u'[' + host + u']') : host;
}

QString LinkUri::hostAndPort() const
{
    // With no written port and a scheme without a default, the text ends in ":0".
    return authorityHost() + u':' + QString::number(effectivePort());
}

QStringList LinkUri::pathSegments() const
{
    if (path.isEmpty())
        return {};
    // Just one leading slash is dropped and empty segments are kept: "/" gives one empty segment,
    // and "/a//b/" gives "a", "", "b", "".
    const QStringView relative =
        path.startsWith(u'/') ? QStringView(path).sliced(1) : QStringView(path);
    QStringList segments;
    // Decoding after the split keeps "a%2Fb" as the single segment "a/b".
    for (const QStringView segment : relative.split(u'/'))
        segments.append(decodePathComponent(segment).value_or(segment.toString()));
    return segments;
}

QList<LinkUri::QueryParameter> LinkUri::queryParameters() const
{
    QList<QueryParameter> parameters;
    if (!query || query->isEmpty())
        return parameters;
    for (const QStringView piece : QStringView(*query).split(u'&')) {
        // Only the first "=" separates, so "a=b=c" is the name "a" with the value "b=c".
        const qsizetype equals = piece.indexOf(u'=');
        if (equals == 0 || piece.isEmpty())
            continue;
        const QStringView name = equals < 0 ? piece : piece.first(equals);
        const QStringView value = equals < 0 ? QStringView() : piece.sliced(equals + 1);
        parameters.append({decodeQueryComponent(name).value_or(name.toString()),
                           decodeQueryComponent(value).value_or(value.toString())});
    }
    return parameters;
}

QStringList LinkUri::queryValues(QStringView name) const
{
    QStringList values;
    for (const auto &parameter : queryParameters()) {
        // Compares decoded names and minds letter case: "%61=1" matches "a", "A=1" does not.
        if (parameter.name == name)
            values.append(parameter.value);
    }
    return values;
}

std::optional<QString> LinkUri::uniqueQueryValue(QStringView name) const
{
    const QStringList values = queryValues(name);
    if (values.size() != 1)
        return std::nullopt;
    return values.front();
}

std::optional<QString> LinkUri::lastQueryValue(QStringView name) const
{
    const QStringList values = queryValues(name);
    if (values.isEmpty())
        return std::nullopt;
    return values.back();
}

QString LinkUri::toString() const
{
    QString text;
    if (!scheme.isEmpty())
        text += scheme + u':';
    if (hasAuthority) {
        text += u"//"_s;
        if (!userInfo.isEmpty())
            text += userInfo + u'@';
        text += authorityHost();
        if (port)
            text += u':' + QString::number(*port);
    }
    text += path;
    if (query)
        text += u'?' + *query;
    if (fragment)
        text += u'#' + *fragment;
    return text;
}

// The new path is neither encoded nor checked. Callers pass it already escaped and, where there is
// an authority, starting with "/", or it would run into the host.
LinkUri LinkUri::withPath(const QString &newPath) const
{
    LinkUri copy = *this;
    copy.path = newPath;
    return copy;
}

// "a b&c" becomes "a+b%26c"; a real plus becomes %2B, so decoding does not turn it into a blank.
QString encodeQueryComponent(const QString &text)
{
    return percentEncode(text, true);
}

std::optional<QString> decodeQueryComponent(QStringView text)
{
    return percentDecode(text, true);
}

// For one segment, not a whole path, as "/" becomes %2F.
QString encodePathComponent(const QString &text)
{
    return percentEncode(text, false);
}

std::optional<QString> decodePathComponent(QStringView text)
{
    return percentDecode(text, false);
}

} // namespace vantrel
