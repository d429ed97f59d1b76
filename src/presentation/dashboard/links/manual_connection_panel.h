// The manual connection panel: a field for an address, a code or a link, with
// paste and clear buttons, the connect button (busy while connecting) and the
// error line. The field's text belongs to whoever shows the panel, so the
// narrow chats tab and the wide layout's dialog show the same text. In the
// dialog its header ends in a close button: the clear button beside the
// field looks like one, so the panel needs a real one.
#pragma once

#include "presentation/texts/transfer_language.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vantrel {

class ManualConnectionPanel : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        QString text;
        bool isConnecting = false;
        std::optional<QString> error;
        TransferLanguage language = TransferLanguage::english;
        bool asCard = false;
        bool operator==(const Model &) const = default;
    };

    struct Callbacks
    {
        // The connect button and submitting the field.
        std::function<void()> onConnect;
        std::function<void()> onPaste;
        std::function<void()> onClear;
        // Every edit of the field, with its new text.
        std::function<void(const QString &text)> onTextEdited;
        // No scan button without it.
        std::function<void()> onScanQr;
        // No close button without it.
        std::function<void()> onClose;
    };

    explicit ManualConnectionPanel(QWidget *parent = nullptr);

    void setCallbacks(Callbacks callbacks);
    void apply(const Model &model);
    const Model &model() const { return _model; }

    QLineEdit *field() const { return _field; }
    QPushButton *connectButton() const { return _connect; }
    QToolButton *clearButton() const { return _clear; }
    QToolButton *closeButton() const { return _close; }
    QLabel *errorLabel() const { return _error; }
    // The field's hint where the field is too narrow to show it whole inside.
    QLabel *hintLabel() const { return _hint; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Model _model;
    Callbacks _callbacks;
    bool _applied = false;
    QLabel *_title = nullptr;
    QLineEdit *_field = nullptr;
    QLabel *_fieldLabel = nullptr;
    QToolButton *_paste = nullptr;
    QToolButton *_clear = nullptr;
    QToolButton *_close = nullptr;
    QPushButton *_scan = nullptr;
    QPushButton *_connect = nullptr;
    QLabel *_error = nullptr;
    QLabel *_hint = nullptr;
    QString _hintText;

    // The hint inside the empty field when it fits there, else under it.
    void placeHint();
};

} // namespace vantrel
