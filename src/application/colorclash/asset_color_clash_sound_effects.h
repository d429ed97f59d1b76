// Color Clash cues on one player of the host's audio plug-in: a new cue cuts
// off the one still sounding, so the newest wins.
#pragma once

#include "application/colorclash/color_clash_sound_effects.h"
#include "application/gamehub/game_sound_channel.h"

#include <QStringList>

namespace vantrel {

class AssetColorClashSoundEffects : public ColorClashSoundEffects
{
public:
    static constexpr double defaultVolume = 0.66;

    explicit AssetColorClashSoundEffects(PlatformPlugins::AudioPlayerFactory factory = {},
                                         double volume = defaultVolume);

    QCoro::Task<void> playCard() override;
    QCoro::Task<void> playDraw() override;
    QCoro::Task<void> playPass() override;
    QCoro::Task<void> playInvalid() override;
    QCoro::Task<void> playLastCard() override;
    QCoro::Task<void> playRoundWin() override;
    QCoro::Task<void> playRematch() override;
    QCoro::Task<void> playReaction() override;
    QCoro::Task<void> playNetworkRetry() override;
    QCoro::Task<void> playNetworkTimeout() override;
    QCoro::Task<void> dispose() override;

    // Every cue file, in the order of the operations above.
    static QStringList cueAssets();

private:
    QCoro::Task<void> playCue(int cue);

    GameSoundChannel _channel;
    double _volume;
};

} // namespace vantrel
