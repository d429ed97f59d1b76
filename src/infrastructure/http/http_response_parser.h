// Incremental HTTP/1.1 response parser for the project's own client: bytes
// in, the status and then the whole body out. It owns no socket and never
// blocks; a body over its limit or a malformed reply stops it for good.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

namespace vantrel {

class HttpResponseParser
{
public:
    enum class Status
    {
        NeedMore,  // the status line and headers are not complete yet
        HeadReady, // status() is valid; the body is still arriving
        Done,      // the whole reply is in; body() holds it
        Bad,       // malformed or over a limit; errorText() says which
        TooLarge,  // the body is larger than the limit
    };

    explicit HttpResponseParser(qint64 maxBodyBytes);
    ~HttpResponseParser();
    HttpResponseParser(const HttpResponseParser &) = delete;
    HttpResponseParser &operator=(const HttpResponseParser &) = delete;

    // Takes every byte given (or stops at a failure) and says how far the reply got.
    Status feed(QByteArrayView data);
    // The peer closed: a body read to the end of the stream is complete.
    Status finish();

    int status() const { return _status; }
    // Whether the connection may carry another request after this reply:
    // HTTP/1.1 without "connection: close", its end known without the close.
    bool keepsConnection() const;
    const QByteArray &body() const { return _body; }
    const QString &errorText() const { return _errorText; }

private:
    Status state() const;
    Status fail(Status status, QString text);

    struct Impl;
    std::unique_ptr<Impl> _impl;
    qint64 _maxBodyBytes;
    int _status = 0;
    QByteArray _body;
    QString _errorText;
    Status _failure = Status::NeedMore;
};

} // namespace vantrel
