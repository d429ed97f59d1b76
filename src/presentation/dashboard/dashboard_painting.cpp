/*
 * Adds small pieces to a Scene, such as badges, a logo, text lines, icon buttons and row hotspots,
 * and also fits joined text into a width and finds the callback for an action number. The
 * functions keep no state: what they draw goes into the caller's scene in call order, and addLine
 * and addWrapped return their height so the caller can place the next line below.
 */
#include "presentation/dashboard/dashboard_painting.h"

#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/kit/theme.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vantrel {

void addCountBadge(Scene &scene, const QPointF &topRight, qint64 count)
{
    const QString text = countBadgeText(count);
    if (text.isEmpty())
        return;
    const QFont font = Theme::font(TextStyle::caption, QFont::Bold);
    // At least as wide as it is high, so with corners of 9 a short count becomes a full circle.
    // Longer text widens it to the left, as the right edge stays at topRight.
    const qreal width = std::max<qreal>(18, QFontMetricsF(font).horizontalAdvance(text) + 10);
    const QRectF rect(topRight.x() - width, topRight.y(), width, 18);
    scene.box(rect, Theme::brand(), Qt::white, 9);
    scene.label(rect, text, font, Theme::onBrand(), Qt::AlignCenter);
}

void addAppLogo(Scene &scene, const QRectF &rect, qreal radius)
{
    scene.custom(rect, [radius](QPainter &painter, const QRectF &r) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::brand());
        painter.drawRoundedRect(r, radius, radius);
        // Two crossing arrows: files going both ways.
        const qreal s = r.width() / 24;
        // The arrows use a grid 24 units wide: at a width of 48, s is 2 and the pen 4.4 thick.
        QPen pen(QColor::fromRgba(0xFFFFC94A), 2.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        const QPointF o = r.topLeft();
        painter.drawPolyline(QPolygonF(
            {o + QPointF(6 * s, 9 * s), o + QPointF(17 * s, 9 * s), o + QPointF(14 * s, 6 * s)}));
        pen.setColor(Qt::white);
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF({o + QPointF(18 * s, 15 * s), o + QPointF(7 * s, 15 * s),
                                        o + QPointF(10 * s, 18 * s)}));
        painter.restore();
    });
}

qreal addLine(Scene &scene, const QPointF &topLeft, qreal width, const QString &text,
              const QFont &font, const QColor &color)
{
    const TextBlock block = TextBlock::elided(text, font, std::max<qreal>(width, 1));
    scene.text(topLeft, block, color);
    return block.size.height();
}

// Joins parts to fit width while keeping parts[kept] in view as long as possible. What gives way
// is, in order, the parts between the first and the kept one, those after it, letters of the first
// part, and at last the whole first part. lead is the number of opening letters of the first part
// that are kept along with a few more.
QString fittedParts(const QStringList &parts, qsizetype kept, const QString &separator,
                    const QFont &font, qreal width, qsizetype lead)
{
    // Letters of the first part (past its lead) kept before it gives way.
    constexpr qsizetype least = 3;
    const QFontMetricsF metrics(font);
    const QString whole = parts.join(separator);
    // Cutting at the right already favours the first part, so kept 0 needs nothing more; an index
    // out of range is treated alike.
    if (metrics.horizontalAdvance(whole) <= width || kept <= 0 || kept >= parts.size())
        return metrics.elidedText(whole, Qt::ElideRight, width);
    const QStringList after = parts.mid(kept + 1);
    const QString more = after.isEmpty() ? QString() : separator + u"…"_s;
    const auto fits = [&](const QString &line) { return metrics.horizontalAdvance(line) <= width; };
    const auto finish = [&](const QStringList &head) {
        QString line = head.join(separator);
        if (!after.isEmpty())
            line += separator + after.join(separator);
        return metrics.elidedText(line, Qt::ElideRight, width);
    };
    // The first part stays whole while the parts between it and the kept one
    // go, the nearest the kept one first: a wider row never shows less of it.
    QStringList head = parts.mid(0, kept + 1);
    // With parts A, B, C, D, E and kept 3, C goes first, then B. more reserves room for an
    // ellipsis in place of E.
    while (!fits(head.join(separator) + more)) {
        if (head.size() <= 2) {
            // Then the parts after the kept one, then letters of the first
            // part, down to a few past its lead.
            if (fits(head.join(separator)))
                return head.join(separator);
            const QString &first = parts[0];
            // With a lead of 2 the floor is 5 letters, or the whole part if that is shorter.
            const qsizetype floor = std::min(first.size(), std::max<qsizetype>(lead, 0) + least);
            const qreal room = width - metrics.horizontalAdvance(separator + parts[kept]);
            if (room >= metrics.horizontalAdvance(first.left(floor) + u"…"_s)) {
                head[0] = metrics.elidedText(first, Qt::ElideRight, room);
                return head.join(separator);
            }
            // Not even that fits beside it: the kept part stands alone rather
            // than after a bare separator.
            if (!fits(parts[kept] + more))
                return metrics.elidedText(parts[kept], Qt::ElideRight, width);
            // Dropping the first part may free enough room for the later parts to return, cut at
            // the end.
            return finish({parts[kept]});
        }
        // The last entry is the kept part, so this removes its left neighbour. The branch above
        // returns at two entries, so parts[0] is never removed here.
        head.removeAt(head.size() - 2);
    }
    return finish(head);
}

qreal addWrapped(Scene &scene, const QPointF &topLeft, qreal width, const QString &text,
                 const QFont &font, const QColor &color)
{
    const TextBlock block = TextBlock::wrapped(text, font, std::max<qreal>(width, 1));
    scene.text(topLeft, block, color);
    return block.size.height();
}

SceneButton iconButton(int action, IconKind icon, const QString &tooltip, bool enabled,
                       const QColor &color)
{
    SceneButton button;
    button.action = action;
    button.icon = icon;
    button.style = SceneButtonStyle::icon;
    button.tooltip = tooltip;
    button.enabled = enabled;
    button.color = color;
    return button;
}

void callForAction(int action,
                   std::initializer_list<std::pair<int, const std::function<void()> *>> table)
{
    // Pointers let the table name callbacks without copying them. A null or empty one is passed
    // over, so an action without a callback does nothing.
    for (const auto &[key, callback] : table) {
        if (key == action && callback && *callback)
            return (*callback)();
    }
}

void addRowHotspot(Scene &scene, int action, const QRectF &rect, const QString &tooltip,
                   bool enabled)
{
    SceneHotspot spot;
    spot.action = action;
    spot.rect = rect;
    spot.tooltip = tooltip;
    spot.enabled = enabled;
    spot.link = true;
    scene.hotspot(spot);
}

} // namespace vantrel
