#include "infrastructure/peer/transfer/transfer_http_session.h"

#include "platform/async.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace vantrel {

TransferHttpSession::TransferHttpSession() : _manager(std::make_unique<QNetworkAccessManager>())
{
    _manager->setProxy(QNetworkProxy::NoProxy);
    _manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

TransferHttpSession::~TransferHttpSession() = default;

QCoro::Task<TransferHttpResponse> TransferHttpSession::send(QByteArray method, QUrl url,
                                                            Headers headers, QByteArray bytes,
                                                            QIODevice *body, Step step)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *raw = body ? _manager->sendCustomRequest(request, method, body)
                              : _manager->sendCustomRequest(request, method, bytes);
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

} // namespace vantrel
