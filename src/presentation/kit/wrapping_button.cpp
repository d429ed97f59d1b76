/*
 * Shows a label with as many line breaks as the button's present width calls for. The whole label
 * stays in _label, while the button's own text() holds the broken form, so all measuring starts
 * from _label and a wider button can join the lines again. Resizes, font and style changes and
 * setLabel() lead to showBrokenLabel(), and heightForWidth() breaks the label the same way, so the
 * height given to a layout fits the lines shown.
 */
#include "presentation/kit/wrapping_button.h"

#include "presentation/kit/line_limited_label.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int kLinesInset = 5;

} // namespace

WrappingButton::WrappingButton(QWidget *parent) : QPushButton(parent)
{
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingButton::setLabel(const QString &label)
{
    // An equal label is skipped, except while the button shows no text yet.
    if (label == _label && !text().isEmpty())
        return;
    _label = label;
    setAccessibleName(label);
    showBrokenLabel();
    updateGeometry();
}

QSize WrappingButton::sizeAround(const QString &text) const
{
    // As QPushButton::sizeHint measures its own text.
    QStyleOptionButton option;
    initStyleOption(&option);
    int width = 0;
    int height = 0;
    if (!icon().isNull()) {
        width += option.iconSize.width() + 4;
        height = option.iconSize.height();
    }
    // An empty label is measured as "X", so the button keeps the height of a line.
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text.isEmpty() ? u"X"_s : text);
    width += textSize.width();
    height = std::max(height, textSize.height());
    // Lines of their own keep clear of the rounded edge above and below.
    if (text.contains(u'\n'))
        height += 2 * kLinesInset;
    option.rect.setSize(QSize(width, height));
    return style()
        ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height), this)
        .expandedTo(minimumSize());
}

QString WrappingButton::brokenFor(int width) const
{
    // What the button adds around its text is taken off the width. With a label 200 wide in a
    // button measured at 230, the surroundings take 30, so a width of 130 leaves room for 100 and
    // the label is broken.
    const int room = width - (sizeAround(_label).width() - fontMetrics().horizontalAdvance(_label));
    if (_label.isEmpty() || fontMetrics().horizontalAdvance(_label) <= room)
        return _label;
    // INT_MAX sets no practical limit on the lines, and the room is kept at 1 or more for very
    // narrow widths.
    return limitToLines(_label, font(), std::max(room, 1), INT_MAX);
}

QSize WrappingButton::sizeHint() const
{
    return sizeAround(_label);
}

QSize WrappingButton::minimumSizeHint() const
{
    // Laid out as narrow as it goes, the label breaks only where a line may.
    QTextLayout layout(_label, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal widest = 0;
    QString longest;
    // A line width of 1 forces a break at each place that allows one. "Longest" goes by drawn
    // width, not by character count: "OK Settings" yields "Settings".
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1);
        if (line.naturalTextWidth() > widest) {
            widest = line.naturalTextWidth();
            longest = _label.mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    layout.endLayout();
    return sizeAround(longest);
}

int WrappingButton::heightForWidth(int width) const
{
    return sizeAround(brokenFor(width)).height();
}

void WrappingButton::showBrokenLabel()
{
    const QString shown = brokenFor(width());
    // setText() asks the layout for a new geometry, so setting the same text again from a resize
    // would cause needless layout passes.
    if (shown != text())
        setText(shown);
}

void WrappingButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    showBrokenLabel();
}

void WrappingButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        showBrokenLabel();
}

} // namespace vantrel
