/*
 * Carries the composer's sends from a button or a drop to the ComposerSeam and brings failures
 * back to the conversation they belong to. Picked, dropped and recorded files go through
 * runFileFrame, which fixes the target, raises the busy flag and catches failures; their steps end
 * in handOver, which lets a send run on alone once it is under way. Texts and stickers have a flag
 * of their own and skip that frame. The tasks start running when called, and this object or the
 * dashboard may be destroyed during a co_await, so guarded pointers are checked before members are
 * used again.
 */
#include "presentation/dashboard/composer/composer_actions.h"

#include "platform/async.h"
#include "platform/background.h"
#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "presentation/dashboard/composer/send_to_devices_dialog.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/local_file_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// A group text that reached some members is recorded as sent: sending it
// again would deliver it twice to the others.
bool isPartialGroupDelivery(const std::exception &error)
{
    // The match is on the wording of the error, so this prefix must stay equal to the text the
    // group send throws; otherwise a partial delivery counts as a failure and the draft stays.
    const auto *state = dynamic_cast<const StateError *>(&error);
    return state && state->text().startsWith(u"Some group members could not be reached: ");
}

// The rest of a handed-over send: a failure that comes once its transfers
// show on their own still reaches the file error line of its conversation.
QCoro::Task<void> finishHandedOverSend(QPointer<TransferDashboard> dashboard,
                                       ConversationSelection target, QCoro::Task<void> send)
{
    // Runs detached: the parameters live in this coroutine's own frame, and nothing here needs the
    // ComposerActions, which may be destroyed before the send ends.
    try {
        co_await std::move(send);
    } catch (const std::exception &failure) {
        const QString text = errorText(failure);
        if (dashboard)
            dashboard->updateSendsOf(
                target, [&](TransferDashboard::ConversationSends &s) { s.fileError = text; });
    }
}

// Videos go one after another; a failure stops the ones after it.
QCoro::Task<void> sendVideosInOrder(std::shared_ptr<ComposerSeam> seam, QStringList videos,
                                    ConversationSelection target)
{
    // Each send is awaited to its end before the next begins: if the second of three fails, its
    // exception leaves the loop and the third is not sent. Without a group the device is read
    // unchecked, so the target must hold one of the two.
    for (const QString &video : videos) {
        auto send = target.group ? seam->sendGroupVideo(video, *target.group)
                                 : seam->sendVideo(*target.device, video);
        co_await std::move(send);
    }
}

} // namespace

ComposerActions::ComposerActions(TransferDashboard *dashboard, Services services)
    : QObject(dashboard), _dashboard(dashboard), _services(std::move(services))
{
    if (!_services.editor)
        _services.editor = [](QWidget *context, QString file, QString note, TransferStrings strings,
                              SharedAnnotationSession session) {
            return showImageAnnotationEditor(context, std::move(file), std::move(note),
                                             std::move(strings), std::move(session));
        };
    if (!_services.files)
        _services.files = FilePicker::platform();
    if (!_services.camera)
        _services.camera = CameraPicker::platform();
    if (!_services.now)
        _services.now = [] { return QDateTime::currentDateTime(); };
}

