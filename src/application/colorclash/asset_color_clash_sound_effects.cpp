/*
 * Plays the sounds of a Color Clash game. The public play methods pass a Cue to playCue(), which
 * uses it as an index into cueAssets() and hands the path to the one shared _channel. The volume
 * is fixed at construction, and dispose() releases the channel.
 */
#include "application/colorclash/asset_color_clash_sound_effects.h"

#include <algorithm>

namespace vantrel {

namespace {

// The values are positions in the list of cueAssets(): draw is 1 and picks "draw_card". Add,
// remove or move an entry in both places together, or cues play the wrong sound.
enum Cue
{
    card,
    draw,
    pass,
    invalid,
    lastCard,
    roundWin,
    rematch,
    reaction,
    networkRetry,
    networkTimeout
};

} // namespace

AssetColorClashSoundEffects::AssetColorClashSoundEffects(
    PlatformPlugins::AudioPlayerFactory factory, double volume)
    : _channel(QStringLiteral("color-clash-sfx"), factory), _volume(std::clamp(volume, 0.0, 1.0))
{
}

QStringList AssetColorClashSoundEffects::cueAssets()
{
    const QString folder = QStringLiteral("assets/audio/color_clash/sfx/");
    QStringList assets;
    for (const char *name :
         {"card_play", "draw_card", "pass_turn", "invalid_move", "last_card_alert", "round_win",
          "rematch_ready", "quick_reaction", "network_retry", "network_timeout"})
        assets.append(folder + QLatin1String(name) + QStringLiteral("_v1.wav"));
    return assets;
}

QCoro::Task<void> AssetColorClashSoundEffects::playCue(int cue)
{
    return _channel.play(cueAssets().at(cue), _volume);
}

QCoro::Task<void> AssetColorClashSoundEffects::playCard()
{
    return playCue(card);
}
QCoro::Task<void> AssetColorClashSoundEffects::playDraw()
{
    return playCue(draw);
}
QCoro::Task<void> AssetColorClashSoundEffects::playPass()
{
    return playCue(pass);
}
QCoro::Task<void> AssetColorClashSoundEffects::playInvalid()
{
    return playCue(invalid);
}
QCoro::Task<void> AssetColorClashSoundEffects::playLastCard()
{
    return playCue(lastCard);
}
QCoro::Task<void> AssetColorClashSoundEffects::playRoundWin()
{
    return playCue(roundWin);
}
QCoro::Task<void> AssetColorClashSoundEffects::playRematch()
{
    return playCue(rematch);
}
QCoro::Task<void> AssetColorClashSoundEffects::playReaction()
{
    return playCue(reaction);
}
QCoro::Task<void> AssetColorClashSoundEffects::playNetworkRetry()
{
    return playCue(networkRetry);
}
QCoro::Task<void> AssetColorClashSoundEffects::playNetworkTimeout()
{
    return playCue(networkTimeout);
}

// Awaits nothing; it is a coroutine to fit the interface.
QCoro::Task<void> AssetColorClashSoundEffects::dispose()
{
    _channel.release();
    co_return;
}

} // namespace vantrel
