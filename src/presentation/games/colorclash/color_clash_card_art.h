// The Color Clash cards as pixmaps: faces and the back are painted once per
// look (card, active colour of a wild face, size, device pixel ratio,
// highlight, language) with their shadow baked in, and kept until the look is
// asked for again. Every pixmap is the card plus `shadowMargin` on each side.
#pragma once

#include "domain/colorclash/color_clash_card.h"
#include "presentation/texts/color_clash_strings.h"

#include <QPixmap>
#include <QSizeF>

namespace vantrel::colorclash_art {

inline constexpr qreal shadowMargin = 8;

QPixmap cardFace(const ColorClashCard &card, const ColorClashStrings &strings,
                 ColorClashColor activeColor, QSizeF size, qreal devicePixelRatio,
                 bool highlighted);
QPixmap cardBack(QSizeF size, qreal devicePixelRatio);
// The table's felt: the packaged cover picture scaled to cover, under a black
// veil; a painted felt when the picture is missing.
QPixmap tableCover(QSize size, qreal devicePixelRatio);
// Drops everything painted (a new language or theme).
void clearArt();

} // namespace vantrel::colorclash_art