void ComposerActions::bind(TransferDashboard::EntryPoints &points)
{
    // These closures hold a plain this, so the entry points must not be called after this object
    // is destroyed, which happens at the latest with the dashboard, its parent.
    points.sendMessage = [this] { start(sendMessage(), u"send message"_s); };
    points.sendSticker = [this](QString sticker) {
        start(sendSticker(std::move(sticker)), u"send sticker"_s);
    };
    points.sendFile = [this] { start(sendFile(), u"send files"_s); };
    points.sendFolder = [this] { start(sendFolder(), u"send folder"_s); };
    points.sendImage = [this] { start(sendImage(), u"send images"_s); };
    points.takePhoto = [this] { start(takePhoto(), u"take photo"_s); };
    points.sendVideo = [this] { start(sendVideo(), u"send videos"_s); };
    points.toggleNextFileTransferFastLan = [this] { toggleNextFileTransferFastLan(); };
    points.sendDroppedFiles = [this](QList<DroppedItem> items) {
        start(sendDroppedFiles(std::move(items)), u"send dropped files"_s);
    };
    points.annotateMessageImage = [this](IncomingMessage message) {
        return annotateMessageImage(std::move(message));
    };
    points.retryTransferWithReceivePin = [this](QString taskId) {
        return retryTransferWithReceivePin(std::move(taskId));
    };
    points.retryFailedTransfersInBatchWithReceivePin = [this](QString batchId) {
        if (_dashboard)
            runShowingFailure(_dashboard, retryFailedTransfersInBatchWithReceivePin(batchId),
                              u"retry batch"_s, _dashboard->state().language);
    };
    points.showSendToDevicesDialog = [this] {
        if (!_dashboard)
            return;
        auto showing = showSendToDevicesDialog(_dashboard->snapshot().devices, std::nullopt);
        spawn(std::move(showing), u"send to devices"_s);
    };
}

// Dialogs and notices need the dashboard on screen; state changes need it alive.
bool ComposerActions::isShown() const
{
    return isStillShown(QPointer<QWidget>(_dashboard.data()));
}

TransferStrings ComposerActions::strings() const
{
    return TransferStrings(_dashboard ? _dashboard->state().language : TransferLanguage::english);
}

void ComposerActions::showSnack(const QString &text) const
{
    if (isShown())
        showSnackBar(_dashboard, text);
}

void ComposerActions::start(QCoro::Task<void> task, const QString &what)
{
    spawn(std::move(task), what);
}

ReceivePinResolver ComposerActions::promptResolver() const
{
    // The closure holds the dashboard and not this object, since a send that carries the resolver
    // can outlive it. The language is looked up at each call and so follows a change made
    // meanwhile.
    const QPointer<TransferDashboard> dashboard = _dashboard;
    return receivePinPrompt(_dashboard, [dashboard] {
        return dashboard ? dashboard->state().language : TransferLanguage::english;
    });
}

// Reading the choice also spends it: with the flag on, the first call returns fastLan and the next
// returns nullopt.
std::optional<FileTransferSecurityMode> ComposerActions::consumeOneShotTransferSecurityMode()
{
    if (!_dashboard || !_dashboard->state().nextFileTransferFastLan)
        return std::nullopt;
    _dashboard->updateState([](TransferDashboard::State &s) { s.nextFileTransferFastLan = false; });
    return FileTransferSecurityMode::fastLan;
}

void ComposerActions::toggleNextFileTransferFastLan()
{
    if (_dashboard)
        _dashboard->updateState([](TransferDashboard::State &s) {
            s.nextFileTransferFastLan = !s.nextFileTransferFastLan;
        });
}

// --- Frames ------------------------------------------------------------------

void ComposerActions::beginFileWork()
{
    // Counts the running actions, because sendToDevices does not look at the busy flag and may
    // overlap a file frame. With both running the count is 2; the first end brings it to 1 and the
    // flag stays on, the second brings it to 0 and clears it.
    ++_fileWork;
    if (_dashboard)
        _dashboard->updateState([](TransferDashboard::State &s) {
            s.isSendingFiles = true;
            s.fileError.reset();
        });
}

void ComposerActions::endFileWork()
{
    // Clamped at zero: after an end without a begin, a count of -1 would let two later actions
    // reach only 1, and the first to end would clear the flag under the other.
    _fileWork = std::max(0, _fileWork - 1);
    if (_fileWork == 0 && _dashboard)
        _dashboard->updateState([](TransferDashboard::State &s) { s.isSendingFiles = false; });
}

QCoro::Task<void> ComposerActions::handOver(QCoro::Task<void> send, ConversationSelection target)
{
    // It ended before it recorded anything (no identity, a blocked device,
    // nobody to reach): the caller's frame reports it.
    if (send.isReady()) {
        co_await std::move(send);
        co_return;
    }
    // A send still running is detached and this returns at once, so the caller can end its file
    // work while the transfer goes on.
    spawn(finishHandedOverSend(_dashboard, std::move(target), std::move(send)),
          u"handed-over file send"_s);
}

