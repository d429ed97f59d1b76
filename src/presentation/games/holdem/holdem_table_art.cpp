/*
 * Paints the table's cards, chips, avatars and background into pixmaps and keeps them, so that
 * later frames only copy pixels. Card, chip and avatar functions build a key from the look, size
 * and pixel ratio and hand a paint routine to cached, which runs it only on a miss. tableSurface
 * returns its background as layers to be drawn in order, and drawKeptPiece lets a caller keep its
 * own painting under its own key. The pixmap caches are shared static state without locks, to be
 * used from the GUI thread, and clearArt empties them.
 */
#include "presentation/games/holdem/holdem_table_art.h"

#include "presentation/games/holdem/holdem_chips.h"
#include "presentation/games/holdem/holdem_table_model.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace vantrel::holdem_art {

namespace {

QHash<QString, QPixmap> &artCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

QHash<QString, QPixmap> &keptPieces()
{
    static QHash<QString, QPixmap> pieces;
    return pieces;
}

QHash<QString, QPixmap> &scaledPictures()
{
    static QHash<QString, QPixmap> kept;
    return kept;
}

// Packaged pictures, decoded once; a null image when missing.
const QImage &picture(const QString &assetPath)
{
    // The returned reference points into this hash, and inserting another path may move the
    // entries. Finish with one picture before asking for a different one. A failed read is stored
    // as a null image too, so the callers' fallback drawing does not retry the file on every call.
    static QHash<QString, QImage> pictures;
    auto found = pictures.find(assetPath);
    if (found == pictures.end()) {
        QImageReader reader(u":/"_s + assetPath);
        found = pictures.insert(assetPath, reader.read());
    }
    return *found;
}

QString sizeKey(QSizeF size, qreal dpr)
{
    // Sizes are rounded to a tenth of a pixel, so 48 × 67.2 at ratio 2 becomes 48.0x67.2@2, and
    // sizes that agree to one decimal share an entry.
    return u"%1x%2@%3"_s.arg(size.width(), 0, 'f', 1).arg(size.height(), 0, 'f', 1).arg(dpr);
}

QPixmap blank(QSizeF size, qreal dpr)
{
    // The size is in logical pixels: 48 × 67.2 at ratio 2 gives 96 × 134 device pixels. At least
    // one pixel is kept because a painter cannot open on a null pixmap.
    QPixmap pixmap((size * dpr).toSize().expandedTo(QSize(1, 1)));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The pixmap of one look, painted on first use.
QPixmap cached(const QString &key, QSizeF size, qreal dpr,
               const std::function<void(QPainter &)> &paint)
{
    auto &cache = artCache();
    // A hit returns without calling paint, so whatever paint depends on must be part of the key.
    // On a miss paint runs before this function returns and is not stored, which is why callers
    // can capture their locals by reference.
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    // Each settled table size adds a deck at its card size: keep a few
    // layouts' worth (a deck is some 5 MB), not every size a window went through.
    if (cache.size() >= 1200)
        cache.clear();
    QPixmap pixmap = blank(size, dpr);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Paint may itself call cached, as the pot's fallback does, and so insert into the cache or
    // clear it. No iterator is held across this call, and the new entry goes in only afterwards.
    paint(painter);
    // The painter has to let go before the pixmap is copied into the cache, so that the copy
    // shares the finished pixels.
    painter.end();
    cache.insert(key, pixmap);
    return pixmap;
}

// A picture scaled into `rect` (fitted or covering) and centred.
void drawImageIn(QPainter &painter, const QImage &image, const QRectF &rect,
                 Qt::AspectRatioMode mode)
{
    // A 100 × 200 image in a 48 × 48 box becomes 24 × 48 when fitted and 48 × 96 when covering.
    // Covering therefore spills 24 pixels above and below the box, and the caller must set a clip
    // first.
    const QSizeF scaled = QSizeF(image.size()).scaled(rect.size(), mode);
    const qreal y = rect.center().y() - scaled.height() / 2;
    painter.drawImage(QRectF(QPointF(rect.center().x() - scaled.width() / 2, y), scaled), image);
}

QFont cardFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font;
    // Qt accepts only whole pixel sizes above zero, so 18 × 0.64 = 11.52 becomes 12 and tiny sizes
    // stop at 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

QString suitGlyph(TexasHoldemSuit suit)
{
    switch (suit) {
    case TexasHoldemSuit::spades:
        return u"♠"_s;
    case TexasHoldemSuit::hearts:
        return u"♥"_s;
    case TexasHoldemSuit::clubs:
        return u"♣"_s;
    case TexasHoldemSuit::diamonds:
        return u"♦"_s;
    }
    return {};
}

void paintCardShadow(QPainter &painter, const QRectF &card, qreal radius)
{
    painter.setPen(Qt::NoPen);
    // Four faint layers of growing size overlap, so the shade is darkest next to the card. The
    // widest reaches 3.2 pixels past the sides and 4.7 below, which cardShadowMargin has to leave
    // room for.
    for (int i = 4; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, 18));
        painter.drawRoundedRect(card.adjusted(-i * 0.8, -i * 0.5 + 1.5, i * 0.8, i * 0.8 + 1.5),
                                radius + i, radius + i);
    }
}

