// What the capture actions hand on once they have their file: the sends of
// the composer and the controller, and whether a file is still in use.
#pragma once

#include "presentation/dashboard/dashboard_rules.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class TransferAppController;
class TransferDashboard;

class CaptureSends
{
public:
    virtual ~CaptureSends() = default;
    // Opens the annotation editor on the picture and sends what it gives as
    // an image message; nothing when the editor is closed. Throws the send's failure.
    virtual QCoro::Task<void> annotateAndSendImage(ConversationSelection target, QString file,
                                                   QString initialNote) = 0;
    // Several pictures as one file transfer that never asks for a PIN.
    virtual QCoro::Task<void> sendImages(ConversationSelection target, QStringList files) = 0;
    // A recorded voice message as inline audio.
    virtual QCoro::Task<void> sendRecordedAudio(ConversationSelection target, QString file) = 0;
    // Whether a transfer or a message still refers to the file, so it stays on disk.
    virtual bool usesFile(const QString &path) const = 0;
};

// The sends over the application controller. The composer's own operations
// are used where they are given; the built-in forms do the same steps.
class ControllerCaptureSends : public CaptureSends
{
public:
    struct ComposerSends
    {
        std::function<QCoro::Task<void>(ConversationSelection target, QString file,
                                        QString initialNote)>
            annotateAndSendImage;
        std::function<QCoro::Task<void>(ConversationSelection target, QStringList files)>
            sendImagesToTarget;
        std::function<QCoro::Task<void>(ConversationSelection target, QString file)>
            sendRecordedAudio;
    };

    ControllerCaptureSends(TransferAppController *controller, TransferDashboard *dashboard,
                           ComposerSends composer = {});

    QCoro::Task<void> annotateAndSendImage(ConversationSelection target, QString file,
                                           QString initialNote) override;
    QCoro::Task<void> sendImages(ConversationSelection target, QStringList files) override;
    // TransferAppController::sendAudio, or sendGroupAudio for a group.
    QCoro::Task<void> sendRecordedAudio(ConversationSelection target, QString file) override;
    bool usesFile(const QString &path) const override;

private:
    QPointer<TransferAppController> _controller;
    QPointer<TransferDashboard> _dashboard;
    ComposerSends _composer;
};

} // namespace vantrel
