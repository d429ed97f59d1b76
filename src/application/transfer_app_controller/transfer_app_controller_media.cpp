// Images, voice notes and videos as media messages: the file's transfer and
// one outbound message of its kind, to one device (an image falling back to
// the offline peer link) or to every reachable member of a group.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/offline_link/offline_peer_link_controller.h"
#include "infrastructure/peer/transfer/file_sender.h"
#include "infrastructure/peer/transfer/file_transfer_control.h"
#include "infrastructure/peer/transfer/file_transfer_errors.h"

#include <QFileInfo>

namespace vantrel {

using namespace Qt::StringLiterals;

// Builds the transfer record for one recipient without storing it; the caller passes it to
// rememberTransfer before the send starts. Every later state of the transfer is a copy of this
// record, so its id ties progress, control and outcome together.
FileTransferTask
TransferAppController::mediaRecord(const RemoteDevice &device, const QString &path,
                                   MessageKind kind, const QString &imageNote,
                                   const std::optional<GroupConversation> &group) const
{
    TransferFileItem item;
    item.path = path;
    item.messageKind = kind;
    FileTransferTask task = outgoingRecord(device, item, FileTransferStatus::waitingForReceiver,
                                           FileTransferSecurityMode::secure);
    // Other kinds carry no note at all, and sendMediaViaTransferClient then sends an empty string.
    task.imageNote = kind == MessageKind::image ? std::optional<QString>(imageNote) : std::nullopt;
    if (group)
        addGroupFields(task, *group);
    return task;
}

QCoro::Task<void> TransferAppController::sendImage(RemoteDevice device, QString file,
                                                   QString imageNote)
{
    QCoro::Task<void> send = sendMediaToDevice(device, file, MessageKind::image, imageNote);
    co_await send;
}

// The empty note matters, because sendMediaToDevice writes its note argument to the message
// whatever the kind.
QCoro::Task<void> TransferAppController::sendAudio(RemoteDevice device, QString file)
{
    QCoro::Task<void> send = sendMediaToDevice(device, file, MessageKind::audio, QString());
    co_await send;
}

QCoro::Task<void> TransferAppController::sendVideo(RemoteDevice device, QString file)
{
    QCoro::Task<void> send = sendMediaToDevice(device, file, MessageKind::video, QString());
    co_await send;
}

QCoro::Task<void> TransferAppController::sendGroupImage(QString file, GroupConversation group,
                                                        QString imageNote)
{
    QCoro::Task<void> send = sendGroupMedia(file, group, MessageKind::image, imageNote);
    co_await send;
}

QCoro::Task<void> TransferAppController::sendGroupAudio(QString file, GroupConversation group)
{
    QCoro::Task<void> send = sendGroupMedia(file, group, MessageKind::audio, QString());
    co_await send;
}

QCoro::Task<void> TransferAppController::sendGroupVideo(QString file, GroupConversation group)
{
    QCoro::Task<void> send = sendGroupMedia(file, group, MessageKind::video, QString());
    co_await send;
}

// Sends one file to one device. A missing identity or a blocked device throws to the caller,
// whereas a failed transfer over the LAN is written to its record and ends the coroutine normally.
// The outbound message is added only after a delivery over the LAN.
QCoro::Task<void> TransferAppController::sendMediaToDevice(RemoteDevice device, QString file,
                                                           MessageKind kind, QString imageNote)
{
    requireIdentity();
    QPointer<TransferAppController> self(this);
    // All later steps work with this refreshed device and not with the one the caller may have
    // held for a while.
    const RemoteDevice current = freshDevice(device);
    ensureNotBlocked(current.id);
    // The offline link records the transfer and publishes the message itself.
    if (isOfflinePeerDevice(current)) {
        // Images go through the variant that waits for a reply, audio and video through the plain
        // offline send.
        if (kind == MessageKind::image) {
            QCoro::Task<void> send = sendOfflineFileWithReplyWait(current, file, kind, imageNote);
            co_await send;
        } else {
            QCoro::Task<FileTransferTask> send =
                sendOfflineFile(current, file, kind, std::nullopt, QString());
            co_await send;
        }
        co_return;
    }
    const FileTransferTask record = mediaRecord(current, file, kind, imageNote, std::nullopt);
    // Stored before the send so the transfer shows while it is still waiting for the receiver.
    rememberTransfer(record);
    std::optional<FileTransferTask> outcome;
    bool fellBack = false;
    try {
        if (kind == MessageKind::image) {
            QCoro::Task<bool> send = sendImageWithWanFallback(current, file, record, imageNote);
            fellBack = co_await send;
        } else {
            QCoro::Task<void> send =
                sendMediaViaTransferClient(current, file, record, std::nullopt);
            co_await send;
        }
    } catch (const FileTransferCancelledError &) {
        // The record already shows the cancel.
        co_return;
    } catch (const std::exception &error) {
        // Only kept here. It is stored further down, once it is clear that the controller still
        // exists.
        outcome = outcomeOf(record, error);
    }
    if (!self)
        co_return;
    // A failed send leaves a transfer record but no message in the conversation.
    if (outcome) {
        rememberTransfer(*outcome);
        co_return;
    }
    // After a fallback the offline link publishes the one message, and only
    // for a file it delivered.
    if (fellBack)
        co_return;
    IncomingMessage message = outboundMessage(device.id, device.name, kind, file, std::nullopt);
    message.imageNote = imageNote;
    rememberMessage(message);
}

// Returns false if the LAN send succeeded and true if the offline link took over. If neither
// applies, the original error reaches the caller unchanged.
QCoro::Task<bool> TransferAppController::sendImageWithWanFallback(RemoteDevice device, QString file,
                                                                  FileTransferTask record,
                                                                  QString imageNote)
{
    QPointer<TransferAppController> self(this);
    std::exception_ptr failure;
    std::optional<RemoteDevice> offline;
    try {
        QCoro::Task<void> send = sendMediaViaTransferClient(device, file, record, std::nullopt);
        co_await send;
        co_return false;
    } catch (const std::exception &error) {
        // The fallback has to be awaited, and co_await is not allowed inside a handler. The
        // handler therefore only keeps the error and the offline device, and the decision follows
        // after it.
        failure = std::current_exception();
        if (self && isRecoverableEndpointFailure(error)) {
            const auto candidate = _offlinePeerDevices.constFind(device.id);
            // A copy, so later changes to _offlinePeerDevices do not affect the send.
            if (candidate != _offlinePeerDevices.constEnd())
                offline = *candidate;
        }
    }
    if (!self || !offline)
        std::rethrow_exception(failure);
    // The offline link makes its own transfer record, so without this the image would be listed
    // twice, once as a LAN transfer that came to nothing.
    removeTransfer(record.id);
    QCoro::Task<void> send =
        sendOfflineFileWithReplyWait(*offline, file, MessageKind::image, imageNote);
    co_await send;
    co_return true;
}

// Runs one send and settles its record. Success and cancel are recorded here; other errors are
// only passed on, because the caller may still fall back to another way or record them itself.
QCoro::Task<void>
TransferAppController::sendMediaViaTransferClient(RemoteDevice device, QString file,
                                                  FileTransferTask record,
                                                  std::optional<GroupConversation> group)
{
    QPointer<TransferAppController> self(this);
    const DeviceIdentity identity = requireIdentity();
    // Held by the frame for the whole send, and handed back below so that the release names the
    // very control this send used.
    const std::shared_ptr<FileTransferControl> control = controlForTransfer(record.id);
    FileSendOptions options;
    options.imageNote = record.imageNote.value_or(QString());
    options.group = group;
    // Samples left from an earlier run under the same id must not mix with those of this one.
    _transferProgressSamples.remove(record.id);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> send = FileSender::sendFile(
            device, control, file, record.messageKind, progressRecorder(record, control), identity,
            localEndpoint().value_or(QString()), record.id, options);
        co_await send;
    } catch (...) {
        // Everything is caught so that the control is released after a failure just as after a
        // success.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    releaseTransferControl(record.id, control);
    if (!failure) {
        // The last progress report need not have reached the end, so the byte count is set from
        // the file's size, the speed to zero and an earlier error is cleared.
        rememberTransfer(record.copyWith({.speedBytesPerSecond = 0,
                                          .status = FileTransferStatus::completed,
                                          .transferredBytes = QFileInfo(file).size(),
                                          .clearError = true}));
        co_return;
    }
    try {
        // Thrown again to sort it by type. A cancel is caught just below, recorded and passed on;
        // anything else leaves the coroutine from here.
        std::rethrow_exception(failure);
    } catch (const FileTransferCancelledError &error) {
        rememberTransfer(outcomeOf(record, error));
        throw;
    }
}

// Sends to the reachable members one after the other, each with its own transfer record, and adds
// one message for the whole group at the end. With three recipients of which one fails there are
// three records and one message.
QCoro::Task<void> TransferAppController::sendGroupMedia(QString file, GroupConversation group,
                                                        MessageKind kind, QString imageNote)
{
    requireIdentity();
    QPointer<TransferAppController> self(this);
    const GroupConversation fresh = freshGroup(group);
    const QList<RemoteDevice> recipients = recipientDevicesFor(fresh);
    // A message nobody could receive is not recorded as sent.
    if (recipients.isEmpty())
        throw StateError(u"No group member can be reached."_s);
    for (const RemoteDevice &recipient : recipients) {
        // A record for each recipient, since members finish, fail or are cancelled independently.
        const FileTransferTask record = mediaRecord(recipient, file, kind, imageNote, fresh);
        rememberTransfer(record);
        std::optional<FileTransferTask> outcome;
        try {
            QCoro::Task<void> send = sendMediaViaTransferClient(recipient, file, record, fresh);
            co_await send;
        } catch (const std::exception &error) {
            // The error ends only this member's transfer, and the loop goes on with the next.
            outcome = outcomeOf(record, error);
        }
        // Checked in each round, because the controller may have gone during any of the sends.
        if (!self)
            co_return;
        if (outcome)
            rememberTransfer(*outcome);
    }
    // The group id stands in the device id field as well, since a group message has no single
    // receiver. The group itself is passed too and supplies the group fields.
    IncomingMessage message = outboundMessage(fresh.id, fresh.name, kind, file, fresh);
    message.imageNote = imageNote;
    rememberMessage(message);
}

} // namespace vantrel
