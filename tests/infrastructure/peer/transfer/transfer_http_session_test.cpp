// The transfer's own HTTP/1.1 client (the chunk uploads) against scripted
// peers on loopback: replies of every framing, early answers to a body not
// yet read, silence, oversized replies, refused connections, and connections
// kept for the next request or lost between two.
#include "infrastructure/peer/transfer/transfer_http_session.h"
#include "support/await.h"
#include "support/qt_warnings.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Answers every connection with `reply` once the request head (and, unless
// `early`, the whole declared body) has arrived; an empty reply never answers.
// An early answer is followed by a half close while the rest of the body is
// dropped, as the service does.
class ScriptedPeer
{
public:
    explicit ScriptedPeer(QByteArray reply, bool early = false)
    {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this, reply, early] {
            QTcpSocket *socket = _server.nextPendingConnection();
            auto received = std::make_shared<QByteArray>();
            QObject::connect(
                socket, &QTcpSocket::readyRead, socket, [this, socket, received, reply, early] {
                    received->append(socket->readAll());
                    if (socket->property("done").toBool()) {
                        received->clear();
                        return;
                    }
                    const qsizetype end = received->indexOf("\r\n\r\n");
                    if (end < 0 || reply.isEmpty())
                        return;
                    const auto length =
                        QRegularExpression(u"content-length: (\\d+)"_s,
                                           QRegularExpression::CaseInsensitiveOption)
                            .match(QString::fromLatin1(*received));
                    if (!early && received->size() - end - 4 < length.captured(1).toLongLong())
                        return;
                    requests.append(*received);
                    socket->setProperty("done", true);
                    socket->write(reply);
                    if (!early) {
                        socket->disconnectFromHost();
                        return;
                    }
                    // As the service does: stop writing, drop the rest.
                    socket->flush();
                    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
                });
        });
    }

    QUrl url() const
    {
        return QUrl(u"http://127.0.0.1:%1/transfer/upload/t?x=1"_s.arg(_server.serverPort()));
    }

    QByteArrayList requests;

private:
    QTcpServer _server;
};

// Answers each request of a connection in turn and leaves the connection
// open, as a service that keeps connections does; the `dropAt`-th request of
// a connection is met with a reset instead, as when the service's keep-alive
// time-out ends the connection just as that request comes.
class KeepingPeer
{
public:
    explicit KeepingPeer(QByteArray reply, int dropAt = 0)
    {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this, reply, dropAt] {
            QTcpSocket *socket = _server.nextPendingConnection();
            ++connections;
            auto received = std::make_shared<QByteArray>();
            auto count = std::make_shared<int>(0);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket, received, count, reply, dropAt] {
                                 received->append(socket->readAll());
                                 while (const auto length = wholeRequestLength(*received)) {
                                     if (++*count == dropAt) {
                                         socket->abort();
                                         return;
                                     }
                                     requests.append(received->left(*length));
                                     received->remove(0, *length);
                                     socket->write(reply);
                                 }
                             });
        });
    }

    QUrl url() const
    {
        return QUrl(u"http://127.0.0.1:%1/transfer/upload/t"_s.arg(_server.serverPort()));
    }

    int connections = 0;
    QByteArrayList requests;

private:
    static std::optional<qsizetype> wholeRequestLength(const QByteArray &bytes)
    {
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        const auto length = QRegularExpression(u"content-length: (\\d+)"_s,
                                               QRegularExpression::CaseInsensitiveOption)
                                .match(QString::fromLatin1(bytes.left(end)));
        const qsizetype whole = end + 4 + length.captured(1).toLongLong();
        return bytes.size() >= whole ? std::optional(whole) : std::nullopt;
    }

    QTcpServer _server;
};

TransferHttpSession::Step quickStep()
{
    return {2s, 2s, {}};
}

TransferHttpResponse put(TransferHttpSession &session, const QUrl &url, QByteArray body)
{
    return await(session.sendDirect("PUT", url, {{"X-Test", "1"}}, std::move(body), quickStep()));
}

} // namespace

TEST(TransferHttpSession, DirectRequestsReadEveryFramingOfTheReply)
{
    const struct
    {
        QByteArray reply;
        int status;
        QByteArray body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello"},
        {"HTTP/1.1 409 Conflict\r\nTransfer-Encoding: "
         "chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
         409, "abcde"},
        // No length: the body ends where the peer closes.
        {"HTTP/1.1 200 OK\r\n\r\nto the end", 200, "to the end"},
        {"HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
        // A redirect is an answer like any other: never followed.
        {"HTTP/1.1 307 Temporary Redirect\r\nLocation: http://example.com/\r\nContent-Length: "
         "0\r\n\r\n",
         307, ""},
    };
    for (const auto &c : cases) {
        ScriptedPeer peer(c.reply);
        TransferHttpSession session;
        const QByteArray body(300 * 1024, 'b');
        const TransferHttpResponse response = put(session, peer.url(), body);
        EXPECT_EQ(response.status, c.status) << c.reply.constData();
        EXPECT_EQ(response.body, c.body) << c.reply.constData();
        ASSERT_EQ(peer.requests.size(), 1);
        const QByteArray &request = peer.requests.first();
        EXPECT_TRUE(request.startsWith("PUT /transfer/upload/t?x=1 HTTP/1.1\r\n"));
        EXPECT_TRUE(request.contains("\r\nX-Test: 1\r\n"));
        EXPECT_TRUE(request.contains("\r\nContent-Length: 307200\r\n"));
        EXPECT_TRUE(request.endsWith(body));
    }
}

TEST(TransferHttpSession, AnAnswerBeforeTheBodyWasReadStillArrives)
{
    ScriptedPeer peer("HTTP/1.1 400 Bad Request\r\nContent-Length: 2\r\n\r\nno", true);
    TransferHttpSession session;
    const TransferHttpResponse response = put(session, peer.url(), QByteArray(32 << 20, 'x'));
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.body, "no");
}

