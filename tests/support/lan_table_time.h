// Time at a table on the in-memory relay: a fake clock moved a step at a
// time, so the frames each step sends land before the next step.
#pragma once

#include "support/fake_clock.h"
#include "support/lan_game_bus.h"

#include <algorithm>
#include <chrono>

namespace vantrel::test {

inline void passAtTable(FakeClock &clock, LanGameBus &bus, std::chrono::milliseconds span,
                        std::chrono::milliseconds step = std::chrono::milliseconds(500))
{
    for (auto left = span; left > std::chrono::milliseconds(0); left -= step) {
        clock.advance(std::min(step, left));
        bus.settle();
    }
}

} // namespace vantrel::test
