// Audio playback: packaged sounds through Qt Multimedia. The player and its
// output are made at the first sound, so start-up does not wait for the
// media back end.
#include "plugins/host_plugins.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace vantrel::host {

namespace {

// A packaged sound: "data/assets/<source>" beside the program, else the
// resources the application library registered (":/assets/<source>").
QString assetFile(const QString &source)
{
    const QString file =
        QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/") + source;
    if (QFileInfo(file).isFile())
        return file;
    const QString resource = QStringLiteral(":/assets/") + source;
    if (QFileInfo(resource).isFile())
        return resource;
    return {};
}

class QtAudioPlayer : public PlatformAudioPlayer
{
public:
    QCoro::Task<void> stop() override
    {
        if (_player)
            _player->stop();
        co_return;
    }

    QCoro::Task<void> setVolume(double volume) override
    {
        _volume = volume;
        if (_output)
            _output->setVolume(float(volume));
        co_return;
    }

    QCoro::Task<void> playAsset(QString assetSource) override
    {
        const QString file = assetFile(assetSource);
        if (file.isEmpty())
            throw std::runtime_error("No such packaged sound.");
        ensurePlayer();
        if (file.startsWith(u':')) {
            // The media back end reads resources as a stream it is given.
            auto sound = std::make_unique<QFile>(file);
            if (!sound->open(QIODevice::ReadOnly))
                throw std::runtime_error("The packaged sound cannot be read.");
            _player->setSourceDevice(sound.get(), QUrl(assetSource));
            _sound = std::move(sound);
        } else {
            _player->setSource(QUrl::fromLocalFile(file));
            _sound.reset();
        }
        _player->play();
        co_return;
    }

private:
    void ensurePlayer()
    {
        if (_player)
            return;
        _output = std::make_unique<QAudioOutput>();
        _output->setVolume(float(_volume));
        _player = std::make_unique<QMediaPlayer>();
        _player->setAudioOutput(_output.get());
    }

    double _volume = 1.0;
    // The resource being played, kept open while the player reads it (and
    // destroyed after the player).
    std::unique_ptr<QFile> _sound;
    std::unique_ptr<QAudioOutput> _output;
    std::unique_ptr<QMediaPlayer> _player;
};

} // namespace

PlatformPlugins::AudioPlayerFactory qtAudioPlayerFactory()
{
    return [](const QString &) -> std::unique_ptr<PlatformAudioPlayer> {
        return std::make_unique<QtAudioPlayer>();
    };
}

} // namespace vantrel::host
