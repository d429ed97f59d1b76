// A request to act in the current Hold'em hand.
#pragma once

#include "domain/holdem/texas_holdem_hand_state.h"
#include "platform/json_fwd.h"

#include <QString>
#include <optional>

namespace vantrel {

struct TexasHoldemActionIntent
{
    QString playerId;
    TexasHoldemActionType type = TexasHoldemActionType::fold;
    // The total bet the player wants to stand at (a raise).
    std::optional<qint64> targetBet;

    TexasHoldemAction toAction() const { return {type, targetBet}; }

    // {"playerId", "type", "targetBet" when present}.
    Json toJson() const;
    static TexasHoldemActionIntent fromJson(const Json &json);

    bool operator==(const TexasHoldemActionIntent &) const = default;
};

} // namespace vantrel
