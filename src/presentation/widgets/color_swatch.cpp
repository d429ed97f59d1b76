/*
 * Paints a round, checkable colour button and keeps its look tied to the button state. The
 * constructor fixes the size and the behaviour, and paintEvent then draws from the stored colour,
 * the checked state and the focus state, so a state change needs nothing but a repaint.
 */
#include "presentation/widgets/color_swatch.h"

#include "presentation/kit/focus_outline.h"
#include "presentation/kit/theme.h"

#include <QPainter>

namespace vantrel {

ColorSwatch::ColorSwatch(const QColor &color, QWidget *parent)
    : QAbstractButton(parent), _color(color)
{
    setCheckable(true);
    // Checking one swatch leaves its siblings as they are, so whoever owns the swatches has to
    // keep a single one checked.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    setAccessibleName(color.name());
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setBrush(_color);
    if (isChecked()) {
        // The 3-pixel pen is centred on the outline. Insetting by one more pixel puts its outer
        // edge 1 pixel inside the widget, where the thin ring's outer edge also lies (2.5 - 1.5 =
        // 1.5 - 0.5).
        painter.setPen(QPen(Theme::text(), 3));
        painter.drawEllipse(area.adjusted(1, 1, -1, -1));
    } else {
        // A white swatch still shows its edge against light surfaces.
        const QColor ring = _color == Qt::white ? Theme::border() : _color;
        painter.setPen(QPen(ring, 1));
        painter.drawEllipse(area);
    }
    if (showsFocusOutline(this)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::brand(), 2));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace vantrel
