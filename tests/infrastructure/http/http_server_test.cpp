// The HTTP/1.1 layer over loopback: curl and raw sockets as clients.
#include "infrastructure/http/http_json_body.h"
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_router.h"
#include "infrastructure/http/http_server.h"
#include "platform/json.h"
#include "support/http_fixture.h"
#include "support/temp_folder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

namespace {

// Limit of the /echo route. The tests stand on both sides of it: a body of exactly 1000 bytes
// comes back, one of 1001 is refused.
constexpr qint64 echoLimit = 1000;

// Repeats the 23 letters a to w, so index 22 is 'w' and index 23 is 'a' again. The period is prime
// and does not line up with power-of-two buffer sizes, so a lost, doubled or swapped block of such
// a size changes the content.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The array starts uninitialized, so this loop has to set every byte.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// Depends on the order of the bytes as well as their values and wraps modulo 2^32: "ab" gives 97 *
// 31 + 98 = 3105. The cast to quint8 keeps the result the same whether char is signed or not. The
// /count route repeats this formula, so both have to change together.
quint32 checksum(const QByteArray &bytes)
{
    quint32 sum = 0;
    for (const char c : bytes)
        sum = sum * 31 + quint8(c);
    return sum;
}

// Gives each test its own server on its own port, with a small set of routes that read the body in
// different ways or not at all. The test framework builds a new fixture object for every test, so
// limits and time-outs set in one do not reach the next.
class HttpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // the folder or the port again.
        ASSERT_TRUE(folder.isValid());
        filePath = folder.filePath(QStringLiteral("big.bin"));
        // The 7 bytes beyond 3 MiB make the file end in a partial block, whatever power-of-two
        // block size it is sent in.
        writeFile(filePath, pattern(3 * 1024 * 1024 + 7));

