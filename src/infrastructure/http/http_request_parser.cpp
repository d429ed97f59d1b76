/*
 * Drives Beast's request parser one step at a time: a call to feed yields the head or one piece of
 * the body, with the number of input bytes it used. The head is copied out of the message first;
 * body bytes then pass through a fixed buffer, free of chunk framing. After an error feed keeps
 * answering Bad, and after the last body byte Done, until reset makes it ready for another
 * request.
 */
#include "infrastructure/http/http_request_parser.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

namespace vantrel {

namespace http = boost::beast::http;

namespace {
// Body bytes handed out per step.
constexpr std::size_t bodyPieceBytes = 64 * 1024;
} // namespace

// Keeps the Beast types out of the header, together with the buffer that body bytes are decoded
// into.
struct HttpRequestParser::Impl
{
    http::request_parser<http::buffer_body> parser;
    char piece[bodyPieceBytes];

    Impl()
    {
        parser.header_limit(static_cast<std::uint32_t>(maxHeadBytes));
        // Routes enforce their own body limits while they read.
        parser.body_limit(boost::none);
    }
};

HttpRequestParser::HttpRequestParser() : _impl(std::make_unique<Impl>()) {}

HttpRequestParser::~HttpRequestParser() = default;

void HttpRequestParser::reset()
{
    // A Beast parser reads a single message, so the next request needs a new one.
    _impl = std::make_unique<Impl>();
    _head = {};
    _errorText.clear();
}

bool HttpRequestParser::isHeadDone() const
{
    return _impl->parser.is_header_done();
}

bool HttpRequestParser::isDone() const
{
    return _impl->parser.is_done();
}

HttpRequestParser::Result HttpRequestParser::feed(QByteArrayView data)
{
    auto &parser = _impl->parser;
    Result result;
    if (!_errorText.isEmpty()) {
        result.status = Status::Bad;
        return result;
    }
    // Nothing is consumed here, so bytes of a following request stay with the caller. A request
    // without a body is complete with its head, so the call after HeadReady ends up here.
    if (parser.is_done()) {
        result.status = Status::Done;
        return result;
    }
    boost::beast::error_code error;
    const boost::asio::const_buffer input(data.data(), std::size_t(data.size()));

    if (!parser.is_header_done()) {
        // The head may arrive in parts. On NeedMore the caller drops only the consumed bytes and
        // offers the rest again with more behind it.
        result.consumed = qsizetype(parser.put(input, error));
        if (error == http::error::need_more) {
            result.status = Status::NeedMore;
            return result;
        }
        if (error) {
            _errorText = error == http::error::header_limit
                             ? QStringLiteral("Request header is too large.")
                             : QStringLiteral("Malformed HTTP request: ") +
                                   QString::fromStdString(error.message()) + u'.';
            result.status = Status::Bad;
            return result;
        }
        if (!parser.is_header_done()) {
            result.status = Status::NeedMore;
            return result;
        }
        const auto &message = parser.get();
        _head = {};
        _head.method = QString::fromLatin1(message.method_string().data(),
                                           qsizetype(message.method_string().size()));
        const auto target = message.target();
        if (!_head.setTarget(QByteArray(target.data(), qsizetype(target.size()))) ||
            !_head.path.startsWith(u'/')) {
            _errorText = QStringLiteral("Malformed request target.");
            result.status = Status::Bad;
            return result;
        }
        // Copied because the message's names and values are views into the parser's memory, which
        // reset() frees. Repeated names stay separate entries, in the order Beast gives them.
        for (const auto &field : message) {
            _head.headers.append(
                {QByteArray(field.name_string().data(), qsizetype(field.name_string().size())),
                 QByteArray(field.value().data(), qsizetype(field.value().size()))});
        }
        if (const auto length = parser.content_length())
            _head.contentLength = quint64(*length);
        _head.chunked = parser.chunked();
        _head.keepAlive = message.keep_alive();
        if (const auto expect = _head.header("expect"))
            _head.expectsContinue =
                expect->trimmed().compare("100-continue", Qt::CaseInsensitive) == 0;
        result.status = Status::HeadReady;
        return result;
    }

    auto &body = parser.get().body();
    // Beast writes into this buffer and lowers body.size by what it wrote: after 1000 bytes, 64536
    // of 65536 are left and produced is 1000. The three fields must be set again for each call, or
    // the next piece would start with the leftover room.
    body.data = _impl->piece;
    body.size = bodyPieceBytes;
    body.more = true;
    result.consumed = qsizetype(parser.put(input, error));
    const std::size_t produced = bodyPieceBytes - body.size;
    // A full buffer or input that ran out only ends this step. Neither is a fault of the request,
    // and what was decoded so far is still handed out.
    if (error == http::error::need_buffer || error == http::error::need_more)
        error = {};
    if (error) {
        _errorText = QStringLiteral("Malformed HTTP request body: ") +
                     QString::fromStdString(error.message()) + u'.';
        result.status = Status::Bad;
        return result;
    }
    result.body = QByteArray(_impl->piece, qsizetype(produced));
    // NeedMore is reported only if the step neither used nor produced anything. A step that used
    // up just a chunk header counts as Body with an empty piece, so the caller knows it moved
    // forward and can feed the rest at once.
    result.status = parser.is_done()                          ? Status::Done
                    : (produced == 0 && result.consumed == 0) ? Status::NeedMore
                                                              : Status::Body;
    return result;
}

} // namespace vantrel
