/*
 * Asks for a receiver's PIN and answers with the typed text or with nothing. receivePinPrompt
 * turns a widget and a language source into a resolver; each call of it goes through
 * promptForReceivePin, which opens a new ReceivePinDialog and waits for it to close. The dialog
 * sets its answer only in submit, so closing it in another way leaves the answer empty.
 */
#include "presentation/dashboard/composer/receive_pin_prompt.h"

#include "presentation/kit/dialog_pieces.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/local_file_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

ReceivePinDialog::ReceivePinDialog(const QString &deviceName, bool invalidPreviousPin,
                                   const TransferStrings &strings, QWidget *parent)
    : QDialog(parent), _field(new QLineEdit(this)),
      _hint(dialogLabel(strings.receiverPinHint(deviceName), TextStyle::small,
                        Theme::secondaryText(), this)),
      _error(dialogLabel(strings.receiverPinIncorrect(), TextStyle::small, Theme::error(), this)),
      _cancel(makePushButton(strings.cancel(), IconKind::none, SceneButtonStyle::text, this)),
      _send(makePushButton(strings.send(), IconKind::none, SceneButtonStyle::filled, this))
{
    setObjectName(u"receivePinDialog"_s);
    setWindowTitle(strings.enterReceiverPin());
    setMinimumWidth(360);
    setMaximumWidth(440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(Theme::spaceS);
    auto *title = new QLabel(strings.enterReceiverPin(), this);
    title->setFont(Theme::font(TextStyle::title));
    layout->addWidget(title);
    auto *label = new QLabel(strings.receiverPin(), this);
    label->setFont(Theme::font(TextStyle::small, QFont::Medium));
    label->setBuddy(_field);
    layout->addWidget(label);
    _field->setObjectName(u"receivePinField"_s);
    _field->setEchoMode(QLineEdit::Password);
    // These hints steer on-screen keyboards and input methods. They do not filter the text, and no
    // validator is set, so letters from a hardware keyboard reach the answer.
    _field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                Qt::ImhNoAutoUppercase);
    _field->setStyleSheet(textFieldStyle(u"QLineEdit", 6));
    layout->addWidget(_field);
    layout->addWidget(_hint);
    _error->setObjectName(u"receivePinError"_s);
    _error->setVisible(invalidPreviousPin);
    layout->addWidget(_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_cancel);
    buttons->addWidget(_send);
    layout->addSpacing(Theme::spaceS);
    layout->addLayout(buttons);
    _cancel->setObjectName(u"cancel"_s);
    _send->setObjectName(u"send"_s);
    _send->setDefault(true);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_send, &QPushButton::clicked, this, &ReceivePinDialog::submit);
    connect(_field, &QLineEdit::returnPressed, this, &ReceivePinDialog::submit);
    _field->setFocus();
}

// The answer is stored before accept(), so it is there when the closed dialog is read. A blank
// field gives an empty string, which differs from the missing value that stands for cancelling.
void ReceivePinDialog::submit()
{
    _answer = _field->text().trimmed();
    accept();
}

// Strings and device are taken by value because the coroutine keeps running after its caller has
// returned, when references could dangle.
QCoro::Task<std::optional<QString>> promptForReceivePin(QWidget *context, TransferStrings strings,
                                                        RemoteDevice device,
                                                        bool invalidPreviousPin, bool locked)
{
    const QPointer<QWidget> screen(context);
    // Tested before a dialog is created, so a locked sender sees no window flash up.
    if (locked || !isStillShown(screen))
        co_return std::nullopt;
    // Each prompt owns its dialog and field: nothing typed survives it.
    auto *dialog = new ReceivePinDialog(device.name, invalidPreviousPin, strings, context);
    co_return co_await runDialogAndRead(dialog,
                                        [](ReceivePinDialog &closed) { return closed.answer(); });
}

ReceivePinResolver receivePinPrompt(QWidget *context, std::function<TransferLanguage()> language)
{
    // The resolver can outlive the widget, so it keeps a QPointer and passes on null instead of a
    // stale address.
    const QPointer<QWidget> screen(context);
    return [screen,
            language = std::move(language)](RemoteDevice device, bool invalidPreviousPin,
                                            bool locked) -> QCoro::Task<std::optional<QString>> {
        // An empty language function means English.
        const TransferLanguage current = language ? language() : TransferLanguage::english;
        // This lambda is not a coroutine itself: it reads its captures before returning the inner
        // task, so that task does not depend on the resolver staying alive.
        return promptForReceivePin(screen.data(), TransferStrings(current), std::move(device),
                                   invalidPreviousPin, locked);
    };
}

ReceivePinResolver noPinReceiveResolver()
{
    // Captures nothing and waits for nothing, so its task has its empty answer as soon as it runs.
    return [](RemoteDevice, bool, bool) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
}

} // namespace vantrel