        router.add(QStringLiteral("GET"), QStringLiteral("/hello"),
                   [](std::shared_ptr<HttpRequest>,
                      std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
                       reply->sendJson(Json{{"status", "ok"}});
                       // Nothing is awaited in this handler, so the co_return is what makes the
                       // lambda a coroutine.
                       co_return;
                   });
        // Answers without reading the body, as the transfer's completion does.
        router.add(QStringLiteral("POST"), QStringLiteral("/skip"),
                   [](std::shared_ptr<HttpRequest>,
                      std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
                       // The request is left untouched, so what becomes of the connection depends
                       // on whether the body had already arrived: the tests expect it to be kept
                       // with a complete body and closed with a partial one.
                       reply->sendJson(Json{{"status", "ok"}});
                       co_return;
                   });
        router.add(QStringLiteral("POST"), QStringLiteral("/echo"),
                   [](std::shared_ptr<HttpRequest> request,
                      std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
                       // A body past the limit does not get to the send below; the client receives
                       // status 400 with this text as its error.
                       const QByteArray body =
                           co_await request->readAll(echoLimit, QStringLiteral("Too large."));
                       reply->send(body);
                   });
        // Reads slowly in pieces, so that the connection must hold the client back.
        router.add(QStringLiteral("POST"), QStringLiteral("/count"),
                   [](std::shared_ptr<HttpRequest> request,
                      std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
                       qint64 total = 0;
                       quint32 sum = 0;
                       while (true) {
                           const QByteArray piece = co_await request->readChunk();
                           // An empty piece means the end of the body and is the only way out of
                           // the loop.
                           if (piece.isEmpty())
                               break;
                           // Size and sum are carried from piece to piece with the formula of
                           // checksum, so the result does not depend on where the body was split.
                           total += piece.size();
                           for (const char c : piece)
                               sum = sum * 31 + quint8(c);
                       }
                       reply->sendJson(Json{{"bytes", total}, {"sum", sum}});
                   });
        // Takes the whole body at once, as a chunk upload does.
        router.add(QStringLiteral("POST"), QStringLiteral("/whole"),
                   [](std::shared_ptr<HttpRequest> request,
                      std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
                       // The limit lies above every body the tests send here, the largest being 5
                       // MiB and 3 bytes. A refusal on this route therefore comes from the body
                       // budget and not from this limit.
                       const QByteArray body =
                           co_await request->readAll(8 * 1024 * 1024, QStringLiteral("Too large."));
                       reply->sendJson(Json{{"bytes", body.size()}, {"sum", checksum(body)}});
                   });
        // Reads the body as a JSON object, as the peer routes do.
        router.add(QStringLiteral("POST"), QStringLiteral("/json"),
                   [](std::shared_ptr<HttpRequest> request,
                      std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
                       const Json body =
                           co_await readJsonObjectBody(request, 8 * 1024 * 1024, 8 * 1024 * 1024);
                       // Counts the keys of the outermost object only: {"a":[...]} gives 1 however
                       // long the list is.
                       reply->sendJson(Json{{"keys", body.size()}});
                   });
        // The matcher fixes the first of two segments and leaves the second to the handler, which
        // has to answer not found itself for a name other than big.bin.
        router.add(QStringLiteral("GET"), HttpRouter::segments({QStringLiteral("files")}, 2),
                   [this](std::shared_ptr<HttpRequest> request,
                          std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
                       if (request->segments()[1] != QStringLiteral("big.bin")) {
                           HttpRouter::replyNotFound(*reply);
                           co_return;
                       }
                       co_await reply->sendFile(filePath);
                   });
        // Sends back the segment and q as the request decoded them, so that a test can compare
        // them as plain text. Without a q in the query the value falls back to an empty string.
        router.add(QStringLiteral("GET"), HttpRouter::segments({QStringLiteral("echo-segment")}, 2),
                   [](std::shared_ptr<HttpRequest> request,
                      std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
                       reply->sendJson(Json{
                           {"segment", request->segments()[1]},
                           {"q", request->queryValue(QStringLiteral("q")).value_or(QString())}});
                       co_return;
                   });
        // A reserved route is registered without a handler; a request for it is expected to get
        // the same 404 as an unknown path.
        router.addReserved(QStringLiteral("later"), QStringLiteral("GET"),
                           HttpRouter::paths({QStringLiteral("/later")}));
        server = std::make_unique<HttpServer>(
            [this](std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpReply> reply) {
                // The handler reaches the router through the fixture, so the router has to live at
                // least as long as the server.
                return router.handle(std::move(request), std::move(reply));
            });
        server->listen();
        // No port is given to listen, so the one in use has to be asked for afterwards; url and
        // holdConnection both rely on it.
        ASSERT_NE(server->port(), 0);
    }

    QString url(const QString &path) const
    {
        // The path is filled in last on purpose. It may contain escapes such as %2F, which a
        // further arg call would take for a place marker.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path);
    }

    // Called at the end of tests that provoke errors: a new connection must still get a complete,
    // correct answer.
    void expectStillServing()
    {
        const auto result = runCurl({url(QStringLiteral("/hello"))});
        EXPECT_EQ(result.out, QByteArray(R"({"status":"ok"})")) << result.err.constData();
    }

    // A connection from `from` that sent `bytes` (half a head unless told
    // otherwise) and waits.
    std::unique_ptr<QTcpSocket> holdConnection(const QString &from,
                                               const QByteArray &bytes = halfHead)
    {
        auto socket = std::make_unique<QTcpSocket>();
        // The server counts connections by source address, so the address has to be bound before
        // connecting. The connection lasts as long as the caller keeps the returned pointer.
        socket->bind(QHostAddress(from));
        socket->connectToHost(QHostAddress::LocalHost, server->port());
        // If the connection does not come about, nothing is written and the socket is returned all
        // the same; the caller notices when its own wait fails. The write only queues the bytes,
        // which go out while a later wait runs the event loop.
        if (waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }))
            socket->write(bytes);
        return socket;
    }

    // Has no blank line at its end, so the head stays incomplete and the connection counts among
    // connectionsWaitingForHead.
    static constexpr char halfHead[] = "GET /hello HTTP/1.1\r\nHost: ";
    // A whole head whose body is still to come.
    static constexpr char headWithBodyToCome[] =
        "POST /count HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n";

    // Whether a request from `from` is answered; a refused one ends at once
    // (reset) rather than at curl's time-out.
    bool served(const QString &from)
    {
        const auto result =
            runCurl({QStringLiteral("--interface"), from, QStringLiteral("--max-time"),
                     QStringLiteral("10"), url(QStringLiteral("/hello"))});
        // 28 is curl's exit code for a time-out. Checking it here makes a refusal by mere silence
        // fail the test, even where the caller expects false.
        EXPECT_NE(result.exitCode, 28) << from.toStdString();
        return result.exitCode == 0 && result.out == R"({"status":"ok"})";
    }

    // Members are destroyed in reverse order: the server goes first, then the router its handler
    // calls, and the folder with the served file last.
    QTemporaryDir folder;
    QString filePath;
    HttpRouter router;
    std::unique_ptr<HttpServer> server;
};

