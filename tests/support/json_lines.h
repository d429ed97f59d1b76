// The one-JSON-object-a-line output of the helper programs (controller_peer
// and the like): a line read as an event, and an event's name.
#pragma once

#include "platform/json.h"

#include <QByteArray>
#include <optional>

namespace vantrel::test {

// The line's object, or nothing for a line that is not one.
inline std::optional<Json> eventOf(const QByteArray &line)
{
    if (!line.startsWith('{'))
        return std::nullopt;
    try {
        return parseJson(line);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

inline bool isEvent(const Json &event, const char *name)
{
    return event.value("event", std::string()) == name;
}

} // namespace vantrel::test
