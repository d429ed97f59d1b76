/*
 * Keeps routes in a list and runs the first usable one for a request. Exact paths and segment
 * prefixes both become matcher functions, so handle() tests one kind of route. It awaits the
 * chosen handler and turns an exception into a reply if none has started.
 */
#include "infrastructure/http/http_router.h"

#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_route_error.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/text_format.h"

namespace vantrel {

void HttpRouter::add(const QString &method, const QString &path, HttpHandler handler)
{
    add(method, paths({path}), std::move(handler));
}

void HttpRouter::add(const QString &method, Matcher matcher, HttpHandler handler)
{
    _routes.append({QString(), method, std::move(matcher), std::move(handler)});
}

// The route takes its place in the order now; handle() skips it while its handler is empty.
void HttpRouter::addReserved(const QString &name, const QString &method, Matcher matcher)
{
    _routes.append({name, method, std::move(matcher), HttpHandler()});
}

// A name that no route has changes nothing.
void HttpRouter::setHandler(const QString &name, HttpHandler handler)
{
    for (auto &route : _routes) {
        if (route.name == name) {
            route.handler = std::move(handler);
            return;
        }
    }
}

// With prefix {"api", "files"} and count 3, api/files/x matches and api/files does not. count must
// be at least the prefix's length: the size check is what keeps segments[i] in range.
HttpRouter::Matcher HttpRouter::segments(QStringList prefix, int count)
{
    return [prefix = std::move(prefix), count](const HttpRequest &request) {
        const QStringList &segments = request.segments();
        if (segments.size() != count)
            return false;
        for (qsizetype i = 0; i < prefix.size(); ++i) {
            if (segments[i] != prefix[i])
                return false;
        }
        return true;
    };
}

HttpRouter::Matcher HttpRouter::paths(QStringList paths)
{
    return [paths = std::move(paths)](const HttpRequest &request) {
        return paths.contains(request.path());
    };
}

QCoro::Task<void> HttpRouter::handle(std::shared_ptr<HttpRequest> request,
                                     std::shared_ptr<HttpReply> reply) const
{
    // This copy lives in the coroutine frame, so the handler and its captures last through the
    // co_await even if _routes changes meanwhile.
    HttpHandler handler;
    for (const auto &route : _routes) {
        if (route.handler && route.method == request->method() && route.matcher(*request)) {
            handler = route.handler;
            break;
        }
    }
    if (!handler) {
        replyNotFound(*reply);
        co_return;
    }
    try {
        co_await handler(request, reply);
    } catch (const std::exception &error) {
        // A refusal is an expected outcome and is not logged.
        if (!dynamic_cast<const HttpRouteError *>(&error))
            qCInfo(lcVantrel).noquote() << "http route failed method=" << request->method()
                                        << "path=" << diagnosticFingerprint(request->path())
                                        << "error=" << errorText(error);
        // A reply that has started cannot take a new status, so the exception then gets no answer
        // here.
        if (!reply->hasStarted())
            replyFailure(*reply, error);
    } catch (...) {
        if (!reply->hasStarted())
            reply->sendError(400, QStringLiteral("Internal error."));
    }
}

void HttpRouter::replyNotFound(HttpReply &reply)
{
    reply.sendError(404, QStringLiteral("not_found"));
}

void HttpRouter::replyFailure(HttpReply &reply, const std::exception &error)
{
    if (const auto *refusal = dynamic_cast<const HttpRouteError *>(&error))
        reply.sendJson(refusal->status(), refusal->body());
    else
        reply.sendError(400, errorText(error));
}

} // namespace vantrel