TEST_F(HttpServerTest, AnswersJsonWithNoStoreOnIpv4AndIpv6)
{
    const auto result = runCurl({QStringLiteral("-i"), url(QStringLiteral("/hello"))});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    // The comparisons are byte for byte, so the lower-case header names are part of what is
    // expected.
    EXPECT_TRUE(result.out.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(result.out.contains("cache-control: no-store\r\n"));
    EXPECT_TRUE(result.out.contains("content-type: application/json; charset=utf-8\r\n"));
    EXPECT_TRUE(result.out.endsWith(R"({"status":"ok"})"));

    // The machine needs an IPv6 loopback address; without one the test stops here.
    ASSERT_TRUE(server->listensOnIpv6());
    // The -g option keeps curl from reading the brackets of the IPv6 address as a pattern of its
    // own.
    const auto six = runCurl(
        {QStringLiteral("-g"), QStringLiteral("http://[::1]:%1/hello").arg(server->port())});
    EXPECT_EQ(six.out, QByteArray(R"({"status":"ok"})")) << six.err.constData();
}

TEST_F(HttpServerTest, AKeptConnectionServesTheNextRequestsUntilItIdlesOut)
{
    // Has to be longer than the pause between one reply and the next request, and short enough for
    // the idle close at the end to fall within the wait.
    server->setKeepAliveTimeout(500ms);
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    const struct
    {
        QByteArray request;
        int status;
        QByteArray body;
    } requests[] = {
        {"GET /hello HTTP/1.1\r\nHost: x\r\n\r\n", 200, R"({"status":"ok"})"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 200, "abc"},
        // Answered before its body was read, which came whole with the head.
        {"POST /skip HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", 200,
         R"({"status":"ok"})"},
        {"GET /hello HTTP/1.1\r\nHost: x\r\n\r\n", 200, R"({"status":"ok"})"},
    };
    // The next request is written only after the reply is complete, because one sent early would
    // make the server close the connection, as the following test shows.
    for (const auto &step : requests) {
        // Emptied before each request, so that the check for a whole reply sees this answer alone.
        received.clear();
        socket.write(step.request);
        ASSERT_TRUE(waitUntil([&] { return isWholeKeptReply(received); }))
            << step.request.constData() << received.constData();
        EXPECT_EQ(rawStatus(received), step.status) << step.request.constData();
        EXPECT_EQ(rawBody(received), step.body) << step.request.constData();
    }
    // All four requests went through the one socket, and the server holds no second connection
    // beside it.
    EXPECT_EQ(server->openConnections(), 1);
    // Unused, it is closed and gives its place back.
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    // The client can see the close before the server has updated its count, so the count gets a
    // wait of its own.
    EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 0; }));
}

