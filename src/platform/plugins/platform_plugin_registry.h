// Where the host registers the native plug-ins and platform facilities that
// are not named channels. Whatever nobody registered is unavailable: its calls
// fail with MissingPluginError, which callers treat as "feature unavailable".
#pragma once

#include "platform/plugins/platform_audio_player.h"

#include <QString>
#include <functional>
#include <memory>

namespace vantrel {

class PlatformPluginRegistry
{
public:
    using AudioPlayerFactory =
        std::function<std::unique_ptr<PlatformAudioPlayer>(const QString &playerId)>;

    static PlatformPluginRegistry &instance();

    void setAudioPlayerFactory(AudioPlayerFactory factory);
    // A player of the audio playback plug-in; without one, a player whose
    // every call fails with MissingPluginError.
    std::unique_ptr<PlatformAudioPlayer> createAudioPlayer(const QString &playerId) const;

    // The system's alert sound (the desktop bell); nothing plays until one is
    // registered.
    void setSystemAlertSound(std::function<void()> play);
    void playSystemAlertSound() const;

private:
    AudioPlayerFactory _audioPlayerFactory;
    std::function<void()> _systemAlertSound;
};

} // namespace vantrel
