// The enumerations of a file transfer task. Each travels by its value name;
// a text that names no value reads as the documented fallback.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrel {

enum class FileTransferDirection
{
    send,
    receive,
};

enum class FileTransferStatus
{
    queued,
    waitingForReceiver,
    awaitingDecision,
    transferring,
    paused,
    cancelled,
    completed,
    rejected,
    failed,
};

enum class FileTransferItemKind
{
    file,
    folder,
};

enum class FileTransferSecurityMode
{
    secure,
    fastLan,
};

QString toWire(FileTransferDirection direction);
QString toWire(FileTransferStatus status);
QString toWire(FileTransferItemKind kind);
QString toWire(FileTransferSecurityMode mode);

// "receive" gives receive; anything else send.
FileTransferDirection fileTransferDirectionFromWire(QStringView text);
// Any text that names no status gives waitingForReceiver.
FileTransferStatus fileTransferStatusFromWire(QStringView text);
// "folder" gives folder; anything else file.
FileTransferItemKind fileTransferItemKindFromWire(QStringView text);
// "fastLan" gives fastLan; anything else secure.
FileTransferSecurityMode fileTransferSecurityModeFromWire(QStringView text);

// Completed, failed, rejected or cancelled.
bool isEnded(FileTransferStatus status);

} // namespace vantrel
