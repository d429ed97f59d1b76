/*
 * Draws a pill-shaped button with an icon and, unless compact, a label beside it. The setters
 * ignore unchanged values; otherwise they ask for both a new layout and a repaint, since the width
 * depends on the label and the mode.
 */
#include "presentation/widgets/kind_menu_button.h"

#include "presentation/kit/focus_outline.h"
#include "presentation/kit/theme.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace vantrel {

KindMenuButton::KindMenuButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(u"kindMenuButton"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(TextStyle::small, QFont::Medium));
}

void KindMenuButton::setFace(IconKind icon, const QString &label)
{
    if (_icon == icon && _label == label)
        return;
    _icon = icon;
    _label = label;
    updateGeometry();
    update();
}

void KindMenuButton::setCompact(bool compact)
{
    if (_compact == compact)
        return;
    _compact = compact;
    updateGeometry();
    update();
}

QSize KindMenuButton::sizeHint() const
{
    if (_compact)
        return QSize(36, 30);
    // Padding, icon, gap, text and padding: a label 60 pixels wide gives 104 by 30. The offsets in
    // paintEvent() have to fit this sum.
    return QSize(12 + 16 + 4 + fontMetrics().horizontalAdvance(_label) + 12, 30);
}

void KindMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of one pixel leaves room for the focus outline, whose 2-pixel pen is centred on
    // the edge.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = area.height() / 2;
    const bool enabled = isEnabled();
    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? Theme::brandTint(isDown() ? 0.18 : 0.10) : Theme::mutedSurface());
    painter.drawRoundedRect(area, radius, radius);
    const QColor ink = enabled ? Theme::brand() : Theme::disabledText();
    if (_compact) {
        paintIcon(painter, _icon, QRectF(area.center() - QPointF(8, 8), QSizeF(16, 16)), ink);
    } else {
        paintIcon(painter, _icon, QRectF(area.left() + 10, area.center().y() - 8, 16, 16), ink);
        painter.setPen(ink);
        painter.setFont(font());
        // At the hinted width of 104 the area is 102 wide, which leaves 64 pixels for a 60-pixel
        // label.
        painter.drawText(QRectF(area.left() + 30, area.top(), area.width() - 38, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, _label);
    }
    if (showsFocusOutline(this)) {
        painter.setPen(QPen(Theme::brand(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area, radius, radius);
    }
}

} // namespace vantrel
