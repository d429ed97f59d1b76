/*
 * Passes each request to a latest-value writer, whose callback runs replace(): preparation on the
 * event loop, then bytes and file on the thread pool. The future of the current pool job is shared
 * with finish(), which waits for it and writes what is still pending on the calling thread.
 */
#include "platform/background_file_writer.h"

#include "platform/file_system.h"
#include "platform/logging.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace vantrel {

// The callback reads `_path` and `_running`, so both must stay declared before `_writer`. It
// captures copies, not `this`.
BackgroundFileWriter::BackgroundFileWriter(QString path)
    : _path(std::move(path)), _running(std::make_shared<QFuture<std::exception_ptr>>()),
      _writer([path = _path, running = _running](Prepare prepare) {
          return replace(path, running, std::move(prepare));
      })
{
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    finish();
}

QCoro::Task<void> BackgroundFileWriter::write(Prepare prepare)
{
    return _writer.save(std::move(prepare));
}

QCoro::Task<void> BackgroundFileWriter::replace(QString path, Running running, Prepare prepare)
{
    *running = QtConcurrent::run([path, contents = prepare()]() -> std::exception_ptr {
        // The exception travels as a plain result, since QtConcurrent would replace one not
        // derived from QException with QUnhandledException.
        try {
            writeFileAtomically(path, contents());
            return {};
        } catch (...) {
            return std::current_exception();
        }
    });
    QFuture<std::exception_ptr> writing = *running;
    const std::exception_ptr error = co_await writing;
    if (error)
        std::rethrow_exception(error);
}

void BackgroundFileWriter::finish()
{
    // Waiting comes first: otherwise the older pool job could finish after the newer pending
    // content and overwrite it.
    _running->waitForFinished();
    auto pending = _writer.takePending();
    if (!pending)
        return;
    try {
        // The first call prepares on this thread, the second makes the bytes.
        writeFileAtomically(_path, pending->value()());
        pending->done.complete();
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote() << "last write failed: error=" << errorText(error);
        pending->done.completeError(std::current_exception());
    }
}

} // namespace vantrel
