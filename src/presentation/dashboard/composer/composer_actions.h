// Everything the composer starts: text and stickers, files, a folder, images
// (one through the annotation editor, several as one transfer), a camera
// photo, videos, dropped files, annotating an image message, the one-shot
// fast LAN choice and the retries that may ask for a receive PIN. Every
// action checks the open conversation and its busy flag, hands the work to
// the controller and shows a failure in the composer's error lines.
#pragma once

#include "presentation/dashboard/composer/composer_pickers.h"
#include "presentation/dashboard/composer/composer_seam.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/widgets/image_annotation_editor.h"

#include <QObject>
#include <QPointer>

namespace vantrel {

class ComposerActions : public QObject
{
    Q_OBJECT

public:
    using AnnotationEditor = std::function<QCoro::Task<std::optional<AnnotatedImageResult>>(
        QWidget *context, QString file, QString initialNote, TransferStrings strings,
        SharedAnnotationSession session)>;

    struct Services
    {
        std::shared_ptr<ComposerSeam> seam;
        std::shared_ptr<FilePicker> files;
        std::shared_ptr<CameraPicker> camera;
        // showImageAnnotationEditor when not given.
        AnnotationEditor editor;
        // The clock of the group rules for image messages.
        std::function<QDateTime()> now;
    };

    // Lives as the dashboard's child.
    ComposerActions(TransferDashboard *dashboard, Services services);

    // Fills the composer's, the drop's, the timeline's and the retries' entry points.
    void bind(TransferDashboard::EntryPoints &points);

    // --- The composer's actions ------------------------------------------
    QCoro::Task<void> sendMessage();
    QCoro::Task<void> sendSticker(QString sticker);
    QCoro::Task<void> sendFile();
    QCoro::Task<void> sendFolder();
    QCoro::Task<void> sendImage();
    QCoro::Task<void> takePhoto();
    QCoro::Task<void> sendVideo();
    QCoro::Task<void> sendDroppedFiles(QList<DroppedItem> items);
    QCoro::Task<void> annotateMessageImage(IncomingMessage message);
    void toggleNextFileTransferFastLan();
    QCoro::Task<void> retryTransferWithReceivePin(QString taskId);
    QCoro::Task<void> retryFailedTransfersInBatchWithReceivePin(QString batchId);

    // --- For the other dashboard actions (launch files, capture, voice) ---

    // Asks the user for a receiver's PIN over the dashboard.
    ReceivePinResolver promptResolver() const;
    // Fast LAN when the one-shot choice is on, which it then turns off.
    std::optional<FileTransferSecurityMode> consumeOneShotTransferSecurityMode();

    using Steps = std::function<QCoro::Task<void>(ConversationSelection target)>;
    // The file frame: nothing unless a conversation is open and no file
    // action runs; else the busy flag on and the error cleared, the steps
    // with the open conversation, a failure's text as that conversation's
    // file error, and the flag off. False when the guard stopped it.
    QCoro::Task<bool> runFileFrame(Steps steps);
    // Marks a file action as running (the busy flag stays on until every
    // running one has ended) and clears the file error.
    void beginFileWork();
    void endFileWork();
    // Waits for a controller send only until it has recorded its transfers
    // (the controller records them before its first wait): from then on each
    // transfer shows its own state (waiting for the receiver's answer,
    // progress) with its own pause and cancel, so a receiver that takes its
    // time holds up no other file action. A failure that comes later still
    // becomes the file error of `target`'s conversation.
    QCoro::Task<void> handOver(QCoro::Task<void> send, ConversationSelection target);

    QCoro::Task<void> sendFilesToTarget(QStringList files, ReceivePinResolver resolver,
                                        std::optional<FileTransferSecurityMode> mode,
                                        ConversationSelection target,
                                        std::optional<QString> rootDirectory = std::nullopt);
    // The one-shot fast LAN choice used up, then a send that asks for PINs.
    QCoro::Task<void> sendFilesAskingForPin(QStringList files, ConversationSelection target,
                                            std::optional<QString> rootDirectory = std::nullopt);
    // One transfer that never asks for a PIN, consuming the one-shot choice.
    QCoro::Task<void> sendImagesToTarget(QStringList files, ConversationSelection target);
    // The annotation editor, then an image message to the group or device.
    QCoro::Task<void> annotateAndSendImage(ConversationSelection target, QString file,
                                           QString initialNote = {},
                                           std::optional<QString> sessionId = std::nullopt,
                                           std::optional<QString> assetId = std::nullopt);
    // The same to the open conversation (a screen capture or a pasted image,
    // inside the caller's file frame).
    QCoro::Task<void> annotateAndSendImage(QString file);
    // A recorded voice message on the file frame; false when the guard stopped it.
    QCoro::Task<bool> sendRecordedAudio(QString file);

    // The several-devices dialog; true only when it sent `presetFiles`.
    QCoro::Task<bool> showSendToDevicesDialog(QList<RemoteDevice> devices,
                                              std::optional<QStringList> presetFiles);

    // --- Rules ---------------------------------------------------------------

    // The files of dropped items in drop order: a folder's files, else the
    // file when it still exists.
    static QStringList dropItemsToFiles(const QList<DroppedItem> &items);
    // The active call's id when the message is an image of the one-to-one
    // conversation with the peer of that active call.
    static std::optional<QString>
    annotationSessionIdForMessage(const IncomingMessage &message,
                                  const std::optional<LanCallSession> &call);
    // The file's SHA-256 in 64 lowercase hexadecimal digits.
    static QString annotationAssetId(const QString &file);

    TransferDashboard *dashboard() const { return _dashboard; }
    ComposerSeam &seam() const { return *_services.seam; }

private:
    bool isShown() const;
    TransferStrings strings() const;
    void showSnack(const QString &text) const;
    void start(QCoro::Task<void> task, const QString &what);
    using PickedSteps = QCoro::Task<void> (ComposerActions::*)(ConversationSelection target);
    // The file frame around one of the picker steps below.
    QCoro::Task<void> runPickerFrame(PickedSteps steps);
    QCoro::Task<void> sendPickedFiles(ConversationSelection target);
    QCoro::Task<void> sendPickedFolder(ConversationSelection target);
    QCoro::Task<void> sendPickedImages(ConversationSelection target);
    QCoro::Task<void> sendTakenPhoto(ConversationSelection target);
    QCoro::Task<void> sendPickedVideos(ConversationSelection target);
    QCoro::Task<void> sendDroppedItems(QList<DroppedItem> items, ConversationSelection target);
    QCoro::Task<void> sendToDevices(QStringList files, QList<RemoteDevice> devices,
                                    QPointer<QWidget> dialog);

    QPointer<TransferDashboard> _dashboard;
    Services _services;
    int _fileWork = 0;
};

} // namespace vantrel
