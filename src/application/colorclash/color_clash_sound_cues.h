// Which sound a Color Clash move makes, as pure rules: the cue of an action
// on the table, and which entries of the action log are new since the table
// was last heard. Every device of a table decides its sounds by them.
#pragma once

#include "domain/colorclash/color_clash_session_state.h"

namespace vantrel {

enum class ColorClashSoundCue
{
    card,
    draw,
    pass,
    invalid,
    lastCard,
    roundWin,
    rematch,
    reaction,
    networkRetry,
    networkTimeout
};

namespace colorclash_sounds {

// The entries of `current` that `previous` did not hold, by identity: the log
// keeps its newest entries only, so equal values are not the same entry.
ColorClashActionLog newActionLogEntries(const ColorClashActionLog &previous,
                                        const ColorClashActionLog &current);
ColorClashSoundCue cueForAction(const ColorClashLastActionSnapshot &action,
                                const ColorClashSessionState &state);

} // namespace colorclash_sounds
} // namespace vantrel