// Rank over glyph, shrunk to fit a box 1.35 × font wide and 1.8 × font high.
void paintCorner(QPainter &painter, QPointF topLeft, const QString &rank, const QString &glyph,
                 const QColor &ink, qreal fontSize, qreal gap)
{
    const QFont rankFont = cardFont(fontSize, QFont::Black);
    const QFont glyphFont = cardFont(fontSize * 0.64, QFont::Bold);
    const QFontMetricsF rm(rankFont);
    const QFontMetricsF gm(glyphFont);
    const qreal contentW = std::max(rm.horizontalAdvance(rank), gm.horizontalAdvance(glyph));
    const qreal contentH = rm.height() + gap + gm.height();
    // At font size 18 the box is 24.3 × 32.4, so a rank 30 wide is scaled by 0.81. Content that
    // already fits keeps scale 1 and is never enlarged.
    const qreal scale =
        std::min({1.0, fontSize * 1.35 / std::max(contentW, 1.0), fontSize * 1.8 / contentH});
    painter.save();
    // Moving the origin before scaling keeps the corner fixed at topLeft, so shrinking pulls the
    // text towards it.
    painter.translate(topLeft);
    painter.scale(scale, scale);
    painter.setPen(ink);
    painter.setFont(rankFont);
    painter.drawText(QRectF(0, 0, contentW, rm.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                     rank);
    painter.setFont(glyphFont);
    painter.drawText(QRectF(0, rm.height() + gap, contentW, gm.height()), Qt::AlignHCenter, glyph);
    painter.restore();
}

} // namespace

CardFaceKind faceKindForWidth(qreal width)
{
    // Both limits belong to the larger kind: 34 is already medium and 50 is already large.
    if (width < 34)
        return CardFaceKind::tiny;
    if (width >= 50)
        return CardFaceKind::large;
    return CardFaceKind::medium;
}

