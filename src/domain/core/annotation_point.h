// One point of an annotation stroke, in the shared image's coordinates.
#pragma once

#include "platform/json_fwd.h"

namespace vantrel {

struct AnnotationPoint
{
    double x = 0;
    double y = 0;

    // Lenient: numbers, or texts holding numbers; anything else reads as 0.
    static AnnotationPoint fromJson(const Json &json);
    // Both coordinates written as real numbers.
    Json toJson() const;

    bool operator==(const AnnotationPoint &) const = default;
};

} // namespace vantrel
