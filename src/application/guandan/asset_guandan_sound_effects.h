// Guandan sounds on a pool of four players of the host's audio plug-in, used
// in turn so that up to four sounds overlap, plus one player for card taps so
// they never cut table sounds. Every playback failure is swallowed.
#pragma once

#include "application/gamehub/game_sound_channel.h"
#include "application/guandan/guandan_sound_effects.h"

#include <array>
#include <optional>

namespace vantrel {

class AssetGuandanSoundEffects : public GuandanSoundEffects
{
public:
    static constexpr double defaultVolume = 0.78;
    static constexpr double cardSelectShare = 0.72;

    explicit AssetGuandanSoundEffects(QString localeTag,
                                      GuandanSoundMuteMode muteMode = GuandanSoundMuteMode::none,
                                      double volume = defaultVolume,
                                      PlatformPlugins::AudioPlayerFactory factory = {},
                                      QObject *parent = nullptr);

    double volume() const { return _volume; }

    QCoro::Task<void> playAsset(QString assetPath) override;
    QCoro::Task<void> playCardSelect() override;
    QCoro::Task<void> dispose() override;

    static inline const QString cardSelectAsset =
        QStringLiteral("assets/audio/guandan/card_select.mp3");

private:
    GameSoundChannel &cardSelectChannel();

    PlatformPlugins::AudioPlayerFactory _factory;
    double _volume;
    std::array<GameSoundChannel, 4> _effectPlayers;
    int _nextEffectIndex = 0;
    std::optional<GameSoundChannel> _cardSelectPlayer;
};

} // namespace vantrel
