/*
 * Encodes through Qt's base64 and decodes strictly: the text is brought to one alphabet and
 * padded, checked in its original form, then decoded. decodeKeyText() builds on this and turns a
 * failure into an empty optional.
 */
#include "platform/base64url.h"

#include "platform/errors.h"

namespace vantrel {

QString base64UrlEncode(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toBase64(QByteArray::Base64UrlEncoding |
                                                            QByteArray::OmitTrailingEquals));
}

QByteArray base64UrlDecode(QStringView text)
{
    QByteArray data = text.toLatin1();
    for (char &c : data) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    // Six characters get two `=`; five would get three, but a remainder of one is refused below,
    // as a single character holds only 6 bits.
    while (data.size() % 4 != 0)
        data.append('=');
    if (text.size() % 4 == 1 || text.contains(u'\0'))
        throw FormatError(QStringLiteral("Invalid base64url text."));
    // Checked on the original text, because toLatin1() has already replaced characters outside
    // Latin-1.
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            throw FormatError(QStringLiteral("Invalid base64url text."));
    }
    auto decoded = QByteArray::fromBase64Encoding(
        data, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatError(QStringLiteral("Invalid base64url text."));
    return *decoded;
}

std::optional<QByteArray> decodeKeyText(QStringView text, qsizetype expectedBytes)
{
    // An empty text is no key even for `expectedBytes` 0, although base64UrlDecode() would accept
    // it.
    if (text.isEmpty())
        return std::nullopt;
    try {
        QByteArray bytes = base64UrlDecode(text);
        if (bytes.size() != expectedBytes)
            return std::nullopt;
        return bytes;
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

} // namespace vantrel
