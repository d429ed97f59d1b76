/*
 * Passes each state on as a diagnostic and decides in handle whether it is a failure, a possible
 * one or a recovery. The two state methods differ only in their texts; both work on the same
 * timer.
 */
#include "infrastructure/media/lan_call_connection_watch.h"

#include <QCoreApplication>

namespace vantrel {

using namespace Qt::StringLiterals;

LanCallConnectionWatch::LanCallConnectionWatch(std::shared_ptr<Clock> clock,
                                               LanCallMediaCallbacks callbacks)
    : _clock(std::move(clock)), _callbacks(std::move(callbacks))
{
}

void LanCallConnectionWatch::iceConnectionState(const QString &state)
{
    handle(u"media.ice_state."_s, u"WebRTC ICE connection "_s, state);
}

void LanCallConnectionWatch::connectionState(const QString &state)
{
    handle(u"media.peer_state."_s, u"WebRTC connection "_s, state);
}

void LanCallConnectionWatch::close()
{
    // Set as well as dropping the timer, because a state may still arrive after closing.
    _closed = true;
    _disconnectedTimer.reset();
}

void LanCallConnectionWatch::handle(const QString &diagnostic, const QString &failurePrefix,
                                    const QString &state)
{
    if (_closed)
        return;
    if (_callbacks.onDiagnostic)
        _callbacks.onDiagnostic(diagnostic + state, std::nullopt);
    const QString failure = failurePrefix + state;
    if (state == u"failed") {
        reportFailure(failure);
    } else if (state == u"disconnected") {
        // Each disconnected state starts the six seconds anew, so a repeated report postpones the
        // failure.
        _disconnectedTimer.reset();
        _disconnectedTimer = _clock->startTimer(disconnectedLimit, false,
                                                [this, failure] { reportFailure(failure); });
    } else {
        // Any other name counts as recovery, "checking" as much as "connected".
        _disconnectedTimer.reset();
    }
}

void LanCallConnectionWatch::reportFailure(const QString &failure)
{
    // A failed state and an expired timer both end here; the flag lets the first one through.
    if (_closed || _failureReported)
        return;
    _failureReported = true;
    // The timer may be the caller: let it finish before it goes.
    if (auto timer = std::move(_disconnectedTimer)) {
        ClockTimer *released = timer.release();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [released] { delete released; }, Qt::QueuedConnection);
    }
    if (_callbacks.onConnectionFailure)
        _callbacks.onConnectionFailure(failure);
}

} // namespace vantrel
