// What a hostile device's guessing at a secret came to (hostile_lan_peer's
// "guess" and "pin" results): a secret held against any number of sources
// looks at a few guesses, then waits longer before each further one (a
// second, two, four ...), whichever address and identity send them.
#pragma once

#include "platform/json.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrel::test {

// `freeFailures` wrong guesses come at once, then each waits twice as long
// as the one before, a second first; guesses meanwhile were answered
// `heldReason`.
inline void expectGuessesWaitLongerEachTime(const Json &guessed, int freeFailures,
                                            const char *heldReason)
{
    const Json &checked = guessed["checkedMs"];
    // Over 8 s: the free ones, then those after waits of 1, 2 and 4 s.
    EXPECT_LE(checked.size(), size_t(freeFailures + 4)) << guessed.dump();
    EXPECT_GT(guessed["reasons"].value(heldReason, 0), 0) << guessed.dump();
    for (size_t i = size_t(freeFailures) + 1; i < checked.size(); ++i) {
        // The waits stop growing at a minute.
        const qint64 wait = 900LL << std::min<size_t>(i - size_t(freeFailures) - 1, 6);
        const qint64 gap = checked[i].get<qint64>() - checked[i - 1].get<qint64>();
        if (gap < wait) {
            ADD_FAILURE() << "guess " << i << " came " << gap
                          << " ms after the one before: " << guessed.dump();
            break;
        }
    }
}

} // namespace vantrel::test
