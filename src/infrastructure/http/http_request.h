// One request as a route sees it: the head, the remote address and the body
// as a stream. The connection feeds the body in as it arrives; a route reads
// pieces (or the whole body up to a limit) and never sees more than it asked
// for buffered, because the connection stops reading the socket while the
// route lags behind.
#pragma once

#include "infrastructure/http/http_body_budget.h"
#include "infrastructure/http/http_request_head.h"
#include "platform/async.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class HttpRequest
{
public:
    // Whole bodies read with readAll are held against `bodyBudget`, under
    // the remote address, when one is given.
    HttpRequest(HttpRequestHead head, QHostAddress remoteAddress, quint16 remotePort,
                std::shared_ptr<HttpBodyBudget> bodyBudget = {});
    ~HttpRequest();
    HttpRequest(const HttpRequest &) = delete;
    HttpRequest &operator=(const HttpRequest &) = delete;

    const HttpRequestHead &head() const { return _head; }
    const QString &method() const { return _head.method; }
    const QString &path() const { return _head.path; }
    const QStringList &segments() const { return _head.segments; }
    std::optional<QByteArray> header(QByteArrayView name) const { return _head.header(name); }
    std::optional<QString> queryValue(const QString &key) const { return _head.queryValue(key); }
    const QHostAddress &remoteAddress() const { return _remoteAddress; }
    quint16 remotePort() const { return _remotePort; }

    // The next piece of the body; an empty array once the body has ended.
    // Throws VantrelError when the connection failed or the body is malformed.
    QCoro::Task<QByteArray> readChunk();
    // Told of each run of body bytes as it lands in the array readAll returns
    // (and may change them there), on the event loop; must not throw.
    using BodyArrived = std::function<void(char *bytes, qsizetype length)>;
    // The whole body; throws VantrelError(tooLargeText) as soon as it is
    // known to exceed maxBytes (from its declared length or while reading).
    // A body of declared length is read straight into the array returned.
    // Its bytes are held against the server's body budget until the request
    // ends: a body that would pass the budget throws HttpRouteError 503
    // before it is buffered (at once for a declared length, else as soon as
    // the bytes read so far would pass it).
    QCoro::Task<QByteArray> readAll(qint64 maxBytes, QString tooLargeText);
    QCoro::Task<QByteArray> readAll(qint64 maxBytes, QString tooLargeText, BodyArrived onArrived);
    // Holds `bytes` more against the body budget beside the body: what the
    // route makes of it in memory (the values read from it), held until the
    // request ends. Throws HttpRouteError 503 when they would pass it.
    void holdBuiltBytes(qint64 bytes);

    // Connection side.
    void appendBody(QByteArray piece);
    void finishBody();
    void abort(const QString &reason);
    // Gives the body's share of the budget back (the request has ended).
    void releaseBodyBudget();
    qsizetype bufferedBytes() const { return _bufferedBytes; }
    // Where the next body bytes may go directly (a reader waits for the whole
    // body in one array), with `room` bytes left there; null otherwise.
    char *bodyRoom(qsizetype &room);
    // `bytes` were placed at bodyRoom().
    void commitBody(qsizetype bytes);
    bool isBodyFinished() const { return _finished; }
    // Called whenever a reader waits for more of the body (to send
    // "100 Continue" and to resume reading the socket).
    std::function<void()> onWantBody;

private:
    void wake();
    QCoro::Task<QByteArray> readDeclared(qsizetype length, BodyArrived onArrived);
    // Holds `total` body bytes in all against the budget; throws when they
    // would pass it.
    void holdBodyBytes(qint64 total);
    // Holds the body's bytes and what was made of them; throws when they
    // would pass the budget.
    void hold(qint64 body, qint64 built);

    HttpRequestHead _head;
    QHostAddress _remoteAddress;
    quint16 _remotePort = 0;
    QList<QByteArray> _pieces;
    qsizetype _bufferedBytes = 0;
    bool _finished = false;
    std::optional<QString> _failure;
    // The array readAll fills in place, and how far.
    char *_sink = nullptr;
    qsizetype _sinkSize = 0;
    qsizetype _sinkFilled = 0;
    BodyArrived _onArrived;
    std::optional<Completer<void>> _waiter;
    std::shared_ptr<HttpBodyBudget> _bodyBudget;
    HttpBodyBudget::Hold _bodyHold;
    qint64 _heldBody = 0;
    qint64 _heldBuilt = 0;
};

} // namespace vantrel
