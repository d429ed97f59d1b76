/*
 * Paints a laid-out text block and lets the pointer or the keyboard select part of it for the
 * clipboard. The selection is two offsets into the layout's text: an anchor that stays put and a
 * cursor that moves, with equal offsets meaning nothing is selected. The input handlers compute
 * new offsets and ask for a repaint, while painting and copying both sort the same pair into a
 * range. Escape or a loss of focus emits finished(); the widget neither hides nor deletes itself.
 */
#include "presentation/kit/selectable_text.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace vantrel {

SelectableText::SelectableText(const TextBlock &block, const QColor &color,
                               const QColor &background, QWidget *parent)
    : QWidget(parent), _text(block.text), _color(color), _background(background)
{
    if (block.layout) {
        _layout = block.layout;
    } else {
        // A single line: laid out once more, unwrapped, so positions can be found.
        auto layout = std::make_shared<QTextLayout>(block.text, block.font);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            // Far wider than ordinary text, so the line is not broken.
            line.setLineWidth(1e6);
            line.setPosition(QPointF(0, 0));
        }
        layout->endLayout();
        _layout = std::move(layout);
    }
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QString SelectableText::selectedText() const
{
    // A backward drag leaves the cursor before the anchor, so the two are sorted first: anchor 7
    // and cursor 3 give mid(3, 4).
    const int from = std::min(_anchor, _cursor);
    const int to = std::max(_anchor, _cursor);
    QString text = _layout->text().mid(from, to - from);
    // The layout's text may hold U+2028 for forced line breaks; other programs expect a newline.
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void SelectableText::selectAll()
{
    _anchor = 0;
    _cursor = int(_layout->text().size());
    update();
}

void SelectableText::copy() const
{
    const QString selected = selectedText();
    QApplication::clipboard()->setText(selected.isEmpty() ? _text : selected);
}

int SelectableText::cursorAt(const QPointF &point) const
{
    const int lines = _layout->lineCount();
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = _layout->lineAt(i);
        // Only the bottom edge is tested, so a point above the text lands on the first line and
        // one below it on the last. A drag that leaves the widget therefore still yields an
        // offset.
        if (point.y() < line.y() + line.height() || i == lines - 1)
            return line.xToCursor(point.x());
    }
    return 0;
}

void SelectableText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (_background.isValid())
        painter.fillRect(rect(), _background);
    painter.setPen(_color);
    QList<QTextLayout::FormatRange> selections;
    if (_anchor != _cursor) {
        QTextLayout::FormatRange range;
        range.start = std::min(_anchor, _cursor);
        range.length = std::abs(_cursor - _anchor);
        range.format.setBackground(palette().color(QPalette::Highlight));
        range.format.setForeground(palette().color(QPalette::HighlightedText));
        selections.append(range);
    }
    _layout->draw(&painter, QPointF(0, 0), selections);
}

void SelectableText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Both ends collapse to one offset, which drops the earlier selection until the pointer moves.
    _anchor = _cursor = cursorAt(event->position());
    _selecting = true;
    update();
}

void SelectableText::mouseMoveEvent(QMouseEvent *event)
{
    if (!_selecting)
        return;
    _cursor = cursorAt(event->position());
    update();
}

void SelectableText::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _selecting = false;
    else
        event->ignore();
}

void SelectableText::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Selects the word under the pointer.
    const int at = cursorAt(event->position());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, _layout->text());
    finder.setPosition(at);
    // A word start under the pointer is kept, otherwise the finder steps back. In "one two",
    // offset 4 stays 4 and offset 5 goes back to 4; both then end at 7.
    int start =
        finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            ? at
            : int(finder.toPreviousBoundary());
    // The backward search may have moved the finder, so the forward search starts again from the
    // click.
    finder.setPosition(at);
    int end = int(finder.toNextBoundary());
    // The finder returns -1 when there is no boundary left in that direction; the text's own ends
    // stand in.
    if (start < 0)
        start = 0;
    if (end < 0)
        end = int(_layout->text().size());
    _anchor = start;
    _cursor = end;
    update();
}

void SelectableText::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT finished();
        return;
    }
    const int size = int(_layout->text().size());
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    int next = _cursor;
    if (event->key() == Qt::Key_Left)
        next = std::max(0, _cursor - 1);
    else if (event->key() == Qt::Key_Right)
        next = std::min(size, _cursor + 1);
    else if (event->key() == Qt::Key_Home)
        next = 0;
    else if (event->key() == Qt::Key_End)
        next = size;
    else {
        event->ignore();
        return;
    }
    // Without Shift the anchor follows and the selection collapses. From anchor 2 and cursor 5,
    // Right gives 6 and 6, while Shift+Right selects 2 to 6.
    _cursor = next;
    if (!extend)
        _anchor = next;
    update();
}

void SelectableText::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // A popup such as a context menu takes focus only for a while, so it does not end the
    // selection.
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT finished();
}

} // namespace vantrel
