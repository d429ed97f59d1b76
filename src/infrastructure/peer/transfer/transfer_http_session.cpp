/*
 * Sends one HTTP request to a peer and waits for the reply in two steps, head and then body, each
 * with its own time limit and with a hook of the caller between them. A body in memory for a plain
 * http address is written straight to a TCP socket; a device body or another scheme goes through
 * Qt's network manager. After a whole reply the socket may be parked for its thread and taken by
 * the next request to the same host and port. Time-outs and connection failures throw, while an
 * HTTP error status is returned as a normal response.
 */
#include "infrastructure/peer/transfer/transfer_http_session.h"

#include "infrastructure/http/http_response_parser.h"
#include "infrastructure/http/network_reply.h"
#include "infrastructure/peer/peer_network_manager.h"
#include "platform/async.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <sys/socket.h>
#endif

namespace vantrel {

namespace {

// A line break inside a name or value would end its line early, and the peer would read the rest
// as another header or as the body.
bool isHeaderSafe(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n');
}

QByteArray requestHead(const QByteArray &method, const QUrl &url,
                       const TransferHttpSession::Headers &headers, qint64 bodyBytes)
{
    // The fully encoded form keeps spaces and non-ASCII characters out of the request line: the
    // path "/a b" with the query "x=1" gives "/a%20b?x=1".
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets. They are put back so that its own colons are
    // not taken for the one before the port.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());
    QByteArray head;
    head.reserve(512);
    // The length is sent even when it is 0, so that the peer knows where the request ends without
    // the connection being closed.
    head += method + ' ' + target + " HTTP/1.1\r\nHost: " + host +
            "\r\nContent-Length: " + QByteArray::number(bodyBytes) + "\r\n";
    for (const auto &[name, value] : headers) {
        if (!isHeaderSafe(name) || !isHeaderSafe(value) || name.contains(':'))
            throw VantrelError(QStringLiteral("Invalid request header."));
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    return head;
}

QString peerKey(const QUrl &url)
{
    // The default is filled in, so a URL without a port and one that names port 80 share their
    // connections.
    return url.host() + u'|' + QString::number(url.port(80));
}

// Connections that peers left open after a reply, for the next request to the
// same peer: the files of a folder share one instead of opening three each.
// Each thread keeps its own.
class KeptConnections : public QObject
{
public:
    // Closed when unused for this long; the peer's own keep-alive time-out is
    // longer, so a connection taken is rarely one the peer is closing.
    static constexpr std::chrono::milliseconds idleLimit{2000};
    // Counts the connections to all peers of the thread together: keeping a ninth closes the
    // oldest.
    static constexpr qsizetype maxKept = 8;

    static KeptConnections &forThisThread()
    {
        // A guarded pointer: once the store has been deleted it reads as null, and the next call
        // makes a new one instead of using a dangling address.
        thread_local QPointer<KeptConnections> kept;
        if (!kept) {
            kept = new KeptConnections;
            QCoreApplication *application = QCoreApplication::instance();
            // On the application's thread the parent deletes the store, on another thread the end
            // of that thread does. The sockets it holds are its children and go with it.
            if (application && QThread::currentThread() == application->thread())
                kept->setParent(application);
            else
                QObject::connect(QThread::currentThread(), &QThread::finished, kept,
                                 &QObject::deleteLater);
        }
        return *kept;
    }

    // An open connection to `peer`, now the caller's, or none.
    QTcpSocket *take(const QString &peer)
    {
        // From the newest back, as that one has had the least time to go stale. Going backwards
        // also lets entries be removed on the way: those of this peer that are too old or not
        // quiet are closed here, so one call may clear several.
        for (qsizetype i = _kept.size() - 1; i >= 0; --i) {
            if (_kept[i].peer != peer)
                continue;
            QTcpSocket *socket = _kept[i].socket;
            const bool fresh = !_kept[i].since.hasExpired(idleLimit.count());
            _kept.removeAt(i);
            // The handlers set by keep must come off first, or the abort below and the new owner's
            // traffic would set them off.
            socket->disconnect(this);
            if (fresh && isQuiet(*socket)) {
                // Without a parent the caller is the sole owner; otherwise the store could delete
                // the socket as its child while a request uses it.
                socket->setParent(nullptr);
                return socket;
            }
            socket->abort();
            socket->deleteLater();
        }
        return nullptr;
    }

    // Takes ownership of a connection with no request under way. The caller must have disconnected
    // its own handlers, because the socket lives on after them.
    void keep(const QString &peer, QTcpSocket *socket)
    {
        socket->setParent(this);
        // Anything from the peer while the connection is unused (its close,
        // most often) ends it.
        const auto drop = [this, socket] {
            // The entry and the handlers go before the abort, whose disconnected signal would
            // otherwise run this again. The deletion is deferred because this runs inside a signal
            // of that same socket.
            _kept.removeIf([socket](const Kept &kept) { return kept.socket == socket; });
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        };
        connect(socket, &QTcpSocket::readyRead, this, drop);
        connect(socket, &QTcpSocket::disconnected, this, drop);
        connect(socket, &QTcpSocket::errorOccurred, this, drop);
        QElapsedTimer since;
        since.start();
        _kept.append({peer, socket, since});
        if (_kept.size() > maxKept) {
            QTcpSocket *oldest = _kept.takeFirst().socket;
            oldest->disconnect(this);
            oldest->abort();
            oldest->deleteLater();
        }
        if (!_sweep.isActive())
            _sweep.start();
    }

private:
    struct Kept
    {
        QString peer;
        QTcpSocket *socket = nullptr;
        // Counts from the moment the connection was kept, not from when it was opened.
        QElapsedTimer since;
    };

    KeptConnections()
    {
        _sweep.setInterval(idleLimit);
        // The timer runs while something is kept. A connection kept 0.1 seconds after a tick is
        // 1.9 seconds old at the next one and stays, so it closes at about 3.9 seconds; take
        // checks the age itself and does not depend on this sweep.
        connect(&_sweep, &QTimer::timeout, this, [this] {
            for (qsizetype i = _kept.size() - 1; i >= 0; --i) {
                if (!_kept[i].since.hasExpired(idleLimit.count()))
                    continue;
                QTcpSocket *socket = _kept.takeAt(i).socket;
                socket->disconnect(this);
                socket->disconnectFromHost();
                socket->deleteLater();
            }
            if (_kept.isEmpty())
                _sweep.stop();
        });
    }

    // Open, with nothing unread: a close or bytes the event loop has not
    // reported yet show in a look at the socket itself.
    static bool isQuiet(QTcpSocket &socket)
    {
        if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0)
            return false;
        // The peek gives 1 when a byte waits, 0 when the peer has closed, and an error otherwise.
        // Would-block is the one result that means open and silent, and peeking leaves a waiting
        // byte in place.
        char next = 0;
#ifdef Q_OS_WIN
        // Windows has no flag for a single non-blocking call; this returns at once because Qt puts
        // its sockets in non-blocking mode.
        const int peeked = ::recv(SOCKET(socket.socketDescriptor()), &next, 1, MSG_PEEK);
        return peeked < 0 && ::WSAGetLastError() == WSAEWOULDBLOCK;
#else
        const ssize_t peeked =
            ::recv(int(socket.socketDescriptor()), &next, 1, MSG_PEEK | MSG_DONTWAIT);
        return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
#endif
    }

    QList<Kept> _kept;
    QTimer _sweep;
};

} // namespace

TransferHttpSession::TransferHttpSession() = default;

TransferHttpSession::~TransferHttpSession()
{
    // Replies that have already been deleted read as null and are passed over.
    for (const QPointer<QNetworkReply> &reply : _replies) {
        if (reply)
            releaseReply(reply);
    }
}

QCoro::Task<TransferHttpResponse> TransferHttpSession::send(QByteArray method, QUrl url,
                                                            Headers headers, QByteArray bytes,
                                                            QIODevice *body, Step step)
{
    // Qt's HTTP client reads a reply's head a byte per system call on a
    // thread of its own; a body in memory goes the direct way instead.
    if (!body && url.scheme() == u"http") {
        const TransferHttpResponse response =
            co_await sendDirect(std::move(method), std::move(url), std::move(headers),
                                std::move(bytes), std::move(step));
        co_return response;
    }
    QNetworkRequest request(url);
    // A redirect comes back to the caller as a reply with its own status, so the request is not
    // repeated to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkAccessManager &manager = peerNetworkManager();
    // Qt reads a device body while the request runs, so the caller must keep it open and alive
    // until the reply has finished.
    QNetworkReply *raw = body ? manager.sendCustomRequest(request, method, body)
                              : manager.sendCustomRequest(request, method, bytes);
    // Deleted replies leave null pointers behind; dropping them on each send keeps the list from
    // growing over a long session.
    std::erase_if(_replies, [](const QPointer<QNetworkReply> &reply) { return !reply; });
    _replies.emplace_back(raw);
    // Releases the reply on each way out, including the throws below.
    const std::unique_ptr<QNetworkReply, ReplyRelease> reply(raw);

    Completer<void> headArrived;
    Completer<void> finished;
    bool contacted = false;
    QString timeoutText;
    const auto hasStatus = [&] {
        return raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    };
    // The first reason stands. Nothing is completed here: the waits below wake when the aborted
    // reply reports that it has finished, and they then throw the text.
    const auto fail = [&](const QString &text) {
        if (timeoutText.isEmpty())
            timeoutText = text;
        abortReply(raw);
    };
    // Sent bytes prove that the peer was reached, after which the connect timer no longer fails
    // the request. A report of 0 bytes proves nothing yet.
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [&](qint64 sent, qint64) {
        if (sent > 0)
            contacted = true;
    });
    QObject::connect(raw, &QNetworkReply::requestSent, raw, [&] { contacted = true; });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&] {
        contacted = true;
        if (hasStatus())
            headArrived.complete();
    });
    QObject::connect(raw, &QNetworkReply::finished, raw, [&] {
        // A reply that ends before its head must wake the first wait as well. After a normal head
        // this completes it a second time, which Completer has to tolerate.
        headArrived.complete();
        finished.complete();
    });

    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, raw, [&] {
        if (!contacted)
            fail(QStringLiteral("Connection to the peer timed out."));
    });
    connectTimer.start(connectTimeout);
    QTimer stepTimer;
    stepTimer.setSingleShot(true);
    QObject::connect(&stepTimer, &QTimer::timeout, raw,
                     [&] { fail(QStringLiteral("The peer did not answer in time.")); });
    // This limit runs from the start of the request, so it covers connecting and uploading the
    // body as well as the peer's answer.
    if (step.headTimeout)
        stepTimer.start(*step.headTimeout);

    co_await headArrived;
    stepTimer.stop();
    connectTimer.stop();
    if (!timeoutText.isEmpty())
        throw TimeoutError(timeoutText);
    // No status at all means that no HTTP reply came, unlike an error reply, which has one.
    if (!hasStatus())
        throw TransferConnectionError(QStringLiteral("Connection to the peer failed: ") +
                                      raw->errorString());

    TransferHttpResponse response;
    response.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No timer runs during the hook, so time spent there is not held against the peer; the body
    // limit starts afterwards.
    if (step.afterHead)
        co_await step.afterHead();
    if (step.bodyTimeout)
        stepTimer.start(*step.bodyTimeout);
    co_await finished;
    stepTimer.stop();
    if (!timeoutText.isEmpty())
        throw TimeoutError(timeoutText);
    response.body = raw->readAll();
    if (response.body.size() > maxReplyBytes)
        throw TransferConnectionError(QStringLiteral("Response body is too large."));
    const auto error = raw->error();
    // Qt's codes below ContentAccessDenied stand for network and proxy trouble, those from there
    // on for what the server answered. A 404 is therefore returned with its body, while a
    // connection lost in mid-body throws.
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        throw TransferConnectionError(QStringLiteral("Connection to the peer failed: ") +
                                      raw->errorString());
    co_return response;
}

