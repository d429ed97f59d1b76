// What one seat asks to do: play a card (naming a colour for a wild card),
// draw, or pass. The action id is the sender's; the engine does not read it.
#pragma once

#include "domain/colorclash/color_clash_enums.h"
#include "platform/json_fwd.h"

#include <QString>
#include <optional>

namespace vantrel {

struct ColorClashActionIntent
{
    QString playerId;
    QString actionId;
    ColorClashActionIntentType type = ColorClashActionIntentType::draw;
    std::optional<int> cardId;                    // play only
    std::optional<ColorClashColor> declaredColor; // play only

    static ColorClashActionIntent play(QString playerId, QString actionId, int cardId,
                                       std::optional<ColorClashColor> declaredColor = {});
    static ColorClashActionIntent draw(QString playerId, QString actionId);
    static ColorClashActionIntent pass(QString playerId, QString actionId);

    // "playerId", "actionId", "type", then "cardId" and "declaredColor" when set.
    Json toJson() const;
    // "type" first; a draw or pass ignores a card id or colour beside it.
    static ColorClashActionIntent fromJson(const Json &json);

    bool operator==(const ColorClashActionIntent &) const = default;
};

} // namespace vantrel
