/*
 * Wraps a QMediaPlayer with an audio output and a video sink behind the MediaPlayback interface.
 * The player's signals update a cached state, playing flag and last picture, then go out as the
 * one changed() signal, after which a listener reads the getters again. Position, duration and
 * picture size are read from Qt on request. Loading starts in the constructor, so the state leaves
 * initializing without a play() call.
 */
#include "presentation/widgets/media_playback.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace vantrel {

namespace {

class QtMediaPlayback : public MediaPlayback
{
public:
    explicit QtMediaPlayback(const QString &path)
        : _player(new QMediaPlayer(this)), _audio(new QAudioOutput(this)),
          _sink(new QVideoSink(this))
    {
        _player->setAudioOutput(_audio);
        _player->setVideoSink(_sink);
        connect(_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    // InvalidMedia fails the playback from any state, but the loaded and buffering
                    // statuses count only during initializing, so a failed player never becomes
                    // ready again.
                    if (status == QMediaPlayer::InvalidMedia)
                        _state = State::failed;
                    else if (_state == State::initializing &&
                             (status == QMediaPlayer::LoadedMedia ||
                              status == QMediaPlayer::BufferedMedia ||
                              status == QMediaPlayer::BufferingMedia))
                        _state = State::ready;
                    if (status == QMediaPlayer::EndOfMedia)
                        _playing = false;
                    Q_EMIT changed();
                });
        connect(_player, &QMediaPlayer::errorOccurred, this, [this] {
            // An error after loading leaves the state ready and only clears the playing flag.
            if (_state == State::initializing)
                _state = State::failed;
            _playing = false;
            Q_EMIT changed();
        });
        connect(_player, &QMediaPlayer::positionChanged, this, &MediaPlayback::changed);
        connect(_player, &QMediaPlayer::durationChanged, this, &MediaPlayback::changed);
        connect(_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) {
                    _playing = state == QMediaPlayer::PlayingState;
                    Q_EMIT changed();
                });
        connect(_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            // An invalid frame is dropped, so the last good picture stays.
            if (!frame.isValid())
                return;
            _frame = frame.toImage();
            Q_EMIT changed();
        });
        // Set last, so that no signal raised by loading is missed by the connections above.
        _player->setSource(QUrl::fromLocalFile(path));
    }

    State state() const override { return _state; }
    bool isPlaying() const override { return _playing; }
    qint64 positionMs() const override { return _player->position(); }
    qint64 durationMs() const override { return _player->duration(); }
    qreal aspectRatio() const override
    {
        // isEmpty() is true when either side is zero or less, which also keeps the division from a
        // zero height; 1920 by 1080 gives about 1.78.
        const QSize size = _sink->videoSize();
        if (size.isEmpty())
            return 0;
        return qreal(size.width()) / size.height();
    }
    QImage videoFrame() const override { return _frame; }
    void play() override { _player->play(); }
    void pause() override { _player->pause(); }
    void seek(qint64 positionMs) override { _player->setPosition(positionMs); }

private:
    QMediaPlayer *_player;
    QAudioOutput *_audio;
    QVideoSink *_sink;
    State _state = State::initializing;
    bool _playing = false;
    QImage _frame;
};

} // namespace

std::unique_ptr<MediaPlayback> createQtMediaPlayback(const QString &path)
{
    return std::make_unique<QtMediaPlayback>(path);
}

} // namespace vantrel
