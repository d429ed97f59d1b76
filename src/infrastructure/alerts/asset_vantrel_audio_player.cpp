/*
 * Plays a sound as three awaited steps on the shared player: stop, set the volume, then start the
 * asset. An error in one step ends the sequence, so the later steps do not run.
 */
#include "infrastructure/alerts/asset_vantrel_audio_player.h"

#include <algorithm>

namespace vantrel {

AssetVantrelAudioPlayer::AssetVantrelAudioPlayer(std::shared_ptr<PlatformAudioPlayer> player)
    : _player(std::move(player))
{
}

QString AssetVantrelAudioPlayer::assetSourcePath(const QString &assetPath)
{
    const QString prefix = QStringLiteral("assets/");
    // Only a prefix at the very start is cut: "assets/audio/a.mp3" becomes "audio/a.mp3", and
    // "audio/a.mp3" stays as it is.
    return assetPath.startsWith(prefix) ? assetPath.mid(prefix.size()) : assetPath;
}

QCoro::Task<void> AssetVantrelAudioPlayer::playAsset(QString assetPath, double volume)
{
    // The player stays alive for the whole sequence even if this object goes.
    const std::shared_ptr<PlatformAudioPlayer> player = _player;
    co_await player->stop();
    co_await player->setVolume(std::clamp(volume, 0.0, 1.0));
    co_await player->playAsset(assetSourcePath(assetPath));
}

} // namespace vantrel
