// One client connection: owns its socket, parses a request, hands it to the
// handler with a streamed body and writes the reply. A client that did not
// ask to close gets the connection for its next request when the reply is no
// refusal, has a known length and the request was read whole; otherwise, or
// after the keep-alive time-out without a new request, the connection
// closes. An idle timer ends a client that stops sending (or stops reading)
// mid-request; the head must be complete within one idle time-out of its
// first byte, and a body must keep up a minimum rate over each idle time-out.
#pragma once

#include "infrastructure/http/http_request_parser.h"
#include "platform/async.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QTcpSocket;

namespace vantrel {

class HttpBodyBudget;
class HttpRequest;
class HttpReply;

using HttpHandler =
    std::function<QCoro::Task<void>(std::shared_ptr<HttpRequest>, std::shared_ptr<HttpReply>)>;

class HttpConnection : public QObject
{
    Q_OBJECT

public:
    // The socket becomes the connection's child. Whole bodies that routes
    // read are held against `bodyBudget`, shared with the other connections.
    // A zero `keepAliveTimeout` closes after every reply.
    HttpConnection(QTcpSocket *socket, HttpHandler handler, std::chrono::milliseconds idleTimeout,
                   std::chrono::milliseconds keepAliveTimeout,
                   std::shared_ptr<HttpBodyBudget> bodyBudget, QObject *parent = nullptr);
    ~HttpConnection() override;

    // Whether the request head has yet to arrive whole (a kept connection
    // waiting for its next request included).
    bool isWaitingForHead() const { return _state == State::ReadingHead; }

    // Reply side (HttpReply).
    // Asked as the reply's head goes out: whether the connection stays open
    // for the client's next request once the reply is complete. A refusal
    // (400 and above) always closes: a client that sent something wrong
    // starts again on a new connection.
    bool keepOpenAfterReply(int status);
    void writeReply(const QByteArray &bytes);
    void endReply();
    void abortConnection();
    // Whether bytes written now can still reach the client.
    bool isOpen() const;
    // Completes once the bytes queued for the client have mostly gone out, or
    // the connection is gone.
    Completer<void> writable();

    // Socket bytes the connection reads ahead of a lagging route.
    static constexpr qsizetype bodyHighWaterBytes = 1024 * 1024;
    // Time given to a client to take the reply and close after we stopped reading.
    static constexpr std::chrono::milliseconds lingerTime{2000};
    // A client that sends a body more slowly than this (over each idle
    // time-out) is cut off: trickling a byte now and then must not hold a
    // connection for good. Any LAN peer or browser is many times faster.
    static constexpr qint64 minimumBodyBytesPerSecond = 1024;

Q_SIGNALS:
    // The reply is out and the connection waits for the client's next request.
    void waitingForNextRequest();

private:
    enum class State
    {
        ReadingHead,
        ReadingBody,
        BodyDone,
        Closing
    };

    void onReadyRead();
    void process();
    void readDeclaredBody();
    void startRequest();
    void failBeforeHandler(int status, const QString &text);
    void onBytesWritten();
    void onIdleTimeout();
    void onDisconnected();
    void resumeReading();
    void updateIdleTimer();
    void restartIdleTimer();
    void shutdownWriting();
    void wakeWriters();
    // Whether every byte of the request is in hand (read, or waiting in the
    // inbox as the rest of a body of declared length) and nothing past it.
    bool hasWholeRequest(State state) const;
    void waitForNextRequest();
    void closeQuietly();

    static QCoro::Task<void> runHandler(HttpHandler handler, std::shared_ptr<HttpRequest> request,
                                        std::shared_ptr<HttpReply> reply);

    QTcpSocket *_socket;
    HttpHandler _handler;
    std::shared_ptr<HttpBodyBudget> _bodyBudget;
    HttpRequestParser _parser;
    QByteArray _inbox;
    State _state = State::ReadingHead;
    bool _paused = false;
    bool _continueSent = false;
    bool _receivedAnything = false;
    bool _writeShutDown = false;
    // The reply's head told the client that the connection stays open.
    bool _keepPromised = false;
    // Bytes past the request were dropped: the connection cannot serve another.
    bool _droppedBytes = false;
    // Kept open after a reply; no byte of the next request has come yet.
    bool _betweenRequests = false;
    std::chrono::milliseconds _keepAliveTimeout;
    // Body bytes read since the idle timer last started.
    qint64 _bodyBytesInWindow = 0;
    // Body bytes still to come of a body of declared length; those are read
    // from the socket without the parser. -1 for other bodies.
    qint64 _bodyRemaining = -1;
    std::shared_ptr<HttpRequest> _request;
    std::shared_ptr<HttpReply> _reply;
    QTimer _idleTimer;
    // The head must be complete within the idle time-out of the connection's
    // start (of its first byte, on a kept connection), however slowly its
    // bytes trickle in. Between requests it times the keep-alive wait.
    QTimer _headTimer;
    QTimer _lingerTimer;
    std::vector<Completer<void>> _writers;
};

} // namespace vantrel
