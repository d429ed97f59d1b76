#include "infrastructure/http/http_json_body.h"

#include "infrastructure/http/http_request.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <vector>

namespace vantrel {

namespace {

// The body's length in UTF-16 units, none when it is not UTF-8. Decoded a
// slice at a time into one small buffer: a frame of many megabytes is not
// copied whole once more.
std::optional<qsizetype> utf16Length(const QByteArray &bytes)
{
    constexpr qsizetype slice = 64 * 1024;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    std::vector<QChar> units(size_t(decoder.requiredSpace(slice)));
    qsizetype length = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = std::min(bytes.size(), at + slice);
        // A slice ends before a character's continuation bytes, so that
        // each is decoded whole.
        for (int back = 0;
             back < 3 && end < bytes.size() && end > at + 1 && (uchar(bytes[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        const QChar *last =
            decoder.appendToBuffer(units.data(), QByteArrayView(bytes).sliced(at, end - at));
        if (decoder.hasError())
            return std::nullopt;
        length += last - units.data();
        at = end;
    }
    return length;
}

} // namespace

QCoro::Task<Json> readJsonObjectBody(std::shared_ptr<HttpRequest> request, qint64 maxBytes,
                                     qsizetype maxCharacters)
{
    const QString tooLarge = QStringLiteral("Request body is too large.");
    const QByteArray bytes = co_await request->readAll(maxBytes, tooLarge);
    const auto characters = utf16Length(bytes);
    if (!characters)
        throw FormatError(QStringLiteral("Request body is not valid UTF-8."));
    if (*characters > maxCharacters)
        throw FormatError(tooLarge);
    // The values read count against the body budget with the body: their
    // memory goes only when the request ends.
    Json value = parseJson(bytes, [&](qint64 valueBytes) { request->holdBuiltBytes(valueBytes); });
    if (!value.is_object())
        throw FormatError(QStringLiteral("Expected a JSON object."));
    co_return value;
}

} // namespace vantrel
