// Sending files and folders: one record per item and recipient, batches, the
// distribution queue with two workers, the receive-PIN retry, progress and
// speed, and the route over the offline peer link.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/offline_link/offline_peer_link_controller.h"
#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/peer/transfer/file_sender.h"
#include "infrastructure/peer/transfer/file_transfer_control.h"
#include "infrastructure/peer/transfer/file_transfer_errors.h"
#include "platform/lan_address.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Compared with the lower-case path, so entries must be lower case and begin with the dot. Only
// the name decides; the file is not opened.
const char *const kImageSuffixes[] = {".png", ".jpg",  ".jpeg", ".gif", ".webp",
                                      ".bmp", ".heic", ".heif", ".avif"};
// Counts sends, not questions. The first send goes out without a PIN, so with four attempts the
// user is asked at most three times.
constexpr int kMaxPinAttempts = 4;

bool looksLikeImageFile(const QString &path)
{
    const QString lower = path.toLower();
    return std::any_of(std::begin(kImageSuffixes), std::end(kImageSuffixes),
                       [&](const char *suffix) { return lower.endsWith(QLatin1String(suffix)); });
}

// The last segment of the path (a trailing separator does not count).
QString fileNameOf(const QString &path)
{
    // For "/a/photos/" the slash is cut and "photos" remains. A name without a separator is
    // returned whole, because lastIndexOf gives -1 and the cut then begins at 0.
    QString clean = QDir::fromNativeSeparators(path);
    while (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    return clean.mid(clean.lastIndexOf(u'/') + 1);
}

// The folders between the root and the file, joined with "/"; nothing for a
// file directly in the root or outside it.
std::optional<QString> relativeDirectory(const QString &path, const QString &root)
{
    // The closing slash keeps a neighbour with the same beginning out: root "/a/pics" must not
    // match "/a/pics2/x.png". For "/a/pics/x/y/z.png" the segments are x, y and z.png, and the
    // result is "x/y".
    QString prefix = QDir::fromNativeSeparators(root);
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    const QString file = QDir::fromNativeSeparators(path);
    if (!file.startsWith(prefix))
        return std::nullopt;
    const QStringList segments = file.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
    if (segments.size() < 2)
        return std::nullopt;
    return segments.first(segments.size() - 1).join(u'/');
}

// Gives 0 for a file that does not exist, so callers get no error from here.
qint64 fileLength(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

// The two workers of one distribution share the entries and one cursor.
struct TransferAppController::TransferQueue
{
    QList<QueuedFileTransfer> entries;
    // Index of the next entry to take. A worker checks and advances it without suspending in
    // between, so no entry is taken twice.
    qsizetype cursor = 0;
};

// Turns paths into items and drops what is not an existing file without an error. If nothing is
// left, sendFiles ends quietly.
QList<TransferAppController::TransferFileItem>
TransferAppController::fileTransferItems(const QStringList &files,
                                         const std::optional<QString> &rootDirectory)
{
    std::optional<QString> rootName;
    if (rootDirectory)
        rootName = fileNameOf(*rootDirectory);
    QList<TransferFileItem> items;
    for (const QString &file : files) {
        if (!QFileInfo(file).isFile())
            continue;
        TransferFileItem item;
        item.path = file;
        item.itemKind = rootDirectory ? FileTransferItemKind::folder : FileTransferItemKind::file;
        if (looksLikeImageFile(file))
            item.messageKind = MessageKind::image;
        item.rootName = rootName;
        // Stays without a value for files directly in the root folder; they are told apart from
        // single files by their item kind and root name.
        if (rootDirectory)
            item.relativePath = relativeDirectory(file, *rootDirectory);
        items.append(item);
    }
    return items;
}

// Builds a record with a fresh id but does not store it, so the caller can add batch and group
// fields before rememberTransfer shows it.
FileTransferTask TransferAppController::outgoingRecord(const RemoteDevice &device,
                                                       const TransferFileItem &item,
                                                       FileTransferStatus status,
                                                       FileTransferSecurityMode mode) const
{
    FileTransferTask task;
    task.id = FileTransferTask::newId();
    task.direction = FileTransferDirection::send;
    task.deviceId = device.id;
    task.deviceName = device.name;
    task.devicePlatform = device.platform;
    task.fileName = fileNameOf(item.path);
    task.totalBytes = fileLength(item.path);
    task.status = status;
    task.createdAt = _environment.clock->now();
    task.localPath = item.path;
    // The address is copied into the record so that a retry can still reach a device that is no
    // longer visible.
    task.remoteHost = device.host;
    task.remotePort = device.port;
    task.remotePublicKey = device.publicKey;
    task.remoteScheme = device.scheme;
    task.messageKind = item.messageKind;
    if (item.messageKind == MessageKind::image)
        task.imageNote = QString();
    task.itemKind = item.itemKind;
    task.relativePath = item.relativePath;
    task.rootName = item.rootName;
    task.securityMode = mode;
    return task;
}

// The members are copied as well as the id, so that a retry can rebuild the group when it is no
// longer known.
void TransferAppController::addGroupFields(FileTransferTask &task, const GroupConversation &group)
{
    task.groupId = group.id;
    task.groupName = group.name;
    task.groupMembers = group.members;
}

// Checks the target, turns the paths into items and hands them to the one-device or many-device
// route. It returns when the transfers have ended, not when they are queued.
QCoro::Task<void> TransferAppController::sendFiles(QStringList files, ReceivePinResolver resolver,
                                                   std::optional<FileTransferSecurityMode> mode,
                                                   FileSendTarget target)
{
    requireIdentity();
    // Exactly one kind of target may be set. A device together with a group gives 2, no target
    // gives 0, and both are refused.
    const int targets = int(target.device.has_value()) + int(!target.devices.isEmpty()) +
                        int(target.group.has_value());
    if (targets != 1)
        throw StateError(u"Select one device, multiple devices, or group before sending files."_s);
    const QList<TransferFileItem> items = fileTransferItems(files, target.rootDirectory);
    if (items.isEmpty())
        co_return;
    const FileTransferSecurityMode chosen =
        mode.value_or(_settings.defaultFileTransferSecurityMode);
    if (target.group) {
        const GroupConversation group = freshGroup(*target.group);
        const QList<RemoteDevice> recipients = recipientDevicesFor(group);
        // Nobody would receive it: say so rather than report a send.
        if (recipients.isEmpty())
            throw StateError(u"No group member can be reached."_s);
        QCoro::Task<void> send =
            sendQueuedFileItemsToDevices(recipients, items, resolver, chosen, group);
        co_await send;
        co_return;
    }
    // Removes repeated devices by id. The later entry replaces the earlier one but keeps its
    // place, so A, B and a newer A become newer A, B; sending to the list as given would offer
    // each file to A twice.
    if (!target.devices.isEmpty()) {
        QList<RemoteDevice> devices;
        QHash<QString, qsizetype> positions;
        for (const RemoteDevice &device : std::as_const(target.devices)) {
            const auto at = positions.constFind(device.id);
            if (at != positions.constEnd()) {
                devices[*at] = device;
            } else {
                positions.insert(device.id, devices.size());
                devices.append(device);
            }
        }
        // Counted after the duplicates are gone, so a list that names one device twice is sent as
        // a plain send to one device.
        if (devices.size() == 1) {
            const RemoteDevice device = freshDevice(devices.first());
            QCoro::Task<void> send = sendQueuedFileItemsToDevice(device, items, resolver, chosen);
            co_await send;
        } else {
            QCoro::Task<void> send =
                sendQueuedFileItemsToDevices(devices, items, resolver, chosen, std::nullopt);
            co_await send;
        }
        co_return;
    }
    const RemoteDevice device = freshDevice(*target.device);
    QCoro::Task<void> send = sendQueuedFileItemsToDevice(device, items, resolver, chosen);
    co_await send;
}

// Sends items to one device strictly one after the other. All records are made first, so the whole
// batch is visible and waiting items can be paused or cancelled before their turn.
QCoro::Task<void> TransferAppController::sendQueuedFileItemsToDevice(RemoteDevice device,
                                                                     QList<TransferFileItem> items,
                                                                     ReceivePinResolver resolver,
                                                                     FileTransferSecurityMode mode)
{
    QPointer<TransferAppController> self(this);
    const RemoteDevice current = freshDevice(device);
    ensureNotBlocked(current.id);
    // A single item gets no batch id and starts as waiting for the receiver, since there is
    // nothing to queue behind.
    const bool batched = items.size() >= 2;
    const QString batchId = batched ? FileTransferTask::newId() : QString();
    const FileTransferSecurityMode effective = effectiveSecurityMode(current, mode);
    QList<QueuedFileTransfer> entries;
    entries.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        FileTransferTask task = outgoingRecord(current, items.at(i),
                                               batched ? FileTransferStatus::queued
                                                       : FileTransferStatus::waitingForReceiver,
                                               effective);
        if (batched) {
            task.batchId = batchId;
            task.batchIndex = int(i + 1);
            task.batchSize = int(items.size());
        }
        rememberTransfer(task);
        entries.append({current, task, items.at(i).path});
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The next small file is read, hashed and sealed while this one is on
        // the wire, instead of after its completion.
        if (i + 1 < entries.size() && _identity && !isOfflinePeerDevice(current)) {
            const QueuedFileTransfer &next = entries.at(i + 1);
            FileSender::prepareAhead(current, *_identity, next.path, next.task.id,
                                     next.task.securityMode);
        }
        QCoro::Task<void> send = sendQueuedFileTransfer(entries.at(i), resolver, std::nullopt);
        co_await send;
        // The entries live in this coroutine, but the next send needs the controller, which may
        // have gone during the await.
        if (!self)
            co_return;
    }
}

// Sends each item to each device as one batch, with separate records per pair. A group, if given,
// is written into the records so that they can be told apart from a plain distribution.
QCoro::Task<void> TransferAppController::sendQueuedFileItemsToDevices(
    QList<RemoteDevice> devices, QList<TransferFileItem> items, ReceivePinResolver resolver,
    FileTransferSecurityMode mode, std::optional<GroupConversation> group)
{
    if (devices.isEmpty() || items.isEmpty())
        co_return;
    const QString batchId = FileTransferTask::newId();
    const int batchSize = int(devices.size() * items.size());
    // Every recipient is checked before anything is recorded.
    QList<QList<QueuedFileTransfer>> perDevice;
    for (qsizetype d = 0; d < devices.size(); ++d) {
        const RemoteDevice device = freshDevice(devices.at(d));
        ensureNotBlocked(device.id);
        // Chosen per device: in one batch some recipients may use the fast mode while others fall
        // back to the secure one.
        const FileTransferSecurityMode effective = effectiveSecurityMode(device, mode);
        QList<QueuedFileTransfer> entries;
        for (qsizetype i = 0; i < items.size(); ++i) {
            FileTransferTask task =
                outgoingRecord(device, items.at(i), FileTransferStatus::queued, effective);
            task.batchId = batchId;
            // Numbers run device by device from 1. With 2 devices and 3 items the second device's
            // first item has d = 1 and i = 0, so 1 * 3 + 0 + 1 = 4 of 6. The queue below takes
            // them in the order 1, 4, 2, 5, 3, 6.
            task.batchIndex = int(d * items.size() + i + 1);
            task.batchSize = batchSize;
            if (group)
                addGroupFields(task, *group);
            entries.append({device, task, items.at(i).path});
        }
        perDevice.append(entries);
    }
    // File-major: the first item to every device, then the second, ...
    QList<QueuedFileTransfer> queue;
    queue.reserve(batchSize);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Each device has one entry per item in the same order, so the index is valid in all the
        // lists.
        for (const QList<QueuedFileTransfer> &entries : std::as_const(perDevice))
            queue.append(entries.at(i));
    }
    // All records are stored before the first worker starts, so a cancel of the batch also finds
    // the items still waiting.
    for (const QueuedFileTransfer &entry : std::as_const(queue))
        rememberTransfer(entry.task);
    QCoro::Task<void> run = sendQueuedFileTransfersWithLimit(queue, resolver, group);
    co_await run;
}

