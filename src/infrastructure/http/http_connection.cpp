#include "infrastructure/http/http_connection.h"

#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_request.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QTcpSocket>
#include <algorithm>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace vantrel {

namespace {
// Bytes Qt may buffer from the socket before the kernel's window closes.
constexpr qint64 socketReadBufferBytes = 256 * 1024;
// A streamed reply waits while more than this is queued for the client.
constexpr qint64 writeLowWaterBytes = 256 * 1024;

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, HttpHandler handler,
                               std::chrono::milliseconds idleTimeout,
                               std::chrono::milliseconds keepAliveTimeout,
                               std::shared_ptr<HttpBodyBudget> bodyBudget, QObject *parent)
    : QObject(parent), _socket(socket), _handler(std::move(handler)),
      _bodyBudget(std::move(bodyBudget)), _keepAliveTimeout(keepAliveTimeout)
{
    _socket->setParent(this);
    _socket->setReadBufferSize(socketReadBufferBytes);
    // A reply's head and body go out in separate writes: on a kept connection
    // the body must not wait for the client's delayed acknowledgement.
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    _idleTimer.setSingleShot(true);
    _idleTimer.setInterval(idleTimeout);
    _headTimer.setSingleShot(true);
    _headTimer.setInterval(idleTimeout);
    _lingerTimer.setSingleShot(true);
    _lingerTimer.setInterval(lingerTime);
    connect(_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(_socket, &QTcpSocket::disconnected, this, &HttpConnection::onDisconnected);
    connect(&_idleTimer, &QTimer::timeout, this, &HttpConnection::onIdleTimeout);
    connect(&_headTimer, &QTimer::timeout, this, &HttpConnection::onIdleTimeout);
    connect(&_lingerTimer, &QTimer::timeout, this, &HttpConnection::abortConnection);
    _idleTimer.start();
    _headTimer.start();
    // Bytes that arrived before the signals were connected.
    QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection()
{
    if (_request) {
        _request->abort(QStringLiteral("Connection closed."));
        _request->releaseBodyBudget();
    }
    wakeWriters();
}

void HttpConnection::onReadyRead()
{
    if (_socket->bytesAvailable() > 0) {
        if (_betweenRequests) {
            // The next request has begun: its head gets a whole idle time-out.
            _betweenRequests = false;
            _headTimer.setInterval(_idleTimer.interval());
            _headTimer.start();
            restartIdleTimer();
        }
        _receivedAnything = true;
        // While a body arrives, the timer measures its rate instead.
        if (_state != State::ReadingBody && _idleTimer.isActive())
            restartIdleTimer();
    }
    process();
}

void HttpConnection::process()
{
    if (_state == State::Closing || _state == State::BodyDone) {
        // Nothing more is read as part of a request; the bytes are dropped.
        if (!_socket->readAll().isEmpty() || !_inbox.isEmpty())
            _droppedBytes = true;
        _inbox.clear();
        updateIdleTimer();
        return;
    }
    if (_paused)
        return;
    if (_bodyRemaining < 0)
        _inbox.append(_socket->readAll());

    while (_state == State::ReadingHead || _state == State::ReadingBody) {
        if (_state == State::ReadingHead) {
            if (_inbox.isEmpty())
                break;
            const auto result = _parser.feed(_inbox);
            _inbox.remove(0, result.consumed);
            if (result.status == HttpRequestParser::Status::Bad) {
                failBeforeHandler(400, _parser.errorText());
                return;
            }
            if (result.status != HttpRequestParser::Status::HeadReady)
                break;
            _headTimer.stop();
            _state = _parser.isDone() ? State::BodyDone : State::ReadingBody;
            if (_state == State::ReadingBody) {
                restartIdleTimer();
                if (const auto length = _parser.head().contentLength;
                    length && !_parser.head().chunked)
                    _bodyRemaining = qint64(*length);
            }
            startRequest();
            if (_state == State::Closing)
                return;
            continue;
        }
        if (_bodyRemaining >= 0) {
            readDeclaredBody();
            break;
        }
        if (_request->bufferedBytes() >= bodyHighWaterBytes) {
            _paused = true;
            break;
        }
        if (_inbox.isEmpty())
            break;
        const auto result = _parser.feed(_inbox);
        _inbox.remove(0, result.consumed);
        _bodyBytesInWindow += result.consumed;
        if (result.status == HttpRequestParser::Status::Bad) {
            qCInfo(lcVantrel).noquote() << "http body refused peer="
                                        << diagnosticFingerprint(_socket->peerAddress().toString())
                                        << "reason=" << _parser.errorText();
            _state = State::BodyDone;
            _request->abort(_parser.errorText());
            break;
        }
        _request->appendBody(result.body);
        if (result.status == HttpRequestParser::Status::Done) {
            _state = State::BodyDone;
            _request->finishBody();
        } else if (result.status == HttpRequestParser::Status::NeedMore) {
            break;
        }
    }
    if (_state == State::BodyDone) {
        if (!_inbox.isEmpty())
            _droppedBytes = true;
        _inbox.clear();
    }
    updateIdleTimer();
}

void HttpConnection::readDeclaredBody()
{
    // The body's length is known, so its bytes need no parsing: they go from
    // the socket to the reader's array when it has one, else in large pieces.
    while (_bodyRemaining > 0) {
        qsizetype room = 0;
        char *direct = _request->bodyRoom(room);
        qint64 moved = 0;
        if (!_inbox.isEmpty()) {
            moved = std::min<qint64>(_inbox.size(), _bodyRemaining);
            _request->appendBody(_inbox.left(qsizetype(moved)));
            _inbox.remove(0, qsizetype(moved));
        } else if (direct) {
            moved = _socket->read(direct, std::min<qint64>(room, _bodyRemaining));
            if (moved <= 0)
                break;
            _request->commitBody(qsizetype(moved));
        } else {
            if (_request->bufferedBytes() >= bodyHighWaterBytes) {
                _paused = true;
                break;
            }
            const qint64 available = _socket->bytesAvailable();
            if (available <= 0)
                break;
            moved = std::min({available, _bodyRemaining, qint64(bodyHighWaterBytes)});
            _request->appendBody(_socket->read(moved));
        }
        _bodyRemaining -= moved;
        _bodyBytesInWindow += moved;
    }
    if (_bodyRemaining == 0) {
        _bodyRemaining = -1;
        _state = State::BodyDone;
        _request->finishBody();
    }
}

void HttpConnection::startRequest()
{
    _request = std::make_shared<HttpRequest>(_parser.head(), _socket->peerAddress(),
                                             _socket->peerPort(), _bodyBudget);
    _reply = std::make_shared<HttpReply>(this);
    QPointer<HttpConnection> self(this);
    _request->onWantBody = [self] {
        if (self)
            self->resumeReading();
    };
    if (_state == State::BodyDone)
        _request->finishBody();
    spawn(runHandler(_handler, _request, _reply), QStringLiteral("http request"));
}

QCoro::Task<void> HttpConnection::runHandler(HttpHandler handler,
                                             std::shared_ptr<HttpRequest> request,
                                             std::shared_ptr<HttpReply> reply)
{
    // The handler answers its own failures; this is the last line of defence.
    try {
        co_await handler(request, reply);
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote() << "http handler failed error=" << errorText(error);
        if (!reply->hasStarted())
            reply->sendError(500, errorText(error));
    } catch (...) {
        if (!reply->hasStarted())
            reply->sendError(500, QStringLiteral("Internal error."));
    }
    if (!reply->hasStarted())
        reply->sendError(500, QStringLiteral("No reply was written."));
    reply->end();
}

void HttpConnection::resumeReading()
{
    if (_state == State::ReadingBody && _request && _request->head().expectsContinue &&
        !_continueSent && _reply && !_reply->hasStarted()) {
        _continueSent = true;
        _socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    if (_paused && _request && _request->bufferedBytes() < bodyHighWaterBytes) {
        _paused = false;
        QMetaObject::invokeMethod(this, &HttpConnection::process, Qt::QueuedConnection);
    }
    updateIdleTimer();
}

void HttpConnection::failBeforeHandler(int status, const QString &text)
{
    qCInfo(lcVantrel).noquote() << "http request refused peer="
                                << diagnosticFingerprint(_socket->peerAddress().toString())
                                << "status=" << status << "reason=" << text;
    if (!_reply)
        _reply = std::make_shared<HttpReply>(this);
    if (_reply->hasStarted()) {
        abortConnection();
        return;
    }
    _reply->sendError(status, text);
}

bool HttpConnection::keepOpenAfterReply(int status)
{
    // Only a request read whole, with nothing after it, leaves the
    // connection in a known state for the next one.
    _keepPromised = status < 400 && _keepAliveTimeout.count() > 0 && _request &&
                    _request->head().keepAlive && hasWholeRequest(_state) && !_droppedBytes &&
                    isOpen();
    return _keepPromised;
}

bool HttpConnection::hasWholeRequest(State state) const
{
    if (state == State::BodyDone)
        return _inbox.isEmpty();
    // A route may answer before it reads a small body that came with the
    // head; the body is all here, and nothing after it.
    return state == State::ReadingBody && _bodyRemaining >= 0 && _inbox.size() == _bodyRemaining;
}

void HttpConnection::writeReply(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    _socket->write(bytes);
    updateIdleTimer();
}

bool HttpConnection::isOpen() const
{
    return _socket->state() == QAbstractSocket::ConnectedState && !_writeShutDown;
}

void HttpConnection::endReply()
{
    const State before = _state;
    _state = State::Closing;
    // The request has ended: a route that still holds its body holds it only
    // until it returns.
    if (_request)
        _request->releaseBodyBudget();
    _idleTimer.stop();
    _headTimer.stop();
    if (_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The reply goes out now rather than on the next turn of the event loop.
    _socket->flush();
    if (_keepPromised && !_droppedBytes && hasWholeRequest(before) &&
        _socket->bytesAvailable() == 0) {
        if (before != State::BodyDone && _request)
            _request->abort(QStringLiteral("The reply has ended."));
        _inbox.clear();
        waitForNextRequest();
        return;
    }
    if (before == State::BodyDone && _inbox.isEmpty() && _socket->bytesAvailable() == 0) {
        // The whole request was read: a plain close loses nothing.
        _socket->disconnectFromHost();
        if (_socket->state() != QAbstractSocket::UnconnectedState)
            _idleTimer.start();
        return;
    }
    // Unread request bytes would make the close a reset that can destroy the
    // reply in flight: send the reply, stop writing, and drop what still
    // arrives until the client closes or the linger time ends.
    if (_request)
        _request->abort(QStringLiteral("Connection closed."));
    if (_socket->bytesToWrite() == 0)
        shutdownWriting();
    _lingerTimer.start();
    process();
}

void HttpConnection::waitForNextRequest()
{
    // The old request and reply may outlive this in their handler; they no
    // longer reach the connection's state.
    if (_request)
        _request->onWantBody = nullptr;
    _request.reset();
    _reply.reset();
    _parser.reset();
    _state = State::ReadingHead;
    _paused = false;
    _continueSent = false;
    _receivedAnything = false;
    _keepPromised = false;
    _bodyBytesInWindow = 0;
    _bodyRemaining = -1;
    _betweenRequests = true;
    _headTimer.setInterval(_keepAliveTimeout);
    _headTimer.start();
    updateIdleTimer();
    Q_EMIT waitingForNextRequest();
}

void HttpConnection::closeQuietly()
{
    // A kept connection nobody used: a plain close, as after a reply.
    _state = State::Closing;
    _betweenRequests = false;
    _idleTimer.stop();
    _headTimer.stop();
    _socket->disconnectFromHost();
    if (_socket->state() != QAbstractSocket::UnconnectedState)
        _idleTimer.start();
}

void HttpConnection::shutdownWriting()
{
    if (_writeShutDown)
        return;
    _socket->flush();
    if (_socket->bytesToWrite() > 0)
        return;
    _writeShutDown = true;
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(_socket->socketDescriptor()), SD_SEND);
#else
    ::shutdown(int(_socket->socketDescriptor()), SHUT_WR);
#endif
}

void HttpConnection::onBytesWritten()
{
    if (_idleTimer.isActive())
        restartIdleTimer();
    if (_state == State::Closing && !_writeShutDown && _lingerTimer.isActive() &&
        _socket->bytesToWrite() == 0)
        shutdownWriting();
    if (_socket->bytesToWrite() < writeLowWaterBytes)
        wakeWriters();
    updateIdleTimer();
}

Completer<void> HttpConnection::writable()
{
    Completer<void> waiter;
    if (_socket->state() != QAbstractSocket::ConnectedState ||
        _socket->bytesToWrite() < writeLowWaterBytes)
        waiter.complete();
    else
        _writers.push_back(waiter);
    return waiter;
}

void HttpConnection::wakeWriters()
{
    auto writers = std::move(_writers);
    _writers.clear();
    for (auto &writer : writers)
        writer.complete();
}

void HttpConnection::updateIdleTimer()
{
    if (_state == State::Closing)
        return; // the linger timer, or the close timer of endReply, rules
    const bool clientOwes = (_state == State::ReadingHead && !_betweenRequests) ||
                            (_state == State::ReadingBody && !_paused) ||
                            _socket->bytesToWrite() > 0;
    if (clientOwes) {
        if (!_idleTimer.isActive())
            restartIdleTimer();
    } else {
        _idleTimer.stop();
    }
}

void HttpConnection::restartIdleTimer()
{
    _bodyBytesInWindow = 0;
    _idleTimer.start();
}

void HttpConnection::onIdleTimeout()
{
    if (_betweenRequests) {
        closeQuietly();
        return;
    }
    if (_state == State::ReadingBody && !_paused &&
        _bodyBytesInWindow >=
            std::max<qint64>(1, _idleTimer.interval() * minimumBodyBytesPerSecond / 1000)) {
        restartIdleTimer();
        return;
    }
    _headTimer.stop();
    if (_state == State::Closing || (_reply && _reply->hasStarted())) {
        abortConnection();
        return;
    }
    if (_state == State::ReadingHead && !_receivedAnything && _inbox.isEmpty()) {
        abortConnection();
        return;
    }
    const QString text = QStringLiteral("Request timed out.");
    if (_request)
        _request->abort(text);
    failBeforeHandler(408, text);
}

void HttpConnection::abortConnection()
{
    if (_socket->state() != QAbstractSocket::UnconnectedState)
        _socket->abort();
    onDisconnected();
}

void HttpConnection::onDisconnected()
{
    if (_request) {
        _request->abort(QStringLiteral("Connection closed."));
        _request->releaseBodyBudget();
    }
    _state = State::Closing;
    _idleTimer.stop();
    _headTimer.stop();
    _lingerTimer.stop();
    wakeWriters();
    deleteLater();
}

} // namespace vantrel
