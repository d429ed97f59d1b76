// JSON text written out in a test, read the way the program reads it.
#pragma once

#include "platform/json.h"

#include <QByteArray>

#include <optional>
#include <string_view>

namespace vantrel::test {

inline Json parse(const char *text)
{
    return parseJson(std::string_view(text));
}

// One line a program printed, when it is a JSON object.
inline std::optional<Json> jsonLine(const QByteArray &line)
{
    if (!line.startsWith('{'))
        return std::nullopt;
    try {
        return parseJson(line);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Whether a printed line is the event `name` ({"event": name, ...}).
inline bool isEvent(const Json &line, const char *name)
{
    return line.value("event", std::string()) == name;
}

} // namespace vantrel::test