QPixmap cardFace(const TexasHoldemCard &card, QSizeF size, qreal dpr)
{
    const QString key = u"face:"_s + card.shortLabel() + sizeKey(size, dpr);
    // The pixmap is larger than the card by the shadow margin on each side, so the card's own
    // corner lies one margin in from where the pixmap is drawn. The key holds the card size, not
    // this outer size.
    const QSizeF full(size.width() + 2 * cardShadowMargin, size.height() + 2 * cardShadowMargin);
    return cached(key, full, dpr, [&](QPainter &painter) {
        const QRectF rect(cardShadowMargin, cardShadowMargin, size.width(), size.height());
        paintCardShadow(painter, rect, 7);
        painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
        painter.setBrush(QColor::fromRgba(0xFFFBF8F1));
        painter.drawRoundedRect(rect, 7, 7);

        const bool red =
            card.suit == TexasHoldemSuit::hearts || card.suit == TexasHoldemSuit::diamonds;
        const QColor ink = QColor::fromRgba(red ? 0xFFC83246 : 0xFF141716);
        const QString rank = rankLabel(card.rank);
        const QString glyph = suitGlyph(card.suit);
        const CardFaceKind kind = faceKindForWidth(size.width());
        if (kind == CardFaceKind::tiny) {
            const bool roomy = size.width() >= 23;
            QFont rankFont = cardFont(roomy ? 12 : 10.5, QFont::Black);
            const qreal room = size.width() - 6;
            const qreal advance = QFontMetricsF(rankFont).horizontalAdvance(rank);
            // In a card 24 wide the rank has 18 pixels; at an advance of 20 a 12-pixel font drops
            // to 10. Cutting the fraction off rather than rounding avoids stepping back up to a
            // size that is too wide.
            if (advance > room && advance > 0)
                rankFont.setPixelSize(qMax(1, int(rankFont.pixelSize() * room / advance)));
            const QFont glyphFont = cardFont(roomy ? 11 : 10, QFont::Bold);
            // Measured after the rank may have shrunk, so that rank, one-pixel gap and glyph are
            // centred as one block. On a card 40 high, heights of 14 and 13 leave 6 above.
            const qreal rh = QFontMetricsF(rankFont).height();
            const qreal gh = QFontMetricsF(glyphFont).height();
            const qreal top = rect.top() + (rect.height() - rh - 1 - gh) / 2;
            painter.setPen(ink);
            painter.setFont(rankFont);
            painter.drawText(QRectF(rect.left(), top, rect.width(), rh), Qt::AlignCenter, rank);
            painter.setFont(glyphFont);
            painter.drawText(QRectF(rect.left(), top + rh + 1, rect.width(), gh), Qt::AlignCenter,
                             glyph);
        } else {
            const bool large = kind == CardFaceKind::large;
            const qreal margin = large ? 7 : 5;
            const qreal cornerFont = large ? 18 : 12;
            paintCorner(painter, rect.topLeft() + QPointF(margin, margin - 1), rank, glyph, ink,
                        cornerFont, 0);
            if (large) {
                painter.save();
                // Turning by 180 degrees about the inset bottom right corner makes the same corner
                // drawing run up and left, upside down. The save and restore keep the turn away
                // from the centre glyph.
                painter.translate(rect.bottomRight() - QPointF(margin, margin - 1));
                painter.rotate(180);
                paintCorner(painter, QPointF(0, 0), rank, glyph, ink, cornerFont, 0);
                painter.restore();
            }
            QColor centre = ink;
            centre.setAlphaF(0.9);
            painter.setPen(centre);
            painter.setFont(cardFont(large ? 26 : 17, QFont::Bold));
            // Only the top edge moves, so the centre drops by half of the 12 percent: on a card 70
            // high the glyph sits 4.2 pixels below the middle.
            painter.drawText(rect.adjusted(0, rect.height() * 0.12, 0, 0), Qt::AlignCenter, glyph);
        }
    });
}

QPixmap cardBack(QSizeF size, qreal dpr)
{
    const QString key = u"back:"_s + sizeKey(size, dpr);
    const QSizeF full(size.width() + 2 * cardShadowMargin, size.height() + 2 * cardShadowMargin);
    return cached(key, full, dpr, [&](QPainter &painter) {
        const QRectF rect(cardShadowMargin, cardShadowMargin, size.width(), size.height());
        const qreal radius = size.width() > 50 ? 7 : 6;
        paintCardShadow(painter, rect, radius);
        QPainterPath clip;
        clip.addRoundedRect(rect, radius, radius);
        // Set after the shadow, which lies outside the card and would be cut away, and before the
        // picture, which covers the card and may spill over its edges.
        painter.setClipPath(clip);
        const QImage &image =
            picture(u"assets/images/texas_holdem/cards/card_back_holdem_premium_v1.png"_s);
        if (!image.isNull()) {
            drawImageIn(painter, image, rect, Qt::KeepAspectRatioByExpanding);
        } else {
            painter.fillRect(rect, QColor::fromRgba(0xFF7A1F2B));
            painter.setPen(QPen(QColor(255, 220, 160, 120), 1));
            painter.drawRoundedRect(rect.adjusted(3, 3, -3, -3), radius - 2, radius - 2);
        }
        // The border is centred on the card's edge, so with the clip still on its outer half would
        // be lost.
        painter.setClipping(false);
        painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect, radius, radius);
    });
}

