// Where the host registers the native plug-ins and platform facilities that
// are not named channels. Whatever nobody registered is unavailable: its calls
// fail with MissingPluginError, which callers treat as "feature unavailable".
#pragma once

#include "platform/plugins/platform_plugins.h"

#include <QString>
#include <functional>
#include <memory>

namespace vantrel {

class PlatformPluginRegistry
{
public:
    using AudioPlayerFactory = PlatformPlugins::AudioPlayerFactory;

    static PlatformPluginRegistry &instance();

    // Takes every plug-in the host registered, in its order.
    void install(const PlatformPlugins &plugins);
    // The registration names, in the order they were installed.
    const QStringList &registrationOrder() const { return _plugins.registrationOrder; }

    void setAudioPlayerFactory(AudioPlayerFactory factory);
    // A player of the audio playback plug-in; without one, a player whose
    // every call fails with MissingPluginError.
    std::unique_ptr<PlatformAudioPlayer> createAudioPlayer(const QString &playerId) const;

    // The other plug-ins; none when the host has not registered one.
    std::shared_ptr<PlatformFileDrop> fileDrop() const { return _plugins.fileDrop; }
    std::shared_ptr<PlatformFileDialogs> fileDialogs() const { return _plugins.fileDialogs; }
    std::shared_ptr<PlatformWebRtcMedia> webRtcMedia() const { return _plugins.webRtcMedia; }
    std::shared_ptr<PlatformClipboard> clipboard() const { return _plugins.clipboard; }
    std::shared_ptr<PlatformAudioRecorder> audioRecording() const
    {
        return _plugins.audioRecording;
    }
    std::shared_ptr<PlatformUrlLauncher> urlLauncher() const { return _plugins.urlLauncher; }

    // The system's alert sound (the desktop bell); nothing plays until one is
    // registered.
    void setSystemAlertSound(std::function<void()> play);
    void playSystemAlertSound() const;

private:
    PlatformPlugins _plugins;
    std::function<void()> _systemAlertSound;
};

} // namespace vantrel