// False means the steps did not run: no dashboard, nothing selected or other file work busy. True
// means only that they ran, since a failure inside them goes to the error line and is not
// rethrown.
QCoro::Task<bool> ComposerActions::runFileFrame(Steps steps)
{
    if (!_dashboard)
        co_return false;
    const TransferDashboard::State &state = _dashboard->state();
    if (state.selection.isEmpty() || state.isSendingFiles)
        co_return false;
    // Copied, since state is a reference into the dashboard and the person may select another
    // conversation while the steps wait. The copy decides both where the files go and where an
    // error is shown.
    const ConversationSelection target = state.selection;
    QPointer<ComposerActions> self(this);
    beginFileWork();
    std::optional<QString> error;
    try {
        auto work = steps(target);
        co_await std::move(work);
    } catch (const std::exception &failure) {
        error = errorText(failure);
    }
    if (!self)
        co_return true;
    if (error && _dashboard)
        _dashboard->updateSendsOf(
            target, [&](TransferDashboard::ConversationSends &s) { s.fileError = error; });
    endFileWork();
    co_return true;
}

QCoro::Task<void> ComposerActions::runPickerFrame(PickedSteps steps)
{
    // runFileFrame calls this closure before its first suspension, within this same call, so the
    // plain this is still valid. The step method does its own checks after a wait.
    auto frame = runFileFrame(
        [this, steps](ConversationSelection target) { return (this->*steps)(std::move(target)); });
    co_await std::move(frame);
}

// --- Text and stickers ---------------------------------------------------------

QCoro::Task<void> ComposerActions::sendMessage()
{
    if (!_dashboard)
        co_return;
    const TransferDashboard::State &state = _dashboard->state();
    const QString text = _dashboard->composer()->text().trimmed();
    // A text of spaces alone is empty after trimming. Ruling out an empty selection here is what
    // allows the device to be read without a check when there is no group.
    if (state.selection.isEmpty() || state.isSendingMessage || text.isEmpty())
        co_return;
    const ConversationSelection target = state.selection;
    const MessageKind kind = state.messageKind;
    QPointer<ComposerActions> self(this);
    _dashboard->updateState([](TransferDashboard::State &s) {
        s.isSendingMessage = true;
        s.messageError.reset();
    });
    std::optional<QString> error;
    bool sent = false;
    try {
        auto send = target.group ? seam().sendGroupMessage(text, *target.group, kind)
                                 : seam().sendMessage(text, *target.device, kind);
        co_await std::move(send);
        sent = true;
    } catch (const std::exception &failure) {
        error = errorText(failure);
        // After a partial group delivery both values are set: the draft is cleared so that the
        // text is not sent twice, and the error is shown all the same.
        sent = isPartialGroupDelivery(failure);
    }
    if (!self || !_dashboard)
        co_return;
    if (sent)
        _dashboard->clearDraft(target);
    // The person may have opened another conversation meanwhile, and sent there.
    _dashboard->updateSendsOf(target, [&](TransferDashboard::ConversationSends &s) {
        if (error)
            s.messageError = error;
        s.isSendingMessage = false;
    });
}

QCoro::Task<void> ComposerActions::sendSticker(QString sticker)
{
    if (!_dashboard)
        co_return;
    const TransferDashboard::State &state = _dashboard->state();
    if (state.selection.isEmpty() || state.isSendingMessage)
        co_return;
    const ConversationSelection target = state.selection;
    QPointer<ComposerActions> self(this);
    _dashboard->updateState([](TransferDashboard::State &s) {
        s.isSendingMessage = true;
        s.messageError.reset();
    });
    std::optional<QString> error;
    try {
        auto send = target.group ? seam().sendGroupSticker(*target.group, sticker)
                                 : seam().sendSticker(*target.device, sticker);
        co_await std::move(send);
    } catch (const std::exception &failure) {
        error = errorText(failure);
    }
    if (!self || !_dashboard)
        co_return;
    _dashboard->updateSendsOf(target, [&](TransferDashboard::ConversationSends &s) {
        if (error)
            s.messageError = error;
        s.isSendingMessage = false;
    });
}

