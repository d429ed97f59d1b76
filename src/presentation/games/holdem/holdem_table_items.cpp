/*
 * Paints the pieces of the table scene: plain boxes, board cards and seat markers. Each item takes
 * new state through its setters or apply, compares it with what it holds and repaints on a
 * difference, while a QVariantAnimation moves progress, scale and tilt. A seat marker goes
 * further: paintContent draws it flat, bake tilts that picture into a pixmap, and paint blits the
 * pixmap until the look, the transform or the pixel ratio changes. The height that apply adds up
 * and the rows that paintContent draws are worked out separately and have to agree.
 */
#include "presentation/games/holdem/holdem_table_items.h"

#include "presentation/games/holdem/holdem_table_art.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int spotlightMs = 240;
constexpr int markerMs = 180;

// Pixel ratio of the surface being painted on, used to pick pixmaps of matching sharpness; a
// painter without a device counts as 1.
qreal dprOf(const QPainter *painter)
{
    return painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
}

enum class SizeClass
{
    far,
    middle,
    near
};

// The limits belong to the upper class: 0.42 is already middle and 0.7 already near. seatSizeFor
// in the layout file cuts at the same depths, so a change here needs the same change there.
SizeClass sizeClassOf(qreal depth)
{
    if (depth < 0.42)
        return SizeClass::far;
    return depth < 0.7 ? SizeClass::middle : SizeClass::near;
}

// metricsFor fills this by position, so reordering the fields would silently swap sizes.
struct MarkerMetrics
{
    qreal avatar = 64;
    qreal nameFont = 12;
    qreal stackFont = 15;
    QSizeF card{27, 37};
    qreal cardGap = 4;
};

// Far markers ignore `compact`, and the card size depends on the depth alone. A depth of 0.58 is
// middle, so it gives 23 × 32 cards and an avatar of 64, or 56 when compact.
MarkerMetrics metricsFor(qreal depth, bool compact)
{
    switch (sizeClassOf(depth)) {
    case SizeClass::far:
        return {42, 9, 9, {20, 28}, 2};
    case SizeClass::middle:
        return {compact ? 56.0 : 64.0, 10, compact ? 14.0 : 15.0, {23, 32}, 4};
    case SizeClass::near:
        break;
    }
    return {compact ? 56.0 : 64.0, compact ? 11.0 : 12.0, compact ? 14.0 : 15.0, {27, 37}, 4};
}

// Winning outranks being on turn when both are set; every other seat gets the grey.
QColor accentFor(const HoldemSeatLook &look)
{
    if (look.isWinner)
        return QColor::fromRgba(0xFFF1C15B);
    if (look.isCurrentTurn)
        return QColor::fromRgba(0xFFFFDC65);
    return QColor::fromRgba(0xFF858B8B);
}

QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont f;
    // QFont rejects a pixel size of zero or less, so rounding may not go below 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    return f;
}

// Rows of the marker below the avatar.
constexpr qreal plateGap = 3;
constexpr qreal roleChipHeight = 16;

// 4 above the name, the two text rows and 6 below them, which is how paintContent lays the rows
// out. With a name font of 12 and a stack font of 15 this is 6 + 16.2 + 19.5 + 4 = 45.7.
qreal plateHeight(const MarkerMetrics &m)
{
    return 6 + m.nameFont * 1.35 + m.stackFont * 1.3 + 4;
}

// Callers pass true for far markers as well as for compact tables; apply and paintContent must use
// the same condition or the reserved row and the drawn badge differ.
qreal badgeHeight(bool compact)
{
    return compact ? 18 : 26;
}

// "Winner", "All-in", "Fold", "Away" or empty: the tag under the plate.
QString statusTextOf(const HoldemSeatLook &look)
{
    // The order decides which tag shows when several apply: a fold hides everything else, and a
    // winner who is all-in reads "Winner".
    if (look.seat.hasFolded)
        return u"Fold"_s;
    if (look.isWinner)
        return u"Winner"_s;
    if (look.seat.isAllIn)
        return u"All-in"_s;
    return look.away ? u"Away"_s : QString();
}

