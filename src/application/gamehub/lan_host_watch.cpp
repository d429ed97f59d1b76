/*
 * Judges from the time the host was last heard whether a guest should wait, ask or give up;
 * check() changes nothing, so the caller acts on the step and reports a pull through answered().
 */
#include "application/gamehub/lan_host_watch.h"

namespace vantrel {

void LanHostWatch::watch(const QString &hostDeviceId, const QDateTime &now)
{
    _hostDeviceId = hostDeviceId;
    _heardAt = now;
}

void LanHostWatch::heard(const QDateTime &now)
{
    if (isWatching())
        _heardAt = now;
}

LanHostWatch::Step LanHostWatch::check(const QDateTime &now, const LanTableTiming &timing) const
{
    if (!isWatching())
        return Step::nothing;
    const qint64 silent = _heardAt.msecsTo(now);
    // Tested first: a silence past both bounds would otherwise only ask again.
    if (silent >= qint64(timing.hostSilence.count()))
        return Step::gone;
    if (silent >= qint64(timing.seatSilence.count()))
        return Step::ask;
    return Step::nothing;
}

LanHostWatch::Step LanHostWatch::answered(bool withTable, const QDateTime &askedAt,
                                          const QDateTime &now)
{
    // An answer that arrives after stop() must not report a host gone.
    if (!isWatching())
        return Step::nothing;
    if (withTable) {
        _heardAt = now;
        return Step::nothing;
    }
    // A frame of the table heard since the question settles it.
    return _heardAt > askedAt ? Step::nothing : Step::gone;
}

} // namespace vantrel
