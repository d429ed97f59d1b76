// Incremental HTTP/1.1 request parser: bytes in, the head and then body
// pieces out. It owns no socket and never blocks; the caller keeps the bytes
// it did not consume and feeds them again with more appended.
#pragma once

#include "infrastructure/http/http_request_head.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

namespace vantrel {

class HttpRequestParser
{
public:
    // A request line plus headers longer than this is refused.
    static constexpr qsizetype maxHeadBytes = 16 * 1024;

    enum class Status
    {
        NeedMore,  // nothing more can be made of the bytes given
        HeadReady, // the head is complete; head() is valid
        Body,      // a piece of the body (may be empty while a chunk header is pending)
        Done,      // the request is complete, body included
        Bad,       // malformed or over a limit; errorText() says which
    };

    struct Result
    {
        Status status = Status::NeedMore;
        qsizetype consumed = 0;
        QByteArray body;
    };

    HttpRequestParser();
    ~HttpRequestParser();
    HttpRequestParser(const HttpRequestParser &) = delete;
    HttpRequestParser &operator=(const HttpRequestParser &) = delete;

    // Parses as much of `data` as makes one step: the head, or one body piece.
    Result feed(QByteArrayView data);
    // Ready for the next request on the same connection.
    void reset();

    bool isHeadDone() const;
    bool isDone() const;
    const HttpRequestHead &head() const { return _head; }
    const QString &errorText() const { return _errorText; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    HttpRequestHead _head;
    QString _errorText;
};

} // namespace vantrel
