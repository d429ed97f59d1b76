#include "infrastructure/http/http_json_body.h"

#include "infrastructure/http/http_request.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QStringDecoder>

namespace vantrel {

QCoro::Task<Json> readJsonObjectBody(std::shared_ptr<HttpRequest> request, qint64 maxBytes,
                                     qsizetype maxCharacters)
{
    const QString tooLarge = QStringLiteral("Request body is too large.");
    const QByteArray bytes = co_await request->readAll(maxBytes, tooLarge);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Request body is not valid UTF-8."));
    if (text.size() > maxCharacters)
        throw FormatError(tooLarge);
    Json value = parseJson(bytes);
    if (!value.is_object())
        throw FormatError(QStringLiteral("Expected a JSON object."));
    co_return value;
}

} // namespace vantrel
