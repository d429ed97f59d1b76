// Plays a packaged sound at a volume.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

class VantrelAudioPlayer
{
public:
    virtual ~VantrelAudioPlayer() = default;
    // `assetPath` as the asset bundle names it ("assets/audio/...").
    virtual QCoro::Task<void> playAsset(QString assetPath, double volume) = 0;
};

} // namespace vantrel
