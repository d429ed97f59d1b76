/*
 * Splits a raw request target into path, decoded segments and decoded query pairs, and looks up
 * headers and query values. Splitting comes before decoding, so an escaped separator stays inside
 * its segment or value. When setTarget returns false the fields may be partly filled, so they
 * count only after it returned true.
 */
#include "infrastructure/http/http_request_head.h"

#include <QStringDecoder>

namespace vantrel {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strict percent-decoding into UTF-8 text: a "%" must start two hex digits
// and the bytes must be valid UTF-8.
std::optional<QString> percentDecode(QByteArrayView raw, bool plusIsBlank)
{
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '%') {
            // Both digits must lie inside the text, so "%4" at the end is refused instead of read
            // past.
            if (i + 2 >= raw.size())
                return std::nullopt;
            const int high = hexValue(raw[i + 1]);
            const int low = hexValue(raw[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // Bytes are gathered first and decoded together, because one character may span
            // several escapes: "%C3%A9" gives 12*16+3 = 195 and 10*16+9 = 169, which only as a
            // pair form a letter.
            bytes.append(char(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            bytes.append(' ');
        } else {
            bytes.append(c);
        }
    }
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would keep it,
    // waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QByteArray> HttpRequestHead::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<QString> HttpRequestHead::queryValue(const QString &key) const
{
    // The loop runs to the end on purpose of the last value: "a=1&a=2" gives "2".
    std::optional<QString> found;
    for (const auto &[name, value] : query) {
        if (name == key)
            found = value;
    }
    return found;
}

// For example, "/a%2Fb/c?x=1+2&y" gives the path "/a%2Fb/c", the segments "a/b" and "c", and the
// query pairs x = "1 2" and y = "".
bool HttpRequestHead::setTarget(const QByteArray &rawTarget)
{
    target = rawTarget;
    QByteArrayView rawPath = rawTarget;
    QByteArrayView rawQuery;
    if (const qsizetype mark = rawTarget.indexOf('?'); mark >= 0) {
        rawPath = rawPath.first(mark);
        rawQuery = QByteArrayView(rawTarget).sliced(mark + 1);
    }
    if (const qsizetype hash = rawQuery.indexOf('#'); hash >= 0)
        rawQuery = rawQuery.first(hash);
    path = QString::fromLatin1(rawPath);

    segments.clear();
    QByteArrayView rest = rawPath;
    // Only one leading slash is dropped and empty parts are kept: "/" gives no segments, while
    // "/a//b/" gives "a", "", "b" and "".
    if (rest.startsWith('/'))
        rest = rest.sliced(1);
    if (!rest.isEmpty()) {
        for (const QByteArrayView part : QByteArray(rest.toByteArray()).split('/')) {
            const auto decoded = percentDecode(part, false);
            if (!decoded)
                return false;
            segments.append(*decoded);
        }
    }

    query.clear();
    if (!rawQuery.isEmpty()) {
        for (const QByteArrayView pair : QByteArray(rawQuery.toByteArray()).split('&')) {
            if (pair.isEmpty())
                continue;
            // Only the first "=" separates, so "a=b=c" has the value "b=c"; a pair without one is
            // a key with an empty value.
            const qsizetype equals = pair.indexOf('=');
            const auto key = percentDecode(equals < 0 ? pair : pair.first(equals), true);
            const auto value =
                percentDecode(equals < 0 ? QByteArrayView() : pair.sliced(equals + 1), true);
            if (!key || !value)
                return false;
            query.append({*key, *value});
        }
    }
    return true;
}

} // namespace vantrel
