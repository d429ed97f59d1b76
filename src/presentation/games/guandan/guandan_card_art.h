// The Guandan cards and table art as pixmaps: faces, backs and the felt are
// painted once per look (card, size, device pixel ratio, selection) with
// their shadow baked in and kept until the size changes; packaged pictures
// are decoded once.
#pragma once

#include "domain/guandan/guandan_card.h"

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <optional>

class QPainter;

namespace vantrel::guandan_art {

// Room around a card pixmap for its shadow and selection ring.
inline constexpr qreal shadowMargin = 7;

QColor suitColor(GuandanSuit suit);
// A card (or its back without one) at `size`, shadow and ring baked in; the
// pixmap is the card plus `shadowMargin` on each side.
QPixmap card(const std::optional<GuandanCard> &card, QSizeF size, qreal devicePixelRatio,
             bool selected);
// The face alone, painted into `rect` (regular, mini or joker layout).
void paintFace(QPainter &painter, const GuandanCard &card, const QRectF &rect);
void paintSuitGlyph(QPainter &painter, GuandanSuit suit, const QColor &color, const QRectF &box);
// The felt: the table picture scaled to cover under a green wash.
QPixmap felt(QSize size, qreal devicePixelRatio);
// The light page ground: paper with the felt faintly behind it.
QPixmap paperGround(QSize size, qreal devicePixelRatio);
// A packaged picture ("assets/images/guandan/..."), decoded once; null when missing.
QPixmap asset(const QString &path);
void clearArt();

} // namespace vantrel::guandan_art
