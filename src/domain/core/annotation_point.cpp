/*
 * Converts a point to and from JSON. A coordinate that is missing or unreadable becomes 0 without
 * affecting the other; only a non-object fails.
 */
#include "domain/core/annotation_point.h"

#include "domain/core/record_json.h"
#include "platform/json.h"

namespace vantrel {

AnnotationPoint AnnotationPoint::fromJson(const Json &json)
{
    requireObject(json, "annotation point");
    return {lenientReal(presentValue(json, "x")).value_or(0),
            lenientReal(presentValue(json, "y")).value_or(0)};
}

Json AnnotationPoint::toJson() const
{
    Json json = Json::object();
    json["x"] = x;
    json["y"] = y;
    return json;
}

} // namespace vantrel