// --- Files -----------------------------------------------------------------------

QCoro::Task<void> ComposerActions::sendFilesToTarget(QStringList files, ReceivePinResolver resolver,
                                                     std::optional<FileTransferSecurityMode> mode,
                                                     ConversationSelection target,
                                                     std::optional<QString> rootDirectory)
{
    auto send = seam().sendFiles(std::move(files), std::move(resolver), mode,
                                 target.fileSendTarget(std::move(rootDirectory)));
    auto handing = handOver(std::move(send), std::move(target));
    co_await std::move(handing);
}

QCoro::Task<void> ComposerActions::sendFilesAskingForPin(QStringList files,
                                                         ConversationSelection target,
                                                         std::optional<QString> rootDirectory)
{
    // Reached only once files are known, so the one-time fast LAN choice survives a cancelled
    // picker or an empty folder. It is spent even if the send then fails.
    const auto mode = consumeOneShotTransferSecurityMode();
    auto send = sendFilesToTarget(std::move(files), promptResolver(), mode, std::move(target),
                                  std::move(rootDirectory));
    co_await std::move(send);
}

QCoro::Task<void> ComposerActions::sendImagesToTarget(QStringList files,
                                                      ConversationSelection target)
{
    // Spends the fast LAN choice like the other file sends. A single picked picture goes through
    // the editor instead and leaves the choice set for the next transfer.
    const auto mode = consumeOneShotTransferSecurityMode();
    auto send =
        sendFilesToTarget(std::move(files), noPinReceiveResolver(), mode, std::move(target));
    co_await std::move(send);
}

QCoro::Task<void> ComposerActions::sendFile()
{
    // Not a coroutine: it only passes on the frame's task, and the member pointer chooses the
    // steps. The folder, image, photo and video entries below work the same way.
    return runPickerFrame(&ComposerActions::sendPickedFiles);
}

QCoro::Task<void> ComposerActions::sendPickedFiles(ConversationSelection target)
{
    QPointer<ComposerActions> self(this);
    auto picking = _services.files->pickFiles(_dashboard);
    const QStringList files = co_await std::move(picking);
    if (!self || files.isEmpty() || !_dashboard)
        co_return;
    auto send = sendFilesAskingForPin(files, std::move(target));
    co_await std::move(send);
}

QCoro::Task<void> ComposerActions::sendFolder()
{
    return runPickerFrame(&ComposerActions::sendPickedFolder);
}

QCoro::Task<void> ComposerActions::sendPickedFolder(ConversationSelection target)
{
    QPointer<ComposerActions> self(this);
    auto picking = _services.files->pickFolder(_dashboard);
    const std::optional<QString> folder = co_await std::move(picking);
    if (!self || !folder || folder->isEmpty())
        co_return;
    // The folder can vanish between the pick and this check. The exception is caught by
    // runFileFrame and shown as the conversation's file error, unlike an empty folder, which only
    // gets a notice.
    if (!QFileInfo(*folder).isDir())
        throw FileSystemError(strings().folderNoLongerAvailable(), *folder);
    // A large folder is listed off the event loop; the busy flag shows meanwhile.
    auto listing = runInBackground([path = *folder] { return sortedFilesUnderFolder(path); });
    const QStringList files = co_await std::move(listing);
    if (!self)
        co_return;
    if (files.isEmpty()) {
        showSnack(strings().noDroppedFiles());
        co_return;
    }
    auto send = sendFilesAskingForPin(files, std::move(target), *folder);
    co_await std::move(send);
}

QCoro::Task<void> ComposerActions::sendImage()
{
    return runPickerFrame(&ComposerActions::sendPickedImages);
}

