/*
 * Measures and paints plain text wrapped to the widget's width. Size hints, height for width and
 * painting all go through TextBlock::wrapped() with the same text and font, so the height a layout
 * reserves matches the lines drawn. A change of text or font has to call updateGeometry(), or the
 * layout keeps the old height.
 */
#include "presentation/kit/wrapping_label.h"

#include "presentation/kit/painted_scene.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace vantrel {

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent) : QWidget(parent), _text(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void WrappingLabel::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Margins wider than the widget would leave a negative width; 1 is the least passed on.
    const qreal inner = std::max(1, width - margins.left() - margins.right());
    // Rounded up, so a text 33.2 high gets 34 and its last line is not cut.
    return int(std::ceil(TextBlock::wrapped(_text, font(), inner).size.height())) + margins.top() +
           margins.bottom();
}

QSize WrappingLabel::sizeHint() const
{
    // As wide as the text on one line, up to about eighty characters.
    const int widest = fontMetrics().averageCharWidth() * 80;
    const QMargins margins = contentsMargins();
    // Short text gives its own width, longer text wraps at the limit. Rounding 120.3 up to 121
    // keeps the following height calculation from wrapping a line that just fitted.
    const QSizeF natural = TextBlock::wrapped(_text, font(), widest).size;
    const int width = int(std::ceil(natural.width())) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const
{
    // Independent of the text: a square of one line's height plus the margins, which lets a layout
    // squeeze the label however long its words are.
    const QMargins margins = contentsMargins();
    return {fontMetrics().height() + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QRect inner = contentsRect();
    const TextBlock block = TextBlock::wrapped(_text, font(), std::max(1, inner.width()));
    // A block without a layout carries its text ready to draw, and goes to the same top left
    // corner.
    if (block.layout)
        block.layout->draw(&painter, inner.topLeft());
    else
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, block.text);
}

void WrappingLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace vantrel