TEST_F(HttpServerTest, ConnectionsCloseAfterTheReplyWhenTheNextRequestCannotFollow)
{
    // The refused request carries the same complete two-byte body as the /skip request kept open
    // in the previous test. It is the 404 that closes the connection there, not an unread body.
    const struct
    {
        const char *name;
        QByteArray request;
        int status;
    } cases[] = {
        {"client asks to close", "GET /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         200},
        {"HTTP/1.0", "GET /hello HTTP/1.0\r\nHost: x\r\n\r\n", 200},
        {"answered before its body came",
         "POST /skip HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nabc", 200},
        {"a refusal", "POST /hello HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", 404},
        {"a second request sent at once",
         "GET /hello HTTP/1.1\r\nHost: x\r\n\r\nGET /hello HTTP/1.1\r\nHost: x\r\n\r\n", 200},
    };
    for (const auto &c : cases) {
        const auto exchange = rawHttpExchange(server->port(), c.request);
        EXPECT_TRUE(exchange.closedByServer) << c.name;
        EXPECT_EQ(rawStatus(exchange.received), c.status) << c.name;
        EXPECT_TRUE(exchange.received.contains("\r\nconnection: close\r\n")) << c.name;
        // Every reply begins with this text, so a count of 1 shows that the second request sent
        // along with the first was not answered.
        EXPECT_EQ(exchange.received.count("HTTP/1."), 1) << c.name;
    }
    expectStillServing();
}

TEST_F(HttpServerTest, AKeptConnectionMakesRoomAtTheTotal)
{
    // Two connections per address but only one in total, so the kept connection alone fills the
    // server.
    server->setConnectionLimits(2, 1);
    QTcpSocket kept;
    QByteArray received;
    QObject::connect(&kept, &QTcpSocket::readyRead, [&] { received += kept.readAll(); });
    kept.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(waitUntil([&] { return kept.state() == QAbstractSocket::ConnectedState; }));
    kept.write("GET /hello HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return isWholeKeptReply(received); }));
    // A kept connection between requests counts as waiting for a head, although it has been served
    // before. That is what lets the server give its place away.
    ASSERT_EQ(server->connectionsWaitingForHead(), 1);
    // Waiting for a next request that may never come, it holds no place
    // another device needs.
    EXPECT_TRUE(served(QStringLiteral("127.0.0.2")));
    EXPECT_TRUE(waitUntil([&] { return kept.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(HttpServerTest, UnmatchedRoutesAnswerNotFound)
{
    // Besides the unknown path there is a wrong method, a trailing slash, HEAD on a GET route, the
    // reserved route and one segment too many: none of them may fall through to a route that
    // almost fits.
    for (const auto &[method, path] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("GET"), QStringLiteral("/nope")},
             {QStringLiteral("POST"), QStringLiteral("/hello")},
             {QStringLiteral("GET"), QStringLiteral("/hello/")},
             {QStringLiteral("HEAD"), QStringLiteral("/hello")},
             {QStringLiteral("GET"), QStringLiteral("/later")},
             {QStringLiteral("GET"), QStringLiteral("/files/big.bin/")}}) {
        const auto result =
            runCurl({QStringLiteral("-i"), QStringLiteral("-X"), method, url(path)});
        EXPECT_TRUE(result.out.startsWith("HTTP/1.1 404"))
            << method.toStdString() << path.toStdString();
        // A reply to HEAD carries no body, so that case is judged by its status line alone.
        if (method != QStringLiteral("HEAD")) {
            EXPECT_TRUE(result.out.endsWith(R"({"error":"not_found"})")) << path.toStdString();
        }
    }
}

TEST_F(HttpServerTest, DecodesSegmentsAndQuery)
{
    // The path is split before it is decoded, so a%2Fb stays one segment with a slash inside. In
    // the query, + becomes a space and %26 stays part of the value of q instead of starting a new
    // parameter.
    const auto result = runCurl({url(QStringLiteral("/echo-segment/a%2Fb%20c?q=x+y%26z"))});
    EXPECT_EQ(result.out, QByteArray(R"({"segment":"a/b c","q":"x y&z"})"));
}

TEST_F(HttpServerTest, ReadsLengthAndChunkedBodiesAndHonoursExpectContinue)
{
    // Exactly the limit of /echo, the longest body that still has to pass.
    const QByteArray body = pattern(echoLimit);
    const auto plain = runCurl(
        {QStringLiteral("--data-binary"), QStringLiteral("@-"), url(QStringLiteral("/echo"))},
        body);
    EXPECT_EQ(plain.out, body);

    // With this header curl sends the body in chunks and declares no length.
    const auto chunked = runCurl(
        {QStringLiteral("-H"), QStringLiteral("Transfer-Encoding: chunked"),
         QStringLiteral("--data-binary"), QStringLiteral("@-"), url(QStringLiteral("/echo"))},
        body);
    EXPECT_EQ(chunked.out, body);

    // A large body streamed through a route that reads slowly, announced with
    // "Expect: 100-continue" (curl waits for the interim answer).
    const QByteArray large = pattern(5 * 1024 * 1024 + 3);
    const quint32 sum = checksum(large);
    // Curl sends the body unasked once this time has passed, by default after a second. With 20 s
    // a missing interim answer shows as a long stall instead of being covered up by that fallback.
    const auto counted = runCurl({QStringLiteral("-H"), QStringLiteral("Expect: 100-continue"),
                                  QStringLiteral("--expect100-timeout"), QStringLiteral("20"),
                                  QStringLiteral("--data-binary"), QStringLiteral("@-"),
                                  url(QStringLiteral("/count"))},
                                 large);
    EXPECT_EQ(parseJson(counted.out), (Json{{"bytes", large.size()}, {"sum", sum}}))
        << counted.err.constData();
    // The same body of declared length, read whole by the route: it goes
    // straight into the route's array, and only after the interim answer.
    const auto whole = runCurl({QStringLiteral("-H"), QStringLiteral("Expect: 100-continue"),
                                QStringLiteral("--expect100-timeout"), QStringLiteral("20"),
                                QStringLiteral("--data-binary"), QStringLiteral("@-"),
                                url(QStringLiteral("/whole"))},
                               large);
    EXPECT_EQ(parseJson(whole.out), (Json{{"bytes", large.size()}, {"sum", sum}}))
        << whole.err.constData();
}

TEST_F(HttpServerTest, OverLongBodyIsRefusedAndTheReplyArrives)
{
    // Far more than the route allows: the reply must reach curl although most
    // of the body was never read.
    const QByteArray body = pattern(8 * 1024 * 1024);
    // A header name with nothing after the colon makes curl leave out the Content-Type it would
    // add by itself.
    const auto result = runCurl({QStringLiteral("-i"), QStringLiteral("-H"),
                                 QStringLiteral("Content-Type:"), QStringLiteral("--data-binary"),
                                 QStringLiteral("@-"), url(QStringLiteral("/echo"))},
                                body);
    EXPECT_TRUE(result.out.startsWith("HTTP/1.1 400"))
        << result.out.left(200).constData() << result.err.constData();
    EXPECT_TRUE(result.out.endsWith(R"({"error":"Too large."})"));

    // Chunked: no declared length, the limit is hit while reading.
    const auto chunked = runCurl(
        {QStringLiteral("-H"), QStringLiteral("Transfer-Encoding: chunked"),
         QStringLiteral("--data-binary"), QStringLiteral("@-"), url(QStringLiteral("/echo"))},
        pattern(echoLimit + 1));
    // One byte past the limit is enough. Without -i the output is the body alone, so it can be
    // compared as a whole.
    EXPECT_EQ(chunked.out, QByteArray(R"({"error":"Too large."})"));
    expectStillServing();
}

TEST_F(HttpServerTest, StreamsFiles)
{
    const auto result = runCurl({url(QStringLiteral("/files/big.bin"))});
    // Compared with the file on disk, byte for byte, so a missing last partial block would show.
    EXPECT_EQ(result.out, readFile(filePath));
}

TEST_F(HttpServerTest, MalformedRequestsGetTheirAnswerAndTheServerGoesOn)
{
    struct Case
    {
        const char *name;
        QByteArray request;
        int status;
        QByteArray error;
    };
    // Each request is broken in one place and sound up to there. The bad escape, for instance,
    // names an existing route, so its 400 comes from decoding and not from a failed match. The
    // endless header is refused for its size, before any line end has come.
    const std::vector<Case> cases{
        {"garbage request line", "GARBAGE\r\n\r\n", 400, "Malformed HTTP request"},
        {"bad version", "GET /hello HTTP/9\r\n\r\n", 400, "Malformed HTTP request"},
        {"header never ends", "GET /hello HTTP/1.1\r\nX-Long: " + QByteArray(20000, 'x'), 400,
         "Request header is too large."},
        {"bad percent escape", "GET /echo-segment/a%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400,
         "Malformed request target."},
        {"target without slash", "GET hello HTTP/1.1\r\nHost: x\r\n\r\n", 400,
         "Malformed request target."},
        {"bad chunk size",
         "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\n", 400,
         "Malformed HTTP request body"},
        {"two lengths",
         "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400,
         "Malformed HTTP request"},
    };
    const std::vector<Case> stalls{
        {"head stalls", "GET /hel", 408, "Request timed out."},
        {"body stalls", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nonly a few",
         408, "Request timed out."},
    };
    // The answers above come at once, however long the client takes to write;
    // only the stalls wait for the (here short) idle time-out.
    const auto check = [&](const Case &testCase) {
        // Every case opens a new connection, since the server closes the old one after an error.
        const auto exchange = rawHttpExchange(server->port(), testCase.request);
        EXPECT_TRUE(exchange.closedByServer) << testCase.name;
        EXPECT_EQ(rawStatus(exchange.received), testCase.status)
            << testCase.name << ": " << exchange.received.constData();
        EXPECT_TRUE(rawBody(exchange.received).contains(testCase.error))
            << testCase.name << ": " << exchange.received.constData();
    };
    for (const auto &testCase : cases)
        check(testCase);
    // Shortened only now: with 400 ms in force earlier, a slow machine could turn one of the 400
    // answers above into a 408.
    server->setIdleTimeout(400ms);
    for (const auto &testCase : stalls)
        check(testCase);
    // A connection that never says anything is closed without a word.
    const auto silent = rawHttpExchange(server->port(), QByteArray());
    EXPECT_TRUE(silent.closedByServer);
    // Unlike the stalled "GET /hel", no byte of a request came, so there is nothing to answer with
    // a 408.
    EXPECT_TRUE(silent.received.isEmpty());
    expectStillServing();
}

TEST_F(HttpServerTest, HeadThatTricklesInIsCutOffAtTheDeadline)
{
    // About eight of the 50 ms drips fall within this time. A timer restarted by each byte would
    // not run out, so the test passes only if the time is counted for the head as a whole.
    server->setIdleTimeout(400ms);
    // One header byte every 50 ms keeps the connection busy but never ends the head.
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.write("GET /hello HTTP/1.1\r\nX-Slow: ");
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        // The server may have closed the connection between two ticks; nothing is written then.
        if (socket.state() == QAbstractSocket::ConnectedState)
            socket.write("a");
    });
    drip.start(50);
    EXPECT_TRUE(
        waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 10s));
    drip.stop();
    // The cut-off is announced: the client gets a 408 before the connection ends.
    EXPECT_EQ(rawStatus(received), 408) << received.constData();
    expectStillServing();
}

TEST_F(HttpServerTest, ClientThatLeavesMidBodyDoesNotHurtTheServer)
{
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write("POST /count HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n" +
                     pattern(5000));
        // Abort throws away what is still in the write buffer, so the bytes have to be handed to
        // the system first. Otherwise the server might see no body at all.
        ASSERT_TRUE(waitUntil([&] { return socket.bytesToWrite() == 0; }));
        socket.abort();
    }
    expectStillServing();
}

