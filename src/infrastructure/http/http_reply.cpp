/*
 * Builds one HTTP/1.1 reply and writes it to a connection it only watches. The sending methods
 * pass through writeHead, which lets one head out per reply, then write the body and finish in
 * end, which reports the end to the connection once. Status and headers must be set before that
 * head is written, because later changes no longer reach the client.
 */
#include "infrastructure/http/http_reply.h"

#include "infrastructure/http/http_connection.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QFile>
#include <boost/beast/http/status.hpp>

namespace vantrel {

namespace {
constexpr qint64 fileReadBytes = 64 * 1024;
} // namespace

HttpReply::HttpReply(HttpConnection *connection) : _connection(connection) {}

void HttpReply::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : _headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    _headers.append({name, value});
}

std::optional<QByteArray> HttpReply::header(QByteArrayView name) const
{
    for (const auto &header : _headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return std::nullopt;
}

QByteArray HttpReply::headBytes(std::optional<qint64> contentLength, bool keepOpen) const
{
    const auto reason =
        boost::beast::http::obsolete_reason(boost::beast::http::int_to_status(unsigned(_status)));
    QByteArray head = "HTTP/1.1 " + QByteArray::number(_status) + ' ' +
                      QByteArray(reason.data(), qsizetype(reason.size())) + "\r\n";
    for (const auto &[name, value] : _headers) {
        // These two are worked out for this reply further down; a copy set by the caller could
        // contradict them, so it is left out.
        if (name.compare("connection", Qt::CaseInsensitive) == 0 ||
            name.compare("content-length", Qt::CaseInsensitive) == 0)
            continue;
        head += name + ": " + value + "\r\n";
    }
    if (contentLength)
        head += "content-length: " + QByteArray::number(*contentLength) + "\r\n";
    head += keepOpen ? "\r\n" : "connection: close\r\n\r\n";
    return head;
}

// False means a head went out earlier and the caller must write nothing more. With the connection
// gone it still returns true, so the caller runs on to end() and the reply counts as finished.
bool HttpReply::writeHead(std::optional<qint64> contentLength)
{
    if (_started)
        return false;
    _started = true;
    if (_connection) {
        // Only a reply of known length can leave the connection to the next request.
        const bool keepOpen = contentLength && _connection->keepOpenAfterReply(_status);
        _connection->writeReply(headBytes(contentLength, keepOpen));
    }
    return true;
}

void HttpReply::send(const QByteArray &body)
{
    if (!writeHead(body.size()))
        return;
    if (_connection && !body.isEmpty())
        _connection->writeReply(body);
    end();
}

void HttpReply::sendHead(qint64 contentLength)
{
    if (!writeHead(contentLength))
        return;
    end();
}

void HttpReply::sendJson(const Json &object)
{
    setHeader("content-type", "application/json; charset=utf-8");
    setHeader("cache-control", "no-store");
    send(compactJson(object));
}

void HttpReply::sendJson(int status, const Json &object)
{
    setStatus(status);
    sendJson(object);
}

void HttpReply::sendError(int status, const QString &text)
{
    sendJson(status, Json{{"error", text}});
}

void HttpReply::sendHtml(const QString &html)
{
    setHeader("content-type", "text/html; charset=utf-8");
    setHeader("cache-control", "no-store");
    send(html.toUtf8());
}

QCoro::Task<void> HttpReply::sendFile(QString path, qint64 offset, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || (offset > 0 && !file.seek(offset)))
        throw VantrelError(QStringLiteral("Could not open the file to send."));
    // For a file of 100 bytes and offset 30, a negative length gives 70; offset 120 gives 0
    // instead of a negative count. A length given by the caller is not checked against the file,
    // so one that is too long runs into the empty read below.
    qint64 remaining = length >= 0 ? length : qMax<qint64>(0, file.size() - offset);
    if (!writeHead(remaining))
        co_return;
    while (remaining > 0) {
        // Checked anew for each piece, because the connection may close or be destroyed during the
        // wait at the end of the loop. The early exits set the finished flag themselves, so a
        // later end() does not report a cut reply as complete.
        if (!_connection || !_connection->isOpen()) {
            // The client left: nothing more to send.
            _finished = true;
            co_return;
        }
        const QByteArray piece = file.read(qMin(remaining, fileReadBytes));
        if (piece.isEmpty()) {
            // The file shrank under us: the promised length cannot be kept.
            if (_connection)
                _connection->abortConnection();
            _finished = true;
            co_return;
        }
        remaining -= piece.size();
        _connection->writeReply(piece);
        // The next piece is read only after this wait, so a slow client holds back the reading of
        // the file.
        co_await _connection->writable();
    }
    end();
}

void HttpReply::end()
{
    if (_finished)
        return;
    _finished = true;
    if (_connection)
        _connection->endReply();
}

} // namespace vantrel
