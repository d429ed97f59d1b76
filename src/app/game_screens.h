// Makes the screen of every game that has one known to the game hub.
#pragma once

namespace vantrel {

void registerGameScreens();

} // namespace vantrel
