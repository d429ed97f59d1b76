// The one-JSON-object-a-line output of the helper programs (controller_peer
// and the like): a line read as an event, and an event's name.
#pragma once

#include "platform/json.h"

#include <QByteArray>

#include <chrono>
#include <functional>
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

// The first event of `process` (a NetnsProcess or anything with its
// waitForLine) with this name that `accept` takes, or nothing after `timeout`.
template<typename Process>
std::optional<Json> nextEvent(Process &process, const char *name, std::chrono::milliseconds timeout,
                              const std::function<bool(const Json &)> &accept = {})
{
    std::optional<Json> found;
    process.waitForLine(
        [&](const QByteArray &line) {
            const auto event = eventOf(line);
            if (event && isEvent(*event, name) && (!accept || accept(*event)))
                found = event;
            return found.has_value();
        },
        timeout);
    return found;
}

} // namespace vantrel::test
