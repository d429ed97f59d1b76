// The reply to one request: a status, headers and a body of bytes or a
// streamed file. A reply says "connection: close" unless the connection
// stays open for the client's next request (see HttpConnection). Writing
// after the client has gone does nothing.
#pragma once

#include "platform/json_fwd.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

class HttpConnection;

class HttpReply
{
public:
    explicit HttpReply(HttpConnection *connection);

    void setStatus(int status) { _status = status; }
    int status() const { return _status; }
    // Replaces any header of that name (names are compared case-insensitively).
    void setHeader(const QByteArray &name, const QByteArray &value);
    std::optional<QByteArray> header(QByteArrayView name) const;

    bool hasStarted() const { return _started; }
    bool isFinished() const { return _finished; }

    // Writes the head with the body's length, the body, and ends the reply.
    void send(const QByteArray &body);
    // Writes the head with `contentLength` and ends the reply without a body
    // (the answer to HEAD).
    void sendHead(qint64 contentLength);
    // Compact UTF-8 JSON with "cache-control: no-store", as every JSON reply.
    void sendJson(const Json &object);
    void sendJson(int status, const Json &object);
    // {"error": text} with the status.
    void sendError(int status, const QString &text);
    // An HTML page with "cache-control: no-store".
    void sendHtml(const QString &html);
    // Streams `length` bytes of a file from `offset` (the rest of the file
    // when length is negative) without holding it in memory. Throws
    // VantrelError when the file cannot be opened before anything is written;
    // a failure later cuts the connection.
    QCoro::Task<void> sendFile(QString path, qint64 offset = 0, qint64 length = -1);
    // Ends a reply whose head and body were written by the caller's own steps.
    void end();

private:
    QByteArray headBytes(std::optional<qint64> contentLength, bool keepOpen) const;
    bool writeHead(std::optional<qint64> contentLength);

    QPointer<HttpConnection> _connection;
    int _status = 200;
    QList<QPair<QByteArray, QByteArray>> _headers;
    bool _started = false;
    bool _finished = false;
};

} // namespace vantrel
