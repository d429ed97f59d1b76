// The sound cues of the Color Clash table. Every operation completes without
// error; the screen starts them without waiting.
#pragma once

#include <qcoro/qcorotask.h>

namespace vantrel {

class ColorClashSoundEffects
{
public:
    virtual ~ColorClashSoundEffects() = default;
    virtual QCoro::Task<void> playCard() = 0;
    virtual QCoro::Task<void> playDraw() = 0;
    virtual QCoro::Task<void> playPass() = 0;
    virtual QCoro::Task<void> playInvalid() = 0;
    virtual QCoro::Task<void> playLastCard() = 0;
    virtual QCoro::Task<void> playRoundWin() = 0;
    virtual QCoro::Task<void> playRematch() = 0;
    virtual QCoro::Task<void> playReaction() = 0;
    virtual QCoro::Task<void> playNetworkRetry() = 0;
    virtual QCoro::Task<void> playNetworkTimeout() = 0;
    virtual QCoro::Task<void> dispose() = 0;
};

} // namespace vantrel