// Thin rings fading outwards: wide antialiased strokes cost far more.
void paintGlow(QPainter &painter, const QRectF &box, qreal radius, const QColor &color, qreal reach)
{
    painter.setBrush(Qt::NoBrush);
    // One ring for every 2 of reach, but at least two: a reach of 8 gives 4 rings, a reach of 3
    // gives 2.
    const int rings = std::max(2, int(reach / 2));
    for (int i = 1; i <= rings; ++i) {
        QColor c = color;
        // Alpha falls in even steps from 70 at the box; four rings get 70, 52, 35 and 17.
        c.setAlpha(int(70 * (1 - qreal(i - 1) / rings)));
        painter.setPen(QPen(c, 2));
        const qreal out = reach * i / rings;
        // The pen is 2 wide, so the outline is drawn 1 inside `out` and the outer edge of the last
        // ring ends exactly at `reach`. Areas passed to drawKeptPiece have to leave that much
        // room.
        painter.drawRoundedRect(box.adjusted(-out + 1, -out + 1, out - 1, out - 1), radius + out,
                                radius + out);
    }
}

} // namespace

// The depths 0, 0.5 and 1 stand for the three size classes. One list serves compact tables too,
// because metricsFor gives them the same cards.
std::vector<QSizeF> holdemMarkerCardSizes()
{
    return {metricsFor(0, false).card, metricsFor(0.5, false).card, metricsFor(1, false).card};
}

std::vector<qreal> holdemMarkerAvatarDiameters(bool compact)
{
    return {metricsFor(0, compact).avatar, metricsFor(0.5, compact).avatar,
            metricsFor(1, compact).avatar};
}

// ---------------------------------------------------------------------------

HoldemPaintedItem::HoldemPaintedItem(QGraphicsItem *parent) : QGraphicsObject(parent)
{
    // Without accepted buttons, mouse presses pass through to whatever lies under the item.
    setAcceptedMouseButtons(Qt::NoButton);
}

void HoldemPaintedItem::setBox(QSizeF size)
{
    if (size == _size)
        return;
    // The scene must hear of the change while boundingRect still returns the old area, so this
    // comes before the assignment.
    prepareGeometryChange();
    _size = size;
}

void HoldemPaintedItem::setPainter(const QString &look,
                                   std::function<void(QPainter &, QSizeF)> paintFn)
{
    // An equal `look` keeps the old function, even if the new one captured other values. Whatever
    // changes the drawing therefore has to be part of `look`; the size need not be, since paint
    // passes it in. The first call goes through even with an empty look, because no function is
    // held yet.
    if (_paint && look == _look)
        return;
    _look = look;
    _paint = std::move(paintFn);
    update();
}

QRectF HoldemPaintedItem::boundingRect() const
{
    // Shadows and glows reach a little beyond the box.
    return QRectF(QPointF(0, 0), _size).adjusted(-10, -10, 10, 10);
}

void HoldemPaintedItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (_paint)
        _paint(*painter, _size);
}

// ---------------------------------------------------------------------------

HoldemBoardCardItem::HoldemBoardCardItem(QGraphicsItem *parent)
    : QGraphicsObject(parent), _run(new QVariantAnimation(this))
{
    setAcceptedMouseButtons(Qt::NoButton);
    // The rendered card is kept in device pixels, so a change of face, size or progress shows only
    // after update() drops that copy.
    setCacheMode(DeviceCoordinateCache);
    _run->setDuration(spotlightMs);
    _run->setEasingCurve(QEasingCurve::OutCubic);
    connect(_run, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toReal()); });
}

