/*
 * Runs received bytes through Boost.Beast's response parser and gathers the body until the reply
 * ends or a limit is passed. feed() lends Beast one fixed buffer per turn and appends what it
 * filled; finish() reports the end of the stream. Both ask state(), which puts a stored failure
 * before Beast's progress, so after fail() neither parses further.
 */
#include "infrastructure/http/http_response_parser.h"

#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

namespace vantrel {

namespace http = boost::beast::http;

namespace {
constexpr std::uint32_t maxReplyHeadBytes = 16 * 1024;
constexpr std::size_t replyPieceBytes = 64 * 1024;
} // namespace

struct HttpResponseParser::Impl
{
    http::response_parser<http::buffer_body> parser;
    char piece[replyPieceBytes];

    Impl()
    {
        parser.header_limit(maxReplyHeadBytes);
        // Beast's default body limit is lifted because feed() applies _maxBodyBytes itself.
        parser.body_limit(boost::none);
    }
};

HttpResponseParser::HttpResponseParser(qint64 maxBodyBytes)
    : _impl(std::make_unique<Impl>()), _maxBodyBytes(maxBodyBytes)
{
}

HttpResponseParser::~HttpResponseParser() = default;

HttpResponseParser::Status HttpResponseParser::state() const
{
    // The failure comes first: after a content-length refusal Beast still counts the head as done,
    // which would read as HeadReady.
    if (_failure != Status::NeedMore)
        return _failure;
    if (_impl->parser.is_done())
        return Status::Done;
    return _impl->parser.is_header_done() ? Status::HeadReady : Status::NeedMore;
}

HttpResponseParser::Status HttpResponseParser::fail(Status status, QString text)
{
    _failure = status;
    _errorText = std::move(text);
    return status;
}

HttpResponseParser::Status HttpResponseParser::feed(QByteArrayView data)
{
    auto &parser = _impl->parser;
    while (state() == Status::NeedMore || state() == Status::HeadReady) {
        boost::beast::error_code error;
        // Taken before put(), which stops at the end of the head, so one turn yields either head
        // or body.
        const bool headDone = parser.is_header_done();
        if (headDone) {
            auto &body = parser.get().body();
            body.data = _impl->piece;
            body.size = replyPieceBytes;
        }
        const std::size_t consumed =
            parser.put(boost::asio::const_buffer(data.data(), std::size_t(data.size())), error);
        data = data.sliced(qsizetype(consumed));
        if (headDone) {
            // size now holds the room left in the piece. 150,000 body bytes in one call come out
            // as 65,536, 65,536 and 18,928, each checked against the limit before it is appended.
            const std::size_t produced = replyPieceBytes - parser.get().body().size;
            if (_body.size() + qint64(produced) > _maxBodyBytes)
                return fail(Status::TooLarge, QStringLiteral("Response body is too large."));
            _body.append(_impl->piece, qsizetype(produced));
        } else if (parser.is_header_done()) {
            _status = int(parser.get().result_int());
            if (const auto length = parser.content_length();
                length && *length > quint64(_maxBodyBytes))
                return fail(Status::TooLarge, QStringLiteral("Response body is too large."));
        }
        if (error == http::error::need_buffer)
            continue;
        if (error == http::error::need_more)
            break;
        if (error)
            return fail(Status::Bad, QStringLiteral("Malformed HTTP response: ") +
                                         QString::fromStdString(error.message()) + u'.');
        // No input and no progress: without this break a half-received body would stay at
        // HeadReady and loop forever.
        if (data.isEmpty() && !parser.is_done() && consumed == 0)
            break;
    }
    return state();
}

bool HttpResponseParser::keepsConnection() const
{
    return state() == Status::Done && _impl->parser.keep_alive();
}

HttpResponseParser::Status HttpResponseParser::finish()
{
    if (state() != Status::NeedMore && state() != Status::HeadReady)
        return state();
    boost::beast::error_code error;
    if (_impl->parser.is_header_done()) {
        auto &body = _impl->parser.get().body();
        body.data = _impl->piece;
        body.size = replyPieceBytes;
    }
    // Accepts the end of a body delimited by the close; a missing head, an unmet content-length or
    // an unfinished chunked body sets the error.
    _impl->parser.put_eof(error);
    if (error)
        return fail(Status::Bad, QStringLiteral("The peer closed the connection mid-reply."));
    return state();
}

} // namespace vantrel
