/*
 * Turns the transfer enumerations into their text names and back. Status goes through one name
 * table used in both directions, while the two-valued enumerations compare against a single name
 * and give the other value for the rest.
 */
#include "domain/core/file_transfer_enums.h"

#include <array>
#include <cstddef>

namespace vantrel {

namespace {

// Must follow the order of FileTransferStatus, because the enum's number is the index:
// transferring is 3 and so is its name. A new status needs its name at the same position and a
// larger array size, or toWire would read past the end.
constexpr std::array<const char16_t *, 9> statusNames{
    u"queued",    u"waitingForReceiver", u"awaitingDecision", u"transferring", u"paused",
    u"cancelled", u"completed",          u"rejected",         u"failed",
};

} // namespace

QString toWire(FileTransferDirection direction)
{
    return direction == FileTransferDirection::receive ? QStringLiteral("receive")
                                                       : QStringLiteral("send");
}

QString toWire(FileTransferStatus status)
{
    return QString::fromUtf16(statusNames[static_cast<std::size_t>(status)]);
}

QString toWire(FileTransferItemKind kind)
{
    return kind == FileTransferItemKind::folder ? QStringLiteral("folder") : QStringLiteral("file");
}

QString toWire(FileTransferSecurityMode mode)
{
    return mode == FileTransferSecurityMode::fastLan ? QStringLiteral("fastLan")
                                                     : QStringLiteral("secure");
}

FileTransferDirection fileTransferDirectionFromWire(QStringView text)
{
    return text == u"receive" ? FileTransferDirection::receive : FileTransferDirection::send;
}

FileTransferStatus fileTransferStatusFromWire(QStringView text)
{
    for (std::size_t i = 0; i < statusNames.size(); ++i) {
        if (text == QStringView(statusNames[i]))
            return static_cast<FileTransferStatus>(i);
    }
    // The fallback does not count as ended under isEnded, so a task with an unknown status still
    // looks open.
    return FileTransferStatus::waitingForReceiver;
}

FileTransferItemKind fileTransferItemKindFromWire(QStringView text)
{
    return text == u"folder" ? FileTransferItemKind::folder : FileTransferItemKind::file;
}

FileTransferSecurityMode fileTransferSecurityModeFromWire(QStringView text)
{
    return text == u"fastLan" ? FileTransferSecurityMode::fastLan
                              : FileTransferSecurityMode::secure;
}

bool isEnded(FileTransferStatus status)
{
    return status == FileTransferStatus::completed || status == FileTransferStatus::failed ||
           status == FileTransferStatus::rejected || status == FileTransferStatus::cancelled;
}

} // namespace vantrel