QPixmap spotlightFrame(QSizeF size, qreal dpr)
{
    const QString key = u"spot:"_s + sizeKey(size, dpr);
    // Same outer size as cardFace and cardBack for the same card size, so the frame fits when
    // drawn at the same point.
    const QSizeF full(size.width() + 2 * cardShadowMargin, size.height() + 2 * cardShadowMargin);
    return cached(key, full, dpr, [&](QPainter &painter) {
        const QRectF rect(cardShadowMargin, cardShadowMargin, size.width(), size.height());
        // The glow, baked in rather than drawn as an effect on every frame.
        for (int i = 4; i >= 1; --i) {
            // The strokes are 6.4 to 1.6 pixels wide and overlap, so the glow fades outwards. The
            // widest ends 5.6 pixels outside the card, within which the margin must stay clear.
            painter.setPen(QPen(QColor(241, 193, 91, 28), i * 1.6));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect.adjusted(-i * 0.6, -i * 0.6, i * 0.6, i * 0.6), 8, 8);
        }
        painter.setPen(QPen(QColor::fromRgba(0xFFF1C15B), 2));
        // The two-pixel line runs from the card's edge outwards and leaves the face uncovered. It
        // relies on the empty brush set in the loop above; a filled one would hide the card.
        painter.drawRoundedRect(rect.adjusted(-1, -1, 1, 1), 8, 8);
    });
}

