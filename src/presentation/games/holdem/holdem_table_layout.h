// The geometry of the Hold'em table for one view size: the dealer area, the
// board, the pot, and the ring of seats with their depth (0 at the back of
// the table, 1 at the front). The table, the chip animations and the lobby's
// preview all place their parts from it, so it is kept as pure arithmetic.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace vantrel {

// The box of one seat and how near the front of the table it sits.
struct HoldemSeatSlot
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double depth = 0;

    QPointF center() const { return {left + width / 2, top + height / 2}; }
    QRectF rect() const { return {left, top, width, height}; }
};

class HoldemTableLayout
{
public:
    // `shownOpponents` markers take the first reference slots; the viewer's
    // tray keeps clear of those.
    static HoldemTableLayout forSize(QSizeF size, int shownOpponents = 6);

    QSizeF size;
    // A tall, narrow view (a phone held upright).
    bool compact = false;
    QRectF dealerRect;
    QRectF boardRect;
    QRectF potRect;
    QSizeF cardSize;
    double cardGap = 0;
    QPointF tableCenter;
    QSizeF tableRadii;
    // The viewer's tray along the bottom edge: its hole cards, and beside them
    // its metrics, only its stack when compact. Under the board, or beside it
    // on a short, wide table.
    QRectF localTrayRect;
    // The box a seat's bet is drawn in; smaller on a short table.
    QSizeF betSpotSize;

    // The tray's size before it is scaled down to fit.
    static QSizeF localTrayNaturalSize(bool compact);
    static QSizeF localTrayCardSize(bool compact);
    static double localTrayCardGap(bool compact);
    static constexpr double metricsTrayWidth = 340;
    static constexpr double metricsTrayHeight = 120;
    static constexpr double metricsTrayGap = 18;
    static constexpr double compactStackWidth = 84;

    // Degrees on screen, y growing downwards (90 is straight down). Seat 0
    // sits at the bottom and the others run clockwise over the top.
    static double seatAngle(int index, int seatCount);
    static double seatDepth(int index, int seatCount);
    QPointF seatAnchor(int index, int seatCount) const;
    double seatTopNudge(int index, double depth) const;

    HoldemSeatSlot seatSlot(int index, int seatCount, bool showHoleCards = false,
                            bool hasBadge = false) const;
    QPointF seatCenter(int index, int seatCount) const;
    QPointF potCenter() const { return potRect.center(); }
    // Back to front, so nearer seats cover farther ones.
    std::vector<int> paintOrder(int seatCount) const;
    // Clear of the board and of the local tray, so neither hides the chips.
    QRectF betSpotRect(int index, int seatCount) const;
};

// The fixed places of the first six opponents shown around the table.
HoldemSeatSlot holdemReferenceSeatSlot(int ordinal, QSizeF size);

// The first six seats other than the viewer's (-1 for a viewer without a seat).
std::vector<int> holdemDisplayedSeatIndexes(int seatCount, int viewerSeatIndex);

// Where a seat is drawn: its reference slot when it is displayed, else its ring slot.
HoldemSeatSlot holdemDisplaySeatSlotForIndex(int index, const HoldemTableLayout &layout,
                                             int seatCount,
                                             const std::vector<int> &displayedSeatIndexes,
                                             bool showHoleCards = false, bool hasBadge = false);

// Where markers go so that none lies on another: each marker is given as
// the box it paints at its slot's place (role tags above it included). A
// column of markers taller than the room between `top` and `bottom` (or the
// top of a `fixed` box below it) is drawn smaller, every marker of it alike,
// down to a smallest scale; then a marker that another above it reaches into
// goes down just below it, and a column that would pass its bottom comes
// back up, no higher than `top`. The top given is that of the scaled box,
// which shrinks about its centre.
struct HoldemMarkerPlace
{
    double top = 0;
    double scale = 1;
};
inline constexpr double holdemSmallestMarkerScale = 0.7;
std::vector<HoldemMarkerPlace> holdemSpreadMarkers(const std::vector<QRectF> &markers,
                                                   const std::vector<QRectF> &fixed, double top,
                                                   double bottom);

// Where each seat's bet sits, in seat order: clear of every drawn marker,
// the board, the pot, the viewer's tray and the other bets; the viewer's own
// bet sits above its tray.
std::vector<QRectF> holdemDisplayBetSpotRects(const HoldemTableLayout &layout, int seatCount,
                                              const std::vector<int> &displayedSeatIndexes,
                                              int viewerSeatIndex);

// How much smaller than its view a table is drawn, its layout made for the
// view's size divided by it: 1 where the viewer's tray and every bet keep
// clear of the board, the pot, the markers and each other; less on a short
// table that has no room for them.
double holdemTableScaleFor(QSizeF size, int seatCount, int viewerSeatIndex);

} // namespace vantrel
