// The dashboard's rules that need no widget: which messages and transfers
// belong to the open conversation, which launch files can be sent, and the
// short texts its panels share. Pure functions over the controller's records.
#pragma once

#include "domain/calls/lan_call_session.h"
#include "domain/core/file_send_target.h"
#include "domain/core/file_transfer_task.h"
#include "domain/core/group_conversation.h"
#include "domain/core/incoming_message.h"
#include "domain/core/remote_device.h"
#include "presentation/kit/icons.h"
#include "presentation/texts/transfer_strings.h"

#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

// The wide layout starts at this many logical pixels, inclusive.
inline constexpr qreal kWideLayoutWidth = 820;
inline bool isWideWidth(qreal width)
{
    return width >= kWideLayoutWidth;
}

// The open conversation: at most one of the two is set.
struct ConversationSelection
{
    std::optional<RemoteDevice> device;
    std::optional<GroupConversation> group;

    bool isEmpty() const { return !device && !group; }
    // The group's id, else the device's id.
    std::optional<QString> conversationId() const;
    // The group's name, else the device's name.
    std::optional<QString> title() const;
    // A file send to this conversation.
    FileSendTarget fileSendTarget(std::optional<QString> rootDirectory = std::nullopt) const;
};

// Looks the selection up again by id. A device that is no longer listed stays
// open with the record last seen of it, so its conversation can still be read
// and tell how its last send ended; only a blocked one closes. A group that is
// gone becomes none.
ConversationSelection resolveSelection(const ConversationSelection &selection,
                                       const QList<RemoteDevice> &devices,
                                       const QList<GroupConversation> &groups,
                                       const QStringList &blockedDeviceIds = {});

// The records of the open conversation, in their order; all of them when
// nothing is open.
QList<IncomingMessage> visibleMessages(const QList<IncomingMessage> &messages,
                                       const ConversationSelection &selection);
QList<FileTransferTask> visibleTransfers(const QList<FileTransferTask> &transfers,
                                         const ConversationSelection &selection);
// "<batch id>|receive|direct" or "<batch id>|send|group:<group id>"; none
// outside a batch.
std::optional<QString> transferBatchContextKey(const FileTransferTask &task);
// The visible tasks followed by every other task of their batches (same
// direction and group), so a batch sent to several devices shows whole.
QList<FileTransferTask> visibleTransfersWithBatchContext(const QList<FileTransferTask> &all,
                                                         const QList<FileTransferTask> &visible);
// The incoming tasks, newest first.
QList<FileTransferTask> receivedFileTransfers(const QList<FileTransferTask> &transfers);
// The files that arrived: incoming tasks that completed (offers not yet
// answered, refused, cancelled or failed ones are no received files).
qint64 receivedFileCount(const QList<FileTransferTask> &transfers);

// The device or group a message's image note or annotation goes back to.
std::optional<RemoteDevice> deviceTargetForMessage(const IncomingMessage &message,
                                                   const ConversationSelection &selection,
                                                   const QList<RemoteDevice> &devices);
std::optional<GroupConversation> groupTargetForMessage(const IncomingMessage &message,
                                                       const ConversationSelection &selection,
                                                       const QList<GroupConversation> &groups,
                                                       const QDateTime &now);

// Whether the call windows show minimized: the flag is set for this very
// call, a video call that neither rings nor failed.
bool isLanCallWindowMinimized(bool minimized, const std::optional<QString> &minimizedCallId,
                              const std::optional<LanCallSession> &call);

// Launch files: each existing file once, at its identity path, in order.
QStringList sendableUniqueFiles(const QStringList &paths);
bool sameFilePaths(const QStringList &a, const QStringList &b);
// The first three names joined by ", ", then " +" and the number of the rest.
QString selectedFileSummary(const QStringList &paths);

// "Nearby" for a nearby-link device, else "<host>:<port>".
QString dashboardRouteLabel(const RemoteDevice &device);
// By the lower-cased platform: android, ios, macos, windows, linux, else devices.
IconKind platformIcon(const QString &platform);
// "Android", "iOS", "macOS", "Windows", "Linux", else "Device".
QString platformDisplayName(const QString &platform);
// None for a warning that is blank after trimming.
std::optional<QString> cleanNetworkWarning(const std::optional<QString> &text);
// "", the count up to 99, "99+" above.
QString countBadgeText(qint64 count);

// Service state: online, starting, offline.
enum class ServiceState
{
    online,
    starting,
    offline,
};
ServiceState serviceState(bool isStarted, bool isStarting);
QString serviceStateLabel(ServiceState state, const TransferStrings &strings);
QColor serviceStateColor(ServiceState state);

} // namespace vantrel
