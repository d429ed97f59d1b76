/*
 * Tells how far an accepted upload has come, whether a repeated offer means the same one, and how
 * fast it moves.
 */
#include "infrastructure/peer/transfer/accepted_upload.h"

#include <QFileInfo>
#include <cmath>

namespace vantrel {

qint64 AcceptedUpload::receivedBytes() const
{
    const QFileInfo info(destination);
    return info.isFile() ? info.size() : 0;
}

bool AcceptedUpload::matches(const std::optional<QString> &offeredChecksum, const QString &fileName,
                             const QString &senderId, qint64 totalBytes) const
{
    const auto lower = [](const std::optional<QString> &text) {
        return text ? std::optional<QString>(text->toLower()) : std::nullopt;
    };
    // Checksums match without regard to case; an absent one matches only another absent one.
    return task.deviceId == senderId && offerFileName == fileName &&
           task.totalBytes == totalBytes && lower(checksum) == lower(offeredChecksum);
}

qint64 AcceptedUpload::speedFor(qint64 received, const QDateTime &now)
{
    const qint64 elapsedMs = speedSampleAt.msecsTo(now);
    const qint64 newBytes = received - speedSampleBytes;
    // The old sample stays, so the next call measures over the longer span. 2,000,000 new bytes in
    // 500 ms give 4,000,000.
    if (elapsedMs <= 0 || newBytes <= 0)
        return task.speedBytesPerSecond;
    speedSampleAt = now;
    speedSampleBytes = received;
    return std::llround(double(newBytes) * 1000.0 / double(elapsedMs));
}

} // namespace vantrel
