#include "infrastructure/http/http_request.h"

#include "platform/errors.h"

namespace vantrel {

HttpRequest::HttpRequest(HttpRequestHead head, QHostAddress remoteAddress, quint16 remotePort)
    : _head(std::move(head)), _remoteAddress(std::move(remoteAddress)), _remotePort(remotePort)
{
}

QCoro::Task<QByteArray> HttpRequest::readChunk()
{
    while (true) {
        if (!_pieces.isEmpty()) {
            QByteArray piece = _pieces.takeFirst();
            _bufferedBytes -= piece.size();
            if (onWantBody && _pieces.isEmpty())
                onWantBody();
            co_return piece;
        }
        if (_failure)
            throw VantrelError(*_failure);
        if (_finished)
            co_return QByteArray();
        Completer<void> waiter;
        _waiter = waiter;
        if (onWantBody)
            onWantBody();
        co_await waiter;
    }
}

QCoro::Task<QByteArray> HttpRequest::readAll(qint64 maxBytes, QString tooLargeText)
{
    if (_head.contentLength && *_head.contentLength > quint64(maxBytes))
        throw VantrelError(tooLargeText);
    QByteArray body;
    // A declared length within the limit is taken at its word for the buffer,
    // so a large body is not copied each time the buffer grows.
    if (_head.contentLength)
        body.reserve(qsizetype(*_head.contentLength));
    while (true) {
        const QByteArray piece = co_await readChunk();
        if (piece.isEmpty())
            break;
        if (body.size() + piece.size() > maxBytes)
            throw VantrelError(tooLargeText);
        if (body.isEmpty() && quint64(piece.size()) == _head.contentLength.value_or(0))
            body = piece;
        else
            body.append(piece);
    }
    co_return body;
}

void HttpRequest::appendBody(QByteArray piece)
{
    if (piece.isEmpty() || _finished || _failure)
        return;
    _bufferedBytes += piece.size();
    _pieces.append(std::move(piece));
    wake();
}

void HttpRequest::finishBody()
{
    _finished = true;
    wake();
}

void HttpRequest::abort(const QString &reason)
{
    if (_finished && _pieces.isEmpty())
        return;
    if (!_failure)
        _failure = reason;
    wake();
}

void HttpRequest::wake()
{
    if (_waiter) {
        auto waiter = std::move(*_waiter);
        _waiter.reset();
        waiter.complete();
    }
}

} // namespace vantrel
