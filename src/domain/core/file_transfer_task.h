// One file or folder item being sent or received, with everything needed to
// show, resume and retry it: the peer, sizes and progress, status, batch,
// group and security mode.
#pragma once

#include "domain/core/file_transfer_enums.h"
#include "domain/core/group_member.h"
#include "domain/core/message_kind.h"
#include "domain/core/remote_device.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

struct FileTransferTask
{
    QString id;
    FileTransferDirection direction = FileTransferDirection::send;
    QString deviceId;
    QString deviceName;
    QString fileName;
    qint64 totalBytes = 0;
    qint64 transferredBytes = 0;
    FileTransferStatus status = FileTransferStatus::queued;
    QDateTime createdAt;
    std::optional<QString> localPath;
    std::optional<QString> errorMessage;
    std::optional<QString> groupId;
    std::optional<QString> groupName;
    // "web" for a browser.
    std::optional<QString> devicePlatform;
    std::optional<QString> remoteHost;
    std::optional<int> remotePort;
    std::optional<QString> remotePublicKey;
    // "http", or "offline-nearby" for the nearby link.
    std::optional<QString> remoteScheme;
    // How the file is shown in the conversation.
    std::optional<MessageKind> messageKind;
    std::optional<QString> imageNote;
    FileTransferItemKind itemKind = FileTransferItemKind::file;
    std::optional<QString> batchId;
    // 1-based.
    std::optional<int> batchIndex;
    std::optional<int> batchSize;
    // Path of the item inside a sent folder, and that folder's name.
    std::optional<QString> relativePath;
    std::optional<QString> rootName;
    FileTransferSecurityMode securityMode = FileTransferSecurityMode::secure;
    // Bytes the receiver already held when the transfer resumed.
    qint64 resumedBytes = 0;
    qint64 speedBytesPerSecond = 0;
    QList<GroupMember> groupMembers;

    // Strict reader: required keys and value kinds are checked (FormatError).
    static FileTransferTask fromJson(const Json &json);
    // All 30 keys in order, absent values as null.
    Json toJson() const;
    // 12 secure-random bytes as 24 lowercase hexadecimal digits.
    static QString newId();

    struct Changes
    {
        std::optional<QString> deviceName;
        std::optional<QString> devicePlatform;
        std::optional<QString> errorMessage;
        std::optional<QString> fileName;
        std::optional<QString> localPath;
        std::optional<QString> remoteHost;
        std::optional<int> remotePort;
        std::optional<QString> remotePublicKey;
        std::optional<QString> remoteScheme;
        std::optional<qint64> resumedBytes;
        std::optional<qint64> speedBytesPerSecond;
        std::optional<FileTransferStatus> status;
        std::optional<qint64> totalBytes;
        std::optional<qint64> transferredBytes;
        // Drops the error message, whatever `errorMessage` says.
        bool clearError = false;
    };
    FileTransferTask copyWith(const Changes &changes) const;

    // A sent item that failed, was rejected or paused and still knows its file
    // and how to reach the peer.
    bool canRetrySend() const;
    // The peer to address again; nothing without host, port and key.
    std::optional<RemoteDevice> remoteDevice() const;
    // Transferred / total clamped to 0..1; nothing while the total is unknown.
    std::optional<double> progress() const;
    // "2/5" inside a batch of more than one item.
    std::optional<QString> batchPositionLabel() const;

    bool operator==(const FileTransferTask &) const = default;
};

} // namespace vantrel
