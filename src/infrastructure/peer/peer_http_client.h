// The HTTP client of one peer call over the thread's one network manager
// (no proxy, no redirects), with a connection time-out, an overall deadline
// and a cap on the reply body. Destroying it ends its requests still under
// way, so an operation makes one, uses it and lets it go. An owner given to
// it ends them too as it goes: a spawned operation may outlive its caller.
#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

class QNetworkReply;

namespace vantrel {

struct PeerHttpResponse
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;

    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// The peer could not be reached or stopped answering: connection refused or
// timed out, reply cut off, deadline passed, reply too large.
class PeerConnectionError : public VantrelError
{
public:
    enum class Reason
    {
        failed,         // refused, reset, unreachable, cut off
        connectTimeout, // the connection did not come up in time
        deadline,       // the whole exchange took too long
        tooLarge        // the reply passed the size cap
    };
    PeerConnectionError(const QString &text, const QUrl &url, Reason reason = Reason::failed)
        : VantrelError(text), _url(url), _reason(reason)
    {
    }
    const QUrl &url() const { return _url; }
    Reason reason() const { return _reason; }

private:
    QUrl _url;
    Reason _reason;
};

// The peer answered with a status outside 200 to 299. The text is the
// operation's prefix (ending in " failed with HTTP "), the status and, for
// most operations, ": " and the body. Callers that handle any failed HTTP
// call catch it as the platform's HttpStatusError.
class PeerHttpError : public HttpStatusError
{
public:
    PeerHttpError(const QString &text, int statusCode, const QString &body, const QUrl &url)
        : HttpStatusError(Sentence{text}, statusCode, body), _url(url)
    {
    }
    static PeerHttpError withBody(const QString &prefix, const PeerHttpResponse &response,
                                  const QUrl &url);
    const QUrl &url() const { return _url; }

private:
    QUrl _url;
};

class PeerHttpClient
{
public:
    static constexpr std::chrono::milliseconds connectTimeout{3000};
    static constexpr std::chrono::milliseconds defaultDeadline{30000};
    // Replies larger than this are cut off (game snapshots are the largest).
    static constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;

    // Requests end as dropped when `owner` goes, if one is given.
    explicit PeerHttpClient(const QObject *owner = nullptr);
    ~PeerHttpClient();
    PeerHttpClient(const PeerHttpClient &) = delete;
    PeerHttpClient &operator=(const PeerHttpClient &) = delete;

    void setDeadline(std::chrono::milliseconds deadline) { _deadline = deadline; }
    void setConnectTimeout(std::chrono::milliseconds timeout) { _connectTimeout = timeout; }

    QCoro::Task<PeerHttpResponse> get(QUrl url);
    // A JSON body as UTF-8 with its length.
    QCoro::Task<PeerHttpResponse> postJson(QUrl url, QByteArray json);

private:
    struct Exchange;
    struct InFlight
    {
        QPointer<QNetworkReply> reply;
        std::weak_ptr<Exchange> exchange;
    };

    QCoro::Task<PeerHttpResponse> send(QByteArray method, QUrl url, QByteArray body,
                                       QByteArray contentType);

    std::vector<InFlight> _inFlight;
    QPointer<const QObject> _owner;
    std::chrono::milliseconds _deadline = defaultDeadline;
    std::chrono::milliseconds _connectTimeout = connectTimeout;
};

} // namespace vantrel
