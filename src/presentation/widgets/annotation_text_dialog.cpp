/*
 * Builds a small dialog around one plain text field and hands back the entered text. The Insert
 * button and Ctrl+Enter share one path: the event filter clicks the button, whose handler sets
 * _inserted and accepts. result() combines that flag with the trimmed text, and ask() wraps
 * showing and reading for coroutine callers.
 */
#include "presentation/widgets/annotation_text_dialog.h"

#include "presentation/kit/dialogs.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

AnnotationTextDialog::AnnotationTextDialog(const TransferStrings &strings, QWidget *parent)
    : QDialog(parent), _field(new QPlainTextEdit(this)),
      _cancel(makePushButton(strings.cancel(), IconKind::none, SceneButtonStyle::text, this)),
      _insert(
          makePushButton(strings.textAnnotation(), IconKind::none, SceneButtonStyle::filled, this))
{
    setObjectName(u"annotationTextDialog"_s);
    setWindowTitle(strings.textAnnotation());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(Theme::spaceS);
    auto *title = new QLabel(strings.textAnnotation(), this);
    title->setFont(Theme::font(TextStyle::title));
    layout->addWidget(title);
    auto *label = new QLabel(strings.annotationText(), this);
    label->setFont(Theme::font(TextStyle::small, QFont::Medium));
    label->setBuddy(_field);
    _field->setObjectName(u"annotationTextField"_s);
    // Tab moves on to the buttons instead of typing a tab character.
    _field->setTabChangesFocus(true);
    const int line = _field->fontMetrics().lineSpacing();
    _field->setMinimumHeight(line + 16);
    // The field may grow from one line to three, with 16 pixels added for its frame and padding: a
    // line spacing of 16 gives 32 to 64.
    _field->setMaximumHeight(3 * line + 16);
    _field->setStyleSheet(textFieldStyle(u"QPlainTextEdit", 4));
    _field->installEventFilter(this);
    layout->addWidget(label);
    layout->addWidget(_field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_cancel);
    buttons->addWidget(_insert);
    layout->addSpacing(Theme::spaceS);
    layout->addLayout(buttons);
    _cancel->setObjectName(u"cancel"_s);
    _insert->setObjectName(u"insert"_s);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them.
    _cancel->setAutoDefault(false);
    _insert->setAutoDefault(false);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_insert, &QPushButton::clicked, this, [this] {
        // Set before accept(), which emits its signals at once, so a listener that calls result()
        // already sees the flag.
        _inserted = true;
        accept();
    });
    setMinimumWidth(360);
    _field->setFocus();
}

// Hides QDialog::result() and its integer code. Accepting a blank field still gives nothing, just
// like cancelling.
std::optional<QString> AnnotationTextDialog::result() const
{
    const QString text = _field->toPlainText().trimmed();
    if (!_inserted || text.isEmpty())
        return std::nullopt;
    return text;
}

bool AnnotationTextDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true keeps the
        // press from the field; Enter without Ctrl passes through and starts a new line there.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            _insert->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The strings are taken by value because a coroutine keeps its parameters in its own frame; a
// reference could outlive the caller's object while the dialog is open.
QCoro::Task<std::optional<QString>> AnnotationTextDialog::ask(QWidget *parent,
                                                              TransferStrings strings)
{
    auto reading = runDialogAndRead(new AnnotationTextDialog(strings, parent),
                                    [](AnnotationTextDialog &dialog) { return dialog.result(); });
    co_return co_await reading;
}

} // namespace vantrel
