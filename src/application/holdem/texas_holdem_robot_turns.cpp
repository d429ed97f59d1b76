#include "application/holdem/texas_holdem_robot_turns.h"

#include "application/holdem/texas_holdem_session_controller.h"
#include "domain/holdem/texas_holdem_rules.h"

namespace vantrel {

namespace {

constexpr int robotStepLimit = 40;

} // namespace

int playHoldemRobotTurns(TexasHoldemSessionController &controller,
                         const std::function<bool(const QString &)> &isRobot,
                         const std::optional<QString> &stopAtPlayerId)
{
    int taken = 0;
    for (int step = 0; step < robotStepLimit; ++step) {
        const auto &hand = controller.currentHand();
        if (!hand || !hand->currentTurnIndex)
            break;
        const TexasHoldemSeatState &seat = hand->seats.at(std::size_t(*hand->currentTurnIndex));
        const QString &playerId = seat.player.id;
        if (playerId == stopAtPlayerId || !isRobot || !isRobot(playerId))
            break;
        TexasHoldemActionType type;
        if (hand->currentBet - seat.currentBet <= 0 &&
            TexasHoldemRules::isLegal(*hand, TexasHoldemActionType::check))
            type = TexasHoldemActionType::check;
        else if (TexasHoldemRules::isLegal(*hand, TexasHoldemActionType::call))
            type = TexasHoldemActionType::call;
        else
            break;
        controller.applyIntent({playerId, type, std::nullopt});
        ++taken;
    }
    return taken;
}

} // namespace vantrel
