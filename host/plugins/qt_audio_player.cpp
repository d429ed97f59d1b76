// Audio playback: packaged sounds through Qt Multimedia, on a thread of their
// own. The player and its output are made at the first sound, so start-up
// does not wait for the media back end, and no sound waits the interface.
#include "plugins/host_plugins.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace vantrel::host {

namespace {

// A packaged sound, from the resources the application library registered:
// its own and the game assets of data/assets.rcc, all under ":/assets/".
QString assetFile(const QString &source)
{
    const QString resource = QStringLiteral(":/assets/") + source;
    if (QFileInfo(resource).isFile())
        return resource;
    return {};
}

// The media back end on its own thread: making the player, loading a sound
// and even stopping it wait on the back end (about a second for the first
// sound, hundreds of milliseconds for each one after on a desktop), and on
// the interface thread that wait would hold back the message that the sound
// announces.
class SoundThread : public QObject
{
public:
    void play(const QString &file, const QString &assetSource, double volume)
    {
        ensurePlayer();
        _output->setVolume(float(volume));
        // The media back end reads resources as a stream it is given.
        auto sound = std::make_unique<QFile>(file);
        if (!sound->open(QIODevice::ReadOnly))
            return;
        _player->setSourceDevice(sound.get(), QUrl(assetSource));
        _sound = std::move(sound);
        _player->play();
    }

    void setVolume(double volume)
    {
        if (_output)
            _output->setVolume(float(volume));
    }

    void stop()
    {
        if (_player)
            _player->stop();
    }

    void setLooping(bool looping)
    {
        _looping = looping;
        if (_player)
            _player->setLoops(looping ? QMediaPlayer::Infinite : 1);
    }

private:
    void ensurePlayer()
    {
        if (_player)
            return;
        _output = std::make_unique<QAudioOutput>();
        _player = std::make_unique<QMediaPlayer>();
        _player->setAudioOutput(_output.get());
        _player->setLoops(_looping ? QMediaPlayer::Infinite : 1);
    }

    bool _looping = false;
    // The resource being played, kept open while the player reads it (and
    // destroyed after the player).
    std::unique_ptr<QFile> _sound;
    std::unique_ptr<QAudioOutput> _output;
    std::unique_ptr<QMediaPlayer> _player;
};

class QtAudioPlayer : public PlatformAudioPlayer
{
public:
    QtAudioPlayer()
    {
        _thread.setObjectName(QStringLiteral("sound"));
        _thread.start();
        _sounds->moveToThread(&_thread);
    }

    ~QtAudioPlayer() override
    {
        SoundThread *sounds = _sounds;
        QMetaObject::invokeMethod(
            sounds, [sounds] { delete sounds; }, Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }

    QCoro::Task<void> stop() override
    {
        post([](SoundThread *sounds) { sounds->stop(); });
        co_return;
    }

    QCoro::Task<void> setVolume(double volume) override
    {
        _volume = volume;
        post([volume](SoundThread *sounds) { sounds->setVolume(volume); });
        co_return;
    }

    QCoro::Task<void> setLooping(bool looping) override
    {
        post([looping](SoundThread *sounds) { sounds->setLooping(looping); });
        co_return;
    }

    QCoro::Task<void> playAsset(QString assetSource) override
    {
        const QString file = assetFile(assetSource);
        if (file.isEmpty())
            throw std::runtime_error("No such packaged sound.");
        if (!QFileInfo(file).isReadable())
            throw std::runtime_error("The packaged sound cannot be read.");
        post([file, assetSource, volume = _volume](SoundThread *sounds) {
            sounds->play(file, assetSource, volume);
        });
        co_return;
    }

private:
    template<typename Work> void post(Work work)
    {
        SoundThread *sounds = _sounds;
        QMetaObject::invokeMethod(
            sounds, [sounds, work = std::move(work)] { work(sounds); }, Qt::QueuedConnection);
    }

    double _volume = 1.0;
    QThread _thread;
    SoundThread *_sounds = new SoundThread;
};

} // namespace

PlatformPlugins::AudioPlayerFactory qtAudioPlayerFactory()
{
    return [](const QString &) -> std::unique_ptr<PlatformAudioPlayer> {
        return std::make_unique<QtAudioPlayer>();
    };
}

} // namespace vantrel::host