QCoro::Task<void> ComposerActions::sendPickedImages(ConversationSelection target)
{
    QPointer<ComposerActions> self(this);
    auto picking = _services.files->pickImages(_dashboard);
    const QStringList images = co_await std::move(picking);
    if (!self || images.isEmpty() || !_dashboard)
        co_return;
    // One picture passes through the annotation editor and becomes an image message; two or more
    // skip it and go out as one file transfer.
    if (images.size() == 1) {
        auto annotate = annotateAndSendImage(std::move(target), images.constFirst());
        co_await std::move(annotate);
        co_return;
    }
    auto send = sendImagesToTarget(images, std::move(target));
    co_await std::move(send);
}

QCoro::Task<void> ComposerActions::takePhoto()
{
    return runPickerFrame(&ComposerActions::sendTakenPhoto);
}

QCoro::Task<void> ComposerActions::sendTakenPhoto(ConversationSelection target)
{
    QPointer<ComposerActions> self(this);
    auto taking = _services.camera->takePicture(_dashboard);
    const std::optional<QString> picture = co_await std::move(taking);
    if (!self || !picture || !_dashboard)
        co_return;
    auto annotate = annotateAndSendImage(std::move(target), *picture);
    co_await std::move(annotate);
}

QCoro::Task<void> ComposerActions::sendVideo()
{
    return runPickerFrame(&ComposerActions::sendPickedVideos);
}

QCoro::Task<void> ComposerActions::sendPickedVideos(ConversationSelection target)
{
    QPointer<ComposerActions> self(this);
    auto picking = _services.files->pickVideos(_dashboard);
    const QStringList videos = co_await std::move(picking);
    if (!self || videos.isEmpty())
        co_return;
    // The whole series is handed over as one send, so a failure of a later video still reaches the
    // target's error line. Target is copied into both calls: moving it into one could leave the
    // other empty, as the order of evaluating arguments is not fixed.
    auto handing = handOver(sendVideosInOrder(_services.seam, videos, target), target);
    co_await std::move(handing);
}

QCoro::Task<void> ComposerActions::sendDroppedFiles(QList<DroppedItem> items)
{
    if (!_dashboard)
        co_return;
    _dashboard->updateState([](TransferDashboard::State &s) { s.isDraggingFiles = false; });
    const TransferDashboard::State &state = _dashboard->state();
    // runFileFrame would refuse an empty selection silently; this check comes first to give a
    // notice. A drop during other file work is ignored without one.
    if (state.selection.isEmpty()) {
        showSnack(strings().selectDeviceBeforeDrop());
        co_return;
    }
    if (state.isSendingFiles)
        co_return;
    auto frame = runFileFrame([this, items](ConversationSelection target) {
        return sendDroppedItems(items, std::move(target));
    });
    co_await std::move(frame);
}

QCoro::Task<void> ComposerActions::sendDroppedItems(QList<DroppedItem> items,
                                                    ConversationSelection target)
{
    // The background closure holds a copy of the items and not this object, which may be destroyed
    // while the listing runs; self is checked before the result is used.
    QPointer<ComposerActions> self(this);
    // A dropped folder may hold many files: listed off the event loop.
    auto listing = runInBackground([items] { return dropItemsToFiles(items); });
    const QStringList files = co_await std::move(listing);
    if (!self)
        co_return;
    if (files.isEmpty()) {
        showSnack(strings().noDroppedFiles());
        co_return;
    }
    auto send = sendFilesAskingForPin(files, std::move(target));
    co_await std::move(send);
}

QCoro::Task<bool> ComposerActions::sendRecordedAudio(QString file)
{
    auto frame = runFileFrame([this, file](ConversationSelection target) {
        return handOver(target.group ? seam().sendGroupAudio(file, *target.group)
                                     : seam().sendAudio(*target.device, file),
                        target);
    });
    const bool ran = co_await std::move(frame);
    co_return ran;
}

QCoro::Task<void> ComposerActions::retryTransferWithReceivePin(QString taskId)
{
    auto retry = seam().retryTransfer(std::move(taskId), promptResolver());
    co_await std::move(retry);
}

QCoro::Task<void> ComposerActions::retryFailedTransfersInBatchWithReceivePin(QString batchId)
{
    auto retry = seam().retryFailedTransfersInBatch(std::move(batchId), promptResolver());
    co_await std::move(retry);
}

