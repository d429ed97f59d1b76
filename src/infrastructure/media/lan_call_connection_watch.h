// Turns the connection and ICE states a peer connection reports into at most
// one failure: a failed state fails at once, a disconnected one only when no
// other state follows within six seconds. Both kinds of state share the one
// pending failure, so any later healthy state of either kind cancels it.
#pragma once

#include "infrastructure/media/lan_call_media_session.h"
#include "platform/clock.h"

#include <chrono>
#include <memory>

namespace vantrel {

class LanCallConnectionWatch
{
public:
    static constexpr std::chrono::milliseconds disconnectedLimit{6000};

    LanCallConnectionWatch(std::shared_ptr<Clock> clock, LanCallMediaCallbacks callbacks);

    // State names as the peer connection gives them ("connected", "failed", ...).
    void iceConnectionState(const QString &state);
    void connectionState(const QString &state);
    // Nothing is reported any more.
    void close();

    bool hasPendingFailure() const { return bool(_disconnectedTimer); }

private:
    void handle(const QString &diagnostic, const QString &failurePrefix, const QString &state);
    void reportFailure(const QString &failure);

    std::shared_ptr<Clock> _clock;
    LanCallMediaCallbacks _callbacks;
    std::unique_ptr<ClockTimer> _disconnectedTimer;
    bool _closed = false;
    bool _failureReported = false;
};

} // namespace vantrel