TEST_F(HttpServerTest, ConnectionsAreBoundedPerAddressAndInTotal)
{
    // The held connections must outlast the test.
    server->setIdleTimeout(60s);
    // Two connections per address and three in total.
    server->setConnectionLimits(2, 3);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // Whole heads are sent on purpose: a connection still waiting for its head could be closed to
    // make room, and the limits would not show.
    held.push_back(holdConnection(QStringLiteral("127.0.0.1"), headWithBodyToCome));
    held.push_back(holdConnection(QStringLiteral("127.0.0.1"), headWithBodyToCome));
    ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 2; }));

    // One address at its limit is refused; another is still served.
    EXPECT_FALSE(served(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(served(QStringLiteral("127.0.0.2")));
    // The request just served has to give its place back before the next connection is held, or
    // that one would meet a full server.
    ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 2; }));

    // At the total limit every address is refused (no connection waits for
    // its head: see the next test for those).
    held.push_back(holdConnection(QStringLiteral("127.0.0.2"), headWithBodyToCome));
    // A new connection counts as waiting for its head until the head has been read. Only at zero
    // is there none left that could be closed for a newcomer.
    ASSERT_TRUE(waitUntil([&] {
        return server->openConnections() == 3 && server->connectionsWaitingForHead() == 0;
    }));
    // This address holds no connection yet, so only the total can be what refuses it.
    EXPECT_FALSE(served(QStringLiteral("127.0.0.3")));

    // A connection that ends gives its place back.
    held.front()->abort();
    ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 2; }));
    EXPECT_TRUE(served(QStringLiteral("127.0.0.1")));
}

