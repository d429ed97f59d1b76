/*
 * Paints Color Clash cards and the table background with QPainter and returns them as QPixmaps.
 * cardFace() and cardBack() build a text key for the look, return the cached pixmap if there is
 * one, and otherwise paint in layers: shadow, body, then the picture on it. Emblems and text are
 * sized as fractions of the card's width, so the same code serves any size. Both functions share
 * one cache until clearArt() empties it; tableCover() stays outside it and paints anew on each
 * call.
 */
#include "presentation/games/colorclash/color_clash_card_art.h"

#include "domain/colorclash/color_clash_enums.h"
#include "presentation/games/colorclash/color_clash_table_model.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace vantrel::colorclash_art {

namespace {

// The hash has no lock and holds QPixmaps, so its users belong on the GUI thread. Entries leave
// only through clearArt(); until then each new look adds one.
QHash<QString, QPixmap> &artCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

// `size` is in logical pixels: a 100 x 150 card at ratio 2 needs 116 x 166 with its margins, so
// 232 x 332 real pixels. Setting the ratio lets painters keep drawing in logical units. A new
// QPixmap has undefined content, hence the transparent fill for margin and corners.
QPixmap blankPixmap(QSizeF size, qreal dpr)
{
    const QSizeF full(size.width() + 2 * shadowMargin, size.height() + 2 * shadowMargin);
    QPixmap pixmap((full * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Stacks faint rounded rectangles, largest first; they add up where they overlap, so the shade
// darkens towards the card. Each is shifted down by 2. A deep shadow therefore reaches 6 + 2 = 8
// below the card, exactly shadowMargin: more layers or a larger shift would be cut off.
void paintShadow(QPainter &painter, const QRectF &card, qreal radius, bool deep)
{
    painter.setPen(Qt::NoPen);
    const int layers = deep ? 6 : 4;
    for (int i = layers; i >= 1; --i) {
        QColor shade(0, 0, 0, deep ? 16 : 12);
        painter.setBrush(shade);
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
    }
}

QFont cardFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

// Action and wild emblems, drawn in white inside `box`.
void paintSkip(QPainter &painter, const QRectF &box)
{
    painter.setPen(QPen(Qt::white, box.width() * 0.12, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring =
        box.adjusted(box.width() * 0.1, box.width() * 0.1, -box.width() * 0.1, -box.width() * 0.1);
    painter.drawEllipse(ring);
    // A circle crosses the diagonal of its bounding square about 14.6% in from the corner, so an
    // inset of 15% ends the slash on the ring.
    painter.drawLine(
        QLineF(ring.topRight() + QPointF(-ring.width() * 0.15, ring.height() * 0.15),
               ring.bottomLeft() + QPointF(ring.width() * 0.15, -ring.height() * 0.15)));
}

void paintArrow(QPainter &painter, QPointF from, QPointF to, qreal head)
{
    painter.drawLine(QLineF(from, to));
    // The line is reversed to start at the tip, because setLength() and setAngle() keep the first
    // point fixed; both wings then grow out of `to`. The pen is the caller's.
    const QLineF line(to, from);
    QLineF wing = line;
    wing.setLength(head);
    wing.setAngle(line.angle() + 35);
    painter.drawLine(wing);
    wing.setAngle(line.angle() - 35);
    painter.drawLine(wing);
}

void paintReverse(QPainter &painter, const QRectF &box)
{
    painter.setPen(QPen(Qt::white, box.width() * 0.1, Qt::SolidLine, Qt::RoundCap));
    const qreal w = box.width();
    paintArrow(painter, box.topLeft() + QPointF(w * 0.15, w * 0.35),
               box.topLeft() + QPointF(w * 0.85, w * 0.35), w * 0.2);
    paintArrow(painter, box.topLeft() + QPointF(w * 0.85, w * 0.68),
               box.topLeft() + QPointF(w * 0.15, w * 0.68), w * 0.2);
}

void paintPlusCard(QPainter &painter, const QRectF &box, const QString &plus)
{
    const qreal w = box.width();
    painter.setPen(QPen(Qt::white, w * 0.07));
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawRoundedRect(QRectF(box.left() + w * 0.18, box.top() + w * 0.08, w * 0.46, w * 0.66),
                            w * 0.08, w * 0.08);
    painter.setFont(cardFont(w * 0.34, QFont::Black));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(box.left() + w * 0.35, box.top() + w * 0.45, w * 0.65, w * 0.5),
                     Qt::AlignCenter, plus);
}

void paintSparkle(QPainter &painter, QPointF centre, qreal r, const QColor &color)
{
    QPainterPath star;
    star.moveTo(centre + QPointF(0, -r));
    star.quadTo(centre, centre + QPointF(r, 0));
    star.quadTo(centre, centre + QPointF(0, r));
    star.quadTo(centre, centre + QPointF(-r, 0));
    star.quadTo(centre, centre + QPointF(0, -r));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(star);
}

// Draws text and emblem over a body that cardFace() has already filled. Wild cards are finished in
// the first branch; the code after it needs a colour and either an action or a rank, as it
// dereferences those optionals untested. Only wild faces use activeColor, so only their cache keys
// contain it.
void paintFace(QPainter &painter, const ColorClashCard &card, const ColorClashStrings &strings,
               ColorClashColor activeColor, const QRectF &rect)
{
    const qreal w = rect.width();
    const qreal pad = w * 0.09;
    const QRectF top(rect.left() + pad, rect.top() + pad * 0.7, w - 2 * pad, w * 0.2);
    const QRectF middle(rect.left() + w * 0.2, rect.center().y() - w * 0.3, w * 0.6, w * 0.6);
    const QRectF bottom(rect.left() + pad, rect.bottom() - pad * 0.7 - w * 0.18, w - 2 * pad,
                        w * 0.18);
    painter.setPen(Qt::white);
    if (card.wild) {
        painter.setFont(cardFont(w * 0.13, QFont::Bold));
        painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(strings.wildName(*card.wild),
                                                          Qt::ElideRight, int(top.width())));
        const qreal dot = w * 0.16;
        const qreal gap = w * 0.04;
        // On a card 100 wide the discs are 16 and the gaps 4, so the row is 4 * 16 + 3 * 4 = 76
        // and starts 38 left of the centre. The 4 and 3 must match the number of colours in
        // allColors, or the row sits off centre.
        const qreal row = 4 * dot + 3 * gap;
        qreal x = rect.center().x() - row / 2;
        for (ColorClashColor color : colorclash::allColors) {
            const QRectF disc(x, rect.center().y() - dot / 2, dot, dot);
            painter.setBrush(colorclash_table::cardColor(color));
            const bool active = color == activeColor;
            painter.setPen(QPen(active ? QColor(Qt::white) : QColor(255, 255, 255, 90),
                                active ? w * 0.035 : w * 0.012));
            painter.drawEllipse(disc);
            x += dot + gap;
        }
        const QPointF emblem(rect.center().x(), bottom.center().y() - w * 0.02);
        if (card.wild == ColorClashWild::prism) {
            paintSparkle(painter, emblem, w * 0.1, QColor(255, 255, 255, 230));
        } else {
            // Every wild other than prism gets the +4 pill, so a new kind needs its own branch
            // here.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 230));
            painter.drawRoundedRect(
                QRectF(emblem.x() - w * 0.16, emblem.y() - w * 0.09, w * 0.32, w * 0.18), w * 0.09,
                w * 0.09);
            painter.setPen(QColor::fromRgba(0xFF242936));
            painter.setFont(cardFont(w * 0.13, QFont::Black));
            painter.drawText(
                QRectF(emblem.x() - w * 0.16, emblem.y() - w * 0.09, w * 0.32, w * 0.18),
                Qt::AlignCenter, u"+4"_s);
        }
        return;
    }
    const QString label =
        card.action ? strings.actionName(*card.action) : colorclash::rankLabel(*card.rank);
    painter.setFont(cardFont(w * 0.13, QFont::Bold));
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(label, Qt::ElideRight, int(top.width())));
    // A white oval behind the emblem, as printed cards have.
    painter.save();
    // Moving the origin first makes the oval turn about the card's centre. The restore() after it
    // matters: the emblem and colour name would otherwise be shifted and tilted too.
    painter.translate(rect.center());
    painter.rotate(-28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 46));
    painter.drawEllipse(QPointF(0, 0), w * 0.38, w * 0.56);
    painter.restore();
    if (card.rank) {
        painter.setFont(cardFont(w * 0.5, QFont::Black));
        painter.setPen(Qt::white);
        painter.drawText(middle, Qt::AlignCenter, colorclash::rankLabel(*card.rank));
    } else if (card.action == ColorClashAction::skip) {
        paintSkip(painter, middle);
    } else if (card.action == ColorClashAction::reverse) {
        paintReverse(painter, middle);
    } else {
        paintPlusCard(painter, middle, u"+2"_s);
    }
    painter.setPen(QColor(255, 255, 255, 220));
    painter.setFont(cardFont(w * 0.11, QFont::DemiBold));
    painter.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(strings.colorName(*card.color),
                                                      Qt::ElideRight, int(bottom.width())));
}

// Gives, for example, back|100x150@2. The ratio is part of the key because the same logical size
// needs different pixels on another screen.
QString lookKey(const QString &what, QSizeF size, qreal dpr)
{
    return what + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height()) +
           u'@' + QString::number(dpr);
}

} // namespace

