/*
 * Calls the registration function of each listed screen in turn, with no result to check, so a
 * further screen needs its include and its call here.
 */
#include "app/game_screens.h"

#include "presentation/games/colorclash/color_clash_game_screen.h"
#include "presentation/games/drawingtelephone/drawing_telephone_game_screen.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "presentation/games/holdem/texas_holdem_home_gate.h"
#include "presentation/games/werewolf/werewolf_game_screen.h"

namespace vantrel {

void registerGameScreens()
{
    registerColorClashGameScreen();
    registerWerewolfGameScreen();
    registerDrawingTelephoneGameScreen();
    registerTexasHoldemGameScreen();
    registerGuandanGameScreen();
}

} // namespace vantrel
