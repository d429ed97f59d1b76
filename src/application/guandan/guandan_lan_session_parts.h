// What the files of GuandanLanSession share: reading a frame's texts, the
// refusal a trust rule throws, and a few tests of the table.
#pragma once

#include "application/guandan/guandan_session_state.h"
#include "domain/gamehub/game_json_fields.h"

namespace vantrel {

// A frame a trust rule refuses; caught once per frame and logged.
struct LanFrameRefused
{
    const char *reason;
};

// A text field as it stands; empty when absent; another type fails the frame.
inline QString lanText(const Json &object, std::string_view key)
{
    return gamejson::optionalStringField(object, key).value_or(QString());
}

inline QString trimmedOr(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

inline bool lanLogContains(const GuandanSessionState &state, const QString &eventId)
{
    for (const auto &event : state.events) {
        if (event->eventId == eventId)
            return true;
    }
    return false;
}

inline bool isLanRoundPhase(GuandanGamePhase phase)
{
    return phase == GuandanGamePhase::dealing || phase == GuandanGamePhase::tribute ||
           phase == GuandanGamePhase::playing;
}

} // namespace vantrel
