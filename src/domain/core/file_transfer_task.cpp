/*
 * Converts a transfer task to and from JSON, makes changed copies of it and derives answers from
 * it: whether a send can be repeated, which device to reach, how far it has come and its place in
 * a batch. Reading and writing use the same keys, so a field added to one must be added to the
 * other. The derived answers are computed from the stored fields on each call, so they follow
 * whatever copyWith changed.
 */
#include "domain/core/file_transfer_task.h"

#include "domain/core/record_json.h"
#include "platform/json.h"
#include "platform/secure_random.h"

#include <algorithm>

namespace vantrel {

// Fields read without an optional reader must be in the record. The others may be missing and then
// stay unset or take a default, so a record that lacks them still loads.
FileTransferTask FileTransferTask::fromJson(const Json &json)
{
    requireObject(json, "transfer");
    FileTransferTask task;
    task.id = readString(json, "id");
    task.direction = fileTransferDirectionFromWire(readString(json, "direction"));
    task.deviceId = readString(json, "deviceId");
    task.deviceName = readString(json, "deviceName");
    task.fileName = readString(json, "fileName");
    task.totalBytes = readInt(json, "totalBytes");
    task.transferredBytes = readInt(json, "transferredBytes");
    task.status = fileTransferStatusFromWire(readString(json, "status"));
    task.createdAt = readDateTime(json, "createdAt");
    task.localPath = readOptionalString(json, "localPath");
    task.errorMessage = readOptionalString(json, "errorMessage");
    task.groupId = readOptionalString(json, "groupId");
    task.groupName = readOptionalString(json, "groupName");
    task.devicePlatform = readOptionalString(json, "devicePlatform");
    task.remoteHost = readOptionalString(json, "remoteHost");
    task.remotePort = readOptionalInt32(json, "remotePort");
    task.remotePublicKey = readOptionalString(json, "remotePublicKey");
    task.remoteScheme = readOptionalString(json, "remoteScheme");
    // Left unset when the record has no kind, rather than set to a default one.
    if (const auto kind = readOptionalString(json, "messageKind"))
        task.messageKind = messageKindFromWire(*kind);
    task.imageNote = readOptionalString(json, "imageNote");
    task.itemKind =
        fileTransferItemKindFromWire(readOptionalString(json, "itemKind").value_or(QString()));
    task.batchId = readOptionalString(json, "batchId");
    task.batchIndex = readOptionalInt32(json, "batchIndex");
    task.batchSize = readOptionalInt32(json, "batchSize");
    task.relativePath = readOptionalString(json, "relativePath");
    task.rootName = readOptionalString(json, "rootName");
    // A record without a mode reads as secure, since only the exact text fastLan selects the
    // other.
    task.securityMode = fileTransferSecurityModeFromWire(
        readOptionalString(json, "securityMode").value_or(QString()));
    task.resumedBytes = readOptionalInt(json, "resumedBytes").value_or(0);
    task.speedBytesPerSecond = readOptionalInt(json, "speedBytesPerSecond").value_or(0);
    task.groupMembers = GroupMember::listFromJson(json, "groupMembers");
    return task;
}

Json FileTransferTask::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["direction"] = toWire(direction);
    json["deviceId"] = deviceId;
    json["deviceName"] = deviceName;
    json["fileName"] = fileName;
    json["totalBytes"] = totalBytes;
    json["transferredBytes"] = transferredBytes;
    json["status"] = toWire(status);
    json["createdAt"] = createdAt;
    json["localPath"] = nullableJson(localPath);
    json["errorMessage"] = nullableJson(errorMessage);
    json["groupId"] = nullableJson(groupId);
    json["groupName"] = nullableJson(groupName);
    json["devicePlatform"] = nullableJson(devicePlatform);
    json["remoteHost"] = nullableJson(remoteHost);
    json["remotePort"] = nullableJson(remotePort);
    json["remotePublicKey"] = nullableJson(remotePublicKey);
    json["remoteScheme"] = nullableJson(remoteScheme);
    // The kind has to go through toWire first, so the null case is written out here instead of
    // using nullableJson.
    json["messageKind"] = messageKind ? Json(toWire(*messageKind)) : Json(nullptr);
    json["imageNote"] = nullableJson(imageNote);
    json["itemKind"] = toWire(itemKind);
    json["batchId"] = nullableJson(batchId);
    json["batchIndex"] = nullableJson(batchIndex);
    json["batchSize"] = nullableJson(batchSize);
    json["relativePath"] = nullableJson(relativePath);
    json["rootName"] = nullableJson(rootName);
    json["securityMode"] = toWire(securityMode);
    json["resumedBytes"] = resumedBytes;
    json["speedBytesPerSecond"] = speedBytesPerSecond;
    json["groupMembers"] = GroupMember::listToJson(groupMembers);
    return json;
}