// --- Images and annotation ------------------------------------------------------

QCoro::Task<void> ComposerActions::annotateAndSendImage(ConversationSelection target, QString file,
                                                        QString initialNote,
                                                        std::optional<QString> sessionId,
                                                        std::optional<QString> assetId)
{
    if (!isShown())
        co_return;
    QPointer<ComposerActions> self(this);
    std::optional<QString> peer;
    // The peer is given only for a shared session, and from the call active at this moment.
    // Without a session id, or when the call has ended meanwhile, it stays empty.
    if (sessionId) {
        if (const auto call = seam().activeCall())
            peer = call->deviceId;
    }
    SharedAnnotationSession session = seam().annotationSession(sessionId, assetId, peer);
    auto editing = _services.editor(_dashboard, file, initialNote, strings(), std::move(session));
    const std::optional<AnnotatedImageResult> result = co_await std::move(editing);
    if (!self || !result)
        co_return;
    // The export stays while the sent message (or its transfer) shows it.
    const std::shared_ptr<ComposerSeam> sends = _services.seam;
    // Runs on every way out from here, a thrown send included. It holds its own reference to the
    // seam and a copy of the result, because this object may be destroyed during the hand-over.
    const auto removeUnlessUsed = qScopeGuard([sends, exported = *result] {
        if (!sends->usesFile(exported.file))
            removeAnnotatedExport(exported);
    });
    if (target.group) {
        auto send = seam().sendGroupImage(result->file, *target.group, result->note);
        auto handing = handOver(std::move(send), target);
        co_await std::move(handing);
    } else if (target.device) {
        auto send = seam().sendImage(*target.device, result->file, result->note);
        auto handing = handOver(std::move(send), target);
        co_await std::move(handing);
    }
}

QCoro::Task<void> ComposerActions::annotateAndSendImage(QString file)
{
    if (!_dashboard)
        co_return;
    // Takes the conversation open at the time of the call and runs without the file frame, so the
    // busy flag is not raised and a failure goes to the caller.
    auto annotate = annotateAndSendImage(_dashboard->state().selection, std::move(file));
    co_await std::move(annotate);
}

QCoro::Task<void> ComposerActions::annotateMessageImage(IncomingMessage message)
{
    if (!_dashboard)
        co_return;
    const QString file = message.content;
    if (!QFileInfo(file).isFile()) {
        showSnack(strings().mediaUnavailable());
        co_return;
    }
    const DashboardSnapshot snapshot = _dashboard->snapshot();
    const ConversationSelection &selection = _dashboard->state().selection;
    ConversationSelection target;
    target.group = groupTargetForMessage(message, selection, snapshot.groups, _services.now());
    // A group message does not fall back to a device: if no group target was found, the target
    // stays empty and the notice below appears, so a picture from a group is not sent to one
    // device by mistake.
    if (!message.groupId)
        target.device = deviceTargetForMessage(message, selection, snapshot.devices);
    if (target.group)
        target.device.reset();
    if (target.isEmpty()) {
        showSnack(strings().selectDeviceToSendImages());
        co_return;
    }
    QPointer<ComposerActions> self(this);
    // Failures have nowhere else to go: the timeline does not show them.
    try {
        const std::optional<QString> sessionId =
            annotationSessionIdForMessage(message, seam().activeCall());
        std::optional<QString> assetId;
        if (sessionId) {
            // The hash reads the whole file, so it runs off the event loop, and only when there is
            // a shared session that needs the id.
            auto hashing = runInBackground([file] { return annotationAssetId(file); });
            assetId = co_await std::move(hashing);
            if (!self)
                co_return;
        }
        auto annotate = annotateAndSendImage(target, file, message.imageNote, sessionId, assetId);
        co_await std::move(annotate);
    } catch (const std::exception &failure) {
        if (self)
            showSnack(strings().failureText(failure));
    }
}

