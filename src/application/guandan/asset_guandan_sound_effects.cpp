/*
 * Plays table sounds on four channels in rotation and card taps on a channel of their own, made on
 * first use. Both play methods first ask whether the object is disposed and whether the asset
 * should sound, and return an already finished task if not, so a caller can await either way.
 */
#include "application/guandan/asset_guandan_sound_effects.h"

#include <algorithm>

namespace vantrel {

// The channels are built from the member _factory, as the parameter has been moved from by then.
// This relies on _factory being declared before _effectPlayers.
AssetGuandanSoundEffects::AssetGuandanSoundEffects(QString localeTag, GuandanSoundMuteMode muteMode,
                                                   double volume,
                                                   PlatformPlugins::AudioPlayerFactory factory,
                                                   QObject *parent)
    : GuandanSoundEffects(std::move(localeTag), muteMode, parent), _factory(std::move(factory)),
      _volume(std::clamp(volume, 0.0, 1.0)),
      _effectPlayers{GameSoundChannel(QStringLiteral("guandan-sfx-0"), _factory),
                     GameSoundChannel(QStringLiteral("guandan-sfx-1"), _factory),
                     GameSoundChannel(QStringLiteral("guandan-sfx-2"), _factory),
                     GameSoundChannel(QStringLiteral("guandan-sfx-3"), _factory)}
{
}

GameSoundChannel &AssetGuandanSoundEffects::cardSelectChannel()
{
    if (!_cardSelectPlayer)
        _cardSelectPlayer.emplace(QStringLiteral("guandan-card-select"), _factory);
    return *_cardSelectPlayer;
}

QCoro::Task<void> AssetGuandanSoundEffects::playAsset(QString assetPath)
{
    if (isDisposed() || !shouldPlayAsset(assetPath))
        return []() -> QCoro::Task<void> { co_return; }();
    // The index moves on before any wait, so overlapping plays take different players.
    GameSoundChannel &player = _effectPlayers[std::size_t(_nextEffectIndex)];
    // Wraps from 3 to 0, so a fifth sound goes to the first channel again.
    _nextEffectIndex = (_nextEffectIndex + 1) % int(_effectPlayers.size());
    return player.play(std::move(assetPath), _volume);
}

QCoro::Task<void> AssetGuandanSoundEffects::playCardSelect()
{
    if (isDisposed() || !shouldPlayAsset(cardSelectAsset))
        return []() -> QCoro::Task<void> { co_return; }();
    // At the default volume a tap plays at 0.78 * 0.72, about 0.56.
    return cardSelectChannel().play(cardSelectAsset,
                                    std::clamp(_volume * cardSelectShare, 0.0, 1.0));
}

QCoro::Task<void> AssetGuandanSoundEffects::dispose()
{
    // Marked first, so that a later play request is turned away before it reaches a released
    // channel.
    markDisposed();
    for (GameSoundChannel &player : _effectPlayers)
        player.release();
    cardSelectChannel().release();
    co_return;
}

} // namespace vantrel
