/*
 * Keeps one process-wide set of host plug-ins, with the alert sound held apart from it. Players
 * come from the registered factory. When the factory is empty or returns null, the caller still
 * gets a player object, one whose calls fail on awaiting.
 */
#include "platform/plugins/platform_plugin_registry.h"

#include "platform/errors.h"

namespace vantrel {

namespace {

class MissingAudioPlayer : public PlatformAudioPlayer
{
public:
    QCoro::Task<void> stop() override { return missing(); }
    QCoro::Task<void> setVolume(double) override { return missing(); }
    QCoro::Task<void> playAsset(QString) override { return missing(); }

private:
    static QCoro::Task<void> missing()
    {
        // The co_return below makes this function a coroutine, so the error is stored in the task
        // and raised where the task is awaited, not at the call.
        throw MissingPluginError(QStringLiteral("audio player"));
        co_return;
    }
};

} // namespace

PlatformPluginRegistry &PlatformPluginRegistry::instance()
{
    static PlatformPluginRegistry registry;
    return registry;
}

// Replaces the whole set, so a factory set earlier through setAudioPlayerFactory is lost; the
// alert sound stays.
void PlatformPluginRegistry::install(const PlatformPlugins &plugins)
{
    _plugins = plugins;
}

void PlatformPluginRegistry::setAudioPlayerFactory(AudioPlayerFactory factory)
{
    _plugins.audioPlayback = std::move(factory);
}

std::unique_ptr<PlatformAudioPlayer>
PlatformPluginRegistry::createAudioPlayer(const QString &playerId) const
{
    if (_plugins.audioPlayback) {
        if (auto player = _plugins.audioPlayback(playerId))
            return player;
    }
    return std::make_unique<MissingAudioPlayer>();
}

void PlatformPluginRegistry::setSystemAlertSound(std::function<void()> play)
{
    _systemAlertSound = std::move(play);
}

void PlatformPluginRegistry::playSystemAlertSound() const
{
    if (_systemAlertSound)
        _systemAlertSound();
}

} // namespace vantrel
