// One diagnostic line for a room-game frame that was dropped: the sender as a
// fingerprint, the frame type when it is spelled as the protocol spells types,
// and the reason when it names only a key; anything else that came from the
// frame (ids, names, keys) only as a fingerprint.
#pragma once

#include "domain/gamehub/lan_game_frame.h"

#include <exception>

namespace vantrel {

void logDroppedLanFrame(const char *game, const LanGameFrame &envelope,
                        const std::exception &error);

} // namespace vantrel