namespace {

// One request and its reply on `kept` (a connection the peer left open after
// an earlier reply) or on a new connection. Nothing when the kept connection
// ended before a byte of the reply came: the caller sends again on a new one.
QCoro::Task<std::optional<TransferHttpResponse>> exchange(QUrl url, QByteArray head,
                                                          QByteArray bytes,
                                                          TransferHttpSession::Step step,
                                                          QTcpSocket *kept)
{
    using Status = HttpResponseParser::Status;
    HttpResponseParser parser(TransferHttpSession::maxReplyBytes);
    Status state = Status::NeedMore;
    Completer<void> headArrived;
    Completer<void> finished;
    bool connected = kept != nullptr;
    bool answered = false;
    QString timeoutText;
    QString failureText;
    QTimer connectTimer;
    QTimer stepTimer;
    // Owns the socket, kept or new, until it is closed or handed back to the store.
    std::unique_ptr<QTcpSocket> owned(kept ? kept : new QTcpSocket);
    QTcpSocket &socket = *owned;
    // Signals stop before anything they touch goes away.
    const auto cleanup = qScopeGuard([&] {
        connectTimer.disconnect();
        stepTimer.disconnect();
        if (owned) {
            owned->disconnect();
            owned->abort();
        }
    });
    // Peers are reached directly, whatever proxy the application uses. A kept socket was set up
    // this way when it was new.
    if (!kept)
        socket.setProxy(QNetworkProxy::NoProxy);

    // Turns the parser's state into the two waits: NeedMore wakes neither, HeadReady the first,
    // and an end or an error both. A small reply that arrives in one read goes straight to Done
    // and wakes both at once.
    const auto settle = [&] {
        if (state == Status::HeadReady || state == Status::Done)
            headArrived.complete();
        if (state != Status::NeedMore && state != Status::HeadReady) {
            headArrived.complete();
            finished.complete();
        }
    };
    // The first outcome wins. Text and waits are settled before the abort, because its
    // disconnected signal runs ended again, which must find the exchange finished.
    const auto stop = [&](const QString &text, bool timedOut) {
        if (finished.isCompleted())
            return;
        (timedOut ? timeoutText : failureText) = text;
        headArrived.complete();
        finished.complete();
        socket.abort();
    };
    const auto readReply = [&] {
        if (socket.bytesAvailable() > 0 && !finished.isCompleted()) {
            // From the first byte of a reply on, a failure is reported and the request is not sent
            // again.
            answered = true;
            state = parser.feed(socket.readAll());
            settle();
        }
    };
    const auto writeRequest = [&] {
        socket.write(head);
        socket.write(bytes);
        // Now rather than on the next turn of the event loop.
        socket.flush();
    };
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] {
        connected = true;
        connectTimer.stop();
        // A request on a kept connection must not wait for the peer's delayed
        // acknowledgement of the one before (Nagle's algorithm).
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        writeRequest();
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, readReply);
    // The last bytes and the close can arrive together, so what is left is read first. Once the
    // head is in, the close may itself mark the end of the body, as in a reply without a length,
    // so the parser decides; before the head it is a failure.
    const auto ended = [&] {
        readReply();
        if (finished.isCompleted())
            return;
        if (state == Status::HeadReady) {
            state = parser.finish();
            settle();
            if (finished.isCompleted())
                return;
        }
        stop(QStringLiteral("Connection to the peer failed: ") + socket.errorString(), false);
    };
    // A close by the peer is reported through both signals; whichever comes second finds the
    // exchange finished and does nothing.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket, ended);
    QObject::connect(&socket, &QTcpSocket::disconnected, &socket, ended);

