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
    // Whether the microphone may be used, asking the user where the platform
    // has such a permission; desktops without one answer yes.
    virtual QCoro::Task<bool> requestPermission() { co_return true; }
    // Starts recording into `path`; throws when no recording can start. The
    // format follows the extension: ".m4a" is AAC-LC at 64000 bit/s, 44100 Hz,
    // one channel, with no gain control, echo cancellation or noise suppression.
    virtual QCoro::Task<void> start(QString path) = 0;
    // Ends the recording; gives the file written, none when nothing was.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Ends the recording without keeping it: what was written is removed.
    virtual QCoro::Task<void> cancel() = 0;
};

} // namespace vantrel
