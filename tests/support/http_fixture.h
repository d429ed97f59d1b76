// Clients for tests of the HTTP service that keep the event loop running
// while they wait: curl as a child process and raw bytes over a socket.
#pragma once

#include "support/await.h"

#include <QByteArray>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <chrono>

namespace vantrel::test {

struct CurlResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs curl with the arguments; the service under test keeps serving meanwhile.
inline CurlResult runCurl(const QStringList &arguments, const QByteArray &input = {},
                          std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    QProcess process;
    process.start(QStringLiteral("curl"), QStringList{QStringLiteral("-sS")} + arguments);
    if (!process.waitForStarted(10000))
        return {};
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeout);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

struct RawExchange
{
    QByteArray received;
    bool closedByServer = false;
};

// Whether `reply` holds a whole final answer after which the server keeps the
// connection (no "connection: close", a body of declared length all in).
inline bool isWholeKeptReply(const QByteArray &reply)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype end = reply.indexOf("\r\n\r\n", start);
        if (end < 0)
            return false;
        const QByteArray head = reply.mid(start, end - start).toLower();
        start = end + 4;
        if (head.startsWith("http/1.1 100"))
            continue;
        if (head.contains("\r\nconnection: close"))
            return false;
        const qsizetype at = head.indexOf("\r\ncontent-length: ");
        if (at < 0)
            return false;
        const qsizetype from = at + 18;
        const qsizetype lineEnd = head.indexOf("\r\n", from);
        const qint64 length =
            (lineEnd < 0 ? head.mid(from) : head.mid(from, lineEnd - from)).trimmed().toLongLong();
        return reply.size() - start >= length;
    }
}

// Sends `request` over a fresh connection (from `source` when given) and
// collects what comes back until the server closes the connection, a reply
// after which it keeps the connection has arrived whole, or the time-out
// passes.
inline RawExchange rawHttpExchange(quint16 port, const QByteArray &request,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                   const QHostAddress &address = QHostAddress::LocalHost,
                                   const QHostAddress &source = {})
{
    RawExchange result;
    QTcpSocket socket;
    if (!source.isNull())
        socket.bind(source);
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { result.received += socket.readAll(); });
    socket.connectToHost(address, port);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, timeout))
        return result;
    socket.write(request);
    waitUntil(
        [&] {
            return socket.state() == QAbstractSocket::UnconnectedState ||
                   isWholeKeptReply(result.received);
        },
        timeout);
    result.closedByServer = socket.state() == QAbstractSocket::UnconnectedState;
    result.received += socket.readAll();
    return result;
}

// The status code of a raw HTTP reply ("HTTP/1.1 400 ..."), or 0.
inline int rawStatus(const QByteArray &reply)
{
    qsizetype start = 0;
    // Interim "100 Continue" answers come before the final one.
    while (reply.mid(start, 12) == "HTTP/1.1 100") {
        const qsizetype end = reply.indexOf("\r\n\r\n", start);
        if (end < 0)
            return 100;
        start = end + 4;
    }
    if (!reply.mid(start).startsWith("HTTP/1.1 "))
        return 0;
    return reply.mid(start + 9, 3).toInt();
}

inline QByteArray rawBody(const QByteArray &reply)
{
    const qsizetype end = reply.lastIndexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : reply.mid(end + 4);
}

} // namespace vantrel::test
