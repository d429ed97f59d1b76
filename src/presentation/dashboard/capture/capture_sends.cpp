#include "presentation/dashboard/capture/capture_sends.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/errors.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/widgets/image_annotation_editor.h"

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

StateError controllerGone()
{
    return StateError(u"The application is closing."_s);
}

} // namespace

ControllerCaptureSends::ControllerCaptureSends(TransferAppController *controller,
                                               TransferDashboard *dashboard, ComposerSends composer)
    : _controller(controller), _dashboard(dashboard), _composer(std::move(composer))
{
}

QCoro::Task<void> ControllerCaptureSends::annotateAndSendImage(ConversationSelection target,
                                                               QString file, QString initialNote)
{
    if (_composer.annotateAndSendImage) {
        QCoro::Task<void> send = _composer.annotateAndSendImage(target, file, initialNote);
        co_await send;
        co_return;
    }
    const QPointer<TransferDashboard> dashboard = _dashboard;
    if (!dashboard || !dashboard->isVisible())
        co_return;
    const TransferStrings strings(dashboard->state().language);
    QCoro::Task<std::optional<AnnotatedImageResult>> edit =
        showImageAnnotationEditor(dashboard, file, initialNote, strings);
    const std::optional<AnnotatedImageResult> result = co_await edit;
    if (!result)
        co_return;
    const QPointer<TransferAppController> controller = _controller;
    try {
        if (!controller)
            throw controllerGone();
        if (target.group) {
            QCoro::Task<void> send =
                controller->sendGroupImage(result->file, *target.group, result->note);
            co_await send;
        } else if (target.device) {
            QCoro::Task<void> send =
                controller->sendImage(*target.device, result->file, result->note);
            co_await send;
        }
    } catch (...) {
        // A failed transfer that can be retried still needs its picture.
        if (!usesFile(result->file))
            removeAnnotatedExport(*result);
        throw;
    }
}

QCoro::Task<void> ControllerCaptureSends::sendImages(ConversationSelection target,
                                                     QStringList files)
{
    if (_composer.sendImagesToTarget) {
        QCoro::Task<void> send = _composer.sendImagesToTarget(target, files);
        co_await send;
        co_return;
    }
    const QPointer<TransferAppController> controller = _controller;
    if (!controller)
        throw controllerGone();
    // The one-shot fast LAN choice goes with this transfer.
    std::optional<FileTransferSecurityMode> mode;
    if (_dashboard && _dashboard->state().nextFileTransferFastLan) {
        _dashboard->updateState(
            [](TransferDashboard::State &state) { state.nextFileTransferFastLan = false; });
        mode = FileTransferSecurityMode::fastLan;
    }
    TransferAppController::SendFilesTarget to;
    to.device = target.device;
    to.group = target.group;
    // No resolver: a batch of pictures never asks for the receiver's PIN.
    QCoro::Task<void> send = controller->sendFiles(files, {}, mode, to);
    co_await send;
}

QCoro::Task<void> ControllerCaptureSends::sendRecordedAudio(ConversationSelection target,
                                                            QString file)
{
    if (_composer.sendRecordedAudio) {
        QCoro::Task<void> send = _composer.sendRecordedAudio(target, file);
        co_await send;
        co_return;
    }
    const QPointer<TransferAppController> controller = _controller;
    if (!controller)
        throw controllerGone();
    if (target.group) {
        QCoro::Task<void> send = controller->sendGroupAudio(file, *target.group);
        co_await send;
    } else if (target.device) {
        QCoro::Task<void> send = controller->sendAudio(*target.device, file);
        co_await send;
    }
}

bool ControllerCaptureSends::usesFile(const QString &path) const
{
    if (!_controller)
        return false;
    for (const FileTransferTask &task : _controller->transfers()) {
        if (task.localPath == path)
            return true;
    }
    for (const IncomingMessage &message : _controller->messages()) {
        if (message.content == path)
            return true;
    }
    return false;
}

} // namespace vantrel
