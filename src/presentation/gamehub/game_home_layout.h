// The geometry of the game hub: its three layouts by width, the desktop room
// grid's tiles, and the seat avatars of a room card.
#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>

class QFont;

namespace vantrel {

enum class GameHomeLayout
{
    // Below 700: carousel, plain library list, bottom navigation bar.
    compact,
    // 700 up to 760: one column with the desktop grid.
    singleColumn,
    // From 760: the grid beside a 420-wide library column.
    twoColumns,
};

GameHomeLayout gameHomeLayoutFor(qreal width);

inline constexpr qreal gameHomeLibraryColumnWidth = 420;
inline constexpr qreal gameHomeColumnGap = 22;
inline constexpr qreal gameHomeFeaturedHeight = 300;
inline constexpr qreal gameHomeGridGap = 14;
inline constexpr qreal gameHomeFooterHeight = 40;
inline constexpr qreal gameHomeCarouselHeight = 230;

struct GameHomeGridGeometry
{
    QRectF featured;
    QList<QRectF> tiles;
    QRectF footer;
    qreal height = 0;
};

// The first entry featured 300 high, the others in rows of two (from 740
// wide) or one, the footer below.
GameHomeGridGeometry gameHomeGridGeometry(qreal width, int entries);

struct SeatAvatars
{
    // Numbered seat circles, at most four.
    int shown = 0;
    // Players beyond those shown ("+" and the count); 0 for none.
    int extra = 0;
    // Empty-seat circles drawn when nobody sits.
    int empty = 0;
};

SeatAvatars seatAvatarsFor(int playerCount, int capacity);

// A card's title as it shows in `width`: its wrapped lines, at most
// `maxLines`, the last cut with an ellipsis when more would follow.
QStringList gameHomeTitleLines(const QString &title, const QFont &font, qreal width, int maxLines);

} // namespace vantrel