TEST_F(HttpServerTest, AddressesTheUserDoesNotKnowTogetherLeaveKnownDevicesTheirConnections)
{
    server->setIdleTimeout(60s);
    // The third number is the part of the total kept for known devices: of four connections,
    // strangers may hold 4 - 2 = 2 together.
    server->setConnectionLimits(2, 4, 2);
    auto known = std::make_shared<HttpKnownPeers>();
    known->noteProven(QHostAddress(QStringLiteral("127.0.0.9")));
    server->setKnownPeers(known);
    // Two strangers fill what strangers together may hold.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (const char *from : {"127.0.0.1", "127.0.0.2"})
        held.push_back(holdConnection(QString::fromLatin1(from), headWithBodyToCome));
    // Both heads must have been read, since a waiting one could be closed in favour of the third
    // stranger.
    ASSERT_TRUE(waitUntil([&] {
        return server->openConnections() == 2 && server->connectionsWaitingForHead() == 0;
    }));
    // A third is refused, however new its address; the known device is served.
    EXPECT_FALSE(served(QStringLiteral("127.0.0.3")));
    // Two of the four places were free all the time, so it was the reserve and not the total that
    // refused the stranger.
    EXPECT_TRUE(served(QStringLiteral("127.0.0.9")));
}

TEST_F(HttpServerTest, AtTheTotalTheLongestWaitingHeadMakesRoomForANewPeer)
{
    // Slow heads would otherwise keep everyone out for the whole time-out.
    server->setIdleTimeout(60s);
    // The three connections held next, each from its own address, reach the total of three without
    // touching the limit per address.
    server->setConnectionLimits(2, 3);
    const auto connected = [](const std::unique_ptr<QTcpSocket> &socket) {
        return socket->state() == QAbstractSocket::ConnectedState;
    };
    auto oldestHead = holdConnection(QStringLiteral("127.0.0.1"));
    // Each wait in this test fixes the order of arrival: the next connection is opened only once
    // the server has registered the one before, or "oldest" would be left to chance.
    ASSERT_TRUE(waitUntil([&] { return server->connectionsWaitingForHead() == 1; }));
    // Older than the next head, but its own head has arrived: never cut.
    auto inBody = holdConnection(QStringLiteral("127.0.0.2"), headWithBodyToCome);
    ASSERT_TRUE(waitUntil([&] {
        return server->openConnections() == 2 && server->connectionsWaitingForHead() == 1;
    }));
    auto newerHead = holdConnection(QStringLiteral("127.0.0.3"));
    ASSERT_TRUE(waitUntil([&] { return server->connectionsWaitingForHead() == 2; }));

    // The server is full with two waiting heads and one body, so the new peer can only be served
    // in the place of one of the heads.
    EXPECT_TRUE(served(QStringLiteral("127.0.0.4")));
    // The close reaches this side a little later than the reply does, so it is waited for.
    EXPECT_TRUE(waitUntil([&] { return !connected(oldestHead); }));
    EXPECT_TRUE(connected(inBody));
    EXPECT_TRUE(connected(newerHead));

    // Next in line is the newer head; once every head is in, the total holds.
    auto secondBody = holdConnection(QStringLiteral("127.0.0.1"), headWithBodyToCome);
    // Three open and one waiting means that the served request has gone, the second body's head is
    // in, and only the newer head can still be closed.
    ASSERT_TRUE(waitUntil([&] {
        return server->openConnections() == 3 && server->connectionsWaitingForHead() == 1;
    }));
    EXPECT_TRUE(served(QStringLiteral("127.0.0.5")));
    EXPECT_TRUE(waitUntil([&] { return !connected(newerHead); }));
    auto thirdBody = holdConnection(QStringLiteral("127.0.0.3"), headWithBodyToCome);
    // All three places now belong to requests whose heads have arrived, so nothing can be closed
    // and the next peer is refused.
    ASSERT_TRUE(waitUntil([&] {
        return server->openConnections() == 3 && server->connectionsWaitingForHead() == 0;
    }));
    EXPECT_FALSE(served(QStringLiteral("127.0.0.6")));
    EXPECT_TRUE(connected(inBody));
    EXPECT_TRUE(connected(secondBody));
    EXPECT_TRUE(connected(thirdBody));
}

