// The host's audio-recording plug-in: one recording at a time into a file.
#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class PlatformAudioRecorder
{
public:
    virtual ~PlatformAudioRecorder() = default;
    // Whether a microphone is there to record from.
    virtual bool hasInput() const = 0;
    // Starts recording into `path` (its format follows the extension); throws
    // when no recording can start.
    virtual QCoro::Task<void> start(QString path) = 0;
    // Ends the recording; gives the file written, none when nothing was.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
};

} // namespace vantrel
