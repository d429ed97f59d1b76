// Time at a table on the in-memory relay: a fake clock moved a step at a
// time, so the frames each step sends land before the next step.
#pragma once

#include "support/fake_clock.h"
#include "support/lan_game_bus.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <functional>

namespace vantrel::test {

inline void passAtTable(FakeClock &clock, LanGameBus &bus, std::chrono::milliseconds span,
                        std::chrono::milliseconds step = std::chrono::milliseconds(500))
{
    for (auto left = span; left > std::chrono::milliseconds(0); left -= step) {
        clock.advance(std::min(step, left));
        bus.settle();
    }
}

// Delivers every frame and lets what the receivers queued run, a few rounds,
// so the answers those frames bring land too.
inline void settleAtTable(LanGameBus &bus)
{
    for (int i = 0; i < 8; ++i) {
        bus.settle();
        for (int j = 0; j < 4; ++j)
            QCoreApplication::processEvents();
    }
}

// Moves the clock in half-second steps, settling after each, until `done`
// holds or `steps` steps have passed.
inline bool runAtTableUntil(FakeClock &clock, LanGameBus &bus, const std::function<bool()> &done,
                            int steps)
{
    for (int i = 0; i < steps; ++i) {
        settleAtTable(bus);
        if (done())
            return true;
        clock.advance(std::chrono::milliseconds(500));
    }
    settleAtTable(bus);
    return done();
}

} // namespace vantrel::test
