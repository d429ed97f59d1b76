// The route table a service fills: routes are tested in the order they were
// added, by exact method and either the exact path or a matcher over the
// request (usually its decoded segments). A route added without a handler is
// reserved: it matches nothing until its handler is set. No match answers 404
// {"error": "not_found"}. A handler that throws before its reply began is
// answered by the router: an HttpRouteError with its own status and body,
// any other failure 400 {"error": <the failure's text>}.
#pragma once

#include "infrastructure/http/http_connection.h"
#include "infrastructure/http/http_request.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vantrel {

class HttpRouter
{
public:
    using Matcher = std::function<bool(const HttpRequest &)>;

    void add(const QString &method, const QString &path, HttpHandler handler);
    void add(const QString &method, Matcher matcher, HttpHandler handler);
    // Sets the handler of the first route named `name` (see addReserved).
    void addReserved(const QString &name, const QString &method, Matcher matcher);
    void setHandler(const QString &name, HttpHandler handler);

    // Matches `count` decoded segments whose first ones equal `prefix`.
    static Matcher segments(QStringList prefix, int count);
    // Matches one of the given exact paths.
    static Matcher paths(QStringList paths);

    QCoro::Task<void> handle(std::shared_ptr<HttpRequest> request,
                             std::shared_ptr<HttpReply> reply) const;

    // Answers for the router's own outcomes (also used by services).
    static void replyNotFound(HttpReply &reply);
    // The answer to a handler's failure: see above.
    static void replyFailure(HttpReply &reply, const std::exception &error);

private:
    struct Route
    {
        QString name;
        QString method;
        Matcher matcher;
        HttpHandler handler;
    };
    QList<Route> _routes;
};

} // namespace vantrel
