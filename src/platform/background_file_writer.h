// One document on disk whose content keeps changing, replaced off the event
// loop. Its bytes are made and the file replaced (writeFileAtomically) on the
// thread pool, one write at a time; the requests made while one runs are
// merged into one next write of the newest content, so the file never goes
// back to older content and a long list costs the event loop nothing but its
// preparation.
#pragma once

#include "platform/latest_value_writer.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace vantrel {

class BackgroundFileWriter
{
public:
    // Makes the file's bytes on the thread pool: shares nothing with the event loop.
    using Contents = std::function<QByteArray()>;
    // Runs on the event loop when its write starts (values that must not be
    // read from two threads are read here) and gives the contents.
    using Prepare = std::function<Contents()>;

    explicit BackgroundFileWriter(QString path);
    // Everything requested is on disk when it returns (finish()).
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter &) = delete;
    BackgroundFileWriter &operator=(const BackgroundFileWriter &) = delete;

    const QString &path() const { return _path; }

    // Completes once these contents or newer ones are on disk, with the
    // error of the write that put them there.
    QCoro::Task<void> write(Prepare prepare);
    // Completes once every write requested before it has ended.
    QCoro::Task<void> flushed() { return _writer.idle(); }
    // Blocks until every write requested has ended, writing what still waits
    // on this thread: for when the event loop will not run again (quitting).
    // A failure is logged.
    void finish();

private:
    using Running = std::shared_ptr<QFuture<std::exception_ptr>>;
    static QCoro::Task<void> replace(QString path, Running running, Prepare prepare);

    QString _path;
    Running _running;
    LatestValueWriter<Prepare> _writer;
};

} // namespace vantrel
