// The Hold'em table's pictures as pixmaps, each painted once per look (what,
// size, device pixel ratio) and kept until asked for again: card faces by
// width, the card back, chip stacks, avatars, the pot's chip cluster and the
// table surface. Packaged pictures are decoded once; a missing one is replaced
// by a drawing of its own, so the table never stops for a picture. Card
// pixmaps carry `cardShadowMargin` on each side for their drop shadow.
#pragma once

#include "domain/holdem/texas_holdem_card.h"

#include <QPixmap>
#include <QRect>
#include <QSizeF>
#include <functional>
#include <vector>

class QPainter;

namespace vantrel::holdem_art {

inline constexpr qreal cardShadowMargin = 5;

enum class CardFaceKind
{
    tiny,
    medium,
    large
};
// Tiny below 34 wide, large from 50.
CardFaceKind faceKindForWidth(qreal width);

QPixmap cardFace(const TexasHoldemCard &card, QSizeF size, qreal devicePixelRatio);
QPixmap cardBack(QSizeF size, qreal devicePixelRatio);
// A gold frame with a glow around a lifted winning card (card plus margin).
QPixmap spotlightFrame(QSizeF size, qreal devicePixelRatio);
// One denomination's stack picture fitted in an edge × edge square.
QPixmap chipStack(qint64 denomination, qreal edge, qreal devicePixelRatio);
QPixmap potCluster(QSizeF size, qreal devicePixelRatio);
// The player's picture in a circle with a shade fading downwards.
QPixmap avatar(const QString &playerId, qreal diameter, bool isLocal, qreal devicePixelRatio);
// Glow, table picture and brand mark for the whole view, as pictures to draw
// in order. The covering picture is shared by every view its width scales
// alike, so a change of height repaints only the brand mark's patch.
struct TableSurface
{
    struct Layer
    {
        QPixmap picture;
        QPointF at;
    };
    std::vector<Layer> layers;
};
TableSurface tableSurface(QSize size, bool compact, qreal devicePixelRatio);

// A part of a picture that many looks share (a marker's glow or plate, a
// button's box), painted once by `paint` over `area` (widened to whole
// pixels), kept under `key` and drawn with `painter`; painted directly at a
// fractional pixel ratio. Blitted, it stays on the painting thread; painted
// as antialiased outlines, each is split across Qt's thread pool.
void drawKeptPiece(QPainter &painter, const QString &key, const QRectF &area,
                   qreal devicePixelRatio, const std::function<void(QPainter &)> &paint);

// Drops every kept picture, so the next use paints it anew.
void clearArt();

} // namespace vantrel::holdem_art
