// One diagnostic line for a room-game frame that was dropped, with the sender
// as a fingerprint. Reader errors name only keys, so their text is kept; other
// errors may carry ids and are reduced to their kind.
#pragma once

#include "domain/gamehub/lan_game_frame.h"

#include <exception>

namespace vantrel {

void logDroppedLanFrame(const char *game, const LanGameFrame &envelope,
                        const std::exception &error);

} // namespace vantrel
