/*
 * Builds a small form for changing the note of one image message and hands the edited text to a
 * callback. The constructor copies the message id and fills the field, then wires the two buttons;
 * the message itself is not kept. Saving calls the callback with that id and the trimmed text and
 * then accepts, while closing rejects without calling it.
 */
#include "presentation/widgets/image_note_dialog.h"

#include "presentation/kit/dialogs.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

ImageNoteDialog::ImageNoteDialog(const IncomingMessage &message, const TransferStrings &strings,
                                 Save onSave, QWidget *parent)
    : QDialog(parent), _messageId(message.id), _onSave(std::move(onSave)),
      _note(new QPlainTextEdit(this)),
      _close(makePushButton(strings.close(), IconKind::none, SceneButtonStyle::text, this)),
      _save(makePushButton(strings.save(), IconKind::note, SceneButtonStyle::filled, this))
{
    setObjectName(u"imageNoteDialog"_s);
    setWindowTitle(strings.editImageNote());
    setMaximumWidth(kMaxWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(Theme::spaceS);
    auto *label = new QLabel(strings.imageNote(), this);
    label->setFont(Theme::font(TextStyle::small, QFont::Medium));
    label->setBuddy(_note);
    _note->setObjectName(u"imageNoteField"_s);
    _note->setPlainText(message.imageNote);
    // Tab moves on to the buttons instead of typing a tab character into the note.
    _note->setTabChangesFocus(true);
    const int line = _note->fontMetrics().lineSpacing();
    // The height follows the font, with 16 pixels added for the frame: a line spacing of 18 lets
    // the field range from 34 to 70 pixels, or one to three lines. Longer notes scroll.
    _note->setMinimumHeight(line + 16);
    _note->setMaximumHeight(3 * line + 16);
    _note->setStyleSheet(u"QPlainTextEdit { border: 1px solid #C4C8CF; border-radius: 8px;"
                         " padding: 4px; } QPlainTextEdit:focus { border: 2px solid %1; }"_s.arg(
                             Theme::brand().name()));
    layout->addWidget(label);
    layout->addWidget(_note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_close);
    buttons->addWidget(_save);
    layout->addSpacing(Theme::spaceS);
    layout->addLayout(buttons);
    _close->setObjectName(u"close"_s);
    _save->setObjectName(u"save"_s);
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, [this] {
        // An empty std::function throws when called, so a dialog made without a callback just
        // closes.
        if (_onSave)
            _onSave(_messageId, _note->toPlainText().trimmed());
        accept();
    });
    resize(kMaxWidth, sizeHint().height());
    _note->setFocus();
}

} // namespace vantrel