TEST_F(HttpServerTest, BodiesHeldInMemoryShareOneBudget)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    server->setIdleTimeout(60s);
    // The route itself allows 8 MiB, so with 3 MiB here the budget is what runs out first.
    server->setBodyBudget(HttpBodyBudget::Limits::single(3 * mebibyte));
    // A route waits for a 2 MiB body whose bytes trickle in.
    auto holding = holdConnection(
        QStringLiteral("127.0.0.1"),
        "POST /whole HTTP/1.1\r\nHost: x\r\nContent-Length: 2097152\r\n\r\n" + pattern(1000));
    // The declared 2097152 bytes are charged as a whole although only 1000 have been sent, which
    // leaves 1 MiB for everyone else.
    ASSERT_TRUE(waitUntil([&] { return server->heldBodyBytes() == 2 * mebibyte; }));

    // A declared body that would pass the rest is refused on its head alone.
    const auto declared = rawHttpExchange(
        server->port(), "POST /whole HTTP/1.1\r\nHost: x\r\nContent-Length: 1048577\r\n\r\n");
    // 1048577 bytes are one more than the 1 MiB left. No byte of the body was sent, so the answer
    // can rest on the declared length only.
    EXPECT_TRUE(declared.closedByServer);
    EXPECT_EQ(rawStatus(declared.received), 503) << declared.received.constData();
    EXPECT_EQ(rawBody(declared.received), R"({"error":"server_busy"})");
    // A body of unknown length, as soon as what arrived would pass it.
    const auto post = [&](const QByteArray &body, bool chunked) {
        QStringList arguments{QStringLiteral("-i"), QStringLiteral("--data-binary"),
                              QStringLiteral("@-"), url(QStringLiteral("/whole"))};
        // The same body goes out with a declared length or in chunks, because the budget charges
        // the first in advance and the second as it arrives.
        if (chunked)
            arguments << QStringLiteral("-H") << QStringLiteral("Transfer-Encoding: chunked");
        return runCurl(arguments, body).out;
    };
    const QByteArray chunkedReply = post(pattern(2 * mebibyte), true);
    EXPECT_EQ(rawStatus(chunkedReply), 503) << chunkedReply.left(200).constData();
    // What fits is read; every request gives its share back when it ends,
    // also one that failed.
    EXPECT_EQ(rawStatus(post(pattern(mebibyte), false)), 200);
    // Exactly 1 MiB is free, so this request fits only if the one before it gave back its whole
    // share.
    EXPECT_EQ(rawStatus(post(pattern(mebibyte), true)), 200);
    const auto tooLong = runCurl(
        {QStringLiteral("--data-binary"), QStringLiteral("@-"), url(QStringLiteral("/echo"))},
        pattern(echoLimit + 1));
    EXPECT_EQ(tooLong.out, QByteArray(R"({"error":"Too large."})"));
    // What is left is the share of the waiting 2 MiB body. The refused and the failed requests
    // must have left nothing behind.
    EXPECT_EQ(server->heldBodyBytes(), 2 * mebibyte);

    // A client that leaves mid-body gives its share back.
    holding->abort();
    // The server learns of the abort through the event loop, so the release is waited for.
    ASSERT_TRUE(waitUntil([&] { return server->heldBodyBytes() == 0; }));
    // Takes the entire budget, which works only if not a single byte is still held.
    EXPECT_EQ(rawStatus(post(pattern(3 * mebibyte), false)), 200);
    EXPECT_EQ(server->heldBodyBytes(), 0);
    expectStillServing();
}

