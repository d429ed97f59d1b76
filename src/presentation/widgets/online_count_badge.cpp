/*
 * Draws a rounded, tinted pill with a dot and a text, coloured by whether the count is above zero.
 * apply() stores both values, from which the size hint and the painting follow.
 */
#include "presentation/widgets/online_count_badge.h"

#include "presentation/kit/theme.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace vantrel {

OnlineCountBadge::OnlineCountBadge(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"onlineCountBadge"_s);
    setFont(Theme::font(TextStyle::small, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnlineCountBadge::apply(qint64 count, const QString &text)
{
    if (count == _count && text == _text)
        return;
    _count = count;
    _text = text;
    // The size policy is fixed, so a new text width reaches the layout only through a fresh size
    // hint.
    updateGeometry();
    update();
}

QSize OnlineCountBadge::sizeHint() const
{
    // Padding, dot, gap, text, padding: a 60 pixel text gives 93 by 24. The dot centre at 13.5 and
    // the text start at 23 in paintEvent() depend on these numbers.
    return QSize(10 + 7 + 6 + fontMetrics().horizontalAdvance(_text) + 10, 24);
}

void OnlineCountBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = _count > 0 ? Theme::online() : Theme::mutedText();
    QColor fill = tone;
    fill.setAlphaF(0.10f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    painter.setBrush(_count > 0 ? Theme::online() : Theme::disabledText());
    painter.drawEllipse(QPointF(13.5, height() / 2.0), 3.5, 3.5);
    painter.setPen(_count > 0 ? Theme::online().darker(130) : Theme::mutedText());
    painter.setFont(font());
    painter.drawText(QRectF(23, 0, width() - 23, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, _text);
}

} // namespace vantrel
