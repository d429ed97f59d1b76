/*
 * Carries a request body from the connection to one waiting route. Arriving bytes join a queue of
 * pieces or, while readDeclared runs, go straight into its array; the reader waits on a Completer
 * that wake() completes. Bodies read whole are first held against the shared budget, and the
 * destructor gives back whatever is still held.
 */
#include "infrastructure/http/http_request.h"

#include "infrastructure/http/http_route_error.h"
#include "platform/errors.h"
#include "platform/reusable_buffers.h"

#include <QScopeGuard>
#include <algorithm>
#include <cstring>

namespace vantrel {

HttpRequest::HttpRequest(HttpRequestHead head, QHostAddress remoteAddress, quint16 remotePort,
                         std::shared_ptr<HttpBodyBudget> bodyBudget)
    : _head(std::move(head)), _remoteAddress(std::move(remoteAddress)), _remotePort(remotePort),
      _bodyBudget(std::move(bodyBudget))
{
}

HttpRequest::~HttpRequest()
{
    releaseBodyBudget();
}

void HttpRequest::holdBodyBytes(qint64 total)
{
    hold(total, _heldBuilt);
}

void HttpRequest::holdBuiltBytes(qint64 bytes)
{
    hold(_heldBody, _heldBuilt + bytes);
}

void HttpRequest::hold(qint64 body, qint64 built)
{
    // The budget is given the new sum, not the increase: 1000 body bytes and 300 built ones ask
    // for 1300. The two counts change only after it agrees, so a refusal leaves them as they were.
    if (_bodyBudget && !_bodyBudget->tryHold(_bodyHold, _remoteAddress, body + built))
        throw HttpRouteError(HttpBodyBudget::busyStatus, HttpBodyBudget::busyCode());
    _heldBody = body;
    _heldBuilt = built;
}

void HttpRequest::releaseBodyBudget()
{
    if (_bodyBudget)
        _bodyBudget->release(_bodyHold);
    _heldBody = 0;
    _heldBuilt = 0;
}

QCoro::Task<QByteArray> HttpRequest::readChunk()
{
    while (true) {
        // Queued pieces come before the failure and the end, so bytes that arrived before the
        // connection broke are still delivered.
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
        // The waiter is stored before more is asked for, so that bytes delivered from inside
        // onWantBody() already find someone to wake.
        _waiter = waiter;
        if (onWantBody)
            onWantBody();
        co_await waiter;
    }
}

QCoro::Task<QByteArray> HttpRequest::readAll(qint64 maxBytes, QString tooLargeText)
{
    return readAll(maxBytes, std::move(tooLargeText), BodyArrived());
}

QCoro::Task<QByteArray> HttpRequest::readAll(qint64 maxBytes, QString tooLargeText,
                                             BodyArrived onArrived)
{
    // Compared unsigned and before the casts below: a declared length of 2^63 would turn negative
    // as qint64 and pass under the limit.
    if (_head.contentLength && *_head.contentLength > quint64(maxBytes))
        throw VantrelError(tooLargeText);
    if (_head.contentLength) {
        holdBodyBytes(qint64(*_head.contentLength));
        co_return co_await readDeclared(qsizetype(*_head.contentLength), std::move(onArrived));
    }
    QByteArray body;
    while (true) {
        const QByteArray piece = co_await readChunk();
        if (piece.isEmpty())
            break;
        // With a limit of 100 and 60 bytes gathered, a piece of 50 is refused here, before it is
        // held or appended.
        if (body.size() + piece.size() > maxBytes)
            throw VantrelError(tooLargeText);
        holdBodyBytes(body.size() + piece.size());
        const qsizetype at = body.size();
        body.append(piece);
        if (onArrived)
            onArrived(body.data() + at, piece.size());
    }
    co_return body;
}

QCoro::Task<QByteArray> HttpRequest::readDeclared(qsizetype length, BodyArrived onArrived)
{
    // The declared length is within the limit and the connection delivers no
    // more than it: the array is made once and the connection reads into it.
    QByteArray body = takeBuffer(length);
    qsizetype filled = 0;
    // Pieces queued before this call are the start of the body. They must be copied before the
    // array is opened to the connection, or later bytes would land in front of them.
    while (!_pieces.isEmpty() && filled < length) {
        const QByteArray piece = _pieces.takeFirst();
        _bufferedBytes -= piece.size();
        const qsizetype take = std::min(piece.size(), length - filled);
        std::memcpy(body.data() + filled, piece.constData(), size_t(take));
        if (onArrived)
            onArrived(body.data() + filled, take);
        filled += take;
    }
    _pieces.clear();
    _bufferedBytes = 0;
    _sink = body.data();
    _sinkSize = length;
    _sinkFilled = filled;
    _onArrived = std::move(onArrived);
    // Runs on a throw as well as on return, so the connection cannot write through a pointer into
    // an array that this coroutine no longer owns.
    const auto detach = qScopeGuard([this] {
        _sink = nullptr;
        _sinkSize = _sinkFilled = 0;
        _onArrived = {};
    });
    // A failure counts only while bytes are lacking: once the array is full the body is returned,
    // even if the connection broke afterwards.
    while (_sinkFilled < length) {
        if (_failure)
            throw VantrelError(*_failure);
        if (_finished)
            break;
        Completer<void> waiter;
        _waiter = waiter;
        if (onWantBody)
            onWantBody();
        co_await waiter;
    }
    if (_failure && _sinkFilled < length)
        throw VantrelError(*_failure);
    body.truncate(_sinkFilled);
    co_return body;
}

char *HttpRequest::bodyRoom(qsizetype &room)
{
    room = _sinkSize - _sinkFilled;
    return _sink && room > 0 && !_finished && !_failure ? _sink + _sinkFilled : nullptr;
}

void HttpRequest::commitBody(qsizetype bytes)
{
    // Called before the count moves, since the new bytes start at the old fill mark. The reader is
    // woken only by the commit that fills the array: of 600 and then 400 bytes for a length of
    // 1000, only the second wakes it.
    if (_onArrived)
        _onArrived(_sink + _sinkFilled, bytes);
    _sinkFilled += bytes;
    if (_sinkFilled >= _sinkSize)
        wake();
}

void HttpRequest::appendBody(QByteArray piece)
{
    if (piece.isEmpty() || _finished || _failure)
        return;
    if (qsizetype room = 0; char *direct = bodyRoom(room)) {
        const qsizetype take = std::min(room, piece.size());
        std::memcpy(direct, piece.constData(), size_t(take));
        commitBody(take);
        if (take == piece.size())
            return;
        // What does not fit into the array goes on to the queue.
        piece.remove(0, take);
    }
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
    // A body that has ended and been taken from the queue can no longer fail. Otherwise the first
    // reason is kept, and later calls do not replace it.
    if (_finished && _pieces.isEmpty())
        return;
    if (!_failure)
        _failure = reason;
    wake();
}

void HttpRequest::wake()
{
    if (_waiter) {
        // The waiter is taken out before it is completed: should the reader resume at once and
        // store a new waiter, a reset afterwards would wipe that one out.
        auto waiter = std::move(*_waiter);
        _waiter.reset();
        waiter.complete();
    }
}

} // namespace vantrel
