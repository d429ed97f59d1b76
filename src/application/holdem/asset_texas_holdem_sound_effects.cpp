/*
 * Gives each Hold'em table event its asset file, its channel and its volume. Plain effects share
 * one channel at the master volume, while voice, accent and music take a fixed share of it on
 * channels of their own. The all-in moment uses three channels at once.
 */
#include "application/holdem/asset_texas_holdem_sound_effects.h"

#include "application/holdem/texas_holdem_audio_assets.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr double voiceShare = 0.92;
constexpr double accentShare = 0.58;
constexpr double musicShare = 0.42;

} // namespace

// The master volume is clamped, so 1.5 becomes 1.0. As each share is below 1, no channel is asked
// for more than 1.0.
AssetTexasHoldemSoundEffects::AssetTexasHoldemSoundEffects(
    PlatformPlugins::AudioPlayerFactory factory, double masterVolume)
    : _masterVolume(std::clamp(masterVolume, 0.0, 1.0)),
      _effects(QStringLiteral("texas-holdem-sfx"), factory),
      _voice(QStringLiteral("texas-holdem-voice"), factory),
      _accent(QStringLiteral("texas-holdem-accent"), factory),
      _music(QStringLiteral("texas-holdem-music"), factory)
{
}

QCoro::Task<void> AssetTexasHoldemSoundEffects::playEffect(const QString &assetPath)
{
    return _effects.play(assetPath, _masterVolume);
}

QCoro::Task<void> AssetTexasHoldemSoundEffects::playDeal()
{
    return playEffect(TexasHoldemAudioAssets::dealHoleCard);
}

QCoro::Task<void> AssetTexasHoldemSoundEffects::playChipPlace()
{
    return playEffect(TexasHoldemAudioAssets::chipPlaceSmall);
}

QCoro::Task<void> AssetTexasHoldemSoundEffects::playAllIn(QString localeTag)
{
    // Started together (tasks run eagerly), then awaited.
    auto accent =
        _accent.play(TexasHoldemAudioAssets::allInTensionLoop, accentShare * _masterVolume);
    auto voice =
        _voice.play(TexasHoldemAudioAssets::voiceAllInAsset(localeTag), voiceShare * _masterVolume);
    auto effect = playEffect(TexasHoldemAudioAssets::actionAllIn);
    // The task ends only when all three sounds' tasks have ended, whatever order they finish in.
    co_await accent;
    co_await voice;
    co_await effect;
}

QCoro::Task<void> AssetTexasHoldemSoundEffects::playWin(bool big)
{
    return playEffect(big ? TexasHoldemAudioAssets::celebrationBigWin
                          : TexasHoldemAudioAssets::celebrationWin);
}

QCoro::Task<void> AssetTexasHoldemSoundEffects::playLoss()
{
    return playEffect(TexasHoldemAudioAssets::lossStinger);
}

// Uses the files of playWin and playChipPlace on the same channel, so a collect right after a win
// cuts off the win's sound.
QCoro::Task<void> AssetTexasHoldemSoundEffects::playCoinCollect(bool big)
{
    return playEffect(big ? TexasHoldemAudioAssets::celebrationBigWin
                          : TexasHoldemAudioAssets::chipPlaceSmall);
}

QCoro::Task<void> AssetTexasHoldemSoundEffects::playVoice(QString phrase, QString localeTag)
{
    return _voice.play(TexasHoldemAudioAssets::voiceAssetFor(phrase, localeTag),
                       voiceShare * _masterVolume);
}

QCoro::Task<void> AssetTexasHoldemSoundEffects::playTableMusic()
{
    return _music.play(TexasHoldemAudioAssets::tableMusicLoop, musicShare * _masterVolume, true);
}

// Awaits nothing: the channels are released during the call itself, and the returned task is
// already finished.
QCoro::Task<void> AssetTexasHoldemSoundEffects::dispose()
{
    _effects.release();
    _voice.release();
    _accent.release();
    _music.release();
    co_return;
}

} // namespace vantrel
