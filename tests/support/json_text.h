// JSON text written out in a test, read the way the program reads it.
#pragma once

#include "platform/json.h"

#include <string_view>

namespace vantrel::test {

inline Json parse(const char *text)
{
    return parseJson(std::string_view(text));
}

// The value written as JSON text and read back, as a receiving service reads
// it: numbers come back as the parser types them (non-negative integers as
// unsigned), so readers meet what the network hands them.
inline Json overTheWire(const Json &value)
{
    return parseJson(compactJson(value));
}

} // namespace vantrel::test
