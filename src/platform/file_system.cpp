#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vantrel {

namespace {

#ifndef Q_OS_WIN
// Forces replaced records to disk on a thread of its own, a batch at a time
// (what was replaced within 50 ms of the first record of a batch):
// each sync waits for the disk, and on the shared thread pool a stream of
// them held back the chunk writes and digests queued behind. Paths are synced
// by name when their batch comes: whatever replaced a record meanwhile is
// synced instead, and a record already removed (that of a small file that
// finished meanwhile) costs no sync at all.
class RecordSyncer
{
public:
    // Never destroyed: records may still wait when the process ends, and what
    // is renamed into place survives that anyway.
    static RecordSyncer &instance()
    {
        static RecordSyncer *const syncer = new RecordSyncer;
        return *syncer;
    }

    void add(QByteArray path)
    {
        bool first = false;
        {
            const std::lock_guard lock(_mutex);
            first = _pending.empty();
            _pending.push_back(std::move(path));
        }
        // The thread takes everything pending when it wakes: one wake-up per
        // batch, not one per record.
        if (first)
            _wake.notify_one();
    }

private:
    RecordSyncer()
    {
        std::thread([this] { run(); }).detach();
    }

    [[noreturn]] void run()
    {
        std::vector<QByteArray> batch;
        for (;;) {
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return !_pending.empty(); });
            }
            // The records of the next moments join this batch, and those
            // already removed by then (of files that finished) need no sync.
            std::this_thread::sleep_for(gatherTime);
            {
                const std::lock_guard lock(_mutex);
                batch.swap(_pending);
            }
            std::sort(batch.begin(), batch.end());
            batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
            for (std::size_t first = 0; first < batch.size(); first += maxOpenAtOnce)
                syncTogether(batch.data() + first, std::min(maxOpenAtOnce, batch.size() - first));
            batch.clear();
        }
    }

    // Group commit: the writes of every record are started first, so the
    // first sync commits the file system's journal for all of them and the
    // others find their records already on disk. Syncing one after another
    // cost a journal commit per record, as many as the files received.
    static void syncTogether(const QByteArray *paths, std::size_t count)
    {
        std::vector<int> opened;
        opened.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = ::open(paths[i].constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
#ifdef Q_OS_LINUX
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
            opened.push_back(fd);
        }
        for (const int fd : opened) {
            ::fdatasync(fd);
            ::close(fd);
        }
    }

    static constexpr std::size_t maxOpenAtOnce = 256;
    static constexpr std::chrono::milliseconds gatherTime{50};

    std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<QByteArray> _pending;
};
#else
class RecordSyncer
{
public:
    static RecordSyncer &instance()
    {
        static RecordSyncer syncer;
        return syncer;
    }
    void add(QByteArray path)
    {
        QThreadPool::globalInstance()->start([path = QFile::decodeName(path)] {
            QFile written(path);
            if (written.open(QIODevice::ReadOnly))
                _commit(written.handle());
        });
    }
};
#endif

} // namespace

FileSystemError::FileSystemError(const QString &text, const QString &path)
    : VantrelError(text), _path(path)
{
}

void ensureDirectory(const QString &path)
{
    if (!QDir().mkpath(path))
        throw FileSystemError(QStringLiteral("Cannot create folder."), path);
}

void writeFileAtomically(const QString &path, const QByteArray &contents)
{
    ensureDirectory(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError(QStringLiteral("Cannot write file: ") + file.errorString(), path);
    if (file.write(contents) != contents.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileSystemError(QStringLiteral("Cannot write file: ") + reason, path);
    }
    if (!file.commit())
        throw FileSystemError(QStringLiteral("Cannot write file: ") + file.errorString(), path);
}

#ifndef Q_OS_WIN
namespace {

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

bool writeAll(int fd, const QByteArray &contents)
{
    const char *next = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

} // namespace
#endif

void replaceFileSoonSynced(const QString &path, const QByteArray &contents)
{
    const QString folder = QFileInfo(path).absolutePath();
#ifndef Q_OS_WIN
    // Straight system calls: a record is written for every received file,
    // and a temporary file object cost twice the calls. The folder is made
    // only when the first attempt finds it missing.
    const QByteArray target = QFile::encodeName(path);
    const QByteArray stem = QFile::encodeName(folder) + "/.replacing-";
    bool folderMade = false;
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        // Named apart from the record: its own name may already be as long
        // as a name can be.
        temporary = stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            break;
        const int error = errno;
        if (error == ENOENT && !folderMade) {
            ensureDirectory(folder);
            folderMade = true;
        } else if (error != EEXIST || attempt >= 16) {
            throw FileSystemError(QStringLiteral("Cannot write file: ") + systemErrorText(error),
                                  path);
        }
    }
    const bool written = writeAll(fd, contents);
    const int writeError = errno;
    if (::close(fd) != 0 || !written || ::rename(temporary.constData(), target.constData()) != 0) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.constData());
        throw FileSystemError(QStringLiteral("Cannot write file: ") + systemErrorText(error), path);
    }
#else
    ensureDirectory(folder);
    QTemporaryFile file(folder + QStringLiteral("/.replacing-XXXXXX"));
    if (!file.open())
        throw FileSystemError(QStringLiteral("Cannot write file: ") + file.errorString(), path);
    if (file.write(contents) != contents.size() || !file.flush())
        throw FileSystemError(QStringLiteral("Cannot write file: ") + file.errorString(), path);
    std::error_code error;
    std::filesystem::rename(file.fileName().toStdU16String(), path.toStdU16String(), error);
    if (error)
        throw FileSystemError(QStringLiteral("Cannot write file: ") +
                                  QString::fromLocal8Bit(error.message().c_str()),
                              path);
    file.setAutoRemove(false);
#endif
    RecordSyncer::instance().add(QFile::encodeName(path));
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Cannot read file: ") + file.errorString(), path);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(QStringLiteral("Cannot read file: ") + file.errorString(), path);
    return data;
}

bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

namespace {

void collectFiles(const QString &folder, QSet<QString> &visited, QStringList &files)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    if (!info.isReadable() || !info.isExecutable())
        throw FileSystemError(QStringLiteral("Cannot read folder ") + folder, folder);
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            collectFiles(entry.filePath(), visited, files);
        } else if (entry.isFile()) {
            if (!entry.isReadable())
                throw FileSystemError(QStringLiteral("Cannot read file ") + entry.filePath(),
                                      entry.filePath());
            files.append(entry.filePath());
        }
    }
}

} // namespace

QStringList filesUnderFolder(const QString &folder)
{
    QSet<QString> visited;
    QStringList files;
    collectFiles(folder, visited, files);
    return files;
}

QStringList sortedFilesUnderFolder(const QString &folder)
{
    QStringList files = filesUnderFolder(folder);
    files.sort(Qt::CaseSensitive);
    return files;
}

QString unusedFilePath(const QString &folder, const QString &name,
                       const file_names::Numbering &numbering,
                       const std::function<bool(const QString &)> &alsoTaken)
{
    const QDir dir(folder);
    const auto taken = [&](const QString &candidate) {
        const QString path = dir.filePath(candidate);
        return entryExists(path) || (alsoTaken && alsoTaken(path));
    };
    return dir.filePath(file_names::unusedName(name, taken, numbering));
}

} // namespace vantrel
