/*
 * Finds new log entries by overlapping the end of the old log with the start of the new one, and
 * maps an action to its cue.
 */
#include "application/colorclash/color_clash_sound_cues.h"

namespace vantrel::colorclash_sounds {

ColorClashActionLog newActionLogEntries(const ColorClashActionLog &previous,
                                        const ColorClashActionLog &current)
{
    // Tries the longest overlap first: from [a, b, c] to [b, c, d], k = 3 fails, k = 2 matches b
    // and c, and [d] is returned. Without overlap the whole log is new.
    for (qsizetype k = std::min(previous.size(), current.size()); k >= 1; --k) {
        bool same = true;
        for (qsizetype i = 0; i < k && same; ++i)
            same = previous[previous.size() - k + i].get() == current[i].get();
        if (same)
            return current.mid(k);
    }
    return current;
}

ColorClashSoundCue cueForAction(const ColorClashLastActionSnapshot &action,
                                const ColorClashSessionState &state)
{
    switch (action.type) {
    case ColorClashLastActionType::played:
        // One card left counts only while the round is still being played.
        return state.phase == ColorClashPhase::playing && state.handCountFor(action.playerId) == 1
                   ? ColorClashSoundCue::lastCard
                   : ColorClashSoundCue::card;
    case ColorClashLastActionType::drew:
        return ColorClashSoundCue::draw;
    case ColorClashLastActionType::passed:
        return ColorClashSoundCue::pass;
    case ColorClashLastActionType::roundWon:
        return ColorClashSoundCue::roundWin;
    }
    return ColorClashSoundCue::card;
}

} // namespace vantrel::colorclash_sounds
