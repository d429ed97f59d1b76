// A VantrelAudioPlayer on one player of the audio playback plug-in. A sound
// still playing is cut off by the next one.
#pragma once

#include "infrastructure/alerts/vantrel_audio_player.h"
#include "platform/plugins/platform_audio_player.h"

#include <memory>

namespace vantrel {

class AssetVantrelAudioPlayer : public VantrelAudioPlayer
{
public:
    explicit AssetVantrelAudioPlayer(std::shared_ptr<PlatformAudioPlayer> player);

    // Stops the player, sets the volume (clamped to 0..1) and plays the asset.
    // Errors of the plug-in go to the caller.
    QCoro::Task<void> playAsset(QString assetPath, double volume) override;

    // The asset as the player names it: the path without a leading "assets/".
    static QString assetSourcePath(const QString &assetPath);

private:
    std::shared_ptr<PlatformAudioPlayer> _player;
};

} // namespace vantrel
