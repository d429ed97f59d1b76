/*
 * Converts the record of an unfinished transfer to and from JSON and checks whether a transfer
 * belongs to it. The small helpers keep optional values apart from present ones: absent ones are
 * written as null and read back as absent. The batch and folder fields are carried along but take
 * no part in matching.
 */
#include "infrastructure/nearby/offline_partial_record.h"

#include "infrastructure/nearby/offline_record_reading.h"
#include "platform/iso_time.h"
#include "platform/json.h"

namespace vantrel {

using namespace offline_records;

namespace {

// The range is checked before narrowing. With a 32-bit int, 3000000000 gives nullopt, where a
// plain cast would give -1294967296. Negative values within range pass, so callers must check the
// sign themselves.
std::optional<int> optionalSmallInt(const Json &json, std::string_view key)
{
    const auto value = integer(json, key);
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// An empty text stays an empty string; null stands for a missing value alone.
Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json intOrNull(const std::optional<int> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

OfflinePartialRecord OfflinePartialRecord::fromJson(const Json &json)
{
    requireObject(json, "offline partial record");
    OfflinePartialRecord record;
    record.taskId = readStringOr(json, "taskId");
    record.deviceId = readStringOr(json, "deviceId");
    record.fileName = readStringOr(json, "fileName");
    record.totalBytes = integer(json, "totalBytes").value_or(0);
    record.checksumAlgorithm = readStringOr(json, "checksumAlgorithm", QStringLiteral("sha256"));
    record.checksum = readOptionalString(json, "checksum");
    record.createdAt = time(json, "createdAt");
    record.destinationPath = readStringOr(json, "destinationPath");
    // An absent optional never equals a text, so a record without this key is read as a file, as
    // is one with any value other than "folder".
    record.itemKind = readOptionalString(json, "itemKind") == QStringLiteral("folder")
                          ? FileTransferItemKind::folder
                          : FileTransferItemKind::file;
    record.batchId = readOptionalString(json, "batchId");
    // Index and size are read independently: one may be present without the other, and nothing
    // here checks that the index lies within the size.
    record.batchIndex = optionalSmallInt(json, "batchIndex");
    record.batchSize = optionalSmallInt(json, "batchSize");
    record.relativePath = readOptionalString(json, "relativePath");
    record.rootName = readOptionalString(json, "rootName");
    return record;
}

Json OfflinePartialRecord::toJson() const
{
    Json json = Json::object();
    json["taskId"] = taskId;
    json["deviceId"] = deviceId;
    json["fileName"] = fileName;
    json["totalBytes"] = totalBytes;
    json["checksumAlgorithm"] = checksumAlgorithm;
    json["checksum"] = textOrNull(checksum);
    json["createdAt"] = formatIso8601(createdAt);
    json["destinationPath"] = destinationPath;
    // fromJson looks for the exact text "folder", so the wire name of that kind must stay the same
    // or stored folder items would be read back as files.
    json["itemKind"] = toWire(itemKind);
    json["batchId"] = textOrNull(batchId);
    json["batchIndex"] = intOrNull(batchIndex);
    json["batchSize"] = intOrNull(batchSize);
    json["relativePath"] = textOrNull(relativePath);
    json["rootName"] = textOrNull(rootName);
    return json;
}

// A record without a destination path matches nothing. Item kind, batch fields, relative path and
// root name are ignored, so an offer that differs only in those still matches.
bool OfflinePartialRecord::matches(const std::optional<QString> &checksum_,
                                   const QString &checksumAlgorithm_, const QString &deviceId_,
                                   const QString &fileName_, const QString &taskId_,
                                   qint64 totalBytes_) const
{
    return taskId == taskId_ && deviceId == deviceId_ && fileName == fileName_ &&
           totalBytes == totalBytes_ && sameChecksum(checksum, checksum_) &&
           checksumAlgorithm == checksumAlgorithm_ && !destinationPath.isEmpty();
}

} // namespace vantrel
