/*
 * Plays sounds through one shared player, where a null pointer means silence, and exceptions from
 * making or driving the player end here.
 */
#include "application/gamehub/game_sound_channel.h"

#include "infrastructure/alerts/asset_vantrel_audio_player.h"
#include "platform/plugins/platform_plugin_registry.h"

namespace vantrel {

GameSoundChannel::GameSoundChannel(const QString &playerId,
                                   const PlatformPlugins::AudioPlayerFactory &factory)
{
    try {
        _player = factory ? factory(playerId)
                          : PlatformPluginRegistry::instance().createAudioPlayer(playerId);
    } catch (...) {
        // A throwing factory leaves the channel as if released, so play() returns at once.
        _player.reset();
    }
}

QCoro::Task<void> GameSoundChannel::play(QString assetPath, double volume, bool looping)
{
    // The player outlives this channel for as long as the steps run.
    const std::shared_ptr<PlatformAudioPlayer> player = _player;
    if (!player)
        co_return;
    // Both steps share this try, so a failing setLooping skips the asset too.
    try {
        if (looping)
            co_await player->setLooping(true);
        co_await AssetVantrelAudioPlayer(player).playAsset(std::move(assetPath), volume);
    } catch (...) {
    }
}

void GameSoundChannel::release()
{
    _player.reset();
}

} // namespace vantrel