    stepTimer.setSingleShot(true);
    QObject::connect(&stepTimer, &QTimer::timeout, &socket,
                     [&] { stop(QStringLiteral("The peer did not answer in time."), true); });
    if (step.headTimeout)
        stepTimer.start(*step.headTimeout);
    // An open socket will not emit connected again, so the request is written here, and no connect
    // limit is needed.
    if (kept) {
        writeRequest();
    } else {
        connectTimer.setSingleShot(true);
        QObject::connect(&connectTimer, &QTimer::timeout, &socket, [&] {
            if (!connected)
                stop(QStringLiteral("Connection to the peer timed out."), true);
        });
        connectTimer.start(TransferHttpSession::connectTimeout);
        socket.connectToHost(url.host(), quint16(url.port(80)));
    }

    co_await headArrived;
    stepTimer.stop();
    connectTimer.stop();
    // A time-out is left out of the repeat and throws below, since the peer may have the request
    // and still be working on it.
    if (kept && !answered && timeoutText.isEmpty() && !failureText.isEmpty())
        co_return std::nullopt;
    if (!timeoutText.isEmpty())
        throw TimeoutError(timeoutText);
    if (state == Status::TooLarge)
        throw TransferConnectionError(parser.errorText());
    if (state == Status::Bad)
        throw TransferConnectionError(QStringLiteral("Connection to the peer failed: ") +
                                      parser.errorText());
    // When the head did arrive before the failure, the exchange goes on: the hook still runs, and
    // the failure is thrown after the wait for the body.
    if (!failureText.isEmpty() && parser.status() == 0)
        throw TransferConnectionError(failureText);

