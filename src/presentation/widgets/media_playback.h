// A player of one local audio or video file, as a message bubble shows it:
// initialised from the file, then play, pause, seek, position, duration,
// picture size and a change signal. Qt Multimedia serves it; tests may give
// their own factory.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace vantrel {

class MediaPlayback : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        initializing,
        ready,
        failed,
    };

    using QObject::QObject;
    ~MediaPlayback() override = default;

    virtual State state() const = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;
    // Width over height of the picture; 0 while no picture size is known.
    virtual qreal aspectRatio() const = 0;
    // The latest video picture; null for audio or before the first frame.
    virtual QImage videoFrame() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;

Q_SIGNALS:
    void changed();
};

using MediaPlaybackFactory = std::function<std::unique_ptr<MediaPlayback>(const QString &path)>;

// Players on Qt Multimedia (GStreamer on Linux).
std::unique_ptr<MediaPlayback> createQtMediaPlayback(const QString &path);

} // namespace vantrel
