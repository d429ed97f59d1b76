/*
 * Draws playing cards and table backgrounds into pixmaps with a painter, without needing a widget.
 * The card function looks in a shared cache first, and on a miss paints a shadow, then a face or
 * the back picture, then the selection frame, and stores the result. Faces come in three layouts,
 * for jokers, very small cards and larger cards, with measures that scale with the card's width
 * between fixed limits. Pictures loaded from resources share the same cache, while felt and
 * paperGround compose a new pixmap on each call. clearArt empties the cache.
 */
#include "presentation/games/guandan/guandan_card_art.h"

#include "presentation/games/guandan/guandan_effect_painters.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace vantrel::guandan_art {

namespace {

namespace table = guandan_table;
namespace fx = guandan_effects;
using table::clampTo;

QHash<QString, QPixmap> &artCache()
{
    // Created on the first call, not at program start. Entries stay until clearArt, one for each
    // combination of face, size, pixel ratio and selection that was asked for.
    static QHash<QString, QPixmap> cache;
    return cache;
}

QFont faceFont(qreal pixelSize)
{
    QFont font;
    // A font's pixel size must be above zero, so tiny cards still get 1.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(QFont::Black);
    return font;
}

// Draws `text` left-aligned in `box`, scaled down when it does not fit.
void drawFitted(QPainter &painter, const QRectF &box, const QString &text, qreal pixelSize,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    QFont font = faceFont(pixelSize);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    // Text 40 wide at 16 px in a box 30 wide is redrawn at 16 * 30 / 40 = 12 px. The result is cut
    // down, not rounded, so the text does not grow past the box again.
    if (natural > box.width() && natural > 0)
        font.setPixelSize(std::max(1, int(pixelSize * box.width() / natural)));
    painter.setFont(font);
    painter.drawText(box, align, text);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The joker's painters drawn into `box` of the face.
template<typename Painter> void paintInto(QPainter &painter, const Painter &art, const QRectF &box)
{
    // The art paints from (0, 0) in a given size, so the origin moves to the box. Saving also
    // keeps its pen, brush and other state from leaking into the caller's next strokes.
    painter.save();
    painter.translate(box.topLeft());
    art.paint(painter, box.size());
    painter.restore();
}

void paintJokerFace(QPainter &painter, const GuandanCard &card, const QRectF &rect)
{
    const bool big = card.rank == GuandanRank::bigJoker;
    const fx::JokerColors colors = fx::JokerColors::forJoker(big);
    const qreal width = rect.width();
    const qreal height = rect.height();
    // Compact faces use smaller lower limits and drop the small rule under the corner word and the
    // two side words, which would not fit. At 80 by 112 the face is not compact: the inset is 5.2
    // and the corner mark 28.8 wide.
    const bool compact = width < 30 || height < 44;
    const qreal radius = compact ? 4 : 7;
    const qreal inset = clampTo(0.065 * width, compact ? 1 : 3, 6);
    const qreal markSize = clampTo(0.36 * width, compact ? 10 : 22, 54);
    const QString word = table::cardRankText(card.rank);

    QLinearGradient ground(rect.topLeft(), rect.bottomRight());
    ground.setColorAt(0, QColor::fromRgba(0xFFFFFFFB));
    ground.setColorAt(0.5, withAlpha(colors.paper, 0.92));
    ground.setColorAt(1, QColor::fromRgba(0xFFFFF7E4));
    painter.setPen(QPen(withAlpha(colors.primary, 0.28), 1));
    painter.setBrush(ground);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    // The faint ornament: frame, pillars, the diagonal band and waves.
    paintInto(painter, fx::JokerCardFacePainter{colors, big}, rect);

    // Corner marks: a crown over the word, the second turned by 180°.
    const auto cornerMark = [&](const QPointF &at) {
        // With a mark of 28.8 the crown is 8.64 wide and 5.36 high, and the word starts 1.44 below
        // it at a size of 11.52.
        const qreal crownW = (compact ? 0.48 : 0.3) * markSize;
        paintInto(painter, fx::JokerCrownPainter{colors, false, false},
                  QRectF(at.x(), at.y(), crownW, 0.62 * crownW));
        const qreal wordTop = at.y() + 0.62 * crownW + (compact ? 0 : 0.05 * markSize);
        const qreal size = (compact ? 0.58 : 0.4) * markSize;
        painter.setPen(colors.primary);
        drawFitted(painter, QRectF(at.x(), wordTop, markSize, size * 1.1), word, size);
        if (!compact)
            painter.fillRect(QRectF(at.x(), wordTop + size * 1.1 + 0.06 * markSize, 0.64 * markSize,
                                    std::max(1.0, 0.035 * markSize)),
                             withAlpha(colors.highlight, 0.72));
    };
    cornerMark(inner.topLeft());
    painter.save();
    // With the origin in the lower right corner and the axes turned, the same drawing from (0, 0)
    // runs up and to the left, so it stays inside the face.
    painter.translate(inner.bottomRight());
    painter.rotate(180);
    cornerMark(QPointF(0, 0));
    painter.restore();

    if (!compact) {
        const qreal edge = clampTo(0.07 * width, 3, 8);
        QFont side = faceFont(7);
        side.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        painter.setFont(side);
        painter.setPen(withAlpha(colors.ink, 0.3));
        painter.save();
        // The baseline is moved first and turned afterwards, so the text can be drawn at (0, 0).
        // The left word reads upwards and the right one downwards. Their start points mirror each
        // other through the card's centre, so the face looks the same upside down.
        painter.translate(rect.left() + edge + 7, rect.top() + 0.36 * height + 34);
        painter.rotate(-90);
        painter.drawText(QPointF(0, 0), u"JOKER"_s);
        painter.restore();
        painter.save();
        painter.translate(rect.right() - edge - 7, rect.bottom() - 0.36 * height - 34);
        painter.rotate(90);
        painter.drawText(QPointF(0, 0), u"JOKER"_s);
        painter.restore();
    }

    // The royal mark: a dark tile with a crown and "王".
    const qreal a = clampTo(std::min(0.48 * width, 0.3 * height), compact ? 12 : 24, 58);
    const qreal b = clampTo(std::min(0.36 * height, 0.66 * width), compact ? 18 : 36, 86);
    const QRectF tile(rect.center().x() - a / 2, rect.center().y() - b / 2, a, b);
    QLinearGradient tileFill(tile.topLeft(), tile.bottomRight());
    tileFill.setColorAt(0, colors.ink);
    tileFill.setColorAt(0.5, colors.primary);
    tileFill.setColorAt(1, withAlpha(colors.ink, 0.94));
    painter.setPen(QPen(withAlpha(colors.highlight, 0.92), std::max(1.0, 0.045 * a)));
    painter.setBrush(tileFill);
    painter.drawRoundedRect(tile, 0.22 * a, 0.22 * a);
    paintInto(painter, fx::JokerMedallionPainter{colors, big}, tile);
    paintInto(painter, fx::JokerCrownPainter{colors, true, big},
              QRectF(tile.center().x() - 0.24 * a, tile.top() + 0.1 * b, 0.48 * a, 0.18 * b));
    const qreal glyph = (compact ? 0.86 : 0.82) * a;
    // The glyph is drawn twice: a translucent black copy 1 px down and right as its shadow, then
    // the cream one on top. Both boxes start 16% down the tile, which moves the glyph's centre to
    // 58% of its height and leaves room for the crown.
    painter.setPen(QColor(0, 0, 0, 90));
    drawFitted(painter, tile.adjusted(1, 0.16 * b + 1, 1, 1), u"王"_s, glyph,
               Qt::AlignHCenter | Qt::AlignVCenter);
    painter.setPen(QColor::fromRgba(0xFFFFF2BF));
    drawFitted(painter, tile.adjusted(0, 0.16 * b, 0, 0), u"王"_s, glyph,
               Qt::AlignHCenter | Qt::AlignVCenter);
}

QPixmap blank(QSizeF size, qreal dpr)
{
    const QSizeF full(size.width() + 2 * shadowMargin, size.height() + 2 * shadowMargin);
    // The pixmap is sized in device pixels but painted in logical ones once its ratio is set. A
    // new pixmap has undefined content, so it must be filled before the translucent shadow goes
    // on.
    QPixmap pixmap((full * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QColor suitColor(GuandanSuit suit)
{
    if (suit == GuandanSuit::hearts || suit == GuandanSuit::diamonds)
        return QColor::fromRgba(0xFFD71920);
    return QColor::fromRgba(0xFF111111);
}

void paintSuitGlyph(QPainter &painter, GuandanSuit suit, const QColor &color, const QRectF &box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintInto(painter, fx::SuitGlyphPainter{suit, color}, box);
    painter.restore();
}

void paintFace(QPainter &painter, const GuandanCard &card, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Jokers are handled first, as the layouts below need a suit. Each of the three ways out
    // restores the painter saved above.
    if (card.isJoker()) {
        paintJokerFace(painter, card, rect);
        painter.restore();
        return;
    }
    const qreal width = rect.width();
    const QColor color = suitColor(card.suit);
    const QString rank = table::cardRankText(card.rank);
    QColor corner = color;
    corner.setAlphaF(0.92);
    if (table::usesMiniFace(rect.size())) {
        // At a width of 30 the rank is 10.2 px, the suit 10.8 and the gap 0.9, which leaves 28 -
        // 10.8 - 0.9 - 1 = 15.3 for the rank's box. The inner limits at zero keep that room from
        // going negative on tiny cards.
        const qreal font = clampTo(0.34 * width, 7, 11);
        const qreal suit = clampTo(0.36 * width, 8, 12);
        const qreal gap = clampTo(0.03 * width, 0.5, 1.5);
        painter.setPen(QPen(QColor::fromRgba(0x22000000), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        const QRectF inner = rect.adjusted(1, 1, -1, -1);
        const qreal box = table::cornerRankBoxWidth(
            rank, font, std::max(0.0, std::max(0.0, width - 2) - suit - gap - 1));
        painter.setPen(color);
        drawFitted(painter, QRectF(inner.left(), inner.top(), box, std::max(font, suit)), rank,
                   font);
        paintSuitGlyph(painter, card.suit, color,
                       QRectF(inner.left() + box + gap, inner.top(), suit, suit));
        paintSuitGlyph(painter, card.suit, corner,
                       QRectF(inner.right() - suit, inner.bottom() - suit, suit, suit));
        painter.restore();
        return;
    }
    const bool small = width < 44 || rect.height() < 64;
    // On a 50 by 70 card the rank is 12.5 px, the top suit 16, the corner suit 18, the inset 5 and
    // the gap 2. The header is then 40 wide, with 40 - 16 - 2 - 2 = 20 left for the rank.
    const qreal font = clampTo(0.25 * width, small ? 7 : 11, 16);
    const qreal topSuit = clampTo(0.32 * width, small ? 10 : 13, 18);
    const qreal cornerSuit = clampTo(0.36 * width, small ? 12 : 15, 24);
    const qreal inset = clampTo(0.1 * width, small ? 3 : 4, 7);
    const qreal gap = clampTo(0.04 * width, 1, 3);
    const qreal headerWidth = std::max(0.0, width - 2 * inset);
    const qreal headerHeight = std::max(font, topSuit);
    const qreal box =
        table::cornerRankBoxWidth(rank, font, std::max(0.0, headerWidth - topSuit - gap - 2));
    painter.setPen(QPen(QColor::fromRgba(0x22000000), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    const QPointF top = rect.topLeft() + QPointF(inset, inset);
    painter.setPen(color);
    drawFitted(painter, QRectF(top.x(), top.y(), box, headerHeight), rank, font);
    paintSuitGlyph(
        painter, card.suit, color,
        QRectF(top.x() + box + gap, top.y() + (headerHeight - topSuit) / 2, topSuit, topSuit));
    paintSuitGlyph(painter, card.suit, corner,
                   QRectF(rect.right() - inset - cornerSuit, rect.bottom() - inset - cornerSuit,
                          cornerSuit, cornerSuit));
    painter.restore();
}

QPixmap asset(const QString &path)
{
    // The prefix keeps picture keys apart from card keys in the shared cache.
    const QString key = u"asset:"_s + path;
    auto it = artCache().constFind(key);
    if (it != artCache().constEnd())
        return *it;
    QImageReader reader(u":/"_s + path);
    // A picture that cannot be read gives a null pixmap, which is cached as well, so it is not
    // tried again until clearArt. Callers test isNull and paint plain colours instead.
    const QPixmap pixmap = QPixmap::fromImage(reader.read());
    artCache().insert(key, pixmap);
    return pixmap;
}

QPixmap card(const std::optional<GuandanCard> &face, QSizeF size, qreal dpr, bool selected)
{
    // Everything that changes the picture has to be in the key, or a wrong pixmap would be
    // returned. A selected back of 60 by 84 at ratio 2 gives "back|60x84@2|s".
    const QString key = (face ? face->id() : u"back"_s) + u'|' + QString::number(size.width()) +
                        u'x' + QString::number(size.height()) + u'@' + QString::number(dpr) +
                        (selected ? u"|s"_s : u""_s);
    auto it = artCache().constFind(key);
    if (it != artCache().constEnd())
        return *it;
    // The pixmap is larger than the card by shadowMargin on each side, so a caller must draw it
    // that much up and to the left for the card to land in its place.
    QPixmap pixmap = blank(size, dpr);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(shadowMargin, shadowMargin, size.width(), size.height());
    // The shadow 5 px down, deeper while selected.
    const int layers = selected ? 6 : 4;
    painter.setPen(Qt::NoPen);
    // Faint shapes are stacked from the largest to the smallest, so the shade adds up towards the
    // card and fades outwards. The largest reaches 4.4 px below the card, or 5.6 when selected; a
    // shadowMargin smaller than that would cut it off.
    for (int i = layers; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, selected ? 14 : 9));
        painter.drawRoundedRect(rect.adjusted(-i * 0.6, 5 - i * 0.6, i * 0.6, 2 + i * 0.6), 8 + i,
                                8 + i);
    }
    if (face) {
        paintFace(painter, *face, rect);
    } else {
        // Loading may insert into the same hash and invalidate iterators, so the one from the
        // lookup above must not be used after this point.
        const QPixmap back = asset(u"assets/images/guandan/cards/card_back_premium_v1.webp"_s);
        QPainterPath clip;
        clip.addRoundedRect(rect, 7, 7);
        painter.setClipPath(clip);
        if (!back.isNull()) {
            // The picture covers the card and the clip removes the rest: a square one on a 60 by
            // 84 card is drawn 84 by 84 and loses 12 px at each side.
            const QSizeF scaled = QSizeF(back.size()).scaled(size, Qt::KeepAspectRatioByExpanding);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(
                QRectF(rect.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                back, back.rect());
        } else {
            painter.fillRect(rect, QColor::fromRgba(0xFF103C32));
        }
        painter.setClipping(false);
    }
    if (selected) {
        painter.setPen(QPen(QColor::fromRgba(0xFFF1C453), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 8, 8);
    }
    // Painting has to end before the pixmap is copied into the cache, so that the stored copy and
    // the returned one can share the finished image.
    painter.end();
    artCache().insert(key, pixmap);
    return pixmap;
}

QPixmap felt(QSize size, qreal dpr)
{
    QPixmap pixmap((QSizeF(size) * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    QPainter painter(&pixmap);
    const QPixmap picture = asset(u"assets/images/guandan/table/table_premium_v1.webp"_s);
    const QRect all(QPoint(0, 0), size);
    if (!picture.isNull()) {
        // The picture is enlarged or reduced to cover the whole size and centred, so one offset is
        // zero and the other is zero or negative; what sticks out falls outside the pixmap.
        const QSize scaled = picture.size().scaled(size, Qt::KeepAspectRatioByExpanding);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect((size.width() - scaled.width()) / 2,
                                 (size.height() - scaled.height()) / 2, scaled.width(),
                                 scaled.height()),
                           picture);
    } else {
        QRadialGradient ground(QPointF(size.width() / 2.0, size.height() * 0.45),
                               std::max(size.width(), size.height()) * 0.7);
        ground.setColorAt(0, QColor::fromRgba(0xFF1F6B52));
        ground.setColorAt(1, QColor::fromRgba(0xFF0B2D24));
        painter.fillRect(all, ground);
    }
    // The green tint goes over the picture and the fallback gradient alike.
    painter.fillRect(all, withAlpha(QColor::fromRgba(0xFF1C6A52), 0.28));
    return pixmap;
}

QPixmap paperGround(QSize size, qreal dpr)
{
    QPixmap pixmap((QSizeF(size) * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    QPainter painter(&pixmap);
    const QRect all(QPoint(0, 0), size);
    painter.fillRect(all, QColor::fromRgba(0xFFFFFBF1));
    // The felt leaves an 8% trace on the cream. The second cream layer uses screen mode, which can
    // only lighten, so it softens that trace without hiding it. Opacity stays in force for later
    // drawing, so the order of these calls matters.
    painter.setOpacity(0.08);
    painter.drawPixmap(0, 0, felt(size, dpr));
    painter.setOpacity(0.72);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.fillRect(all, QColor::fromRgba(0xFFFFFBF1));
    return pixmap;
}

void clearArt()
{
    // Pixmaps already handed out stay valid, because they share their data by reference count. The
    // next request paints or loads again.
    artCache().clear();
}

} // namespace vantrel::guandan_art