std::optional<QString>
ComposerActions::annotationSessionIdForMessage(const IncomingMessage &message,
                                               const std::optional<LanCallSession> &call)
{
    // A session is shared only for a one-to-one picture of the device in the active call. During a
    // call with device A, a picture of device B or of a group gets none. The empty call is ruled
    // out before its fields are read.
    if (message.kind != MessageKind::image || message.groupId || !call ||
        call->status != LanCallStatus::active || call->deviceId != message.deviceId)
        return std::nullopt;
    return call->callId;
}

QString ComposerActions::annotationAssetId(const QString &file)
{
    // Made from the content alone, so the same bytes under another path give the same id. It runs
    // in the background and must not touch members.
    return QString::fromLatin1(crypto::sha256File(file).toHex());
}

// --- Listing ---------------------------------------------------------------------

QStringList ComposerActions::dropItemsToFiles(const QList<DroppedItem> &items)
{
    QStringList files;
    for (const DroppedItem &item : items) {
        if (item.path.isEmpty())
            continue;
        const QFileInfo info(item.path);
        // An item marked as a folder that is no longer one is skipped, not tried as a file; a
        // folder that came without the mark is still recognised by its path.
        if (item.isFolder || info.isDir()) {
            if (info.isDir())
                files += filesUnderFolder(item.path);
            continue;
        }
        // Paths that no longer exist are left out without an error, so the list may end up empty,
        // and sendDroppedItems then shows a notice. A path dropped twice is listed twice.
        if (info.isFile())
            files.append(item.path);
    }
    return files;
}

// --- Several devices ------------------------------------------------------------

QCoro::Task<bool> ComposerActions::showSendToDevicesDialog(QList<RemoteDevice> devices,
                                                           std::optional<QStringList> presetFiles)
{
    if (!isShown())
        co_return false;
    auto *dialog =
        new SendToDevicesDialog(std::move(devices), std::move(presetFiles), strings(), _dashboard);
    const QPointer<QWidget> open(dialog);
    SendToDevicesDialog::Operations operations;
    const QPointer<ComposerActions> self(this);
    // The dialog may call these after this object is gone. Picking then gives an empty list, while
    // sending throws, so that it cannot pass for a success.
    operations.pickFiles = [self] {
        return self ? self->_services.files->pickFiles(self->_dashboard)
                    : []() -> QCoro::Task<QStringList> { co_return QStringList(); }();
    };
    operations.send = [self, open](QStringList files, QList<RemoteDevice> targets) {
        if (!self)
            throw StateError(u"The application is closing."_s);
        return self->sendToDevices(std::move(files), std::move(targets), open);
    };
    dialog->setOperations(std::move(operations));
    auto showing =
        runDialogAndRead(dialog, [](SendToDevicesDialog &closed) { return closed.sent(); });
    const bool sent = co_await std::move(showing);
    co_return sent;
}

QCoro::Task<void> ComposerActions::sendToDevices(QStringList files, QList<RemoteDevice> devices,
                                                 QPointer<QWidget> dialog)
{
    // Does not use runFileFrame: no conversation has to be selected, other file work does not
    // block it, and a failure goes back to the dialog instead of the error line.
    QPointer<ComposerActions> self(this);
    // Sent to no conversation: a late failure shows where it was sent from.
    const ConversationSelection from =
        _dashboard ? _dashboard->state().selection : ConversationSelection();
    beginFileWork();
    try {
        FileSendTarget target;
        target.devices = std::move(devices);
        const auto mode = consumeOneShotTransferSecurityMode();
        auto send = seam().sendFiles(std::move(files), promptResolver(), mode, std::move(target));
        auto handing = handOver(std::move(send), from);
        co_await std::move(handing);
    } catch (...) {
        // The begin above needs its end on the failing path too, or the busy flag would stay on.
        // The failure is rethrown so that the dialog's send operation ends with it.
        if (self)
            endFileWork();
        throw;
    }
    if (!self)
        co_return;
    // The switch to the files tab happens only while the dialog is still open; once it has been
    // closed, the tab the person is on is left alone.
    if (isShown() && isStillShown(dialog))
        _dashboard->updateState(
            [](TransferDashboard::State &s) { s.mobileTab = MobileTab::files; });
    endFileWork();
}

} // namespace vantrel
