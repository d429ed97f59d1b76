// The HTTP client of one file transfer: the offer, chunks, status queries and
// completion of a file share it (and, over plain HTTP, a connection the peer
// keeps with the next file's). No proxy, no redirects, a connection time-out,
// and per-step time limits: until the reply's status arrives, and then for
// its body. Destroying the session drops whatever is still in flight.
#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QIODevice;
class QNetworkReply;

namespace vantrel {

// The peer could not be reached, the connection broke or a step timed out.
class TransferConnectionError : public VantrelError
{
public:
    using VantrelError::VantrelError;
};

// The peer answered, but not as the step needed. Callers that handle any
// failed HTTP call catch it as the platform's HttpStatusError.
class TransferHttpError : public HttpStatusError
{
public:
    // "<operation> failed with HTTP <status>: <body>"
    TransferHttpError(const QString &operation, int statusCode, const QByteArray &body,
                      const QUrl &url)
        : HttpStatusError(operation, statusCode, QString::fromUtf8(body)), _url(url)
    {
    }
    // A failure whose sentence is formed otherwise.
    static TransferHttpError withText(const QString &text, int statusCode, const QUrl &url)
    {
        return TransferHttpError(Sentence{text}, statusCode, url);
    }
    const QUrl &url() const { return _url; }

private:
    TransferHttpError(Sentence sentence, int statusCode, const QUrl &url)
        : HttpStatusError(std::move(sentence), statusCode, QString()), _url(url)
    {
    }

    QUrl _url;
};

struct TransferHttpResponse
{
    int status = 0;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status <= 299; }
};

class TransferHttpSession
{
public:
    static constexpr std::chrono::milliseconds connectTimeout{3000};
    static constexpr qint64 maxReplyBytes = 1024 * 1024;

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Step
    {
        // Until the status line has arrived; none: only the connection time-out.
        std::optional<std::chrono::milliseconds> headTimeout;
        // For the body once the status is in.
        std::optional<std::chrono::milliseconds> bodyTimeout;
        // Awaited between the status and the body (the sender's checkpoint).
        std::function<QCoro::Task<void>()> afterHead;
    };

    TransferHttpSession();
    ~TransferHttpSession();
    TransferHttpSession(const TransferHttpSession &) = delete;
    TransferHttpSession &operator=(const TransferHttpSession &) = delete;

    // `body` (optional) is read as the request goes out; the caller keeps it
    // alive until the task ends. Without one, a plain-HTTP request goes out
    // as sendDirect does.
    QCoro::Task<TransferHttpResponse> send(QByteArray method, QUrl url, Headers headers,
                                           QByteArray bytes, QIODevice *body, Step step);
    // The same request with its whole body in memory (the chunk uploads):
    // the body goes out in large writes straight from `bytes`, on a
    // connection the peer kept after an earlier reply when there is one.
    // Same time-outs, no proxy, no redirects.
    QCoro::Task<TransferHttpResponse> sendDirect(QByteArray method, QUrl url, Headers headers,
                                                 QByteArray bytes, Step step);

private:
    // Requests still in flight, dropped with the session.
    std::vector<QPointer<QNetworkReply>> _replies;
};

} // namespace vantrel
