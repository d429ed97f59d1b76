#include "platform/reusable_buffers.h"

#include <QMutex>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <malloc.h>
#include <mutex>
#include <vector>

namespace vantrel {

namespace {

// Smaller arrays come from the allocator's own free lists.
constexpr qsizetype smallestKept = 1024 * 1024;
// Two cover a chunk in flight beside the one being prepared.
constexpr std::size_t mostKept = 2;

// Enough for the largest chunk in flight and the one being prepared.
constexpr int keptFreeBytes = 32 * 1024 * 1024;

QMutex keptLock;
std::vector<QByteArray> kept;

// Free memory past this is handed back; the check waits this long for the
// work that freed it to end.
constexpr std::size_t mostFreeBytes = 2 * std::size_t(keptFreeBytes);
constexpr std::chrono::milliseconds releaseDelay{500};
std::atomic_bool releasePending = false;

} // namespace

QByteArray takeBuffer(qsizetype size)
{
    if (size >= smallestKept) {
        const QMutexLocker locker(&keptLock);
        const auto fits = std::find_if(kept.begin(), kept.end(), [size](const QByteArray &buffer) {
            return buffer.capacity() >= size;
        });
        if (fits != kept.end()) {
            QByteArray buffer = std::move(*fits);
            kept.erase(fits);
            buffer.resize(size);
            return buffer;
        }
    }
    return QByteArray(size, Qt::Uninitialized);
}

void giveBackBuffer(QByteArray buffer)
{
    if (buffer.capacity() < smallestKept || !buffer.isDetached())
        return;
    const QMutexLocker locker(&keptLock);
    if (kept.size() < mostKept) {
        kept.push_back(std::move(buffer));
        return;
    }
    // Chunks grow as a transfer goes well: the first small ones must not
    // hold the places the full-size ones need, or every large chunk is
    // allocated (and faulted in) afresh.
    const auto smallest =
        std::min_element(kept.begin(), kept.end(), [](const QByteArray &a, const QByteArray &b) {
            return a.capacity() < b.capacity();
        });
    if (smallest->capacity() < buffer.capacity())
        *smallest = std::move(buffer);
}

void keepFreedMemoryForReuse()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A fixed mapping threshold also keeps chunk buffers on the heap
        // rather than mapped and unmapped per chunk.
        mallopt(M_MMAP_THRESHOLD, keptFreeBytes);
        mallopt(M_TRIM_THRESHOLD, keptFreeBytes);
    });
}

void releaseFreedMemorySoon()
{
    if (releasePending.exchange(true))
        return;
    QTimer::singleShot(releaseDelay, [] {
        releasePending = false;
#ifdef __GLIBC__
        // The main arena is the event loop's; trimming covers every arena.
        if (mallinfo2().fordblks > mostFreeBytes)
            malloc_trim(0);
#endif
    });
}

} // namespace vantrel