// What a JSON body's values take once read counts with its bytes: a body of
// many empty texts is refused while one of the same length that reads into
// little is taken, and either gives its share back.
TEST_F(HttpServerTest, TheValuesReadFromABodyShareItsBudget)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    // Four times the length of the bodies below: their bytes alone fit easily, so a refusal has to
    // come from the values read out of them.
    server->setBodyBudget(HttpBodyBudget::Limits::single(4 * mebibyte));
    QByteArray manyValues = R"({"a":[)";
    // Every three bytes add one more empty text, which makes about 350 000 values in 1 MiB.
    while (manyValues.size() < mebibyte)
        manyValues += R"("",)";
    manyValues += R"(""]})";
    // The 8 bytes subtracted are the frame around the text, six before it and two after it, so
    // both bodies have the same length and differ only in the number of values.
    const QByteArray oneText = R"({"a":")" + QByteArray(manyValues.size() - 8, 'x') + R"("})";
    ASSERT_EQ(oneText.size(), manyValues.size());
    const auto post = [&](const QByteArray &body) {
        return runCurl({QStringLiteral("-i"), QStringLiteral("-H"),
                        QStringLiteral("Content-Type: application/json"),
                        QStringLiteral("--data-binary"), QStringLiteral("@-"),
                        url(QStringLiteral("/json"))},
                       body)
            .out;
    };
    const QByteArray refused = post(manyValues);
    // The refusal is 503 and not 400: the JSON is valid and within the route's limits, but there
    // is no room for its values at the moment.
    EXPECT_EQ(rawStatus(refused), 503) << refused.left(200).constData();
    EXPECT_EQ(rawBody(refused), R"({"error":"server_busy"})");
    const QByteArray taken = post(oneText);
    EXPECT_EQ(rawStatus(taken), 200) << taken.left(200).constData();
    EXPECT_EQ(rawBody(taken), R"({"keys":1})");
    // Both requests are over, the refused one included, and neither may keep a share of the
    // budget.
    EXPECT_EQ(server->heldBodyBytes(), 0);
    expectStillServing();
}

TEST_F(HttpServerTest, BodyMustKeepUpAMinimumRate)
{
    // Both clients send for longer than the idle time-out: the steady one
    // far above the minimum rate, the other one byte per second.
    server->setIdleTimeout(2s);
    // The socket and the timer cannot be copied, and the callbacks refer to the sender, so send
    // takes it by reference and both senders live until the end of the test.
    struct Sender
    {
        QTcpSocket socket;
        QTimer drip;
        QByteArray received;
    };
    const auto send = [&](Sender &sender, qsizetype total, QByteArray piece,
                          std::chrono::milliseconds every) {
        QObject::connect(&sender.socket, &QTcpSocket::readyRead,
                         [&sender] { sender.received += sender.socket.readAll(); });
        sender.socket.connectToHost(QHostAddress::LocalHost, server->port());
        // A failed ASSERT leaves only this lambda, not the test; the checks on the replies further
        // down then fail as well.
        ASSERT_TRUE(
            waitUntil([&] { return sender.socket.state() == QAbstractSocket::ConnectedState; }));
        sender.socket.write("POST /count HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                            QByteArray::number(total) + "\r\n\r\n");
        // The count has to outlive the call of send, so the timer's callback shares ownership of
        // it.
        auto left = std::make_shared<qsizetype>(total);
        QObject::connect(&sender.drip, &QTimer::timeout, [&sender, left, piece] {
            // The timer keeps ticking after the last piece and after a close by the server; both
            // cases end here without a write.
            if (*left <= 0 || sender.socket.state() != QAbstractSocket::ConnectedState)
                return;
            sender.socket.write(piece.left(*left));
            *left -= piece.size();
        });
        sender.drip.start(every);
    };
    Sender steady;
    Sender trickle;
    // 32 pieces at 100 ms take about 3.2 s, longer than the time-out of 2 s, at roughly 20 KiB per
    // second. A fixed deadline for the whole body would cut this sender off.
    send(steady, 32 * 2048, pattern(2048), 100ms);
    // Each byte comes well within the 2 s, so a plain idle timer would not stop this sender, and
    // the body would take 100 s. Only a demand on the rate ends it sooner.
    send(trickle, 100, "x", 1s);
    const auto closed = [](Sender &sender) {
        return sender.socket.state() == QAbstractSocket::UnconnectedState;
    };
    // Waits for both connections to close, so both replies are complete when they are checked. The
    // 30 s stay far below the 100 s the slow body would need.
    EXPECT_TRUE(waitUntil([&] { return closed(steady) && closed(trickle); }, 30s));
    EXPECT_EQ(rawStatus(steady.received), 200) << steady.received.constData();
    // 65536 is 32 * 2048: the steady body arrived in full.
    EXPECT_TRUE(rawBody(steady.received).contains(R"("bytes":65536)"));
    EXPECT_EQ(rawStatus(trickle.received), 408) << trickle.received.constData();
    expectStillServing();
}

} // namespace