// Parts a card lacks leave an empty field between the bars of the key, so a rank can't be mistaken
// for an action.
QPixmap cardFace(const ColorClashCard &card, const ColorClashStrings &strings,
                 ColorClashColor activeColor, QSizeF size, qreal devicePixelRatio, bool highlighted)
{
    // The id is left out of the key: equal cards look the same.
    QString what =
        QString::number(int(strings.language())) + u'|' +
        (card.color ? colorclash::toWire(*card.color) : QString()) + u'|' +
        (card.rank ? colorclash::toWire(*card.rank) : QString()) + u'|' +
        (card.action ? colorclash::toWire(*card.action) : QString()) + u'|' +
        (card.wild ? colorclash::toWire(*card.wild) + colorclash::toWire(activeColor) : QString()) +
        (highlighted ? u"|hi"_s : QString());
    const QString key = lookKey(what, size, devicePixelRatio);
    auto &cache = artCache();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    QPixmap pixmap = blankPixmap(size, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF rect(shadowMargin, shadowMargin, size.width(), size.height());
    const qreal radius = size.width() * 0.12;
    paintShadow(painter, rect, radius, highlighted);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorclash_table::cardColor(card.wild ? std::nullopt : card.color));
    painter.drawRoundedRect(rect, radius, radius);
    paintFace(painter, card, strings, activeColor, rect);
    // paintFace() leaves its own brush set; without this reset the outline would be filled over
    // the finished face.
    painter.setBrush(Qt::NoBrush);
    if (highlighted)
        painter.setPen(QPen(colorclash_table::amber(), 3.5));
    else
        painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    // A pen spreads evenly to both sides of its path, so at 1.5 wide and pulled in by 1 the
    // outline stays within the body. The highlighted pen reaches 0.75 past the edge, into the
    // margin.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    painter.end();
    cache.insert(key, pixmap);
    return pixmap;
}

