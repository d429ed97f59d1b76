#include "presentation/kit/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace vantrel {

namespace {

// Draws on a 24 x 24 grid: strokes are outlines 2 units wide, fills are solid.
class Pen
{
public:
    Pen(QPainter &painter, const QColor &color) : _p(painter), _color(color)
    {
        _p.setRenderHint(QPainter::Antialiasing);
        stroke();
    }

    void stroke(qreal width = 2)
    {
        QPen pen(_color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        _p.setPen(pen);
        _p.setBrush(Qt::NoBrush);
    }
    void fill()
    {
        _p.setPen(Qt::NoPen);
        _p.setBrush(_color);
    }

    void line(qreal x1, qreal y1, qreal x2, qreal y2)
    {
        _p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void circle(qreal cx, qreal cy, qreal r) { _p.drawEllipse(QPointF(cx, cy), r, r); }
    void ellipse(qreal cx, qreal cy, qreal rx, qreal ry)
    {
        _p.drawEllipse(QPointF(cx, cy), rx, ry);
    }
    void rect(qreal x, qreal y, qreal w, qreal h, qreal r = 0)
    {
        _p.drawRoundedRect(QRectF(x, y, w, h), r, r);
    }
    void poly(std::initializer_list<QPointF> points, bool closed = false)
    {
        QPolygonF polygon(points);
        if (closed)
            _p.drawPolygon(polygon);
        else
            _p.drawPolyline(polygon);
    }
    // Arc of a circle, angles in degrees counter-clockwise from 3 o'clock.
    void arc(qreal cx, qreal cy, qreal r, qreal start, qreal span)
    {
        _p.drawArc(QRectF(cx - r, cy - r, 2 * r, 2 * r), int(start * 16), int(span * 16));
    }
    void path(const QPainterPath &path) { _p.drawPath(path); }

private:
    QPainter &_p;
    QColor _color;
};

void drawFile(Pen &pen)
{
    pen.poly({{14, 3}, {6, 3}, {6, 21}, {18, 21}, {18, 7}, {14, 3}, {14, 7}, {18, 7}});
}

void drawFolder(Pen &pen)
{
    pen.poly({{3, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 19}, {3, 19}}, true);
}

void drawShield(Pen &pen)
{
    QPainterPath path;
    path.moveTo(12, 3);
    path.lineTo(19, 6);
    path.lineTo(19, 11);
    path.cubicTo(19, 16, 16, 19.5, 12, 21);
    path.cubicTo(8, 19.5, 5, 16, 5, 11);
    path.lineTo(5, 6);
    path.closeSubpath();
    pen.path(path);
}

void drawArrowHead(Pen &pen, qreal x, qreal y, qreal dx, qreal dy)
{
    // A chevron at (x, y) pointing along (dx, dy).
    const qreal len = std::hypot(dx, dy);
    const qreal ux = dx / len;
    const qreal uy = dy / len;
    pen.poly({{x - 4 * ux + 4 * uy, y - 4 * uy - 4 * ux},
              {x, y},
              {x - 4 * ux - 4 * uy, y - 4 * uy + 4 * ux}});
}

void drawIcon(Pen &pen, IconKind kind)
{
    switch (kind) {
    case IconKind::none:
        return;
    case IconKind::add:
        pen.line(12, 5, 12, 19);
        pen.line(5, 12, 19, 12);
        return;
    case IconKind::shield:
        drawShield(pen);
        pen.poly({{9, 12}, {11, 14}, {15, 10}});
        return;
    case IconKind::speed:
        pen.fill();
        pen.poly({{13, 2}, {5, 13}, {11, 13}, {10, 22}, {19, 10}, {13, 10}}, true);
        return;
    case IconKind::mic:
        pen.rect(9, 3, 6, 11, 3);
        pen.arc(12, 11, 6, 180, 180);
        pen.line(12, 17, 12, 21);
        return;
    case IconKind::soundWave:
        pen.line(4, 10, 4, 14);
        pen.line(8, 6, 8, 18);
        pen.line(12, 3, 12, 21);
        pen.line(16, 7, 16, 17);
        pen.line(20, 10, 20, 14);
        return;
    case IconKind::smile:
        pen.circle(12, 12, 9);
        pen.arc(12, 12, 5, 200, 140);
        pen.fill();
        pen.circle(9, 10, 1.3);
        pen.circle(15, 10, 1.3);
        return;
    case IconKind::gamepad:
        pen.rect(2.5, 7, 19, 11, 5.5);
        pen.line(7, 10.5, 7, 14.5);
        pen.line(5, 12.5, 9, 12.5);
        pen.fill();
        pen.circle(15, 11, 1.3);
        pen.circle(18, 14, 1.3);
        return;
    case IconKind::arrowUp:
        pen.line(12, 19, 12, 5);
        pen.poly({{6, 11}, {12, 5}, {18, 11}});
        return;
    case IconKind::lines:
        pen.line(4, 7, 20, 7);
        pen.line(4, 12, 20, 12);
        pen.line(4, 17, 14, 17);
        return;
    case IconKind::link:
        pen.rect(2.5, 8.5, 10, 7, 3.5);
        pen.rect(11.5, 8.5, 10, 7, 3.5);
        return;
    case IconKind::check:
        pen.poly({{5, 12.5}, {10, 17.5}, {19, 7}});
        return;
    case IconKind::checkCircle:
        pen.circle(12, 12, 9);
        pen.poly({{8, 12.5}, {11, 15.5}, {16.5, 9.5}});
        return;
    case IconKind::errorOutline:
        pen.circle(12, 12, 9);
        pen.line(12, 7.5, 12, 13);
        pen.fill();
        pen.circle(12, 16.5, 1.2);
        return;
    case IconKind::file:
        drawFile(pen);
        return;
    case IconKind::folder:
        drawFolder(pen);
        return;
    case IconKind::folderOpen:
        pen.poly({{3, 19}, {3, 6}, {9, 6}, {11, 8}, {19, 8}, {19, 11}});
        pen.poly({{3, 19}, {6, 11}, {22, 11}, {19, 19}}, true);
        return;
    case IconKind::image:
        pen.rect(3, 4, 18, 16, 2);
        pen.poly({{5, 18}, {10, 12}, {13, 15.5}, {15.5, 13}, {19, 18}});
        pen.circle(16, 8.5, 1.5);
        return;
    case IconKind::brokenImage:
        pen.poly({{3, 13}, {3, 4}, {21, 4}, {21, 11}});
        pen.poly({{3, 16}, {3, 20}, {21, 20}, {21, 14}});
        pen.poly({{3, 13}, {7, 10}, {11, 14}, {15, 10}, {21, 14}});
        return;
    case IconKind::videocam:
        pen.rect(3, 6, 13, 12, 2);
        pen.poly({{16, 10.5}, {21, 7.5}, {21, 16.5}, {16, 13.5}});
        return;
    case IconKind::screen:
        pen.rect(2.5, 4, 19, 13, 2);
        pen.line(8, 21, 16, 21);
        pen.line(12, 17, 12, 21);
        return;
    case IconKind::copy:
        pen.rect(8, 8, 12, 13, 2);
        pen.poly({{5, 16}, {4, 16}, {4, 4}, {15, 4}, {15, 5}});
        return;
    case IconKind::eye:
        pen.path([] {
            QPainterPath path;
            path.moveTo(2, 12);
            path.cubicTo(5, 6, 19, 6, 22, 12);
            path.cubicTo(19, 18, 5, 18, 2, 12);
            return path;
        }());
        pen.circle(12, 12, 3);
        return;
    case IconKind::editNote:
        pen.line(4, 6, 14, 6);
        pen.line(4, 10, 12, 10);
        pen.line(4, 14, 9, 14);
        pen.poly({{12, 20}, {12, 17}, {19, 10}, {22, 13}, {15, 20}}, true);
        return;
    case IconKind::edit:
        pen.poly({{4, 20}, {4, 16}, {15, 5}, {19, 9}, {8, 20}}, true);
        pen.line(13, 7, 17, 11);
        return;
    case IconKind::openInNew:
        pen.poly({{11, 4}, {4, 4}, {4, 20}, {20, 20}, {20, 13}});
        pen.line(11, 13, 20, 4);
        pen.poly({{14, 4}, {20, 4}, {20, 10}});
        return;
    case IconKind::play:
        pen.fill();
        pen.poly({{8, 5}, {19, 12}, {8, 19}}, true);
        return;
    case IconKind::pause:
        pen.fill();
        pen.rect(6.5, 5, 4, 14, 1);
        pen.rect(13.5, 5, 4, 14, 1);
        return;
    case IconKind::saveAlt:
        pen.line(12, 4, 12, 15);
        pen.poly({{7, 10}, {12, 15}, {17, 10}});
        pen.poly({{4, 15}, {4, 20}, {20, 20}, {20, 15}});
        return;
    case IconKind::launch:
        pen.rect(3, 3, 18, 18, 3);
        pen.line(9, 15, 15, 9);
        pen.poly({{10, 9}, {15, 9}, {15, 14}});
        return;
    case IconKind::trash:
        pen.line(4, 6.5, 20, 6.5);
        pen.poly({{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}});
        pen.poly({{6, 6.5}, {7, 21}, {17, 21}, {18, 6.5}});
        pen.line(10, 10, 10, 17);
        pen.line(14, 10, 14, 17);
        return;
    case IconKind::extension:
        pen.poly({{5, 8}, {9, 8}, {9, 6.5}});
        pen.arc(11, 6, 2.2, 180, -180);
        pen.poly({{13, 6.5}, {13, 8}, {19, 8}, {19, 12}, {17.5, 12}});
        pen.arc(17.5, 14, 2.2, 90, -180);
        pen.poly({{17.5, 16}, {19, 16}, {19, 20}, {5, 20}, {5, 8}});
        return;
    case IconKind::timerOff:
        pen.circle(12, 13, 8);
        pen.line(10, 2.5, 14, 2.5);
        pen.line(12, 13, 12, 9);
        pen.line(3, 3, 21, 21);
        return;
    case IconKind::chatUnread:
        pen.poly({{14, 4}, {4, 4}, {4, 20}, {8, 16}, {20, 16}, {20, 10}});
        pen.fill();
        pen.circle(19, 5, 3);
        return;
    case IconKind::chatBubble:
        pen.poly({{4, 4}, {20, 4}, {20, 16}, {8, 16}, {4, 20}}, true);
        return;
    case IconKind::sync:
        pen.arc(12, 12, 7, 30, 150);
        pen.arc(12, 12, 7, 210, 150);
        drawArrowHead(pen, 5.9, 8.5, -0.8, 1.6);
        drawArrowHead(pen, 18.1, 15.5, 0.8, -1.6);
        return;
    case IconKind::info:
        pen.circle(12, 12, 9);
        pen.line(12, 11, 12, 17);
        pen.fill();
        pen.circle(12, 7.5, 1.2);
        return;
    case IconKind::close:
        pen.line(6, 6, 18, 18);
        pen.line(18, 6, 6, 18);
        return;
    case IconKind::replay:
        pen.arc(12, 13, 7, 90, 270);
        pen.poly({{12, 6}, {8, 6}});
        drawArrowHead(pen, 12, 6, 1, 0);
        return;
    case IconKind::parcel:
        pen.poly({{12, 3}, {20, 7}, {20, 17}, {12, 21}, {4, 17}, {4, 7}}, true);
        pen.poly({{4, 7}, {12, 11}, {20, 7}});
        pen.line(12, 11, 12, 21);
        pen.line(8, 5, 16, 9);
        return;
    case IconKind::wifiFind:
        pen.arc(12, 17, 13, 45, 90);
        pen.arc(12, 17, 8.5, 45, 90);
        pen.circle(16.5, 16.5, 3);
        pen.line(18.7, 18.7, 21, 21);
        pen.fill();
        pen.circle(10, 16.5, 1.3);
        return;
    case IconKind::radar:
        pen.circle(12, 12, 9);
        pen.circle(12, 12, 5);
        pen.line(12, 12, 18.5, 5.5);
        pen.fill();
        pen.circle(12, 12, 1.5);
        return;
    case IconKind::location: {
        QPainterPath path;
        path.moveTo(12, 21);
        path.cubicTo(7, 15, 5, 12, 5, 9);
        path.arcTo(QRectF(5, 2, 14, 14), 180, -180);
        path.cubicTo(19, 12, 17, 15, 12, 21);
        pen.path(path);
        pen.circle(12, 9, 2.5);
        return;
    }
    case IconKind::android:
        pen.arc(12, 15, 7, 0, 180);
        pen.line(5, 15, 5, 19);
        pen.line(19, 15, 19, 19);
        pen.line(5, 19, 19, 19);
        pen.line(8, 6.5, 6.5, 4);
        pen.line(16, 6.5, 17.5, 4);
        pen.fill();
        pen.circle(9.5, 12, 1.1);
        pen.circle(14.5, 12, 1.1);
        return;
    case IconKind::phone:
        pen.rect(7, 2.5, 10, 19, 2.5);
        pen.line(11, 18.5, 13, 18.5);
        return;
    case IconKind::laptop:
        pen.rect(5, 5, 14, 10, 1.5);
        pen.line(2, 19, 22, 19);
        return;
    case IconKind::desktop:
        pen.rect(2.5, 3.5, 19, 13, 1.5);
        pen.line(12, 16.5, 12, 20.5);
        pen.line(7.5, 20.5, 16.5, 20.5);
        return;
    case IconKind::computer:
        pen.rect(2.5, 5, 13, 10, 1.5);
        pen.line(9, 15, 9, 19);
        pen.line(5, 19, 13, 19);
        pen.rect(17.5, 5, 4, 14, 1);
        return;
    case IconKind::globe:
        pen.circle(12, 12, 9);
        pen.line(3, 12, 21, 12);
        pen.ellipse(12, 12, 4, 9);
        return;
    case IconKind::devices:
        pen.rect(2.5, 5, 13, 10, 1.5);
        pen.line(2.5, 19, 13, 19);
        pen.rect(16.5, 8, 5, 11, 1.5);
        return;
    case IconKind::upload:
        pen.line(12, 16, 12, 4);
        pen.poly({{7, 9}, {12, 4}, {17, 9}});
        pen.poly({{4, 16}, {4, 20}, {20, 20}, {20, 16}});
        return;
    case IconKind::qr:
        pen.rect(3.5, 3.5, 7, 7, 1);
        pen.rect(13.5, 3.5, 7, 7, 1);
        pen.rect(3.5, 13.5, 7, 7, 1);
        pen.fill();
        pen.rect(14, 14, 3, 3);
        pen.rect(18, 18, 3, 3);
        pen.rect(18, 14, 3, 2);
        pen.rect(14, 18, 2, 3);
        return;
    case IconKind::personSearch:
        pen.circle(9, 8, 4);
        pen.poly({{2.5, 20}, {2.5, 18}});
        pen.arc(9, 20, 6.5, 90, 90);
        pen.circle(17, 15.5, 3);
        pen.line(19.2, 17.7, 21.5, 20);
        return;
    case IconKind::hotspot:
        pen.arc(12, 12, 9, 225, -270);
        pen.arc(12, 12, 5.5, 225, -270);
        pen.fill();
        pen.circle(12, 12, 2);
        return;
    case IconKind::refresh:
        pen.arc(12, 12, 8, 45, 300);
        drawArrowHead(pen, 17.7, 6.3, 1, 1);
        return;
    case IconKind::verifiedUser:
        drawShield(pen);
        pen.poly({{8.5, 12}, {11, 14.5}, {15.5, 9.5}});
        return;
    case IconKind::block:
        pen.circle(12, 12, 9);
        pen.line(5.6, 5.6, 18.4, 18.4);
        return;
    case IconKind::undo:
        pen.arc(13, 14, 7, 90, -180);
        pen.line(13, 7, 6, 7);
        pen.line(13, 21, 8, 21);
        drawArrowHead(pen, 6, 7, -1, 0);
        return;
    case IconKind::note:
        pen.poly({{5, 3}, {19, 3}, {19, 15}, {13, 21}, {5, 21}}, true);
        pen.poly({{13, 21}, {13, 15}, {19, 15}});
        pen.line(8, 8, 16, 8);
        pen.line(8, 12, 13, 12);
        return;
    case IconKind::folderChoose:
        drawFolder(pen);
        pen.line(12, 11, 12, 16);
        pen.line(9.5, 13.5, 14.5, 13.5);
        return;
    case IconKind::rotateLeft:
        pen.arc(12, 13, 7, 160, -250);
        drawArrowHead(pen, 5.4, 10.6, -0.3, 1);
        return;
    case IconKind::rotateRight:
        pen.arc(12, 13, 7, 20, 250);
        drawArrowHead(pen, 18.6, 10.6, 0.3, 1);
        return;
    case IconKind::chevronLeft:
        pen.poly({{15, 5}, {8, 12}, {15, 19}});
        return;
    case IconKind::chevronRight:
        pen.poly({{9, 5}, {16, 12}, {9, 19}});
        return;
    case IconKind::move:
        pen.line(12, 3, 12, 21);
        pen.line(3, 12, 21, 12);
        drawArrowHead(pen, 12, 3, 0, -1);
        drawArrowHead(pen, 12, 21, 0, 1);
        drawArrowHead(pen, 3, 12, -1, 0);
        drawArrowHead(pen, 21, 12, 1, 0);
        return;
    case IconKind::draw:
        pen.poly({{5, 19}, {5, 16}, {15, 6}, {18, 9}, {8, 19}}, true);
        pen.path([] {
            QPainterPath path;
            path.moveTo(11, 21);
            path.cubicTo(14, 19, 17, 23, 21, 20);
            return path;
        }());
        return;
    case IconKind::zoomIn:
    case IconKind::zoomOut:
        pen.circle(10.5, 10.5, 6.5);
        pen.line(15.2, 15.2, 20.5, 20.5);
        pen.line(7.5, 10.5, 13.5, 10.5);
        if (kind == IconKind::zoomIn)
            pen.line(10.5, 7.5, 10.5, 13.5);
        return;
    case IconKind::zoomReset:
        pen.poly({{4, 9}, {4, 4}, {9, 4}});
        pen.poly({{15, 4}, {20, 4}, {20, 9}});
        pen.poly({{20, 15}, {20, 20}, {15, 20}});
        pen.poly({{9, 20}, {4, 20}, {4, 15}});
        pen.rect(8.5, 8.5, 7, 7, 1);
        return;
    case IconKind::clearAll:
        pen.line(4, 7, 15, 7);
        pen.line(4, 12, 13, 12);
        pen.line(4, 17, 11, 17);
        pen.line(15, 12, 21, 18);
        pen.line(21, 12, 15, 18);
        return;
    case IconKind::arrowTool:
        pen.line(5, 19, 19, 5);
        pen.poly({{10, 5}, {19, 5}, {19, 14}});
        return;
    case IconKind::rectangleTool:
        pen.rect(4, 5, 16, 14, 1);
        return;
    case IconKind::ovalTool:
        pen.ellipse(12, 12, 8.5, 7);
        return;
    case IconKind::textTool:
        pen.line(5, 5, 19, 5);
        pen.line(12, 5, 12, 20);
        pen.line(9, 20, 15, 20);
        return;
    case IconKind::lineWeight:
        pen.stroke(1);
        pen.line(4, 5, 20, 5);
        pen.stroke(2);
        pen.line(4, 10, 20, 10);
        pen.stroke(3);
        pen.line(4.5, 15, 19.5, 15);
        pen.stroke(4);
        pen.line(5, 20, 19, 20);
        return;
    case IconKind::send:
        pen.poly({{3, 4}, {21, 12}, {3, 20}, {6, 12}}, true);
        pen.line(6, 12, 12, 12);
        return;
    case IconKind::group:
        pen.circle(9, 8, 3.5);
        pen.arc(9, 20, 6, 0, 180);
        pen.circle(17, 9, 2.5);
        pen.arc(17, 19, 4.5, 10, 110);
        return;
    case IconKind::groupAdd:
        pen.circle(9, 8, 3.5);
        pen.arc(9, 20, 6, 0, 180);
        pen.line(19, 6, 19, 12);
        pen.line(16, 9, 22, 9);
        return;
    case IconKind::cloudOff: {
        QPainterPath path;
        path.moveTo(17, 19);
        path.lineTo(7, 19);
        path.cubicTo(2, 19, 2, 12, 6.5, 11.5);
        path.cubicTo(7, 7, 11, 5, 14, 6);
        pen.path(path);
        pen.path([] {
            QPainterPath right;
            right.moveTo(17.5, 8);
            right.cubicTo(19, 10, 19, 11, 19, 12);
            right.cubicTo(21, 12.5, 22, 14, 21, 16.5);
            return right;
        }());
        pen.line(3, 3, 21, 21);
        return;
    }
    case IconKind::schedule:
        pen.circle(12, 12, 9);
        pen.poly({{12, 7}, {12, 12}, {15.5, 14}});
        return;
    case IconKind::settings:
        pen.circle(12, 12, 3);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            pen.line(12 + 6 * std::cos(a), 12 + 6 * std::sin(a), 12 + 9 * std::cos(a),
                     12 + 9 * std::sin(a));
        }
        pen.circle(12, 12, 6.5);
        return;
    case IconKind::download:
        pen.line(12, 4, 12, 15);
        drawArrowHead(pen, 12, 15, 0, 1);
        pen.poly({{5, 16}, {5, 20}, {19, 20}, {19, 16}});
        return;
    case IconKind::call: {
        QPainterPath path;
        path.moveTo(6, 3.5);
        path.lineTo(9.5, 3.5);
        path.lineTo(11, 8);
        path.lineTo(8.5, 10);
        path.cubicTo(10, 13, 11, 14, 14, 15.5);
        path.lineTo(16, 13);
        path.lineTo(20.5, 14.5);
        path.lineTo(20.5, 18);
        path.cubicTo(20.5, 19.5, 19.5, 20.5, 18, 20.5);
        path.cubicTo(10, 20, 4, 14, 3.5, 6);
        path.cubicTo(3.5, 4.5, 4.5, 3.5, 6, 3.5);
        pen.path(path);
        return;
    }
    case IconKind::person:
        pen.circle(12, 8, 4);
        pen.arc(12, 21, 7.5, 0, 180);
        return;
    case IconKind::personRemove:
        pen.circle(9, 8, 4);
        pen.arc(9, 21, 6.5, 0, 180);
        pen.line(15.5, 11, 21.5, 11);
        return;
    case IconKind::arrowBack:
        pen.line(20, 12, 5, 12);
        drawArrowHead(pen, 5, 12, -1, 0);
        return;
    case IconKind::search:
        pen.circle(10, 10, 6);
        pen.line(14.5, 14.5, 20, 20);
        return;
    case IconKind::searchOff:
        pen.circle(10, 10, 6);
        pen.line(14.5, 14.5, 20, 20);
        pen.line(7.5, 7.5, 12.5, 12.5);
        pen.line(12.5, 7.5, 7.5, 12.5);
        return;
    case IconKind::moreHoriz:
        pen.fill();
        pen.circle(5, 12, 2);
        pen.circle(12, 12, 2);
        pen.circle(19, 12, 2);
        return;
    case IconKind::expandMore:
        pen.poly({{6, 9}, {12, 15}, {18, 9}});
        return;
    case IconKind::expandLess:
        pen.poly({{6, 15}, {12, 9}, {18, 15}});
        return;
    case IconKind::tune:
        pen.line(4, 7, 20, 7);
        pen.line(4, 17, 20, 17);
        pen.fill();
        pen.circle(9, 7, 2.5);
        pen.circle(15, 17, 2.5);
        return;
    case IconKind::archive:
        pen.rect(3, 4, 18, 5, 1);
        pen.poly({{5, 9}, {5, 20}, {19, 20}, {19, 9}});
        pen.line(10, 13, 14, 13);
        return;
    case IconKind::pdf:
        drawFile(pen);
        pen.line(9, 12, 15, 12);
        pen.line(9, 16, 15, 16);
        return;
    case IconKind::audioFile:
        pen.line(10, 17, 10, 5);
        pen.line(10, 5, 17, 7);
        pen.circle(7.5, 17, 2.5);
        return;
    case IconKind::warning:
        pen.poly({{12, 3}, {22, 20}, {2, 20}}, true);
        pen.line(12, 9, 12, 14);
        pen.line(12, 17, 12, 17.2);
        return;
    }
}

} // namespace

void paintIcon(QPainter &painter, IconKind kind, const QRectF &rect, const QColor &color)
{
    if (kind == IconKind::none)
        return;
    const qreal side = std::min(rect.width(), rect.height());
    painter.save();
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    Pen pen(painter, color);
    drawIcon(pen, kind);
    painter.restore();
}

QIcon makeIcon(IconKind kind, const QColor &color, int size)
{
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        for (const auto &[mode, tint] : {std::pair{QIcon::Normal, color},
                                         std::pair{QIcon::Disabled, QColor(0xA0, 0xA7, 0xB1)}}) {
            QPixmap pixmap(QSize(size, size) * scale);
            pixmap.setDevicePixelRatio(scale);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            paintIcon(painter, kind, QRectF(0, 0, size, size), tint);
            painter.end();
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
}

} // namespace vantrel