void HoldemBoardCardItem::apply(std::optional<TexasHoldemCard> card, QSizeF size, bool highlighted,
                                qreal lift, qreal scale, bool animate)
{
    if (size != _size)
        prepareGeometryChange();
    // Compared before the fields are overwritten; afterwards nothing would seem to have changed.
    const bool lookChanged = card != _card || size != _size;
    _card = card;
    _size = size;
    _lift = lift;
    _scale = scale;
    // The scale in setProgress then grows the card about its centre instead of its top left
    // corner.
    setTransformOriginPoint(size.width() / 2, size.height() / 2);
    if (highlighted != _highlighted) {
        _highlighted = highlighted;
        _run->stop();
        if (animate) {
            // Starts from the progress now shown, so a highlight reversed halfway turns back from
            // there without a jump.
            _run->setStartValue(_progress);
            _run->setEndValue(highlighted ? 1.0 : 0.0);
            _run->start();
        } else {
            setProgress(highlighted ? 1.0 : 0.0);
        }
    } else if (lookChanged) {
        update();
    }
}

// The single place where the highlight becomes visible: t = 0 is the plain card, t = 1 the fully
// lifted and framed one. With a scale of 1.1, t = 0.5 shows the card at 1.05 and half its lift.
void HoldemBoardCardItem::setProgress(qreal t)
{
    _progress = t;
    setScale(1 + (_scale - 1) * t);
    setTransform(QTransform::fromTranslate(0, _lift * t));
    update();
}

void HoldemBoardCardItem::finishAnimation()
{
    if (_run->state() == QAbstractAnimation::Running) {
        // Stopping leaves the value where it was, so the end state is set by hand. An item that is
        // not animating is left untouched.
        _run->stop();
        setProgress(_highlighted ? 1.0 : 0.0);
    }
}

bool HoldemBoardCardItem::isAnimating() const
{
    return _run->state() == QAbstractAnimation::Running;
}

QRectF HoldemBoardCardItem::boundingRect() const
{
    // The card pixmaps are larger than the card by this margin on each side, and paint places them
    // at (-m, -m). Lift and scale belong to the item's transform and need no room here.
    const qreal m = holdem_art::cardShadowMargin;
    return QRectF(-m, -m, _size.width() + 2 * m, _size.height() + 2 * m);
}

void HoldemBoardCardItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const qreal dpr = dprOf(painter);
    const qreal m = holdem_art::cardShadowMargin;
    const QPixmap art =
        _card ? holdem_art::cardFace(*_card, _size, dpr) : holdem_art::cardBack(_size, dpr);
    painter->drawPixmap(QPointF(-m, -m), art);
    if (_progress > 0) {
        // The frame fades in over the face, which is already drawn at full opacity.
        painter->setOpacity(_progress);
        painter->drawPixmap(QPointF(-m, -m), holdem_art::spotlightFrame(_size, dpr));
    }
}

// ---------------------------------------------------------------------------

HoldemSeatItem::HoldemSeatItem(QGraphicsItem *parent)
    : QGraphicsObject(parent), _run(new QVariantAnimation(this))
{
    setAcceptedMouseButtons(Qt::NoButton);
    _run->setDuration(markerMs);
    _run->setEasingCurve(QEasingCurve::OutCubic);
    // The run always goes from 0 to 1; the handler mixes scale and tilt between their own start
    // and target values, so one animation moves both in step.
    _run->setStartValue(0.0);
    _run->setEndValue(1.0);
    connect(_run, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        _scale = _fromScale + (_toScale - _fromScale) * t;
        _tilt = _fromTilt + (_toTilt - _fromTilt) * t;
        updateTransform();
    });
}

