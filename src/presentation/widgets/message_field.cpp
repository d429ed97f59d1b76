/*
 * A plain text edit that sizes itself to its wrapped text and turns Enter and paste into signals.
 * Each text change or resize runs fitHeight(), which takes its height from measure(). A paste key
 * or the menu's Paste only emits pasteRequested(); text enters when the receiver calls
 * insertPastedText(). The flag _userSelection, shared by the event handlers, decides whether that
 * text goes to the caret or to the end.
 */
#include "presentation/widgets/message_field.h"

#include "presentation/kit/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vantrel {

bool isComposerPasteKey(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste))
        return true;
    // The modifiers are compared whole once the keypad flag is gone, so Ctrl+V passes this test
    // but Ctrl+Shift+V does not.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_V &&
           (modifiers == Qt::ControlModifier || modifiers == Qt::MetaModifier);
}

MessageField::MessageField(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(u"messageField"_s);
    setFont(Theme::font(TextStyle::body));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(2);
    setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    connect(this, &QPlainTextEdit::textChanged, this, &MessageField::fitHeight);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // A cursor move counts as the user's only while the field has focus; without focus it
        // comes from the program.
        if (hasFocus())
            _userSelection = true;
    });
    fitHeight();
}

void MessageField::setTextFromOutside(const QString &text)
{
    // Setting equal text again would lose the caret, the selection and the undo history.
    if (text == toPlainText())
        return;
    setPlainText(text);
    // Cleared after setPlainText(), because the cursor move it causes can set the flag in a
    // focused field.
    _userSelection = false;
}

void MessageField::insertPastedText(const QString &text)
{
    QTextCursor cursor = textCursor();
    if (!_userSelection) {
        // Moving to the end also drops the selection, so old text is not overwritten.
        cursor.movePosition(QTextCursor::End);
    }
    cursor.insertText(text);
    // textCursor() returned a copy, so the caret moves only when it is set back.
    setTextCursor(cursor);
    _userSelection = true;
}

void MessageField::setHint(const QString &hint)
{
    if (placeholderText() != hint)
        setPlaceholderText(hint);
}

MessageField::Measure MessageField::measure() const
{
    // Laid out here, as the field wraps, but only as far as five lines:
    // the field never grows past them, however long the text.
    const qreal width = std::max<qreal>(1, viewport()->width() - 2 * document()->documentMargin());
    QTextOption option;
    option.setWrapMode(wordWrapMode());
    Measure result;
    // Both loops stop at the limit: a paragraph of three wrapped lines followed by one of four
    // gives five lines, not seven.
    for (QTextBlock block = document()->begin(); block.isValid() && result.lines < kMaxLines;
         block = block.next()) {
        QTextLayout layout(block.text(), font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid() || result.lines >= kMaxLines)
                break;
            line.setLineWidth(width);
            ++result.lines;
            result.height += line.height();
        }
        layout.endLayout();
    }
    // With nothing laid out the field still keeps the height of one line.
    if (result.lines == 0) {
        result.lines = 1;
        result.height = QFontMetricsF(font()).lineSpacing();
    }
    return result;
}

int MessageField::visibleLines() const
{
    return std::clamp(measure().lines, kMinLines, kMaxLines);
}

void MessageField::fitHeight()
{
    // With the document margin of 2 and no contents margins this adds 8 pixels to the text height.
    const int margins = int(2 * document()->documentMargin()) + contentsMargins().top() +
                        contentsMargins().bottom() + 4;
    setFixedHeight(int(std::ceil(measure().height)) + margins);
}

void MessageField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently, so the height has to be worked out again.
    fitHeight();
}

void MessageField::keyPressEvent(QKeyEvent *event)
{
    // Set before the paste test, so a paste by key goes to the caret or over the selection.
    _userSelection = true;
    if (isComposerPasteKey(event)) {
        Q_EMIT pasteRequested();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad submits too, as does Enter with Ctrl; only Shift prevents it.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT submitted();
        return;
    }
    if (enter) {
        textCursor().insertText(u"\n"_s);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MessageField::mousePressEvent(QMouseEvent *event)
{
    _userSelection = true;
    QPlainTextEdit::mousePressEvent(event);
}

void MessageField::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    // Focus that returns from a closed popup or a window switch says nothing about the caret, so
    // the flag keeps its value.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        _userSelection = true;
}

void MessageField::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    // The caller owns the standard menu and popup() returns at once, so the menu deletes itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *paste = new QAction(menu);
    paste->setObjectName(u"composerPaste"_s);
    QAction *original = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->objectName() == u"edit-paste"_s)
            original = action;
    }
    // Qt's own Paste would insert directly and bypass pasteRequested(), so the replacement takes
    // over its place, text, icon and shortcut.
    if (original) {
        paste->setText(original->text());
        paste->setIcon(original->icon());
        paste->setShortcut(original->shortcut());
        menu->insertAction(original, paste);
        menu->removeAction(original);
    } else {
        paste->setText(QCoreApplication::translate("QWidgetTextControl", "&Paste"));
        menu->addAction(paste);
    }
    // Not tied to the clipboard holding text, since the composer may paste an image.
    paste->setEnabled(isEnabled());
    connect(paste, &QAction::triggered, this, [this] {
        // After the menu has closed.
        QTimer::singleShot(0, this, [this] { Q_EMIT pasteRequested(); });
    });
    menu->popup(event->globalPos());
}

} // namespace vantrel
