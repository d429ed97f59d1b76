/*
 * Converts the completion record to and from JSON, and answers two separate questions about it.
 * matches() compares a transfer with the stored values without looking at the disk, while
 * destinationExists() looks at the disk without comparing the transfer. A caller that needs both
 * facts has to ask both.
 */
#include "infrastructure/nearby/offline_completed_receipt.h"

#include "infrastructure/nearby/offline_record_reading.h"
#include "platform/iso_time.h"
#include "platform/json.h"

#include <QFileInfo>

namespace vantrel {

using namespace offline_records;

OfflineCompletedReceipt OfflineCompletedReceipt::fromJson(const Json &json)
{
    requireObject(json, "offline completed receipt");
    OfflineCompletedReceipt receipt;
    receipt.taskId = readStringOr(json, "taskId");
    receipt.deviceId = readStringOr(json, "deviceId");
    receipt.fileName = readStringOr(json, "fileName");
    // Falls back to 0, which destinationExists() would then compare with the file's length.
    receipt.totalBytes = integer(json, "totalBytes").value_or(0);
    receipt.checksumAlgorithm = readStringOr(json, "checksumAlgorithm", QStringLiteral("sha256"));
    receipt.checksum = readOptionalString(json, "checksum");
    receipt.destinationPath = readStringOr(json, "destinationPath");
    receipt.completedAt = time(json, "completedAt");
    return receipt;
}

Json OfflineCompletedReceipt::toJson() const
{
    Json json = Json::object();
    json["taskId"] = taskId;
    json["deviceId"] = deviceId;
    json["fileName"] = fileName;
    json["totalBytes"] = totalBytes;
    json["checksumAlgorithm"] = checksumAlgorithm;
    json["checksum"] = checksum ? Json(*checksum) : Json(nullptr);
    json["destinationPath"] = destinationPath;
    json["completedAt"] = formatIso8601(completedAt);
    return json;
}

// Besides the six equal values, the record must name a destination; one without a path matches
// nothing, even if all else agrees.
bool OfflineCompletedReceipt::matches(const std::optional<QString> &checksum_,
                                      const QString &checksumAlgorithm_, const QString &deviceId_,
                                      const QString &fileName_, const QString &taskId_,
                                      qint64 totalBytes_) const
{
    return taskId == taskId_ && deviceId == deviceId_ && fileName == fileName_ &&
           totalBytes == totalBytes_ && sameChecksum(checksum, checksum_) &&
           checksumAlgorithm == checksumAlgorithm_ && !destinationPath.isEmpty();
}

// Compares the length only and does not compute the checksum again. For a record of 5000 bytes, a
// file of 4096 gives false, and so does a folder. A record of 0 bytes is satisfied by an empty
// file.
bool OfflineCompletedReceipt::destinationExists() const
{
    if (destinationPath.isEmpty())
        return false;
    // Built anew on each call, so a file deleted or changed since the last call is noticed.
    const QFileInfo info(destinationPath);
    return info.isFile() && info.size() == totalBytes;
}

} // namespace vantrel