// Runs the queue with at most two sends at a time and returns when both workers have ended.
QCoro::Task<void>
TransferAppController::sendQueuedFileTransfersWithLimit(QList<QueuedFileTransfer> queue,
                                                        ReceivePinResolver resolver,
                                                        std::optional<GroupConversation> group)
{
    if (queue.isEmpty())
        co_return;
    auto shared = std::make_shared<TransferQueue>();
    shared->entries = std::move(queue);
    // One entry needs one worker, two or more get two.
    const qsizetype workerCount =
        std::max<qsizetype>(1, std::min<qsizetype>(2, shared->entries.size()));
    // A task starts as soon as it is created, so both workers run side by side although they are
    // awaited in turn. The vector is used because a task can be moved but not copied.
    std::vector<QCoro::Task<void>> workers;
    for (qsizetype i = 0; i < workerCount; ++i)
        workers.push_back(runTransferQueueWorker(shared, resolver, group));
    // A worker's error ends that worker only; it reaches the caller once all ended.
    std::exception_ptr firstError;
    // All workers are awaited even after an error, so none is still sending when the caller goes
    // on. Of several errors only the first one met is passed on.
    for (QCoro::Task<void> &worker : workers) {
        try {
            co_await worker;
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

QCoro::Task<void>
TransferAppController::runTransferQueueWorker(std::shared_ptr<TransferQueue> queue,
                                              ReceivePinResolver resolver,
                                              std::optional<GroupConversation> group)
{
    QPointer<TransferAppController> self(this);
    while (self && queue->cursor < queue->entries.size()) {
        // The entry is copied and the cursor moved on before the send suspends, so the other
        // worker continues with the following one.
        const QueuedFileTransfer entry = queue->entries.at(queue->cursor++);
        QCoro::Task<void> send = sendQueuedFileTransfer(entry, resolver, group);
        co_await send;
    }
}

// Brings one queued entry to its end: skips it if it was withdrawn, waits if it was paused, sends
// it over the route of its device, and records the message that belongs to it.
QCoro::Task<void>
TransferAppController::sendQueuedFileTransfer(QueuedFileTransfer entry, ReceivePinResolver resolver,
                                              std::optional<GroupConversation> group)
{
    QPointer<TransferAppController> self(this);
    const QString id = entry.task.id;
    // Reads the list each time, because the user may have changed the record since it was queued;
    // the entry holds only its first state. It uses the controller, so it may be called after an
    // await only once self was checked.
    const auto currentRecord = [&]() -> FileTransferTask {
        const FileTransferTask *held = _transfers.find(id);
        return held ? *held : entry.task;
    };
    // A record cancelled or deleted while it waited is not sent.
    if (currentRecord().status == FileTransferStatus::cancelled ||
        _dismissedTransferIds.contains(id)) {
        // An item paused and then cancelled in the queue has a control that no send will release,
        // so it is released here.
        if (const auto control = _transferControls.value(id))
            releaseTransferControl(id, control);
        co_return;
    }
    // Both conditions are needed: the set marks a pause made before the item's turn, which has to
    // be waited out here.
    if (currentRecord().status == FileTransferStatus::paused &&
        _queuedPausedTransferIds.contains(id)) {
        const std::shared_ptr<FileTransferControl> control = _transferControls.value(id);
        if (!control || control->isCancelled())
            co_return;
        bool cancelled = false;
        try {
            // Suspends until the control is resumed, and throws if it is cancelled. This worker is
            // held up meanwhile, while the other one goes on with the queue.
            QCoro::Task<void> wait = control->checkpoint();
            co_await wait;
        } catch (const FileTransferCancelledError &) {
            cancelled = true;
        }
        if (!self)
            co_return;
        if (cancelled) {
            releaseTransferControl(id, control);
            co_return;
        }
        // Cleared here too, so that a later pause during the send is not taken for one made in the
        // queue.
        _queuedPausedTransferIds.remove(id);
        // The record may have been cancelled or deleted during the pause, so the test from the
        // beginning is repeated before anything is offered.
        if (currentRecord().status == FileTransferStatus::cancelled ||
            _dismissedTransferIds.contains(id))
            co_return;
    }
    const FileTransferTask waiting =
        entry.task.copyWith({.status = FileTransferStatus::waitingForReceiver, .clearError = true});
    rememberTransfer(waiting);
    FileTransferTask finished;
    if (isOfflinePeerDevice(entry.device)) {
        QCoro::Task<FileTransferTask> send =
            sendOfflineFile(entry.device, entry.path, waiting.messageKind, waiting,
                            waiting.imageNote.value_or(QString()));
        finished = co_await send;
    } else {
        QCoro::Task<void> send = sendFileTask(entry.device, waiting, entry.path, resolver, group);
        co_await send;
        if (!self)
            co_return;
        // sendFileTask returns nothing and leaves its result in the list, so the final record is
        // read from there.
        finished = currentRecord();
    }
    if (!self)
        co_return;
    // A group's message is recorded once: for its first member's record.
    const bool forThisRecord =
        !group || group->members.isEmpty() || finished.deviceId == group->members.first().id;
    if (forThisRecord && finished.messageKind)
        rememberInlineMessage(finished, *finished.messageKind, entry.path, group);
}

// Runs one network send from control to final record. Failures derived from std::exception are
// turned into a record and not passed on, which lets a queue continue with its next entry after a
// failed file.
QCoro::Task<void> TransferAppController::sendFileTask(RemoteDevice device, FileTransferTask task,
                                                      QString path, ReceivePinResolver resolver,
                                                      std::optional<GroupConversation> group)
{
    QPointer<TransferAppController> self(this);
    const DeviceIdentity identity = requireIdentity();
    const std::shared_ptr<FileTransferControl> control = controlForTransfer(task.id);
    std::optional<FileTransferTask> outcome;
    try {
        QCoro::Task<void> send =
            sendFileWithReceivePinRetry(control, path, group, identity, resolver, device, task);
        co_await send;
    } catch (const std::exception &error) {
        // Kept aside instead of stored at once, since the controller must be checked before the
        // list is touched.
        outcome = outcomeOf(task, error);
    }
    if (!self)
        co_return;
    if (outcome) {
        rememberTransfer(*outcome);
    } else if (transferWasCancelled(task.id, *control)) {
        rememberCancelledTransferIfNeeded(task, *control);
    } else {
        // The full length is set because progress reports need not have covered the last bytes
        // when the send returns.
        rememberTransfer(task.copyWith({.speedBytesPerSecond = 0,
                                        .status = FileTransferStatus::completed,
                                        .transferredBytes = fileLength(path),
                                        .clearError = true}));
    }
    releaseTransferControl(task.id, control);
}

// Offers the file and, when the receiver wants a PIN, asks for it and offers again with the same
// id. It returns only on success; other errors leave directly, and the PIN error is thrown again
// when asking makes no sense any more.
QCoro::Task<void> TransferAppController::sendFileWithReceivePinRetry(
    std::shared_ptr<FileTransferControl> control, QString path,
    std::optional<GroupConversation> group, DeviceIdentity identity, ReceivePinResolver resolver,
    RemoteDevice device, FileTransferTask task)
{
    QPointer<TransferAppController> self(this);
    FileSendOptions options;
    options.batchId = task.batchId;
    options.batchIndex = task.batchIndex;
    options.batchSize = task.batchSize;
    options.group = group;
    options.imageNote = task.imageNote.value_or(QString());
    options.itemKind = task.itemKind;
    options.relativePath = task.relativePath;
    options.rootName = task.rootName;
    options.securityMode = task.securityMode;
    bool pinEntered = false;
    // Each run measures its speed and resume point afresh.
    _transferProgressSamples.remove(task.id);
    for (int attempt = 1;; ++attempt) {
        // The error is stored because a coroutine may not await inside a catch block, and asking
        // for the PIN has to be awaited.
        std::exception_ptr pinError;
        QString code;
        try {
            QCoro::Task<void> send = FileSender::sendFile(
                device, control, path, task.messageKind, progressRecorder(task, control), identity,
                localEndpoint().value_or(QString()), task.id, options);
            co_await send;
            co_return;
        } catch (const FileTransferReceivePinError &error) {
            pinError = std::current_exception();
            code = error.code();
        }
        // A PIN is asked only while the receiver still takes one.
        if (!self || !resolver || attempt == kMaxPinAttempts ||
            code == QLatin1String(transfer_protocol::error::receivePinLocked))
            std::rethrow_exception(pinError);
        // Once a PIN was entered, the next PIN error means that it was not accepted, whatever its
        // code, and the question can say so.
        const bool invalidPrevious =
            pinEntered || code == QLatin1String(transfer_protocol::error::receivePinInvalid);
        QCoro::Task<std::optional<QString>> ask = resolver(device, invalidPrevious, false);
        const std::optional<QString> answer = co_await ask;
        // Closing the question or entering only blanks gives up: the PIN error goes to the caller,
        // which records the transfer as failed.
        if (!self || !answer || answer->trimmed().isEmpty())
            std::rethrow_exception(pinError);
        options.receivePin = *answer;
        pinEntered = true;
    }
}

// Makes the callback through which the sender reports its byte count. It may be called after the
// controller has gone or the transfer has ended, so it checks both before it writes.
std::function<void(qint64)>
TransferAppController::progressRecorder(const FileTransferTask &task,
                                        std::shared_ptr<FileTransferControl> control)
{
    QPointer<TransferAppController> self(this);
    return [self, task, control](qint64 bytes) {
        // A report that comes after a cancel must not bring the record back.
        if (!self || control->isCancelled())
            return;
        const FileTransferTask *held = self->_transfers.find(task.id);
        // A late report must not turn a completed, failed or rejected record back into a running
        // one.
        if (held && isEnded(held->status))
            return;
        // The status is taken from the control at this moment, so a report that arrives just after
        // a pause leaves the record paused.
        self->rememberTransfer(
            self->taskWithProgress(task, runningStatusForControl(*control), bytes));
    };
}

// Puts a byte count into the record and derives speed and resume point from the previous sample.
// From 1,000,000 to 1,500,000 bytes in 500 ms the speed is 500,000 * 1000 / 500 = 1,000,000 bytes
// per second.
FileTransferTask TransferAppController::taskWithProgress(const FileTransferTask &task,
                                                         FileTransferStatus status, qint64 bytes)
{
    const QDateTime now = _environment.clock->now();
    const auto previous = _transferProgressSamples.constFind(task.id);
    const bool hasPrevious = previous != _transferProgressSamples.constEnd();
    qint64 speed = hasPrevious ? previous->speed : task.speedBytesPerSecond;
    if (hasPrevious) {
        const qint64 elapsed = previous->at.msecsTo(now);
        // Without elapsed time the division would fail, and without new bytes the speed would drop
        // to zero or below; in both cases the last speed stays.
        if (elapsed > 0 && bytes > previous->bytes)
            speed = qRound64(double(bytes - previous->bytes) * 1000.0 / double(elapsed));
    }
    // A run's first report is where the receiver let it begin (the sender
    // reports it as soon as the offer is accepted).
    const qint64 resumed = hasPrevious ? previous->resumed : bytes;
    // The resume point is carried from sample to sample. If the first report is 4096, later
    // reports of 10,000 or 20,000 still store 4096.
    _transferProgressSamples.insert(task.id, {bytes, now, speed, resumed});
    return task.copyWith({.resumedBytes = resumed,
                          .speedBytesPerSecond = speed,
                          .status = status,
                          .transferredBytes = bytes,
                          .clearError = true});
}

// Turns an error into the record to show. Rejection and cancel have states of their own;
// everything else is a failure with the error's text.
FileTransferTask TransferAppController::outcomeOf(const FileTransferTask &record,
                                                  const std::exception &error) const
{
    // The record as the send began, with the progress it made since.
    FileTransferTask task = record;
    // Only the two byte counts are taken from the list. The other fields come from the start of
    // the send, so a status or speed written meanwhile does not get into the result.
    if (const FileTransferTask *held = _transfers.find(record.id); held)
        task = record.copyWith(
            {.resumedBytes = held->resumedBytes, .transferredBytes = held->transferredBytes});
    if (dynamic_cast<const FileTransferRejectedError *>(&error)) {
        return task.copyWith({.errorMessage = u"The receiver rejected the file."_s,
                              .speedBytesPerSecond = 0,
                              .status = FileTransferStatus::rejected});
    }
    if (dynamic_cast<const FileTransferCancelledError *>(&error)) {
        return task.copyWith({.errorMessage = u"Transfer cancelled."_s,
                              .speedBytesPerSecond = 0,
                              .status = FileTransferStatus::cancelled});
    }
    return task.copyWith({.errorMessage = errorText(error),
                          .speedBytesPerSecond = 0,
                          .status = FileTransferStatus::failed});
}

// Hands a file to the offline link. With a record the link gets its id and batch fields, so the
// send continues that row; without one these options keep their defaults.
QCoro::Task<FileTransferTask>
TransferAppController::sendOfflineFile(RemoteDevice device, QString path,
                                       std::optional<MessageKind> messageKind,
                                       std::optional<FileTransferTask> record, QString imageNote)
{
    OfflineFileSendOptions options;
    options.messageKind = messageKind;
    options.imageNote = imageNote;
    if (record) {
        options.taskId = record->id;
        options.createdAt = record->createdAt;
        options.itemKind = record->itemKind;
        options.batchId = record->batchId;
        options.batchIndex = record->batchIndex;
        options.batchSize = record->batchSize;
        options.relativePath = record->relativePath;
        options.rootName = record->rootName;
    }
    QCoro::Task<FileTransferTask> send = _offlinePeerLink->sendFile(device, path, options);
    co_return co_await send;
}

// Allows one offline file per device until something comes back. A send that completed or is still
// transferring blocks the device, and rememberTransfer lifts the block when a record from that
// device arrives.
QCoro::Task<void> TransferAppController::sendOfflineFileWithReplyWait(
    RemoteDevice device, QString path, std::optional<MessageKind> messageKind, QString imageNote)
{
    if (_devicesAwaitingOfflineReply.contains(device.id))
        throw StateError(u"Wait for a reply before sending again."_s);
    QPointer<TransferAppController> self(this);
    bool cancelled = false;
    try {
        QCoro::Task<FileTransferTask> send =
            sendOfflineFile(device, path, messageKind, std::nullopt, imageNote);
        co_await send;
    } catch (const OfflineFileTransferCancelledError &) {
        cancelled = true;
    }
    if (!self)
        co_return;
    if (cancelled) {
        _devicesAwaitingOfflineReply.remove(device.id);
        co_return;
    }
    // The first match is taken as the newest, so this rests on the order in which _transfers keeps
    // its records.
    const auto newest = std::find_if(_transfers.begin(), _transfers.end(), [&](const auto &task) {
        return task.direction == FileTransferDirection::send && task.deviceId == device.id &&
               task.localPath == path && isOfflinePeerTransfer(task);
    });
    // A send that ended in failure, rejection or pause gives the device free again. If no record
    // is found, the device counts as waiting for a reply.
    if (newest != _transfers.end() && newest->status != FileTransferStatus::completed &&
        newest->status != FileTransferStatus::transferring)
        _devicesAwaitingOfflineReply.remove(device.id);
    else
        _devicesAwaitingOfflineReply.insert(device.id);
}

// Sends one file outside any batch. The kind of message is left unset, so even an image goes out
// as a plain file and no inline message is recorded for it.
QCoro::Task<void> TransferAppController::sendFile(RemoteDevice device, QString file)
{
    requireIdentity();
    const RemoteDevice current = freshDevice(device);
    ensureNotBlocked(current.id);
    if (isOfflinePeerDevice(current)) {
        QCoro::Task<void> send =
            sendOfflineFileWithReplyWait(current, file, std::nullopt, QString());
        co_await send;
        co_return;
    }
    TransferFileItem item;
    item.path = file;
    const FileTransferTask task =
        outgoingRecord(current, item, FileTransferStatus::waitingForReceiver,
                       effectiveSecurityMode(current, _settings.defaultFileTransferSecurityMode));
    rememberTransfer(task);
    // An empty resolver means that nobody can be asked for a PIN. If the receiver demands one, the
    // first PIN error ends the send and the record shows it as failed.
    QCoro::Task<void> send = sendFileTask(current, task, file, {}, std::nullopt);
    co_await send;
}

// Sends a file to the other side of the running call; images go through sendImage instead of the
// plain file route.
QCoro::Task<void> TransferAppController::sendLanCallFile(QString file)
{
    if (!_activeCall)
        throw StateError(u"No LAN call is active."_s);
    if (!_activeCallDevice)
        throw StateError(u"Call device is no longer reachable."_s);
    // Copied, because the call may end and clear its device while the file is still being sent.
    const RemoteDevice device = *_activeCallDevice;
    if (looksLikeImageFile(file)) {
        QCoro::Task<void> send = sendImage(device, file);
        co_await send;
    } else {
        QCoro::Task<void> send = sendFile(device, file);
        co_await send;
    }
}

// Creates the control on first use and afterwards returns the same one, so that pausing,
// cancelling and sending act on one object. A control made while an item was queued is thus the
// one its send later runs with.
std::shared_ptr<FileTransferControl>
TransferAppController::controlForTransfer(const QString &taskId)
{
    std::shared_ptr<FileTransferControl> &control = _transferControls[taskId];
    if (!control)
        control = std::make_shared<FileTransferControl>();
    return control;
}

// Compares the pointers, not just the id, so a run that ends late cannot remove the control a
// newer run has stored under the same id.
void TransferAppController::releaseTransferControl(
    const QString &taskId, const std::shared_ptr<FileTransferControl> &control)
{
    const auto held = _transferControls.constFind(taskId);
    if (held != _transferControls.constEnd() && *held == control)
        _transferControls.erase(held);
}

FileTransferStatus
TransferAppController::runningStatusForControl(const FileTransferControl &control)
{
    return control.isPaused() ? FileTransferStatus::paused : FileTransferStatus::transferring;
}

// The fast mode is a wish, not a demand: if the device does not qualify, the transfer silently
// uses the secure mode, and the record carries the mode really used.
FileTransferSecurityMode TransferAppController::effectiveSecurityMode(const RemoteDevice &device,
                                                                      FileTransferSecurityMode mode)
{
    return mode == FileTransferSecurityMode::fastLan && canUseFastLanTransfer(device)
               ? FileTransferSecurityMode::fastLan
               : FileTransferSecurityMode::secure;
}

// Both conditions must hold. A device with another scheme or a host outside the private ranges
// does not get the fast mode.
bool TransferAppController::canUseFastLanTransfer(const RemoteDevice &device)
{
    return device.scheme == u"http" && isPrivateLanHost(device.host);
}

// Prefers the stored group, whose members may have changed since the caller got its copy, and uses
// the given one if the id is unknown.
GroupConversation TransferAppController::freshGroup(const GroupConversation &group) const
{
    return _groups.value(group.id, group);
}

// Leaves out this device itself, blocked members and members without a usable address. The list
// can therefore be empty even for a group with members, which sendFiles reports as an error.
QList<RemoteDevice> TransferAppController::recipientDevicesFor(const GroupConversation &group) const
{
    const DeviceIdentity &identity = requireIdentity();
    QList<RemoteDevice> recipients;
    for (const GroupMember &member : group.members) {
        if (member.id == identity.id || isBlocked(member.id) || member.host.trimmed().isEmpty() ||
            member.port <= 0)
            continue;
        // A member seen on the network now is used with its current data; otherwise the address
        // stored in the group has to do.
        recipients.append(_visibleDevices.value(member.id).value_or(member.toRemoteDevice()));
    }
    return recipients;
}

} // namespace vantrel
