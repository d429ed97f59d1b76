// One player of the host's audio plug-in serving a game's sounds. Sounds are a
// courtesy: every failure (no plug-in, a missing or undecodable asset, no audio
// device) is swallowed and the game goes on silently.
#pragma once

#include "platform/plugins/platform_plugins.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

namespace vantrel {

class GameSoundChannel
{
public:
    // Made through `factory`, else through the host's registered plug-in.
    GameSoundChannel(const QString &playerId, const PlatformPlugins::AudioPlayerFactory &factory);

    // Stops what the channel plays, sets the volume (clamped to 0..1) and
    // plays the packaged asset ("assets/..." as the game names it); a looping
    // sound sets the player to loop first. Nothing once released.
    QCoro::Task<void> play(QString assetPath, double volume, bool looping = false);
    // Lets the player go; a play still starting keeps it alive until it ends.
    void release();
    bool isReleased() const { return !_player; }

private:
    std::shared_ptr<PlatformAudioPlayer> _player;
};

} // namespace vantrel
