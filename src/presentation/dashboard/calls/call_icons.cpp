#include "presentation/dashboard/calls/call_icons.h"

#include "presentation/kit/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vantrel {

namespace {

void strokeWith(QPainter &p, const QColor &color, qreal width = 2)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void drawSlash(QPainter &p)
{
    p.drawLine(QPointF(4, 4), QPointF(20, 20));
}

void drawHandsetUpsideDown(QPainter &p, const QColor &color)
{
    // A handset lying on its back: the hang-up sign.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath path;
    path.moveTo(1.5, 13.5);
    path.cubicTo(6.5, 7, 17.5, 7, 22.5, 13.5);
    path.lineTo(20, 17.5);
    path.lineTo(15.5, 15.5);
    path.lineTo(15.5, 12.5);
    path.cubicTo(13, 11.6, 11, 11.6, 8.5, 12.5);
    path.lineTo(8.5, 15.5);
    path.lineTo(4, 17.5);
    path.closeSubpath();
    p.drawPath(path);
}

void drawCorners(QPainter &p, qreal inset, bool outward)
{
    const qreal a = inset;
    const qreal b = 24 - inset;
    const qreal l = 5;
    if (outward) {
        p.drawPolyline(QPolygonF({{a, a + l}, {a, a}, {a + l, a}}));
        p.drawPolyline(QPolygonF({{b - l, a}, {b, a}, {b, a + l}}));
        p.drawPolyline(QPolygonF({{b, b - l}, {b, b}, {b - l, b}}));
        p.drawPolyline(QPolygonF({{a + l, b}, {a, b}, {a, b - l}}));
        return;
    }
    const qreal c = 9;
    const qreal d = 15;
    p.drawPolyline(QPolygonF({{c - l, c}, {c, c}, {c, c - l}}));
    p.drawPolyline(QPolygonF({{d, c - l}, {d, c}, {d + l, c}}));
    p.drawPolyline(QPolygonF({{d + l, d}, {d, d}, {d, d + l}}));
    p.drawPolyline(QPolygonF({{c, d + l}, {c, d}, {c - l, d}}));
}

void paintOwn(QPainter &p, CallIcon icon, const QColor &color)
{
    strokeWith(p, color);
    switch (icon) {
    case CallIcon::micOff:
        paintIcon(p, IconKind::mic, QRectF(0, 0, 24, 24), color);
        strokeWith(p, color);
        drawSlash(p);
        return;
    case CallIcon::videocamOff:
        paintIcon(p, IconKind::videocam, QRectF(0, 0, 24, 24), color);
        strokeWith(p, color);
        drawSlash(p);
        return;
    case CallIcon::speaker:
        p.drawPolygon(QPolygonF({{3, 9}, {7, 9}, {12, 4.5}, {12, 19.5}, {7, 15}, {3, 15}}));
        p.drawArc(QRectF(10, 8, 8, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(8, 4, 14, 16), -60 * 16, 120 * 16);
        return;
    case CallIcon::moreDots:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const qreal y : {5.5, 12.0, 18.5})
            p.drawEllipse(QPointF(12, y), 2, 2);
        return;
    case CallIcon::hangUp:
        drawHandsetUpsideDown(p, color);
        return;
    case CallIcon::paperclip: {
        QPainterPath path;
        path.moveTo(15.5, 7);
        path.lineTo(15.5, 16);
        path.cubicTo(15.5, 20.5, 8.5, 20.5, 8.5, 16);
        path.lineTo(8.5, 6);
        path.cubicTo(8.5, 2.8, 13, 2.8, 13, 6);
        path.lineTo(13, 15.5);
        path.cubicTo(13, 17, 11, 17, 11, 15.5);
        path.lineTo(11, 8);
        p.drawPath(path);
        return;
    }
    case CallIcon::cameraSwitch:
        p.drawRoundedRect(QRectF(3, 6, 18, 13), 2, 2);
        p.drawLine(QPointF(9, 6), QPointF(10.5, 3.5));
        p.drawLine(QPointF(10.5, 3.5), QPointF(13.5, 3.5));
        p.drawLine(QPointF(13.5, 3.5), QPointF(15, 6));
        p.drawArc(QRectF(8, 9, 8, 7), 30 * 16, 150 * 16);
        p.drawArc(QRectF(8, 9, 8, 7), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({{14.8, 8.8}, {15.5, 10.6}, {13.6, 11}}));
        return;
    case CallIcon::screenShare:
        paintIcon(p, IconKind::screen, QRectF(0, 0, 24, 24), color);
        strokeWith(p, color);
        p.drawLine(QPointF(12, 14), QPointF(12, 7.5));
        p.drawPolyline(QPolygonF({{9, 10}, {12, 7}, {15, 10}}));
        return;
    case CallIcon::stopScreenShare:
        paintIcon(p, IconKind::screen, QRectF(0, 0, 24, 24), color);
        strokeWith(p, color);
        p.drawLine(QPointF(9, 7.5), QPointF(15, 13.5));
        p.drawLine(QPointF(15, 7.5), QPointF(9, 13.5));
        return;
    case CallIcon::pictureInPicture:
        p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(12, 11, 7, 6), 1, 1);
        return;
    case CallIcon::fullscreen:
        drawCorners(p, 4, true);
        return;
    case CallIcon::fullscreenExit:
        drawCorners(p, 4, false);
        return;
    case CallIcon::openInFull:
        p.drawPolyline(QPolygonF({{14, 4}, {20, 4}, {20, 10}}));
        p.drawLine(QPointF(20, 4), QPointF(13.5, 10.5));
        p.drawPolyline(QPolygonF({{10, 20}, {4, 20}, {4, 14}}));
        p.drawLine(QPointF(4, 20), QPointF(10.5, 13.5));
        return;
    default:
        return;
    }
}

} // namespace

void paintCallIcon(QPainter &painter, CallIcon icon, const QRectF &rect, const QColor &color)
{
    // The pictures the kit already draws.
    switch (icon) {
    case CallIcon::mic:
        return paintIcon(painter, IconKind::mic, rect, color);
    case CallIcon::handset:
        return paintIcon(painter, IconKind::call, rect, color);
    case CallIcon::videocam:
        return paintIcon(painter, IconKind::videocam, rect, color);
    case CallIcon::close:
        return paintIcon(painter, IconKind::close, rect, color);
    default:
        break;
    }
    const qreal side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24, side / 24);
    paintOwn(painter, icon, color);
    painter.restore();
}

QIcon makeCallIcon(CallIcon icon, const QColor &color, int size)
{
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintCallIcon(painter, icon, QRectF(0, 0, size, size), color);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace vantrel
