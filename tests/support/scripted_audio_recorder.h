// An audio recorder that writes a few bytes in place of a microphone's sound,
// with a permission answer, a microphone or none, a start failure (a plain
// standard exception, as the host's recorder throws) and a gate that holds the
// start for as long as a test wants; it counts what it was asked.
#pragma once

#include "platform/async.h"
#include "platform/plugins/platform_audio_recorder.h"
#include "support/temp_folder.h"

#include <stdexcept>

namespace vantrel::test {

class ScriptedAudioRecorder : public PlatformAudioRecorder
{
public:
    bool permission = true;
    bool input = true;
    std::optional<QString> startFailure;
    // While set and not completed, start waits for it.
    std::optional<Completer<void>> startGate;
    QByteArray sound = QByteArray(4096, 'a');
    int starts = 0;
    int stops = 0;
    int cancels = 0;
    QString path;

    bool hasInput() const override { return input; }
    QCoro::Task<bool> requestPermission() override { co_return permission; }
    QCoro::Task<void> start(QString file) override
    {
        ++starts;
        if (startFailure)
            throw std::runtime_error(startFailure->toStdString());
        if (startGate) {
            Completer<void> gate = *startGate;
            co_await gate;
        }
        path = file;
        writeFile(path, sound);
    }
    QCoro::Task<std::optional<QString>> stop() override
    {
        ++stops;
        // Named: g++ 12 destroys the converted temporary of a co_return twice.
        std::optional<QString> written = path;
        co_return written;
    }
    QCoro::Task<void> cancel() override
    {
        ++cancels;
        QFile::remove(path);
        co_return;
    }
};

} // namespace vantrel::test
