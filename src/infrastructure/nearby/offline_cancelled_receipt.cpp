/*
 * Converts the cancellation record to and from JSON and decides whether a transfer is the one it
 * was written for. toJson and fromJson use the same key names, so a renamed key must change in
 * both. Reading fills gaps with defaults where it can.
 */
#include "infrastructure/nearby/offline_cancelled_receipt.h"

#include "infrastructure/nearby/offline_record_reading.h"
#include "platform/iso_time.h"
#include "platform/json.h"

namespace vantrel {

using namespace offline_records;

OfflineCancelledReceipt OfflineCancelledReceipt::fromJson(const Json &json)
{
    requireObject(json, "offline cancelled receipt");
    OfflineCancelledReceipt receipt;
    receipt.taskId = readStringOr(json, "taskId");
    receipt.deviceId = readStringOr(json, "deviceId");
    receipt.fileName = readStringOr(json, "fileName");
    // A size that integer() cannot supply becomes 0, so matches() then accepts only a transfer of
    // 0 bytes.
    receipt.totalBytes = integer(json, "totalBytes").value_or(0);
    // The fallback equals the field's default in the header; keep the two alike.
    receipt.checksumAlgorithm = readStringOr(json, "checksumAlgorithm", QStringLiteral("sha256"));
    receipt.checksum = readOptionalString(json, "checksum");
    receipt.receivedBytes = integer(json, "receivedBytes").value_or(0);
    receipt.cancelledAt = time(json, "cancelledAt");
    return receipt;
}

Json OfflineCancelledReceipt::toJson() const
{
    Json json = Json::object();
    json["taskId"] = taskId;
    json["deviceId"] = deviceId;
    json["fileName"] = fileName;
    json["totalBytes"] = totalBytes;
    json["checksumAlgorithm"] = checksumAlgorithm;
    // The key is written even without a checksum, as an explicit null.
    json["checksum"] = checksum ? Json(*checksum) : Json(nullptr);
    json["receivedBytes"] = receivedBytes;
    json["cancelledAt"] = formatIso8601(cancelledAt);
    return json;
}

// All six values must agree: a record of 1000 bytes does not match an offer of 1001. The received
// count and the time are not compared, as they describe the cancellation and not the transfer. The
// algorithm name is compared with case.
bool OfflineCancelledReceipt::matches(const std::optional<QString> &checksum_,
                                      const QString &checksumAlgorithm_, const QString &deviceId_,
                                      const QString &fileName_, const QString &taskId_,
                                      qint64 totalBytes_) const
{
    return taskId == taskId_ && deviceId == deviceId_ && fileName == fileName_ &&
           totalBytes == totalBytes_ && sameChecksum(checksum, checksum_) &&
           checksumAlgorithm == checksumAlgorithm_;
}

} // namespace vantrel
