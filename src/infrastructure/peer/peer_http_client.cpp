#include "infrastructure/peer/peer_http_client.h"

#include "infrastructure/peer/peer_network_manager.h"
#include "platform/async.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace vantrel {

namespace {

QString droppedText()
{
    return QStringLiteral("The request was dropped: its client was closed.");
}

// Qt starts a reply on a later turn and an abort does not call that off: the
// start would run after it and leave the request's work in the network thread
// with nothing to end it. The queued start goes with the abort.
void abortReply(QNetworkReply *reply)
{
    QCoreApplication::removePostedEvents(reply, QEvent::MetaCall);
    reply->abort();
}

} // namespace

PeerHttpError PeerHttpError::withBody(const QString &prefix, const PeerHttpResponse &response,
                                      const QUrl &url)
{
    const QString body = QString::fromUtf8(response.body);
    return PeerHttpError(prefix + QString::number(response.status) + QStringLiteral(": ") + body,
                         response.status, body, url);
}

struct PeerHttpClient::Exchange
{
    QByteArray received;
    std::optional<QString> failure;
    PeerConnectionError::Reason reason = PeerConnectionError::Reason::failed;
    Completer<void> finished;
};

PeerHttpClient::PeerHttpClient(const QObject *owner) : _owner(owner) {}

PeerHttpClient::~PeerHttpClient()
{
    // The manager outlives this client: its requests end here, as dropped.
    for (const InFlight &request : _inFlight) {
        const std::shared_ptr<Exchange> exchange = request.exchange.lock();
        if (!request.reply || !exchange)
            continue;
        if (!exchange->failure)
            exchange->failure = droppedText();
        abortReply(request.reply);
        exchange->finished.complete();
    }
}

QCoro::Task<PeerHttpResponse> PeerHttpClient::get(QUrl url)
{
    return send("GET", std::move(url), QByteArray(), QByteArray());
}

QCoro::Task<PeerHttpResponse> PeerHttpClient::postJson(QUrl url, QByteArray json)
{
    return send("POST", std::move(url), std::move(json), "application/json; charset=utf-8");
}

QCoro::Task<PeerHttpResponse> PeerHttpClient::send(QByteArray method, QUrl url, QByteArray body,
                                                   QByteArray contentType)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Connection", "close");
    // Nor is an idle connection kept: Qt opens more than one to a host whose
    // requests overlap and would keep the spare ones for two minutes, so
    // every device a background walk asks (a crowd of made-up ones
    // included) would hold sockets of its own.
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (method != "GET")
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());

    auto state = std::make_shared<Exchange>();
    QNetworkReply *raw = peerNetworkManager().sendCustomRequest(request, method, body);
    QPointer<QNetworkReply> alive(raw);
    std::erase_if(_inFlight, [](const InFlight &other) { return !other.reply; });
    _inFlight.push_back({alive, state});
    const auto release = qScopeGuard([alive] {
        if (!alive)
            return;
        alive->disconnect();
        abortReply(alive);
        alive->deleteLater();
    });

    using Reason = PeerConnectionError::Reason;
    const auto fail = [state, raw](const QString &text, Reason reason) {
        if (!state->failure) {
            state->failure = text;
            state->reason = reason;
        }
        abortReply(raw);
    };
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, raw, [fail] {
        fail(QStringLiteral("Connection to the peer timed out."), Reason::connectTimeout);
    });
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    QObject::connect(&deadlineTimer, &QTimer::timeout, raw, [fail] {
        fail(QStringLiteral("The peer did not answer in time."), Reason::deadline);
    });
    // Once the request is out (or anything came back), the connection stands.
    QObject::connect(raw, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [state, raw, fail] {
        state->received += raw->readAll();
        if (state->received.size() > maxReplyBytes)
            fail(QStringLiteral("Response body is too large."), Reason::tooLarge);
    });
    QObject::connect(raw, &QNetworkReply::finished, raw, [state] { state->finished.complete(); });
    if (_owner) {
        QObject::connect(_owner, &QObject::destroyed, raw,
                         [fail] { fail(droppedText(), Reason::failed); });
    }
    // A reply deleted unfinished never says so; without this the wait below
    // would stay suspended for good. Its waiter resumes on a later turn.
    QObject::connect(raw, &QObject::destroyed, [state] {
        if (!state->failure) {
            state->failure = droppedText();
            state->reason = PeerConnectionError::Reason::failed;
        }
        state->finished.complete();
    });
    connectTimer.start(_connectTimeout);
    deadlineTimer.start(_deadline);
    if (raw->isFinished())
        state->finished.complete();

    co_await state->finished;
    connectTimer.stop();
    deadlineTimer.stop();
    if (state->failure)
        throw PeerConnectionError(*state->failure, url, state->reason);
    if (!alive)
        throw PeerConnectionError(droppedText(), url);
    state->received += raw->readAll();
    if (state->received.size() > maxReplyBytes)
        throw PeerConnectionError(QStringLiteral("Response body is too large."), url,
                                  Reason::tooLarge);
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw PeerConnectionError(raw->errorString(), url);
    PeerHttpResponse response;
    response.status = status.toInt();
    response.body = std::move(state->received);
    response.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    co_return response;
}

} // namespace vantrel
