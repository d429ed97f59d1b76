// The receive PIN: a receiver that does not trust this device may ask for a
// PIN before it takes files. The controller asks through a resolver, which
// either shows the user a small dialog or, for image batches, answers nothing
// at once.
#pragma once

#include "domain/core/file_send_target.h"
#include "domain/core/remote_device.h"
#include "presentation/texts/transfer_strings.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel {

// "Enter receiver PIN": a hidden numeric field, the device's hint, the
// "incorrect" line after a refused PIN, Cancel and Send. Enter or Send give
// the trimmed text; Cancel, Escape or closing give nothing.
class ReceivePinDialog : public QDialog
{
    Q_OBJECT

public:
    ReceivePinDialog(const QString &deviceName, bool invalidPreviousPin,
                     const TransferStrings &strings, QWidget *parent = nullptr);

    QLineEdit *field() const { return _field; }
    QLabel *hintLine() const { return _hint; }
    // Shown only after a refused PIN.
    QLabel *errorLine() const { return _error; }
    QPushButton *cancelButton() const { return _cancel; }
    QPushButton *sendButton() const { return _send; }
    // What the dialog closed with.
    const std::optional<QString> &answer() const { return _answer; }

private:
    void submit();

    QLineEdit *_field;
    QLabel *_hint;
    QLabel *_error;
    QPushButton *_cancel;
    QPushButton *_send;
    std::optional<QString> _answer;
};

// Asks the user for the receiver's PIN over `context`; nothing at once, and
// no dialog, when the receiver locked this sender out or the screen is gone.
QCoro::Task<std::optional<QString>> promptForReceivePin(QWidget *context, TransferStrings strings,
                                                        RemoteDevice device,
                                                        bool invalidPreviousPin, bool locked);

// A resolver that asks through promptForReceivePin over `context`, in the
// language `language` gives at the moment it asks.
ReceivePinResolver receivePinPrompt(QWidget *context, std::function<TransferLanguage()> language);

// A resolver that never asks: a receiver that wants a PIN fails the file.
ReceivePinResolver noPinReceiveResolver();

} // namespace vantrel