void HoldemSeatItem::apply(const HoldemSeatLook &look, bool animate)
{
    const MarkerMetrics m = metricsFor(look.depth, look.compact);
    // Adds up the same rows, gaps included, that paintContent later draws from top to bottom. A
    // row changed in one place must change in the other, or the marker is centred and tilted
    // around the wrong middle.
    qreal height = m.avatar + plateGap + plateHeight(m);
    if (look.chipGain > 0)
        height += 4 + badgeHeight(look.compact || sizeClassOf(look.depth) == SizeClass::far);
    // The 1.12 is the 0.06 kept above the cards plus the 1.06 stepped past below them in
    // paintContent: room for a winning card's enlargement.
    if (look.showHoleCards && !look.seat.holeCards.empty())
        height += 6 + m.card.height() * 1.12;
    // Room for the status tag, whichever tag it is.
    if (!statusTextOf(look).isEmpty())
        height += 4 + 18;
    // The height is compared as well so that a first apply with a default look, equal to the one
    // already held, still sets the height and paints.
    if (!(look == _look) || height != _height) {
        prepareGeometryChange();
        _look = look;
        _height = height;
        _baked = QPixmap();
        update();
    }
    const qreal targetScale = look.isCurrentTurn ? 1.07 : 1.0;
    // The front seat stands upright and the lean grows with distance: depth 1 gives 0, depth 0.36
    // gives -0.0768 radians.
    const qreal targetTilt = -0.12 * (1 - look.depth);
    // Compared with the targets, not with the values shown, so repeated calls during a run do not
    // restart it.
    if (targetScale != _toScale || targetTilt != _toTilt) {
        _fromScale = _scale;
        _fromTilt = _tilt;
        _toScale = targetScale;
        _toTilt = targetTilt;
        _run->stop();
        if (animate) {
            _run->start();
        } else {
            _scale = _toScale;
            _tilt = _toTilt;
        }
    }
    // Needed even when the targets stay the same, because the centre of the tilt moves with the
    // width and the height.
    updateTransform();
}

void HoldemSeatItem::updateTransform()
{
    // Leaning back about the horizontal axis, seen with perspective 0.001,
    // about the marker's centre. The tilted marker is baked into a pixmap:
    // mapping text through a perspective on every frame costs far more.
    const qreal cx = _look.width / 2;
    const qreal cy = _height / 2;
    // The cosine shortens the marker's height; the sine term makes the divisor grow above the
    // centre for a negative tilt, so the top edge comes out narrower than the bottom.
    const QTransform perspective(1, 0, 0, 0, std::cos(_tilt), 0.001 * std::sin(_tilt), 0, 0, 1);
    const qreal scale = _scale * _fit;
    // Qt applies the leftmost factor first: centre to the origin, scale, tilt, then back. In
    // another order the marker would drift as it grows or leans.
    const QTransform tilt = QTransform::fromTranslate(-cx, -cy) *
                            QTransform::fromScale(scale, scale) * perspective *
                            QTransform::fromTranslate(cx, cy);
    if (tilt == _tiltTransform && !_baked.isNull())
        return;
    _tiltTransform = tilt;
    prepareGeometryChange();
    _baked = QPixmap();
    update();
}

// Everything paintContent may touch, before tilting: the role tags reach 17 above the marker, and
// the widest glow is kept within 10 around it.
QRectF HoldemSeatItem::flatRect() const
{
    return QRectF(0, 0, _look.width, _height).adjusted(-12, -roleChipHeight - 4, 12, 12);
}