TEST(TransferHttpSession, SilenceOversizedRepliesAndRefusalsFail)
{
    TransferHttpSession session;
    {
        ScriptedPeer silent({});
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THROW(await(session.sendDirect("PUT", silent.url(), {}, "abc", {300ms, 300ms, {}})),
                     TimeoutError);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    }
    {
        const QByteArray huge(TransferHttpSession::maxReplyBytes + 1, 'r');
        ScriptedPeer declared("HTTP/1.1 200 OK\r\nContent-Length: " +
                              QByteArray::number(huge.size()) + "\r\n\r\n" + huge);
        EXPECT_THROW(put(session, declared.url(), "abc"), TransferConnectionError);
        ScriptedPeer undeclared("HTTP/1.1 200 OK\r\n\r\n" + huge);
        EXPECT_THROW(put(session, undeclared.url(), "abc"), TransferConnectionError);
    }
    {
        ScriptedPeer cut("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort");
        EXPECT_THROW(put(session, cut.url(), "abc"), TransferConnectionError);
    }
    QUrl closed;
    {
        ScriptedPeer gone({});
        closed = gone.url();
    }
    EXPECT_THROW(put(session, closed, "abc"), TransferConnectionError);
    // A header that would split the request is never written.
    ScriptedPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    EXPECT_THROW(await(session.sendDirect("PUT", peer.url(), {{"X-Bad", "a\r\nInjected: 1"}}, "abc",
                                          quickStep())),
                 VantrelError);
    EXPECT_TRUE(peer.requests.isEmpty());
}

TEST(TransferHttpSession, TheBodyIsLetGoBeforeTheCallerGoesOn)
{
    ScriptedPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    TransferHttpSession session;
    QByteArray body(4 << 20, 'b');
    bool unshared = false;
    auto caller = [&]() -> QCoro::Task<void> {
        co_await session.sendDirect("PUT", peer.url(), {}, body, quickStep());
        // A sender reads its next chunk into this buffer straight away.
        unshared = body.isDetached();
    };
    await(caller());
    EXPECT_TRUE(unshared);
}

TEST(TransferHttpSession, ConsecutiveRequestsShareAConnectionThePeerKeeps)
{
    KeepingPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    // The three steps of two files, each file with a session of its own.
    for (int file = 0; file < 2; ++file) {
        TransferHttpSession session;
        for (const QByteArray &body : {QByteArray("{}"), QByteArray(200 * 1024, 'c')}) {
            const TransferHttpResponse response = put(session, peer.url(), body);
            EXPECT_EQ(response.status, 200);
            EXPECT_EQ(response.body, "ok");
        }
    }
    EXPECT_EQ(peer.connections, 1);
    ASSERT_EQ(peer.requests.size(), 4);
    EXPECT_TRUE(peer.requests[3].endsWith(QByteArray(200 * 1024, 'c')));
}

TEST(TransferHttpSession, APeerThatClosesGetsEachRequestOnANewConnection)
{
    // An earlier build says so; a peer may also just close after a reply
    // that did not say it.
    for (const QByteArray &reply :
         {QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"),
          QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")}) {
        // It answers one request per connection: another on the same one
        // would never be answered.
        ScriptedPeer peer(reply);
        TransferHttpSession session;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(put(session, peer.url(), "abc").body, "ok") << reply.constData();
        EXPECT_EQ(peer.requests.size(), 3);
    }
}

TEST(TransferHttpSession, ARequestTheKeptConnectionLostGoesAgainOnANewOne)
{
    KeepingPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 2);
    TransferHttpSession session;
    EXPECT_EQ(put(session, peer.url(), "first").body, "ok");
    EXPECT_EQ(put(session, peer.url(), "second").body, "ok");
    EXPECT_EQ(peer.connections, 2);
    ASSERT_EQ(peer.requests.size(), 2);
    EXPECT_TRUE(peer.requests[1].endsWith("second"));
}

// A request's body that counts what is asked of it while watched.
class WatchedBody : public QBuffer
{
public:
    explicit WatchedBody(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override
    {
        asked += watching;
        return QBuffer::size();
    }
    bool seek(qint64 position) override
    {
        asked += watching;
        return QBuffer::seek(position);
    }

    bool watching = false;
    mutable int asked = 0;

protected:
    qint64 readData(char *data, qint64 most) override
    {
        asked += watching;
        return QBuffer::readData(data, most);
    }
};

// Qt starts a request on the turn after it is made: one whose session goes
// at once must not be started after its end, where it would use a body its
// owner may have let go and leave work in the network thread with nobody
// left to end it.
TEST(TransferHttpSession, ARequestDroppedBeforeItsStartIsNeverStarted)
{
    const QtWarnings warnings;
    ScriptedPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    WatchedBody body("dropped");
    auto session = std::make_unique<TransferHttpSession>();
    // A request dropped with its session never ends: its task is held where
    // the leak check finds it.
    static auto *held = new std::vector<QCoro::Task<TransferHttpResponse>>;
    held->push_back(session->send("PUT", peer.url(), {}, {}, &body, quickStep()));
    session.reset();
    body.watching = true;
    // A request sent after it arrives on its own.
    TransferHttpSession later;
    EXPECT_EQ(put(later, peer.url(), "after").body, "ok");
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_TRUE(peer.requests.front().endsWith("after"));
    EXPECT_EQ(body.asked, 0) << "the dropped request was started";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text();
}
