// A route's refusal of a request: the HTTP status, the snake_case code the
// reply carries under "error", and any further keys of the reply in their
// order. A route throws it; the router writes the reply (see HttpRouter).
#pragma once

#include "platform/errors.h"
#include "platform/json_fwd.h"

#include <memory>

namespace vantrel {

class HttpRouteError : public VantrelError
{
public:
    HttpRouteError(int status, const QString &code);
    // `fields` is an object whose keys follow "error" in the reply.
    HttpRouteError(int status, const QString &code, const Json &fields);

    int status() const { return _status; }
    const QString &code() const { return _code; }
    // {"error": code, then the fields}.
    Json body() const;

private:
    int _status;
    QString _code;
    std::shared_ptr<const Json> _fields;
};

} // namespace vantrel
