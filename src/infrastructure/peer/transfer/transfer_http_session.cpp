#include "infrastructure/peer/transfer/transfer_http_session.h"

#include "infrastructure/http/http_response_parser.h"
#include "infrastructure/peer/peer_network_manager.h"
#include "platform/async.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>

namespace vantrel {

namespace {

bool isHeaderSafe(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n');
}

QByteArray requestHead(const QByteArray &method, const QUrl &url,
                       const TransferHttpSession::Headers &headers, qint64 bodyBytes)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());
    QByteArray head;
    head.reserve(512);
    head += method + ' ' + target + " HTTP/1.1\r\nHost: " + host +
            "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(bodyBytes) + "\r\n";
    for (const auto &[name, value] : headers) {
        if (!isHeaderSafe(name) || !isHeaderSafe(value) || name.contains(':'))
            throw VantrelError(QStringLiteral("Invalid request header."));
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    return head;
}

} // namespace

TransferHttpSession::TransferHttpSession() = default;

TransferHttpSession::~TransferHttpSession()
{
    for (const QPointer<QNetworkReply> &reply : _replies) {
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkAccessManager &manager = peerNetworkManager();
    QNetworkReply *raw = body ? manager.sendCustomRequest(request, method, body)
                              : manager.sendCustomRequest(request, method, bytes);
    std::erase_if(_replies, [](const QPointer<QNetworkReply> &reply) { return !reply; });
    _replies.emplace_back(raw);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) {
        r->disconnect();
        r->abort();
        r->deleteLater();
    });

    Completer<void> headArrived;
    Completer<void> finished;
    bool contacted = false;
    QString timeoutText;
    const auto hasStatus = [&] {
        return raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    };
    const auto fail = [&](const QString &text) {
        if (timeoutText.isEmpty())
            timeoutText = text;
        raw->abort();
    };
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
    if (step.headTimeout)
        stepTimer.start(*step.headTimeout);

    co_await headArrived;
    stepTimer.stop();
    connectTimer.stop();
    if (!timeoutText.isEmpty())
        throw TimeoutError(timeoutText);
    if (!hasStatus())
        throw TransferConnectionError(QStringLiteral("Connection to the peer failed: ") +
                                      raw->errorString());

    TransferHttpResponse response;
    response.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        throw TransferConnectionError(QStringLiteral("Connection to the peer failed: ") +
                                      raw->errorString());
    co_return response;
}

QCoro::Task<TransferHttpResponse> TransferHttpSession::sendDirect(QByteArray method, QUrl url,
                                                                  Headers headers, QByteArray bytes,
                                                                  Step step)
{
    if (url.scheme() != u"http") {
        const TransferHttpResponse response =
            co_await send(std::move(method), std::move(url), std::move(headers), std::move(bytes),
                          nullptr, std::move(step));
        co_return response;
    }
    const QByteArray head = requestHead(method, url, headers, bytes.size());
    HttpResponseParser parser(maxReplyBytes);
    HttpResponseParser::Status state = HttpResponseParser::Status::NeedMore;
    Completer<void> headArrived;
    Completer<void> finished;
    bool connected = false;
    QString timeoutText;
    QString failureText;
    QTimer connectTimer;
    QTimer stepTimer;
    QTcpSocket socket;
    // Signals stop before anything they touch goes away.
    const auto cleanup = qScopeGuard([&] {
        socket.disconnect();
        connectTimer.disconnect();
        stepTimer.disconnect();
        socket.abort();
    });
    socket.setProxy(QNetworkProxy::NoProxy);

    const auto settle = [&] {
        using Status = HttpResponseParser::Status;
        if (state == Status::HeadReady || state == Status::Done)
            headArrived.complete();
        if (state != Status::NeedMore && state != Status::HeadReady) {
            headArrived.complete();
            finished.complete();
        }
    };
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
            state = parser.feed(socket.readAll());
            settle();
        }
    };
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] {
        connected = true;
        connectTimer.stop();
        socket.write(head);
        socket.write(bytes);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, readReply);
    const auto ended = [&] {
        readReply();
        if (finished.isCompleted())
            return;
        if (state == HttpResponseParser::Status::HeadReady) {
            state = parser.finish();
            settle();
            if (finished.isCompleted())
                return;
        }
        stop(QStringLiteral("Connection to the peer failed: ") + socket.errorString(), false);
    };
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket, ended);
    QObject::connect(&socket, &QTcpSocket::disconnected, &socket, ended);

    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, &socket, [&] {
        if (!connected)
            stop(QStringLiteral("Connection to the peer timed out."), true);
    });
    connectTimer.start(connectTimeout);
    stepTimer.setSingleShot(true);
    QObject::connect(&stepTimer, &QTimer::timeout, &socket,
                     [&] { stop(QStringLiteral("The peer did not answer in time."), true); });
    if (step.headTimeout)
        stepTimer.start(*step.headTimeout);
    socket.connectToHost(url.host(), quint16(url.port(80)));

    co_await headArrived;
    stepTimer.stop();
    connectTimer.stop();
    if (!timeoutText.isEmpty())
        throw TimeoutError(timeoutText);
    if (state == HttpResponseParser::Status::TooLarge)
        throw TransferConnectionError(parser.errorText());
    if (state == HttpResponseParser::Status::Bad)
        throw TransferConnectionError(QStringLiteral("Connection to the peer failed: ") +
                                      parser.errorText());
    if (!failureText.isEmpty() && parser.status() == 0)
        throw TransferConnectionError(failureText);

    TransferHttpResponse response;
    response.status = parser.status();
    if (step.afterHead)
        co_await step.afterHead();
    if (step.bodyTimeout && !finished.isCompleted())
        stepTimer.start(*step.bodyTimeout);
    co_await finished;
    stepTimer.stop();
    // This frame may outlive the caller's next steps; the caller reuses the
    // body's buffer as soon as nothing else holds it.
    socket.abort();
    bytes = QByteArray();
    if (!timeoutText.isEmpty())
        throw TimeoutError(timeoutText);
    if (state == HttpResponseParser::Status::TooLarge)
        throw TransferConnectionError(parser.errorText());
    if (state != HttpResponseParser::Status::Done)
        throw TransferConnectionError(failureText.isEmpty()
                                          ? QStringLiteral("Connection to the peer failed: ") +
                                                parser.errorText()
                                          : failureText);
    response.body = parser.body();
    co_return response;
}

} // namespace vantrel
