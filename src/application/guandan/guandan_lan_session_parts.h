// What the files of GuandanLanSession share: reading a frame's texts and
// room, the refusal a trust rule throws, and a few tests of the table.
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

// The room a frame speaks of: its "roomId", else its room's or its event's
// id; empty when it names none. Never throws.
inline QString lanFrameRoomId(const Json &frame)
{
    const auto textAt = [](const Json *object, std::string_view key) {
        const Json *value = object ? findKey(*object, key) : nullptr;
        return value && value->is_string() ? fromUtf8String(value->get<std::string>()).trimmed()
                                           : QString();
    };
    if (QString id = textAt(&frame, "roomId"); !id.isEmpty())
        return id;
    if (QString id = textAt(findKey(frame, "room"), "id"); !id.isEmpty())
        return id;
    return textAt(findKey(frame, "event"), "roomId");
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
