// Light header for signatures that mention Json; include platform/json.h to use it.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace vantrel {
using Json = nlohmann::ordered_json;
}
