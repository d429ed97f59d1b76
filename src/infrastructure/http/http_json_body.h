// Reading a request body as one JSON object, within its limits.
#pragma once

#include "platform/json_fwd.h"

#include <QtGlobal>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vantrel {

class HttpRequest;

// The body as strict UTF-8 holding a JSON object. Refused with "Request body
// is too large." past `maxBytes` (while reading) or `maxCharacters` UTF-16
// units, and with a FormatError for malformed UTF-8 or JSON or another value
// than an object. Its values are held against the body budget with the body
// before they are read (503 when they do not fit).
QCoro::Task<Json> readJsonObjectBody(std::shared_ptr<HttpRequest> request, qint64 maxBytes,
                                     qsizetype maxCharacters);

} // namespace vantrel
