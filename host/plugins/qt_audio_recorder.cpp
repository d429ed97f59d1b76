// Audio recording through Qt Multimedia into one file at a time. The capture
// session is made when a recording starts.
#include "plugins/host_plugins.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

namespace vantrel::host {

namespace {

// Voice messages: AAC-LC, 64 kbit/s, 44.1 kHz, mono, in an MPEG-4 audio file.
void useVoiceFormat(QMediaRecorder &recorder)
{
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    recorder.setMediaFormat(format);
    recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    recorder.setAudioBitRate(64000);
    recorder.setAudioSampleRate(44100);
    recorder.setAudioChannelCount(1);
}

// The recorder of a finished recording stays until the next start replaces it, so its state
// answers whether one is still running.
class QtAudioRecorder : public PlatformAudioRecorder
{
public:
    bool hasInput() const override { return !QMediaDevices::audioInputs().isEmpty(); }

    // Being a coroutine, it hands a refusal to the caller through the task, thrown where that is
    // awaited. A normal end means record() raised no error at once; stop() looks at the error
    // again.
    QCoro::Task<void> start(QString path) override
    {
        if (!hasInput())
            throw std::runtime_error("No microphone to record from.");
        if (_recorder && _recorder->recorderState() != QMediaRecorder::StoppedState)
            throw std::runtime_error("A recording is already running.");
        _input = std::make_unique<QAudioInput>();
        _recorder = std::make_unique<QMediaRecorder>();
        _session = std::make_unique<QMediaCaptureSession>();
        _session->setAudioInput(_input.get());
        _session->setRecorder(_recorder.get());
        // Any other file ending keeps the recorder's default format. Case is ignored, so note.M4A
        // gets the voice format too.
        if (path.endsWith(QStringLiteral(".m4a"), Qt::CaseInsensitive))
            useVoiceFormat(*_recorder);
        _recorder->setOutputLocation(QUrl::fromLocalFile(path));
        _recorder->record();
        if (_recorder->error() != QMediaRecorder::NoError)
            throw std::runtime_error(_recorder->errorString().toStdString());
        co_return;
    }

    // Gives none when nothing is running, the recorder failed or went away, or the output is not a
    // local file. A paused recording counts as running.
    QCoro::Task<std::optional<QString>> stop() override
    {
        if (!_recorder || _recorder->recorderState() == QMediaRecorder::StoppedState)
            co_return std::nullopt;
        // The recorder may be destroyed during the wait, so everything after it uses this guarded
        // local and no member.
        QPointer<QMediaRecorder> recorder(_recorder.get());
        recorder->stop();
        // Testing the state before each wait matters: a stop that finishes at once has already
        // sent its signal, and waiting for another would hang.
        while (recorder && recorder->recorderState() != QMediaRecorder::StoppedState) {
            auto stateChanged = qCoro(recorder.data(), &QMediaRecorder::recorderStateChanged);
            co_await stateChanged;
        }
        if (!recorder || recorder->error() != QMediaRecorder::NoError)
            co_return std::nullopt;
        const QUrl location = recorder->actualLocation();
        if (!location.isLocalFile())
            co_return std::nullopt;
        // Named: g++ 12 destroys the converted temporary of a co_return twice.
        std::optional<QString> written = location.toLocalFile();
        co_return written;
    }

    // Stops first so that the recorder is done with the file before it is removed. When stop()
    // gives no path, nothing is deleted.
    QCoro::Task<void> cancel() override
    {
        QCoro::Task<std::optional<QString>> stopping = stop();
        const std::optional<QString> written = co_await stopping;
        if (written)
            QFile::remove(*written);
    }

private:
    // Members are destroyed in reverse order, so the session goes before the recorder and input it
    // points to.
    std::unique_ptr<QAudioInput> _input;
    std::unique_ptr<QMediaRecorder> _recorder;
    std::unique_ptr<QMediaCaptureSession> _session;
};

} // namespace

std::shared_ptr<PlatformAudioRecorder> createQtAudioRecorder()
{
    return std::make_shared<QtAudioRecorder>();
}

} // namespace vantrel::host