    TransferHttpResponse response;
    response.status = parser.status();
    if (step.afterHead)
        co_await step.afterHead();
    // The body may have come along with the head or during the hook; then there is nothing left to
    // time.
    if (step.bodyTimeout && !finished.isCompleted())
        stepTimer.start(*step.bodyTimeout);
    co_await finished;
    stepTimer.stop();
    // A whole reply on a connection the peer keeps, with the request all
    // sent, leaves it ready for the next request to the same peer.
    if (state == Status::Done && parser.keepsConnection() && failureText.isEmpty() &&
        timeoutText.isEmpty() && socket.state() == QAbstractSocket::ConnectedState &&
        socket.bytesToWrite() == 0 && socket.bytesAvailable() == 0) {
        // The handlers refer to locals of this frame, so they come off before the socket moves to
        // a store that outlives it. The release leaves the pointer empty, so neither the abort
        // below nor the cleanup closes the kept connection.
        owned->disconnect();
        KeptConnections::forThisThread().keep(peerKey(url), owned.release());
    }
    // This frame may outlive the caller's next steps; the caller reuses the
    // body's buffer as soon as nothing else holds it.
    if (owned)
        owned->abort();
    bytes = QByteArray();
    if (!timeoutText.isEmpty())
        throw TimeoutError(timeoutText);
    if (state == Status::TooLarge)
        throw TransferConnectionError(parser.errorText());
    // Reached when the body broke off or could not be parsed. The socket's own failure text comes
    // first, and the parser's serves when the socket reported none.
    if (state != Status::Done)
        throw TransferConnectionError(failureText.isEmpty()
                                          ? QStringLiteral("Connection to the peer failed: ") +
                                                parser.errorText()
                                          : failureText);
    response.body = parser.body();
    co_return response;
}

} // namespace

