// The controller operations that the composer actions, the receive-PIN
// retries, the several-devices dialog and the launch inputs call, behind one
// small interface: the application gives the controller's, tests record.
#pragma once

#include "domain/calls/lan_call_session.h"
#include "domain/core/file_send_target.h"
#include "domain/core/file_transfer_enums.h"
#include "domain/core/group_conversation.h"
#include "domain/core/incoming_message.h"
#include "domain/core/remote_device.h"
#include "presentation/dashboard/composer/receive_pin_prompt.h"
#include "presentation/widgets/shared_annotation.h"

#include <memory>

namespace vantrel {

class TransferAppController;

class ComposerSeam
{
public:
    virtual ~ComposerSeam() = default;

    virtual QCoro::Task<void> sendMessage(QString text, RemoteDevice device, MessageKind kind) = 0;
    virtual QCoro::Task<void> sendGroupMessage(QString text, GroupConversation group,
                                               MessageKind kind) = 0;
    virtual QCoro::Task<void> sendSticker(RemoteDevice device, QString sticker) = 0;
    virtual QCoro::Task<void> sendGroupSticker(GroupConversation group, QString sticker) = 0;
    virtual QCoro::Task<void> sendFiles(QStringList files, ReceivePinResolver resolver,
                                        std::optional<FileTransferSecurityMode> mode,
                                        FileSendTarget target) = 0;
    virtual QCoro::Task<void> sendImage(RemoteDevice device, QString file, QString note) = 0;
    virtual QCoro::Task<void> sendGroupImage(QString file, GroupConversation group,
                                             QString note) = 0;
    virtual QCoro::Task<void> sendVideo(RemoteDevice device, QString file) = 0;
    virtual QCoro::Task<void> sendGroupVideo(QString file, GroupConversation group) = 0;
    virtual QCoro::Task<void> sendAudio(RemoteDevice device, QString file) = 0;
    virtual QCoro::Task<void> sendGroupAudio(QString file, GroupConversation group) = 0;
    virtual QCoro::Task<void> retryTransfer(QString taskId, ReceivePinResolver resolver) = 0;
    virtual QCoro::Task<void> retryFailedTransfersInBatch(QString batchId,
                                                          ReceivePinResolver resolver) = 0;
    virtual std::optional<LanCallSession> activeCall() const = 0;
    // Whether a transfer or a message refers to the file, so it must stay on disk.
    virtual bool usesFile(const QString &path) const = 0;
    // The annotation editor's link to the recorded events; with both ids it
    // is shared live with `peerDeviceId`.
    virtual SharedAnnotationSession annotationSession(std::optional<QString> sessionId,
                                                      std::optional<QString> assetId,
                                                      std::optional<QString> peerDeviceId) = 0;
};

// The application controller behind the seam; calls fail with "Bad state"
// once the controller is gone.
std::shared_ptr<ComposerSeam> controllerComposerSeam(TransferAppController *controller);

} // namespace vantrel
