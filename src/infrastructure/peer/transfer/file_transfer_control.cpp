/*
 * Holds a send at its checkpoints: a pause arms a one-shot signal that waiting checkpoints await,
 * and a resume or a cancel takes that signal away and fires it.
 */
#include "infrastructure/peer/transfer/file_transfer_control.h"

#include "infrastructure/peer/transfer/file_transfer_errors.h"

namespace vantrel {

QCoro::Task<void> FileTransferControl::checkpoint()
{
    for (;;) {
        if (_cancelled)
            throw FileTransferCancelledError();
        if (!_paused || !_resumeSignal)
            co_return;
        // A copy, because resume empties the member while this waits. The loop then looks again,
        // as a cancel or a new pause may have come.
        const Completer<void> signal = *_resumeSignal;
        co_await signal;
    }
}

void FileTransferControl::pause()
{
    if (_cancelled || _paused)
        return;
    _paused = true;
    _resumeSignal.emplace();
}

void FileTransferControl::resume()
{
    if (!_paused)
        return;
    _paused = false;
    auto signal = std::move(_resumeSignal);
    _resumeSignal.reset();
    if (signal)
        signal->complete();
}

void FileTransferControl::cancel()
{
    if (_cancelled)
        return;
    _cancelled = true;
    // Wakes a paused send, whose checkpoint then sees the flag set above and throws.
    resume();
}

} // namespace vantrel
