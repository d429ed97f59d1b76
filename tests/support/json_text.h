// JSON text written out in a test, read the way the program reads it.
#pragma once

#include "platform/json.h"

#include <string_view>

namespace vantrel::test {

inline Json parse(const char *text)
{
    return parseJson(std::string_view(text));
}

} // namespace vantrel::test
