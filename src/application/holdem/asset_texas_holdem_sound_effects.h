// Hold'em sounds on four players of the host's audio plug-in, so that music,
// voice, effects and the all-in accent never cut each other off; a new sound
// on a channel cuts off only that channel's previous one.
#pragma once

#include "application/gamehub/game_sound_channel.h"
#include "application/holdem/texas_holdem_sound_effects.h"

namespace vantrel {

class AssetTexasHoldemSoundEffects : public TexasHoldemSoundEffects
{
public:
    static constexpr double defaultMasterVolume = 0.72;

    explicit AssetTexasHoldemSoundEffects(PlatformPlugins::AudioPlayerFactory factory = {},
                                          double masterVolume = defaultMasterVolume);

    QCoro::Task<void> playDeal() override;
    QCoro::Task<void> playChipPlace() override;
    QCoro::Task<void> playAllIn(QString localeTag) override;
    QCoro::Task<void> playWin(bool big) override;
    QCoro::Task<void> playLoss() override;
    QCoro::Task<void> playCoinCollect(bool big) override;
    QCoro::Task<void> playVoice(QString phrase, QString localeTag) override;
    QCoro::Task<void> playTableMusic() override;
    QCoro::Task<void> dispose() override;

private:
    QCoro::Task<void> playEffect(const QString &assetPath);

    double _masterVolume;
    GameSoundChannel _effects;
    GameSoundChannel _voice;
    GameSoundChannel _accent;
    GameSoundChannel _music;
};

} // namespace vantrel
