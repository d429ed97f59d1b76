/*
 * Plays a seat with nobody at it by the house rule, through the same applyIntent as a person's
 * action, so turn checks, records and settlement apply alike. The loop reads the controller's hand
 * afresh before each turn and stops as soon as one is not taken.
 */
#include "application/holdem/texas_holdem_robot_turns.h"

#include "application/holdem/texas_holdem_session_controller.h"
#include "domain/holdem/texas_holdem_rules.h"

namespace vantrel {

namespace {

constexpr int robotStepLimit = 40;

} // namespace

bool playHoldemRobotTurn(TexasHoldemSessionController &controller, const QString &playerId)
{
    const auto &hand = controller.currentHand();
    if (!hand || !hand->currentTurnIndex)
        return false;
    const TexasHoldemSeatState &seat = hand->seats.at(std::size_t(*hand->currentTurnIndex));
    if (seat.player.id != playerId)
        return false;
    TexasHoldemActionType type;
    // With a table bet of 40 and 10 in front of the seat, 30 is owed and it calls; at 40 against
    // 40 nothing is owed and it checks.
    if (hand->currentBet - seat.currentBet <= 0 &&
        TexasHoldemRules::isLegal(*hand, TexasHoldemActionType::check))
        type = TexasHoldemActionType::check;
    else if (TexasHoldemRules::isLegal(*hand, TexasHoldemActionType::call))
        type = TexasHoldemActionType::call;
    else
        return false;
    controller.applyIntent({playerId, type, std::nullopt});
    return true;
}

int playHoldemRobotTurns(TexasHoldemSessionController &controller,
                         const std::function<bool(const QString &)> &isRobot,
                         const std::optional<QString> &stopAtPlayerId)
{
    int taken = 0;
    for (int step = 0; step < robotStepLimit; ++step) {
        const auto &hand = controller.currentHand();
        if (!hand || !hand->currentTurnIndex)
            break;
        // Copied, because the turn replaces the hand this id is read from.
        const QString playerId = hand->seats.at(std::size_t(*hand->currentTurnIndex)).player.id;
        if (playerId == stopAtPlayerId || !isRobot || !isRobot(playerId) ||
            !playHoldemRobotTurn(controller, playerId))
            break;
        ++taken;
    }
    return taken;
}

} // namespace vantrel
