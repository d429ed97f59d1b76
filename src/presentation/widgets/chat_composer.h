// The input bar under a conversation: the errors of the last actions, the
// attachment menu, the fast-LAN toggle for the next file, the message field
// (or hold-to-talk in the voice kind) with its kind menu, the stickers, the
// game button of a group and the send button. The dashboard owns what it
// shows and passes one callback per action; the composer decides only what is
// shown, what is enabled and which callback a control calls.
#pragma once

#include "domain/core/message_kind.h"
#include "domain/core/remote_device.h"
#include "presentation/texts/transfer_strings.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace vantrel {

class KindMenuButton;
class MessageField;
class RoundButton;
class VoiceRecordControl;

class ChatComposer : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        std::optional<RemoteDevice> selectedDevice;
        // The selected group's name, else the selected device's.
        std::optional<QString> targetName;
        // text, link, or audio (shown as voice).
        MessageKind messageKind = MessageKind::text;
        TransferLanguage language = TransferLanguage::english;
        bool isSendingMessage = false;
        bool isSendingFiles = false;
        bool isRecordingVoice = false;
        std::optional<QString> messageError;
        std::optional<QString> fileError;
        bool nextFileTransferFastLan = false;

        bool hasTarget() const { return targetName.has_value() || selectedDevice.has_value(); }
    };

    struct Callbacks
    {
        std::function<void(MessageKind)> onKindChanged;
        std::function<void()> onSendMessage;
        std::function<void()> onSendFile;
        std::function<void()> onSendFolder;
        std::function<void()> onSendImage;
        // Offered by no menu entry on the desktop.
        std::function<void()> onTakePhoto;
        std::function<void()> onSendVideo;
        std::function<void()> onSendScreenshot;
        std::function<void()> onToggleNextFileTransferFastLan;
        std::function<void(QString)> onSendSticker;
        // Without it there is no game button.
        std::function<void()> onStartGame;
        std::function<void()> onStartVoiceRecording;
        std::function<void()> onStopVoiceRecordingAndSend;
        std::function<void()> onCancelVoiceRecording;
        // Pastes the clipboard's images if it holds any; true when it did.
        std::function<QCoro::Task<bool>()> onPasteImage;
    };

    // The eight stickers, in menu order.
    static const QStringList &stickers();

    explicit ChatComposer(QWidget *parent = nullptr);
    ~ChatComposer() override;

    void setCallbacks(Callbacks callbacks);
    void apply(const Model &model);
    const Model &model() const { return _model; }

    // The message text, which the dashboard reads and replaces.
    QString text() const;
    void setText(const QString &text);

    // Runs the composer's paste: images through onPasteImage first, else the
    // clipboard's text over the selection or at the end.
    QCoro::Task<void> paste();

    MessageField *messageField() const { return _field; }
    RoundButton *attachmentButton() const { return _attachment; }
    RoundButton *fastLanButton() const { return _fastLan; }
    KindMenuButton *kindMenuButton() const { return _kind; }
    VoiceRecordControl *voiceControl() const { return _voice; }
    RoundButton *stickerButton() const { return _sticker; }
    RoundButton *gameButton() const { return _game; }
    RoundButton *sendButton() const { return _send; }
    QWidget *errorPanel() const { return _errors; }
    // The texts of the error rows, top to bottom.
    QStringList errorTexts() const;
    // Builds the popup menus as they would open now (tests and tools).
    QMenu *attachmentMenu();
    QMenu *kindMenu();
    QMenu *stickerMenu();

    // Below this width the kind menu shows only its icon.
    static constexpr int kCompactWidth = 480;
    static constexpr int kMinimumWidth = 340;

Q_SIGNALS:
    void textChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateSendButton();
    void updateErrors();
    void openMenu(QMenu *menu, QWidget *anchor);
    void submit();

    Model _model;
    Callbacks _callbacks;
    bool _applied = false;
    QWidget *_errors;
    QVBoxLayout *_errorRows;
    QHBoxLayout *_row = nullptr;
    QStringList _errorTexts;
    RoundButton *_attachment;
    RoundButton *_fastLan;
    QWidget *_inputFrame;
    MessageField *_field;
    VoiceRecordControl *_voice;
    KindMenuButton *_kind;
    RoundButton *_sticker;
    RoundButton *_game;
    RoundButton *_send;
    QMenu *_attachmentMenu = nullptr;
    QMenu *_kindMenu = nullptr;
    QMenu *_stickerMenu = nullptr;
};

} // namespace vantrel
