/*
 * Turns a width and a few counts into the hub's geometry: which layout applies, where the grid's
 * cards and footer go, which seat circles to draw and how a title breaks. The functions hold no
 * state and place nothing; the rectangles start at 0,0 and the caller moves them into its page.
 */
#include "presentation/gamehub/game_home_layout.h"

#include "presentation/kit/line_limited_label.h"

#include <algorithm>

namespace vantrel {

GameHomeLayout gameHomeLayoutFor(qreal width)
{
    if (width < 700)
        return GameHomeLayout::compact;
    if (width < 760)
        return GameHomeLayout::singleColumn;
    return GameHomeLayout::twoColumns;
}

GameHomeGridGeometry gameHomeGridGeometry(qreal width, int entries)
{
    GameHomeGridGeometry grid;
    if (entries <= 0)
        return grid;
    grid.featured = QRectF(0, 0, width, gameHomeFeaturedHeight);
    qreal bottom = grid.featured.bottom();
    const int rest = entries - 1;
    if (rest > 0) {
        const bool twoPerRow = width >= 740;
        const qreal tileWidth = twoPerRow ? (width - gameHomeGridGap) / 2 : width;
        // At 760 wide a tile is (760 - 14) / 2 = 373 across and 373 / 1.55, about 241, high. From
        // roughly 882 wide the height stays at 280.
        const qreal tileHeight = twoPerRow ? std::clamp(tileWidth / 1.55, 220.0, 280.0) : 220.0;
        const qreal top = bottom + gameHomeGridGap;
        for (int i = 0; i < rest; ++i) {
            const int row = twoPerRow ? i / 2 : i;
            const int column = twoPerRow ? i % 2 : 0;
            grid.tiles.append(QRectF(column * (tileWidth + gameHomeGridGap),
                                     top + row * (tileHeight + gameHomeGridGap), tileWidth,
                                     tileHeight));
        }
        bottom = grid.tiles.last().bottom();
    }
    const qreal gap = rest > 0 ? 16 : gameHomeGridGap;
    grid.footer = QRectF(0, bottom + gap, width, gameHomeFooterHeight);
    grid.height = grid.footer.bottom();
    return grid;
}

SeatAvatars seatAvatarsFor(int playerCount, int capacity)
{
    SeatAvatars seats;
    if (playerCount <= 0) {
        // A capacity of 0 or less still draws one circle, and 8 draws three.
        seats.empty = std::clamp(capacity, 1, 3);
        return seats;
    }
    seats.shown = std::min(playerCount, 4);
    seats.extra = playerCount - seats.shown;
    return seats;
}

QStringList gameHomeTitleLines(const QString &title, const QFont &font, qreal width, int maxLines)
{
    return limitToLines(title, font, int(width), maxLines).split(u'\n');
}

} // namespace vantrel
