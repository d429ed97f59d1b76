// One player of the host's audio playback plug-in: plays packaged sounds of
// the asset bundle, named by their path inside it ("audio/...").
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

class PlatformAudioPlayer
{
public:
    virtual ~PlatformAudioPlayer() = default;
    virtual QCoro::Task<void> stop() = 0;
    // 0 to 1.
    virtual QCoro::Task<void> setVolume(double volume) = 0;
    virtual QCoro::Task<void> playAsset(QString assetSource) = 0;
    // Whether the next sound starts over when it ends; off until set. A
    // player without looping plays once.
    virtual QCoro::Task<void> setLooping(bool looping)
    {
        Q_UNUSED(looping);
        co_return;
    }
};

} // namespace vantrel
