/*
 * Keeps a refusal's optional fields behind a shared pointer to const Json, so copies of the
 * exception share one object, and merges them into the reply when body() is called.
 */
#include "infrastructure/http/http_route_error.h"

#include "platform/json.h"

namespace vantrel {

HttpRouteError::HttpRouteError(int status, const QString &code)
    : VantrelError(code), _status(status), _code(code)
{
}

HttpRouteError::HttpRouteError(int status, const QString &code, const Json &fields)
    : VantrelError(code), _status(status), _code(code),
      _fields(std::make_shared<const Json>(requireObject(fields, "reply fields")))
{
}

Json HttpRouteError::body() const
{
    Json body{{"error", _code}};
    if (_fields)
        body.update(*_fields);
    return body;
}

} // namespace vantrel