QPixmap cardBack(QSizeF size, qreal devicePixelRatio)
{
    const QString key = lookKey(u"back"_s, size, devicePixelRatio);
    auto &cache = artCache();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    QPixmap pixmap = blankPixmap(size, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(shadowMargin, shadowMargin, size.width(), size.height());
    const qreal radius = size.width() * 0.12;
    paintShadow(painter, rect, radius, false);
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, QColor::fromRgba(0xFF1B2540));
    fill.setColorAt(1, QColor::fromRgba(0xFF0E1424));
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    painter.setBrush(fill);
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    // Four colour bands around a sparkle emblem.
    const qreal w = rect.width();
    const QRectF inner = rect.adjusted(w * 0.14, w * 0.14, -w * 0.14, -w * 0.14);
    int band = 0;
    for (ColorClashColor color : colorclash::allColors) {
        painter.setPen(QPen(colorclash_table::cardColor(color), w * 0.05));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree. Band 1 starts at 90 * 16 = 1440 and
        // spans 80 degrees, which leaves 10 degrees free before band 2. Each band also lies 3
        // further in than the one before it.
        painter.drawArc(inner.adjusted(band * 3, band * 3, -band * 3, -band * 3), band * 90 * 16,
                        80 * 16);
        ++band;
    }
    paintSparkle(painter, rect.center(), w * 0.2, colorclash_table::amber());
    painter.end();
    cache.insert(key, pixmap);
    return pixmap;
}

// The new pixmap is not cleared first, because either branch below covers it completely.
QPixmap tableCover(QSize size, qreal devicePixelRatio)
{
    QPixmap pixmap((QSizeF(size) * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pixmap);
    QImageReader reader(u":/assets/images/color_clash/table/color_clash_table_cover_v1.webp"_s);
    const QImage cover = reader.read();
    if (!cover.isNull()) {
        // Expanding fills the whole area and keeps the proportions; the excess is cut off evenly.
        // A 1600 x 800 picture on a 1000 x 1000 table becomes 2000 x 1000 and is drawn from x =
        // (1000 - 2000) / 2 = -500.
        const QSize scaled = cover.size().scaled(size, Qt::KeepAspectRatioByExpanding);
        const QRect target((size.width() - scaled.width()) / 2,
                           (size.height() - scaled.height()) / 2, scaled.width(), scaled.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, cover);
    } else {
        // A missing picture never stops the table: a felt of its own.
        QRadialGradient felt(QPointF(size.width() / 2.0, size.height() * 0.4),
                             std::max(size.width(), size.height()) * 0.8);
        felt.setColorAt(0, QColor::fromRgba(0xFF1F5D4A));
        felt.setColorAt(1, QColor::fromRgba(0xFF0B2A24));
        painter.fillRect(QRect(QPoint(0, 0), size), felt);
    }
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(0, 0, 0, int(255 * 0.58)));
    return pixmap;
}

// Pixmaps already handed out stay valid, since QPixmap counts references to its shared data.
void clearArt()
{
    artCache().clear();
}

} // namespace vantrel::colorclash_art