QString FileTransferTask::newId()
{
    return randomHex(12);
}

// An unset change keeps the current value, so an optional field such as localPath can be replaced
// here but not emptied; only the error message has a flag for that.
FileTransferTask FileTransferTask::copyWith(const Changes &changes) const
{
    FileTransferTask copy = *this;
    if (changes.deviceName)
        copy.deviceName = *changes.deviceName;
    if (changes.devicePlatform)
        copy.devicePlatform = changes.devicePlatform;
    if (changes.errorMessage)
        copy.errorMessage = changes.errorMessage;
    if (changes.fileName)
        copy.fileName = *changes.fileName;
    if (changes.localPath)
        copy.localPath = changes.localPath;
    if (changes.remoteHost)
        copy.remoteHost = changes.remoteHost;
    if (changes.remotePort)
        copy.remotePort = changes.remotePort;
    if (changes.remotePublicKey)
        copy.remotePublicKey = changes.remotePublicKey;
    if (changes.remoteScheme)
        copy.remoteScheme = changes.remoteScheme;
    if (changes.resumedBytes)
        copy.resumedBytes = *changes.resumedBytes;
    if (changes.speedBytesPerSecond)
        copy.speedBytesPerSecond = *changes.speedBytesPerSecond;
    if (changes.status)
        copy.status = *changes.status;
    if (changes.totalBytes)
        copy.totalBytes = *changes.totalBytes;
    if (changes.transferredBytes)
        copy.transferredBytes = *changes.transferredBytes;
    // Runs after the new message is copied, so clearError wins when both are given.
    if (changes.clearError)
        copy.errorMessage.reset();
    return copy;
}

bool FileTransferTask::canRetrySend() const
{
    if (direction != FileTransferDirection::send)
        return false;
    // Cancelled and completed sends are refused, as are those still queued, waiting or running.
    if (status != FileTransferStatus::failed && status != FileTransferStatus::rejected &&
        status != FileTransferStatus::paused) {
        return false;
    }
    if (!localPath)
        return false;
    // A nearby task passes without host, port or key; remoteDevice() still gives nothing if one of
    // those is missing.
    if (remoteScheme == QString::fromUtf16(offlineNearbyScheme))
        return true;
    // Tests presence only; the same three fields are what remoteDevice() needs.
    return remoteHost && remotePort && remotePublicKey;
}

std::optional<RemoteDevice> FileTransferTask::remoteDevice() const
{
    if (!remoteHost || !remotePort || !remotePublicKey)
        return std::nullopt;
    // A task with no recorded scheme falls back to httpScheme, and one with no platform to
    // "unknown".
    RemoteDevice device;
    device.id = deviceId;
    device.name = deviceName;
    device.platform = devicePlatform.value_or(QStringLiteral("unknown"));
    device.host = *remoteHost;
    device.port = *remotePort;
    device.publicKey = *remotePublicKey;
    device.version = 2;
    device.scheme = remoteScheme.value_or(QString::fromUtf16(httpScheme));
    return device;
}

std::optional<double> FileTransferTask::progress() const
{
    // A total of zero or less has no meaningful fraction, and the test also prevents a division by
    // zero.
    if (totalBytes <= 0)
        return std::nullopt;
    // The casts keep the fraction that whole-number division would lose: 50 of 200 gives 0.25.
    // Going over the total, as with 250 of 200, is held at 1.0.
    return std::clamp(double(transferredBytes) / double(totalBytes), 0.0, 1.0);
}

// Index 2 of size 5 gives "2/5"; a batch of one gets no label.
std::optional<QString> FileTransferTask::batchPositionLabel() const
{
    if (!batchIndex || !batchSize || *batchSize <= 1)
        return std::nullopt;
    return QString(QString::number(*batchIndex) + u'/' + QString::number(*batchSize));
}

} // namespace vantrel
