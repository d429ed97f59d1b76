// The pause, resume and cancel handle of one outgoing transfer. The sender
// awaits `checkpoint` before every chunk and at every wait; a pause is local
// to the sender, and a cancel is final.
#pragma once

#include "platform/async.h"

#include <optional>

namespace vantrel {

class FileTransferControl
{
public:
    bool isPaused() const { return _paused; }
    bool isCancelled() const { return _cancelled; }

    // Returns at once while running, waits while paused, and throws
    // FileTransferCancelledError once cancelled.
    QCoro::Task<void> checkpoint();
    void pause();
    void resume();
    void cancel();

private:
    bool _paused = false;
    bool _cancelled = false;
    std::optional<Completer<void>> _resumeSignal;
};

} // namespace vantrel
