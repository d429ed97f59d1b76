// The host side of making a group of the devices people hold in their hands:
// opening the dialog starts a face-to-face session and shows its invitation
// as a QR code, a four-digit join code and copyable text; every device that
// shows up afterwards is listed; Create group makes the group with them,
// trusts them and greets them. Closing the dialog in any way withdraws the
// invitation.
#pragma once

#include "application/face_to_face/face_to_face_group_controller.h"
#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/local_file_actions.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class QrCodeView;

class FaceToFaceGroupDialog : public QDialog
{
    Q_OBJECT

public:
    struct Options
    {
        // The application controller's local-only hotspot error, read on every
        // change; the dialog tells that there is one in words.
        std::function<std::optional<QString>()> hotspotError;
        std::shared_ptr<FileClipboard> clipboard;
        FaceToFaceGroupController::Clock clock;
    };

    FaceToFaceGroupDialog(FaceToFaceAppController &app, TransferStrings strings, QString groupName,
                          Options options = {}, QWidget *parent = nullptr);
    ~FaceToFaceGroupDialog() override;

    FaceToFaceGroupController *controller() const { return _controller; }
    std::optional<QString> error() const { return _error; }
    bool isCreating() const { return _isCreating; }
    const std::optional<GroupConversation> &createdGroup() const { return _created; }

    QrCodeView *qrCode() const { return _qr; }
    QLabel *joinCode() const { return _joinCode; }
    QLabel *expiry() const { return _expiry; }
    QWidget *participantList() const;
    QLabel *statusLine() const { return _status; }
    QPushButton *createButton() const { return _create; }
    QPushButton *closeButton() const { return _close; }
    QPushButton *refreshButton() const { return _refresh; }
    QPushButton *copyButton() const { return _copy; }

    QCoro::Task<void> createGroup();
    void refreshInvite();
    void copyInvite();

    // The QR square for a window: its shorter side less 128, kept in 190..260.
    static int qrSideFor(const QSize &window);
    // 72 per participant kept in 88..260; 72 while waiting.
    static int participantListHeight(qsizetype participants);

private:
    void refresh();
    void refreshParticipants();
    QSize windowSize() const;

    TransferStrings _strings;
    Options _options;
    FaceToFaceGroupController *_controller;
    std::optional<QString> _error;
    bool _isCreating = false;
    std::optional<GroupConversation> _created;
    QMetaObject::Connection _appSubscription;
    QList<QString> _shownParticipants;

    QWidget *_invitePanel;
    QrCodeView *_qr;
    QLabel *_joinCode;
    QLabel *_expiry;
    QPlainTextEdit *_inviteText;
    QPushButton *_refresh;
    QPushButton *_copy;
    QLabel *_hotspotError;
    QScrollArea *_participants;
    QVBoxLayout *_participantRows;
    QLabel *_waiting;
    QLabel *_status;
    QPushButton *_close;
    QPushButton *_create;
};

// Shows the dialog over `context` and gives the group it created, or nothing
// when it was closed first.
QCoro::Task<std::optional<GroupConversation>>
showFaceToFaceGroupDialog(QWidget *context, QString groupName, TransferStrings strings,
                          FaceToFaceAppController &app,
                          FaceToFaceGroupDialog::Options options = {});

} // namespace vantrel
