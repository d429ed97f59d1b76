// The house robot of a Hold'em table: it plays the seats nobody plays (no
// device holds them, or their device is away).
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vantrel {

class TexasHoldemSessionController;

// Plays robot seats by the house rule (check when nothing is owed, else call;
// never fold, raise or go all-in) until nobody is to act, a seat that is not a
// robot's is to act, or `stopAtPlayerId` is; at most 40 actions. Returns the
// actions taken.
int playHoldemRobotTurns(TexasHoldemSessionController &controller,
                         const std::function<bool(const QString &playerId)> &isRobot,
                         const std::optional<QString> &stopAtPlayerId = std::nullopt);

// Plays the one turn of `playerId` by the same rule when that seat is to
// act. False when it is not, or when the rule finds no action.
bool playHoldemRobotTurn(TexasHoldemSessionController &controller, const QString &playerId);

} // namespace vantrel