QPixmap chipStack(qint64 denomination, qreal edge, qreal dpr)
{
    const QString key = u"chip:%1:"_s.arg(denomination) + sizeKey(QSizeF(edge, edge), dpr);
    QString asset;
    for (const HoldemChipDenomination &d : holdemChipDenominations()) {
        if (d.value == denomination)
            asset = d.assetPath;
    }
    return cached(key, QSizeF(edge, edge), dpr, [&](QPainter &painter) {
        const QImage &image = picture(asset);
        if (!image.isNull()) {
            drawImageIn(painter, image, QRectF(0, 0, edge, edge), Qt::KeepAspectRatio);
            return;
        }
        // Chosen by range, not by exact match, so a value of 250 takes the colour of 100.
        const QColor body = denomination >= 500   ? QColor::fromRgba(0xFFE0B341)
                            : denomination >= 100 ? QColor::fromRgba(0xFF3F6FD8)
                            : denomination >= 25  ? QColor::fromRgba(0xFF2F9E5B)
                                                  : QColor::fromRgba(0xFFC8413F);
        const qreal chipH = edge * 0.16;
        // Painted from the lowest disc up, so each one overlaps the disc beneath it. At edge 50
        // they lie 7.2 pixels apart, and the dashed ring afterwards falls on the top one.
        for (int i = 4; i >= 0; --i) {
            const QRectF disc(edge * 0.14, edge * 0.3 + i * chipH * 0.9, edge * 0.72, edge * 0.34);
            painter.setPen(QPen(body.darker(150), 1));
            painter.setBrush(body);
            painter.drawEllipse(disc);
        }
        painter.setPen(QPen(Qt::white, edge * 0.05, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(edge * 0.22, edge * 0.33, edge * 0.56, edge * 0.26));
    });
}

QPixmap potCluster(QSizeF size, qreal dpr)
{
    const QString key = u"pot:"_s + sizeKey(size, dpr);
    return cached(key, size, dpr, [&](QPainter &painter) {
        const QImage &image =
            picture(u"assets/images/texas_holdem/chips/pot_chip_cluster_v1.webp"_s);
        if (!image.isNull()) {
            drawImageIn(painter, image, QRectF(QPointF(0, 0), size), Qt::KeepAspectRatio);
        } else {
            // These stacks come through cached as well and get entries of their own, so this
            // drawing calls cached while the pot's pixmap is still being painted.
            painter.drawPixmap(QPointF(size.width() * 0.2, 0), chipStack(500, size.height(), dpr));
            painter.drawPixmap(QPointF(size.width() * 0.45, size.height() * 0.05),
                               chipStack(100, size.height(), dpr));
        }
    });
}

QPixmap avatar(const QString &playerId, qreal diameter, bool isLocal, qreal dpr)
{
    const int number = holdemAvatarNumberForPlayerId(playerId);
    // Keyed by avatar number instead of player id, so players who share a number share a pixmap.
    // That holds only while the number also decides the asset looked up below. isLocal is included
    // because it changes the colours.
    const QString key =
        u"avatar:%1:%2:"_s.arg(number).arg(isLocal) + sizeKey(QSizeF(diameter, diameter), dpr);
    return cached(key, QSizeF(diameter, diameter), dpr, [&](QPainter &painter) {
        const QRectF circle(0, 0, diameter, diameter);
        QLinearGradient fill(circle.topLeft(), circle.bottomLeft());
        fill.setColorAt(0, QColor::fromRgba(isLocal ? 0xFFF5D27A : 0xFF4A4F4E));
        fill.setColorAt(1, QColor::fromRgba(isLocal ? 0xFFB07A22 : 0xFF1E2221));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        QPainterPath clip;
        // Two pixels inside the filled circle, which leaves the gradient visible as a ring around
        // the picture. The clip stays on to the end, so it also trims the fallback figure's
        // shoulders and the shade.
        clip.addEllipse(circle.adjusted(2, 2, -2, -2));
        painter.setClipPath(clip);
        const QImage &image = picture(holdemAvatarAssetForPlayerId(playerId));
        if (!image.isNull()) {
            drawImageIn(painter, image, circle, Qt::KeepAspectRatioByExpanding);
        } else {
            painter.setBrush(QColor(255, 255, 255, 70));
            painter.drawEllipse(
                QRectF(diameter * 0.34, diameter * 0.2, diameter * 0.32, diameter * 0.32));
            painter.drawEllipse(
                QRectF(diameter * 0.18, diameter * 0.58, diameter * 0.64, diameter * 0.6));
        }
        QLinearGradient shade(circle.topLeft(), circle.bottomLeft());
        // Clear down to 45 percent of the height, then darker to the bottom: at diameter 60 the
        // shade begins 27 pixels down.
        shade.setColorAt(0.45, QColor(0, 0, 0, 0));
        shade.setColorAt(1, isLocal ? QColor(120, 70, 10, 140) : QColor(0, 0, 0, 150));
        painter.fillRect(circle, shade);
    });
}

namespace {

constexpr QRgb tableBase = 0xFF050807;

// Where the brand mark's words go, with room for their antialiased edges.
QRectF brandMarkBox(const QRectF &area)
{
    const QPointF centre(area.width() / 2, area.height() * 0.475);
    // Must match the rows in paintBrandMark: one runs from 30 above the centre to 14 below, the
    // other from 12 to 34 below, together 64 high. The added edges make the box 408 × 72; text
    // moved outside it would be cut off in the layered surface.
    return QRectF(centre.x() - 200, centre.y() - 30, 400, 64).adjusted(-4, -4, 4, 4);
}

// A packaged picture scaled to `scaled` and shifted right by `shift` device
// pixels over the table's base colour, kept for the last few scales: a table
// that changes only its height keeps the scale its width sets.
QPixmap scaledPicture(const QString &assetPath, QSizeF scaled, qreal shift, qreal dpr)
{
    QHash<QString, QPixmap> &kept = scaledPictures();
    const QString key =
        assetPath + u'|' + sizeKey(scaled, dpr) + u'|' + QString::number(shift, 'f', 4);
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    // The whole hash is dropped at the fifth entry. Pixmaps already handed out stay valid, since a
    // QPixmap copy shares its data and keeps it alive.
    if (kept.size() >= 4)
        kept.clear();
    QPixmap pixmap(int(std::ceil(scaled.width() * dpr + shift)),
                   int(std::ceil(scaled.height() * dpr)));
    pixmap.setDevicePixelRatio(dpr);
    // Opaque, so the view copies it rather than blending it on every frame.
    pixmap.fill(QColor::fromRgba(tableBase));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter works in logical pixels here, so the shift in device pixels is divided by the
    // ratio.
    painter.drawImage(QRectF(QPointF(shift / dpr, 0), scaled), picture(assetPath));
    painter.end();
    kept.insert(key, pixmap);
    return pixmap;
}

QString tablePictureAsset(bool compact)
{
    return compact ? u"assets/images/texas_holdem/table/table_reference_stage_v1.png"_s
                   : u"assets/images/texas_holdem/table/table_reference_stage_wide_v1.png"_s;
}

// The packaged table picture covering `area`, aligned to the top centre and
// placed on whole device pixels.
TableSurface::Layer coveringPicture(const QImage &image, bool compact, const QRectF &area,
                                    qreal dpr)
{
    const QSizeF scaled = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const qreal left = (area.center().x() - scaled.width() / 2) * dpr;
    // Splits the left edge into a whole device pixel for placing and a remainder from 0 up to 1
    // that is painted into the pixmap. At ratio 1, a picture 801.5 wide over an area 400 wide
    // starts at -200.75: it is placed at -201 and shifted by 0.25. The top stays at 0, so extra
    // height falls off the bottom.
    const qreal whole = std::floor(left);
    return {scaledPicture(tablePictureAsset(compact), scaled, left - whole, dpr),
            QPointF(whole / dpr, 0)};
}

// The brand mark, faint, slightly above the middle, inside brandMarkBox.
void paintBrandMark(QPainter &painter, const QRectF &area, bool compact)
{
    painter.setOpacity(0.18);
    painter.setPen(Qt::white);
    QFont brand;
    brand.setPixelSize(compact ? 28 : 40);
    brand.setWeight(QFont::Black);
    painter.setFont(brand);
    const QPointF centre(area.width() / 2, area.height() * 0.475);
    painter.drawText(QRectF(centre.x() - 200, centre.y() - 30, 400, 44), Qt::AlignCenter,
                     u"Vantrel"_s);
    QFont lan = brand;
    lan.setPixelSize(compact ? 12 : 16);
    lan.setWeight(QFont::Bold);
    painter.setFont(lan);
    painter.drawText(QRectF(centre.x() - 200, centre.y() + 12, 400, 22), Qt::AlignCenter, u"LAN"_s);
    painter.setOpacity(1);
}

} // namespace

TableSurface tableSurface(QSize size, bool compact, qreal dpr)
{
    const QRectF area(QPointF(0, 0), QSizeF(size));
    const QImage &image = picture(tablePictureAsset(compact));
    // Layers need an opaque picture and a whole pixel ratio, since the box below is aligned to
    // logical pixels and must also land on device pixels. Otherwise everything is painted into a
    // single pixmap further down.
    if (!image.isNull() && !image.hasAlphaChannel() && dpr == std::floor(dpr)) {
        // The opaque picture covers the view and hides the glow: only the
        // mark, over its own patch of the picture, depends on the height.
        const TableSurface::Layer cover = coveringPicture(image, compact, area, dpr);
        const QRect box = brandMarkBox(area).toAlignedRect();
        QPixmap mark(box.size() * dpr);
        mark.setDevicePixelRatio(dpr);
        // Where a narrow view leaves the box wider than the picture.
        mark.fill(QColor::fromRgba(tableBase));
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The patch repeats the same cover at the same alignment, so its edges do not show. With
        // the cover at -201, 0 and the box at 96, 298 it is drawn at -297, -298.
        painter.drawPixmap(cover.at - box.topLeft(), cover.picture);
        // Shifted only now, so the mark can be painted in view coordinates while the cover above
        // was placed in box coordinates.
        painter.translate(-box.topLeft());
        paintBrandMark(painter, area, compact);
        painter.end();
        // The order matters: the mark's patch is opaque and has to lie on top of the cover.
        return {{cover, {mark, box.topLeft()}}};
    }
    QPixmap pixmap((QSizeF(size) * dpr).toSize().expandedTo(QSize(1, 1)));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(QColor::fromRgba(tableBase));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRadialGradient glow(QPointF(area.width() / 2, area.height() * 0.42),
                         std::max(area.width(), area.height()) * 0.62);
    glow.setColorAt(0, QColor(40, 120, 96, 110));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    // Painted before the picture, so it shows only through transparent parts or around the felt
    // when the picture is missing.
    painter.fillRect(area, glow);
    if (!image.isNull()) {
        const TableSurface::Layer cover = coveringPicture(image, compact, area, dpr);
        painter.drawPixmap(cover.at, cover.picture);
    } else {
        const QRectF felt(area.width() * 0.06, area.height() * 0.2, area.width() * 0.88,
                          area.height() * 0.7);
        QRadialGradient cloth(felt.center(), felt.width() / 2);
        cloth.setColorAt(0, QColor::fromRgba(0xFF1F6B50));
        cloth.setColorAt(1, QColor::fromRgba(0xFF0C3426));
        painter.setPen(QPen(QColor::fromRgba(0xFF5A3A1E), area.height() * 0.025));
        painter.setBrush(cloth);
        painter.drawEllipse(felt);
    }
    paintBrandMark(painter, area, compact);
    painter.end();
    return {{{pixmap, QPointF(0, 0)}}};
}

void drawKeptPiece(QPainter &painter, const QString &key, const QRectF &area, qreal dpr,
                   const std::function<void(QPainter &)> &paint)
{
    // A kept piece lands where it was painted only when whole logical
    // pixels are whole device pixels.
    if (dpr != std::floor(dpr)) {
        // Here paint runs on the caller's own painter, so a pen, font or transform it leaves
        // behind carries over. With a whole ratio it gets a separate painter that has only
        // antialiasing switched on.
        paint(painter);
        return;
    }
    // Grown outwards to whole pixels: an area at 10.4, 20.6 sized 30 × 15 becomes 31 × 16 at 10,
    // 20. Painting beyond this rectangle is cut off in a kept piece.
    const QRect aligned = area.toAlignedRect();
    QHash<QString, QPixmap> &pieces = keptPieces();
    // The key alone decides a hit. Size, pixel ratio, the fraction of a pixel in the position and
    // whatever else changes the look must be in it, or an outdated piece is drawn.
    auto found = pieces.constFind(key);
    if (found == pieces.constEnd()) {
        // Sizes change with the window: keep the pieces of the last few layouts.
        if (pieces.size() >= 256)
            pieces.clear();
        QPixmap picture = blank(QSizeF(aligned.size()), dpr);
        QPainter piece(&picture);
        piece.setRenderHint(QPainter::Antialiasing);
        // Lets paint use the same coordinates as on the caller's painter, whichever branch runs.
        piece.translate(-aligned.topLeft());
        paint(piece);
        piece.end();
        // Clearing or inserting makes the earlier iterator useless, so it is taken afresh from the
        // insert.
        found = pieces.insert(key, picture);
    }
    painter.drawPixmap(aligned.topLeft(), *found);
}

void clearArt()
{
    // The decoded images in picture stay, so repainting after this scales and draws again but does
    // not read the files again.
    artCache().clear();
    keptPieces().clear();
    scaledPictures().clear();
}

} // namespace vantrel::holdem_art
