// Small helpers for room-game tests: a frame as it arrives over the network,
// a frame as a peer's envelope, the card ids anywhere in a document, and the
// sentence of the error a call raises.
#pragma once

#include "domain/gamehub/lan_game_frame.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/json_text.h"

#include <QSet>
#include <QString>

namespace vantrel::test {

inline LanGameFrame frameFrom(const QString &device, const Json &frame)
{
    LanGameFrame envelope;
    envelope.senderDeviceId = device;
    envelope.senderName = QStringLiteral("Desk ") + device;
    envelope.frame = overTheWire(frame);
    return envelope;
}

// Every card object (an integer "id" beside a "color" or "wild") in a document.
inline void collectCardIds(const Json &json, QSet<int> &ids)
{
    if (json.is_object()) {
        if (json.contains("id") && json["id"].is_number_integer() &&
            (json.contains("wild") || json.contains("color")))
            ids.insert(json["id"].get<int>());
        for (const auto &entry : json.items())
            collectCardIds(entry.value(), ids);
    } else if (json.is_array()) {
        for (const Json &element : json)
            collectCardIds(element, ids);
    }
}

// The text of the error of type E that `call` raises, or "(no error)".
template<typename E = VantrelError, typename Call> QString errorText(Call call)
{
    try {
        call();
    } catch (const E &error) {
        return error.text();
    }
    return QStringLiteral("(no error)");
}

} // namespace vantrel::test
