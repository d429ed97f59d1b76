// One received Drawing Telephone frame with its sender, as the local HTTP service publishes it.
#pragma once

#include "domain/gamehub/lan_game_frame.h"

namespace vantrel {

struct DrawingTelephoneLanFrame : LanGameFrame
{
};

} // namespace vantrel
