/*
 * Passes the composer's calls on to the application controller, which it holds only weakly. Sends
 * and retries go through live() and so fail once the controller is gone, while the queries then
 * answer with nothing or false. An annotation session is a bundle of ids and closures; each
 * closure carries its own weak pointer, so the session can outlive both the seam and the
 * controller.
 */
#include "presentation/dashboard/composer/composer_seam.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "presentation/dashboard/live_controller.h"

#include <QPointer>

namespace vantrel {

namespace {

// A free coroutine: the closure that starts it may be gone before it ends.
QCoro::Task<void> sendAnnotation(QPointer<TransferAppController> controller, AnnotationEvent event)
{
    // With the controller gone the event is dropped and the task ends normally, so whoever awaits
    // it sees no failure.
    if (!controller)
        co_return;
    auto send = controller->sendAnnotationEvent(std::move(event));
    co_await std::move(send);
}

class ControllerComposerSeam : public ComposerSeam
{
public:
    explicit ControllerComposerSeam(TransferAppController *controller) : _controller(controller) {}

    // Like the other sends and the retries below, this is no coroutine: live() runs within the
    // call, so a missing controller fails the call itself, before there is a task to await.
    QCoro::Task<void> sendMessage(QString text, RemoteDevice device, MessageKind kind) override
    {
        return live().sendMessage(std::move(text), std::move(device), kind);
    }
    QCoro::Task<void> sendGroupMessage(QString text, GroupConversation group,
                                       MessageKind kind) override
    {
        return live().sendGroupMessage(std::move(text), std::move(group), kind);
    }
    QCoro::Task<void> sendSticker(RemoteDevice device, QString sticker) override
    {
        return live().sendSticker(std::move(device), std::move(sticker));
    }
    QCoro::Task<void> sendGroupSticker(GroupConversation group, QString sticker) override
    {
        return live().sendGroupSticker(std::move(group), std::move(sticker));
    }
    QCoro::Task<void> sendFiles(QStringList files, ReceivePinResolver resolver,
                                std::optional<FileTransferSecurityMode> mode,
                                FileSendTarget target) override
    {
        return live().sendFiles(std::move(files), std::move(resolver), mode, std::move(target));
    }
    QCoro::Task<void> sendImage(RemoteDevice device, QString file, QString note) override
    {
        return live().sendImage(std::move(device), std::move(file), std::move(note));
    }
    QCoro::Task<void> sendGroupImage(QString file, GroupConversation group, QString note) override
    {
        return live().sendGroupImage(std::move(file), std::move(group), std::move(note));
    }
    QCoro::Task<void> sendVideo(RemoteDevice device, QString file) override
    {
        return live().sendVideo(std::move(device), std::move(file));
    }
    QCoro::Task<void> sendGroupVideo(QString file, GroupConversation group) override
    {
        return live().sendGroupVideo(std::move(file), std::move(group));
    }
    QCoro::Task<void> sendAudio(RemoteDevice device, QString file) override
    {
        return live().sendAudio(std::move(device), std::move(file));
    }
    QCoro::Task<void> sendGroupAudio(QString file, GroupConversation group) override
    {
        return live().sendGroupAudio(std::move(file), std::move(group));
    }
    QCoro::Task<void> retryTransfer(QString taskId, ReceivePinResolver resolver) override
    {
        return live().retryTransfer(std::move(taskId), std::move(resolver));
    }
    QCoro::Task<void> retryFailedTransfersInBatch(QString batchId,
                                                  ReceivePinResolver resolver) override
    {
        return live().retryFailedTransfersInBatch(std::move(batchId), std::move(resolver));
    }
    std::optional<LanCallSession> activeCall() const override
    {
        return _controller ? _controller->activeCall() : std::nullopt;
    }
    // Compares the strings exactly, so the path must be spelled as it was recorded: /a/x.png does
    // not match /a/./x.png.
    bool usesFile(const QString &path) const override
    {
        if (!_controller)
            return false;
        for (const FileTransferTask &task : _controller->transfers()) {
            if (task.localPath == path)
                return true;
        }
        // The kind of message is not looked at, so a text message whose whole content equals the
        // path also counts as a use.
        for (const IncomingMessage &message : _controller->messages()) {
            if (message.content == path)
                return true;
        }
        return false;
    }
    SharedAnnotationSession annotationSession(std::optional<QString> sessionId,
                                              std::optional<QString> assetId,
                                              std::optional<QString> peerDeviceId) override
    {
        SharedAnnotationSession session;
        session.sessionId = std::move(sessionId);
        session.assetId = std::move(assetId);
        session.peerDeviceId = std::move(peerDeviceId);
        // Without a controller the session still carries the three ids, but its sender and its
        // callbacks keep their defaults.
        if (!_controller)
            return session;
        // Read once, here: an identity the controller gets later does not reach this session.
        if (_controller->identity())
            session.senderDeviceId = _controller->identity()->id;
        // The closures copy this local because using the member would capture the seam itself,
        // which may be destroyed while a session is still in use.
        const QPointer<TransferAppController> controller = _controller;
        session.listen = [controller](QObject *context, std::function<void()> listener) {
            // A default Connection is invalid: it tests false and there is nothing to disconnect.
            return controller ? controller->onChanged(context, std::move(listener))
                              : QMetaObject::Connection();
        };
        // The listener above gets no arguments, so this is where a change is read; the controller
        // is asked afresh on each call.
        session.events = [controller] {
            return controller ? controller->annotationEvents() : QList<AnnotationEvent>();
        };
        session.send = [controller](AnnotationEvent event) {
            return sendAnnotation(controller, std::move(event));
        };
        return session;
    }

private:
    // Use the reference at once and do not keep it across a wait, since nothing here keeps the
    // controller alive.
    TransferAppController &live() const { return liveController(_controller); }

    // Becomes null by itself when the controller is destroyed, which is what the checks above rely
    // on.
    QPointer<TransferAppController> _controller;
};

} // namespace

std::shared_ptr<ComposerSeam> controllerComposerSeam(TransferAppController *controller)
{
    return std::make_shared<ControllerComposerSeam>(controller);
}

} // namespace vantrel
