/*
 * Draws one stroke by projecting its normalised points onto a target rectangle and passing the
 * result to QPainter. drawAnnotation works inside a save and restore pair and picks the shape by
 * tool; arrows add two head lines, and text goes through a line-by-line layout. The stroke scale
 * multiplies line widths and font sizes, while positions come from the rectangle alone.
 */
#include "presentation/widgets/annotation_painter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>
#include <numbers>

namespace vantrel {

namespace {

constexpr qreal kLineHeight = 1.1;
// A label that starts close to the right edge still gets this much room, so it runs past the
// rectangle instead of breaking into a column of single letters.
constexpr qreal kMinWrapWidth = 48;

void drawArrowHead(QPainter &painter, const QPointF &from, const QPointF &to, qreal lineWidth)
{
    const QPointF d = to - from;
    // atan2(0, 0) gives 0, so without this check an arrow of no length would get a head pointing
    // right.
    if (d.x() == 0 && d.y() == 0)
        return;
    const qreal angle = std::atan2(d.y(), d.x());
    // The head grows with the line but has a floor: width 2 gives 12 rather than 8, width 6 gives
    // 24.
    const qreal length = std::max(4 * lineWidth, 12.0);
    const qreal spread = std::numbers::pi / 7;
    painter.drawLine(to, to - length * QPointF(std::cos(angle - spread), std::sin(angle - spread)));
    painter.drawLine(to, to - length * QPointF(std::cos(angle + spread), std::sin(angle + spread)));
}

void drawText(QPainter &painter, const QRectF &rect, const AnnotationStroke &stroke,
              const QPointF &origin, qreal strokeScale)
{
    const QString text = stroke.text.value_or(QString()).trimmed();
    if (text.isEmpty())
        return;
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    const qreal size = annotationFontSize(stroke.width, strokeScale);
    // The font takes whole pixels while the line pitch keeps the exact size: width 1.5 at scale
    // 1.25 gives 18.75, so a 19 pixel font on a pitch of 20.625.
    font.setPixelSize(std::max(1, qRound(size)));
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    const qreal wrap = std::max(rect.right() - origin.x(), kMinWrapWidth);
    const qreal lineHeight = size * kLineHeight;
    layout.beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrap);
        // Each line box is font size x 1.1 high, the glyphs centred in it.
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    layout.endLayout();
    painter.setPen(stroke.color);
    layout.draw(&painter, origin);
}

} // namespace

qreal annotationFontSize(qreal width, qreal strokeScale)
{
    // The floor applies before the scale, so small labels keep their proportions when enlarged:
    // width 1 gives 14 at scale 1 and 42 at scale 3.
    return std::max(width * 10, 14.0) * strokeScale;
}

void drawAnnotation(QPainter &painter, const QRectF &rect, const AnnotationStroke &stroke,
                    qreal strokeScale)
{
    // A visible stroke has at least one point, which first() and last() below rely on.
    if (!stroke.isVisible())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal lineWidth = stroke.width * strokeScale;
    painter.setPen(QPen(stroke.color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF p1 = projectPoint(stroke.points.first(), rect);
    const QPointF p2 = projectPoint(stroke.points.last(), rect);
    switch (stroke.tool) {
    case AnnotationTool::pen: {
        QPolygonF line;
        line.reserve(stroke.points.size());
        for (const QPointF &point : stroke.points)
            line.append(projectPoint(point, rect));
        painter.drawPolyline(line);
        break;
    }
    case AnnotationTool::arrow:
        painter.drawLine(p1, p2);
        drawArrowHead(painter, p1, p2, lineWidth);
        break;
    case AnnotationTool::rectangle:
        // A drag up or to the left gives a negative size, so the corners are sorted first: (50,
        // 40) to (10, 10) becomes a 40 by 30 rectangle at (10, 10).
        painter.drawRect(QRectF(p1, p2).normalized());
        break;
    case AnnotationTool::oval:
        painter.drawEllipse(QRectF(p1, p2).normalized());
        break;
    case AnnotationTool::text:
        drawText(painter, rect, stroke, p1, strokeScale);
        break;
    }
    painter.restore();
}

} // namespace vantrel