void HoldemSeatItem::bake(qreal dpr)
{
    const QRectF flat = flatRect();
    // Sized in device pixels, while the pixel ratio set next lets paintContent go on working in
    // the marker's own units.
    QImage content((flat.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    content.setDevicePixelRatio(dpr);
    content.fill(Qt::transparent);
    {
        QPainter painter(&content);
        // The flat area starts at negative coordinates; this moves its corner to the image's
        // origin so that tags and glow are not cut off.
        painter.translate(-flat.topLeft());
        paintContent(painter, dpr);
    }
    const QRectF mapped = _tiltTransform.mapRect(flat);
    // At least one pixel, since a null pixmap cannot be painted on and would count as not baked at
    // every paint.
    QPixmap baked((mapped.size() * dpr).toSize().expandedTo(QSize(1, 1)));
    baked.setDevicePixelRatio(dpr);
    baked.fill(Qt::transparent);
    QPainter painter(&baked);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // In the pixmap's own units: the painter scales them to its pixels.
    painter.setTransform(_tiltTransform * QTransform::fromTranslate(-mapped.left(), -mapped.top()));
    painter.drawImage(flat, content);
    painter.end();
    _baked = baked;
    _bakedDpr = dpr;
    // The tilted picture starts at its bounding box's corner, not at (0, 0); paint needs this
    // offset to put it back in place.
    _bakedOrigin = mapped.topLeft();
}

QString HoldemSeatItem::stackText() const
{
    // A stack of 500 with a gain of 120 and 30 returned reads 650.
    return QString::number(_look.seat.stack + _look.chipGain + _look.chipsReturned);
}

QString HoldemSeatItem::statusText() const
{
    return statusTextOf(_look);
}

void HoldemSeatItem::setFitScale(qreal scale)
{
    if (scale == _fit)
        return;
    // Kept apart from the turn scale, which the animation overwrites, and multiplied with it in
    // updateTransform: 1.07 at a fit of 0.8 shows as 0.856.
    _fit = scale;
    updateTransform();
}

QRectF HoldemSeatItem::contentRect() const
{
    // The extra 1 is the gap between the tags and the marker's top edge. Glows are left out,
    // unlike in flatRect.
    const qreal tags = _look.roleLabels.isEmpty() ? 0 : roleChipHeight + 1;
    return QRectF(0, -tags, _look.width, _height + tags);
}

void HoldemSeatItem::finishAnimation()
{
    if (_run->state() == QAbstractAnimation::Running) {
        _run->stop();
        _scale = _toScale;
        _tilt = _toTilt;
        updateTransform();
    }
}

bool HoldemSeatItem::isAnimating() const
{
    return _run->state() == QAbstractAnimation::Running;
}

QRectF HoldemSeatItem::boundingRect() const
{
    return _tiltTransform.mapRect(flatRect());
}

void HoldemSeatItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const qreal dpr = dprOf(painter);
    // A different ratio, as on another screen, makes the kept picture the wrong resolution, so it
    // is baked again.
    if (_baked.isNull() || _bakedDpr != dpr)
        bake(dpr);
    painter->drawPixmap(_bakedOrigin, _baked);
}

// Draws in untilted coordinates with the marker's top left at (0, 0). `y` walks down the rows, and
// each optional row moves it on for the next one. Shapes go through drawKeptPiece, while texts are
// drawn directly.
void HoldemSeatItem::paintContent(QPainter &p, qreal dpr)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const MarkerMetrics m = metricsFor(_look.depth, _look.compact);
    const qreal w = _look.width;
    const QColor accent = accentFor(_look);
    const bool far = sizeClassOf(_look.depth) == SizeClass::far;

    if (_look.isCurrentTurn) {
        const QRectF box(0, 0, w, _height);
        // The key has to name every varying value the painting uses; one left out would show
        // another marker's picture.
        holdem_art::drawKeptPiece(p, u"glow|%1|%2|%3"_s.arg(w).arg(_height).arg(dpr),
                                  box.adjusted(-10, -10, 10, 10), dpr, [&](QPainter &painter) {
                                      paintGlow(painter, box, 14, QColor::fromRgba(0xFFF1C15B), 8);
                                  });
    }

    // Avatar with its ring and glows.
    const QRectF avatarBox((w - m.avatar) / 2, 0, m.avatar, m.avatar);
    const qreal ring = _look.isCurrentTurn || _look.isWinner ? 2.4 : 1.6;
    const QPixmap picture = holdem_art::avatar(_look.seat.player.id, m.avatar, _look.isLocal, dpr);
    const auto avatarRound = [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 90));
        painter.drawEllipse(avatarBox.translated(0, 2).adjusted(-2, -2, 2, 2));
        if (_look.isCurrentTurn) {
            painter.setBrush(QColor(46, 196, 182, 60));
            painter.drawEllipse(avatarBox.adjusted(-6, -6, 6, 6));
        }
        if (_look.isWinner) {
            painter.setBrush(QColor(241, 193, 91, 70));
            painter.drawEllipse(avatarBox.adjusted(-5, -5, 5, 5));
        }
        painter.drawPixmap(avatarBox.topLeft(), picture);
        painter.setPen(QPen(accent, ring));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width, so the ring's outer edge meets the avatar box.
        painter.drawEllipse(avatarBox.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    };
    // The picture's cache key stands for the player's image and its diameter; the area's margin of
    // 6 is the reach of the turn glow, the largest of the round shapes.
    holdem_art::drawKeptPiece(p,
                              u"avatar|%1|%2|%3|%4|%5|%6"_s.arg(picture.cacheKey())
                                  .arg(avatarBox.left())
                                  .arg(_look.isCurrentTurn)
                                  .arg(_look.isWinner)
                                  .arg(accent.rgba())
                                  .arg(dpr),
                              avatarBox.adjusted(-6, -6, 6, 6), dpr, avatarRound);

    // Name plate with the stack line.
    qreal y = m.avatar + plateGap;
    const QRectF plate(0, y, w, plateHeight(m));
    // Nearer plates cast a darker shadow: 30 at depth 1, 19 at depth 0.36. The three layers drawn
    // below overlap and add up.
    const int shadowAlpha = int(14 + 16 * _look.depth);
    QColor border = accent;
    border.setAlphaF(0.7);
    const auto plateBox = [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        for (int i = 1; i <= 3; ++i) {
            painter.setBrush(QColor(0, 0, 0, shadowAlpha));
            painter.drawRoundedRect(plate.adjusted(-i * 0.5, i * 0.8, i * 0.5, i * 1.2), 10, 10);
        }
        painter.setPen(QPen(border, 1.2));
        painter.setBrush(QColor(10, 14, 13, 225));
        painter.drawRoundedRect(plate, 10, 10);
    };
    holdem_art::drawKeptPiece(p,
                              u"plate|%1|%2|%3|%4|%5|%6"_s.arg(plate.width())
                                  .arg(plate.height())
                                  .arg(plate.top())
                                  .arg(shadowAlpha)
                                  .arg(border.rgba())
                                  .arg(dpr),
                              plate.adjusted(-4, -2, 4, 6), dpr, plateBox);
    const QFont nameFont = font(m.nameFont, QFont::DemiBold);
    p.setFont(nameFont);
    p.setPen(QColor(255, 255, 255, 230));
    const QRectF nameBox(plate.left() + 6, plate.top() + 4, plate.width() - 12, m.nameFont * 1.35);
    p.drawText(nameBox, Qt::AlignCenter,
               QFontMetrics(nameFont).elidedText(_look.seat.player.name, Qt::ElideRight,
                                                 int(nameBox.width())));
    const QFont stackFont = font(m.stackFont, QFont::Black);
    p.setFont(stackFont);
    p.setPen(_look.seat.hasFolded ? QColor(255, 255, 255, 110) : QColor::fromRgba(0xFFF1C15B));
    p.drawText(QRectF(plate.left() + 4, nameBox.bottom(), plate.width() - 8, m.stackFont * 1.3),
               Qt::AlignCenter, stackText());
    y = plate.bottom();

    // The winner's gain.
    if (_look.chipGain > 0) {
        const bool small = _look.compact || far;
        const QFont gainFont = font(small ? 11 : 16, QFont::Black);
        const QString gain = u"+"_s + QString::number(_look.chipGain);
        const qreal tw = QFontMetricsF(gainFont).horizontalAdvance(gain);
        const QSizeF pill(tw + (small ? 12 : 18), badgeHeight(small));
        const QRectF box((w - pill.width()) / 2, y + 4, pill.width(), pill.height());
        const auto badge = [&](QPainter &painter) {
            paintGlow(painter, box, pill.height() / 2, QColor::fromRgba(0xFFF1C15B), 3);
            painter.setPen(QPen(QColor::fromRgba(0xFFF1C15B), 1.2));
            painter.setBrush(QColor::fromRgba(0xFF5A3A08));
            painter.drawRoundedRect(box, pill.height() / 2, pill.height() / 2);
        };
        // The amount is not in the key, because the text is drawn afterwards over the kept box;
        // different gains with the same box share one picture.
        holdem_art::drawKeptPiece(p,
                                  u"gain|%1|%2|%3|%4|%5"_s.arg(box.left())
                                      .arg(box.top())
                                      .arg(box.width())
                                      .arg(box.height())
                                      .arg(dpr),
                                  box.adjusted(-4, -4, 4, 4), dpr, badge);
        p.setFont(gainFont);
        p.setPen(QColor::fromRgba(0xFFFFE7A6));
        p.drawText(box, Qt::AlignCenter, gain);
        y = box.bottom();
    }

    // Face-up hole cards at the showdown; winning ones are lifted and framed.
    if (_look.showHoleCards && !_look.seat.holeCards.empty()) {
        const int n = int(_look.seat.holeCards.size());
        const qreal rowW = n * m.card.width() + (n - 1) * m.cardGap;
        qreal x = (w - rowW) / 2;
        const qreal top = y + 6 + m.card.height() * 0.06;
        const qreal mg = holdem_art::cardShadowMargin;
        for (int i = 0; i < n; ++i) {
            const bool winning =
                std::find(_look.winningHoleCardIndexes.begin(), _look.winningHoleCardIndexes.end(),
                          i) != _look.winningHoleCardIndexes.end();
            p.save();
            // The origin moves to the card's centre, 3 higher for a winning card, so that the
            // enlargement spreads evenly to all sides.
            p.translate(x + m.card.width() / 2, top + m.card.height() / 2 + (winning ? -3 : 0));
            if (winning)
                p.scale(1.12, 1.12);
            // Back from the centre to the pixmap's corner, which lies one shadow margin outside
            // the card.
            p.translate(-m.card.width() / 2 - mg, -m.card.height() / 2 - mg);
            p.drawPixmap(QPointF(0, 0),
                         holdem_art::cardFace(_look.seat.holeCards[std::size_t(i)], m.card, dpr));
            if (winning)
                p.drawPixmap(QPointF(0, 0), holdem_art::spotlightFrame(m.card, dpr));
            p.restore();
            x += m.card.width() + m.cardGap;
        }
        y = top + m.card.height() * 1.06;
    }

    // Status tag.
    const QString status = statusText();
    if (!status.isEmpty()) {
        const QFont statusFont = font(10, QFont::Bold);
        const qreal tw = QFontMetricsF(statusFont).horizontalAdvance(status);
        const QRectF box((w - tw - 14) / 2, y + 4, tw + 14, 18);
        const bool folded = _look.seat.hasFolded;
        p.setPen(QPen(folded ? QColor(255, 255, 255, 90) : QColor::fromRgba(0xFFFFB547), 1));
        p.setBrush(folded ? QColor(20, 24, 23, 220) : QColor(60, 36, 4, 220));
        p.drawRoundedRect(box, 9, 9);
        p.setFont(statusFont);
        p.setPen(folded ? QColor(255, 255, 255, 170) : QColor::fromRgba(0xFFFFD58A));
        p.drawText(box, Qt::AlignCenter, status);
    }

    // Role tags at the top right corner, 1 above the marker.
    qreal right = w;
    const QFont roleFont = font(9, QFont::Black);
    // Placed from the right edge inwards starting with the last label, so the tags read in list
    // order from left to right.
    for (auto it = _look.roleLabels.crbegin(); it != _look.roleLabels.crend(); ++it) {
        const qreal chipW = it->size() == 1 ? 18 : 24;
        const QRectF box(right - chipW, -roleChipHeight - 1, chipW, roleChipHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFF1C15B));
        p.drawRoundedRect(box, 5, 5);
        p.setFont(roleFont);
        p.setPen(QColor::fromRgba(0xFF1A1406));
        p.drawText(box, Qt::AlignCenter, *it);
        right -= chipW + 2;
    }
}

} // namespace vantrel