QCoro::Task<TransferHttpResponse> TransferHttpSession::sendDirect(QByteArray method, QUrl url,
                                                                  Headers headers, QByteArray bytes,
                                                                  Step step)
{
    // The two methods do not call each other in a circle: send comes back here just for http, and
    // this branch takes the other schemes.
    if (url.scheme() != u"http") {
        const TransferHttpResponse response =
            co_await send(std::move(method), std::move(url), std::move(headers), std::move(bytes),
                          nullptr, std::move(step));
        co_return response;
    }
    // Built before a connection is taken, so an invalid header throws without using up a kept one,
    // and both attempts can send the same head.
    const QByteArray head = requestHead(method, url, headers, bytes.size());
    const QString peer = peerKey(url);
    if (QTcpSocket *kept = KeptConnections::forThisThread().take(peer)) {
        // Copies are passed because a second attempt may need them; QByteArray shares its data, so
        // the body is not duplicated in memory.
        std::optional<TransferHttpResponse> response =
            co_await exchange(url, head, bytes, step, kept);
        if (response)
            co_return std::move(*response);
        // The peer closed the kept connection before it read the request.
    }
    std::optional<TransferHttpResponse> response =
        co_await exchange(url, head, std::move(bytes), std::move(step), nullptr);
    // There is a value to take here: the empty result comes only from an exchange on a kept
    // connection.
    co_return std::move(*response);
}

} // namespace vantrel
