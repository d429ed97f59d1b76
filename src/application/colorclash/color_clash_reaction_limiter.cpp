/*
 * Remembers when each seat's last reaction was admitted; a refused reaction leaves that time
 * alone, so refusals don't extend the wait.
 */
#include "application/colorclash/color_clash_reaction_limiter.h"

namespace vantrel {

bool ColorClashReactionLimiter::admit(const QString &seat, qint64 nowMs)
{
    const auto last = _lastAdmitted.constFind(seat);
    if (last != _lastAdmitted.cend() && nowMs - *last < _interval.count())
        return false;
    _lastAdmitted.insert(seat, nowMs);
    return true;
}

} // namespace vantrel
