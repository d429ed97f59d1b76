/*
 * Works out where the parts of the Hold'em table go for a given view size: board, pot, dealer, the
 * viewer's tray, seats and bets. forSize fixes the shared parts first, and the seat and bet
 * methods read them afterwards. Up to six opponents take fixed reference slots, while other seats
 * sit on an ellipse around the table's centre. Bets come last, one after another, around all of
 * these, and holdemTableScaleFor repeats the whole chain on larger rooms until nothing collides.
 * Angles follow Qt's downward y axis: 90 degrees is the bottom of the table.
 */
#include "presentation/games/holdem/holdem_table_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vantrel {

namespace {

// Unlike std::clamp, an empty range gives its lower bound: a tiny view keeps
// its parts at the top left instead of failing.
double clampTo(double x, double low, double high)
{
    // The lower bound is applied last and so wins: clampTo(5, 6, 2) gives 6.
    return std::max(low, std::min(x, high));
}

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

enum class SeatSize
{
    far,
    middle,
    near
};

// Uses the same depth limits as sizeClassOf in the items file, so that slots and markers agree on
// who is far, middle or near.
SeatSize seatSizeFor(double depth)
{
    if (depth < 0.42)
        return SeatSize::far;
    if (depth < 0.7)
        return SeatSize::middle;
    return SeatSize::near;
}

QRectF centredRect(QPointF centre, QSizeF size)
{
    return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
            size.height()};
}

// The room kept between the viewer's tray and an opponent's marker, and how
// far the tray may shrink to keep it.
constexpr double trayClearance = 4;
// Wins over the clearances: on a very cramped table the tray stays at this scale and may cover
// something, which holdemTableScaleFor then notices.
constexpr double minimumTrayScale = 0.4;
// Between the board and a tray beside it.
constexpr double boardClearance = 16;
// A crowded short table is drawn at most this much smaller than its view.
constexpr double smallestTableScale = 0.5;

// Touching edges do not count as an overlap.
bool overlaps(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

} // namespace

HoldemTableLayout HoldemTableLayout::forSize(QSizeF size, int shownOpponents)
{
    const double w = size.width();
    const double h = size.height();
    HoldemTableLayout layout;
    layout.size = size;
    // Compact means tall for its width: 400 × 700 is compact, since 700 > 328, while 1000 × 600 is
    // not.
    layout.compact = h > 0.82 * w;
    const bool compact = layout.compact;
    layout.tableCenter = {w / 2, 0.555 * h};
    layout.tableRadii = compact ? QSizeF(0.455 * w, 0.345 * h) : QSizeF(0.45 * w, 0.395 * h);

    const double dealerWidth = compact ? clampTo(0.4 * w, 142, 184) : clampTo(0.34 * w, 220, 340);
    const double dealerHeight = compact ? clampTo(0.145 * h, 72, 94) : clampTo(0.22 * h, 96, 138);
    layout.dealerRect = {(w - dealerWidth) / 2, compact ? 4.0 : 10.0, dealerWidth, dealerHeight};

    // The smaller of a width share and a height share, held within fixed limits. A 400 × 700 view
    // gives min(32, 47.6) = 32.
    const double cardWidth = compact ? clampTo(std::min(0.08 * w, 0.068 * h), 29, 35)
                                     : clampTo(std::min(0.035 * w, 0.082 * h), 36, 48);
    layout.cardSize = {cardWidth, 1.36 * cardWidth};
    layout.cardGap = compact ? clampTo(0.014 * w, 4, 7) : clampTo(0.008 * w, 8, 12);
    const double boardTop = (compact ? 0.552 : 0.555) * h;
    // Five cards with four gaps between them, so the row can be centred as one piece whether or
    // not all cards are dealt.
    const double boardWidth = 5 * cardWidth + 4 * layout.cardGap;
    layout.boardRect = {(w - boardWidth) / 2, boardTop, boardWidth, layout.cardSize.height()};

    const QSizeF pot = compact ? QSizeF(160, 43) : QSizeF(170, 54);
    // The pot's lower edge stays 16 above the board, whatever the height of the view.
    layout.potRect = {(w - pot.width()) / 2, boardTop - 16 - pot.height(), pot.width(),
                      pot.height()};

    // A short table draws its bets smaller, so that they find room between
    // the markers, the pot and the board.
    const double betScale = clampTo(h / 400, 0.6, 1);
    // At 400 high and above the bets have full size, at 300 they have 0.75 of it, and below 240
    // they stay at 0.6.
    layout.betSpotSize = (compact ? QSizeF(70, 34) : QSizeF(82, 40)) * betScale;

    // Inset 0.18 W on both sides and 0.005 H from the bottom, under the
    // board, scaled down to fit and never up; further down where it would
    // cover an opponent's marker: either until it passes beside the marker or
    // until it stays below it.
    const QSizeF tray = localTrayNaturalSize(compact);
    // Room for the shadows of its cards under it.
    const double bottom = std::min(h * (1 - 0.005), h - 3);
    const QRectF board = layout.boardRect;
    // There are six reference slots, so more opponents than that add no further markers to avoid.
    const int markers = std::clamp(shownOpponents, 0, 6);
    // The first limits: never enlarged, at most 64% of the width, and no taller than the space
    // between the board and the bottom. This can come out tiny or negative in a short view; the
    // lower limit is applied after the loop.
    double scale = std::min({1.0, w * (1 - 2 * 0.18) / tray.width(),
                             (bottom - board.bottom() - trayClearance) / tray.height()});
    for (int ordinal = 0; ordinal < markers; ++ordinal) {
        const QRectF seat = holdemReferenceSeatSlot(ordinal, size).rect();
        // The tray is centred, so it may extend on both sides by the distance from the middle to
        // the marker's nearer edge; hence the factor 2.
        const double besideScale =
            2 * (std::max(w / 2 - seat.right(), seat.left() - w / 2) - trayClearance) /
            tray.width();
        const double belowScale = (bottom - seat.bottom() - trayClearance) / tray.height();
        // Passing beside the marker or staying below it is enough, so the larger of the two scales
        // counts. The minimum is inside the max so that one marker cannot push the tray under it.
        scale = std::min(scale, std::max({besideScale, belowScale, minimumTrayScale}));
    }
    scale = std::max(scale, minimumTrayScale);
    layout.localTrayRect = {(w - tray.width() * scale) / 2, bottom - tray.height() * scale,
                            tray.width() * scale, tray.height() * scale};

    // A short, wide table has little room under the board and much beside
    // it: the tray goes to the bottom corner on the side with more room,
    // below the markers there.
    if (!compact) {
        const double edge = 0.02 * w;
        // The right corner is tried first, and the left has to beat it.
        const struct
        {
            double left;
            double right;
        } sides[] = {{board.right() + boardClearance, w - edge},
                     {edge, board.left() - boardClearance}};
        for (const auto &side : sides) {
            const double room = side.right - side.left;
            // Keeps the tray within the side's width and its top at least 2 below the view's top
            // edge. A side without room gives a scale of zero or less and is skipped below.
            double fit = std::min({1.0, room / tray.width(), (bottom - 2) / tray.height()});
            for (int ordinal = 0; ordinal < markers; ++ordinal) {
                const QRectF seat = holdemReferenceSeatSlot(ordinal, size).rect();
                // Markers outside the side's width cannot meet the tray and do not limit it.
                if (seat.right() > side.left && seat.left() < side.right)
                    fit = std::min(fit, (bottom - seat.bottom() - trayClearance) / tray.height());
            }
            // A corner must allow a strictly larger tray than the best place so far; on a tie the
            // tray stays centred, or on the right.
            if (fit <= scale)
                continue;
            scale = fit;
            layout.localTrayRect = {side.left + (room - tray.width() * fit) / 2,
                                    bottom - tray.height() * fit, tray.width() * fit,
                                    tray.height() * fit};
        }
    }
    return layout;
}

QSizeF HoldemTableLayout::localTrayCardSize(bool compact)
{
    return compact ? QSizeF(70, 98) : QSizeF(86, 120);
}

double HoldemTableLayout::localTrayCardGap(bool compact)
{
    return compact ? 8 : 10;
}

// The size before forSize scales it: two cards with a gap, then the stack column or the metrics
// panel. The compact cards and gaps alone take 2 × 70 + 8 + 8 = 156. When not compact, the taller
// of card and panel sets the height.
QSizeF HoldemTableLayout::localTrayNaturalSize(bool compact)
{
    const QSizeF card = localTrayCardSize(compact);
    const double cards = 2 * card.width() + localTrayCardGap(compact);
    if (compact)
        return {cards + localTrayCardGap(compact) + compactStackWidth, card.height()};
    return {cards + metricsTrayGap + metricsTrayWidth, std::max(card.height(), metricsTrayHeight)};
}

// Seat 0 is at the front and the others follow round the table in index order. Ten seats have
// hand-set angles and two sit opposite each other; other counts spread evenly from 124 to 416
// degrees, leaving the front open. Six seats get 90, 124, 197, 270, 343 and 416.
double HoldemTableLayout::seatAngle(int index, int seatCount)
{
    static constexpr std::array<double, 10> tenSeats{90, 124, 156, 206, 238, 270, 302, 334, 24, 56};
    if (index <= 0)
        return 90;
    if (seatCount == 10 && index && index < 10)
        return tenSeats[std::size_t(index)];
    if (seatCount == 2)
        return 270;
    // Keeps a count of two or less away from the division by seatCount - 2.
    if (seatCount <= 2)
        return 90;
    return 124 + 292.0 * (index - 1) / (seatCount - 2);
}

// Maps the sine of the angle from -1..1 to 0..1, so the far end of the table (270 degrees) is 0
// and the front is 1. Sizes, tilt and paint order build on it.
double HoldemTableLayout::seatDepth(int index, int seatCount)
{
    if (index == 0)
        return 1;
    return clampTo((std::sin(radians(seatAngle(index, seatCount))) + 1) / 2, 0, 1);
}

QPointF HoldemTableLayout::seatAnchor(int index, int seatCount) const
{
    // The front seat is placed by the view's height instead of the ellipse.
    if (index == 0 || seatCount <= 1)
        return {size.width() / 2, (compact ? 0.93 : 0.9) * size.height()};
    const double angle = radians(seatAngle(index, seatCount));
    return tableCenter +
           QPointF(std::cos(angle) * tableRadii.width(), std::sin(angle) * tableRadii.height());
}

double HoldemTableLayout::seatTopNudge(int index, double depth) const
{
    if (index == 0)
        return compact ? 12 : 0;
    // Pushes far seats up and near ones down, away from the middle: -12 at depth 0, nothing at
    // 0.5, +12 at 1.
    return 24 * depth - 12;
}

HoldemSeatSlot HoldemTableLayout::seatSlot(int index, int seatCount, bool showHoleCards,
                                           bool hasBadge) const
{
    const double depth = seatDepth(index, seatCount);
    const SeatSize sizeClass = seatSizeFor(depth);
    double width = 0;
    // The front seat has its own width; the others grow with depth, for example to 116 at depth
    // 0.5 on a table that is not compact.
    if (index == 0)
        width = compact ? 118 : 168;
    else
        width = compact ? lerp(72, 122, depth) : lerp(92, 140, depth);

    double height = sizeClass == SeatSize::far      ? 42
                    : sizeClass == SeatSize::middle ? 50
                    : compact                       ? 58
                                                    : 66;
    if (showHoleCards)
        height += sizeClass == SeatSize::far ? 34 : sizeClass == SeatSize::middle ? 39 : 45;
    if (hasBadge)
        height += 24;

    const QPointF anchor = seatAnchor(index, seatCount);
    HoldemSeatSlot slot;
    slot.width = width;
    slot.height = height;
    slot.depth = depth;
    // Clamped after the height is complete, so cards and badge count when a slot is kept inside
    // the view. In a view too small for it the slot starts at the left and top margins.
    slot.left = clampTo(anchor.x() - width / 2, 6, size.width() - width - 6);
    slot.top = clampTo(anchor.y() - height / 2 + seatTopNudge(index, depth), 2,
                       size.height() - height - 4);
    return slot;
}

QPointF HoldemTableLayout::seatCenter(int index, int seatCount) const
{
    return seatSlot(index, seatCount).center();
}

// Far seats come first so that nearer ones are drawn over them; the stable sort keeps index order
// between equal depths. With six seats, seat 3 opposite is first and seat 0 last.
std::vector<int> HoldemTableLayout::paintOrder(int seatCount) const
{
    std::vector<int> order;
    for (int i = 0; i < seatCount; ++i)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [seatCount](int a, int b) {
        return seatDepth(a, seatCount) < seatDepth(b, seatCount);
    });
    return order;
}

QRectF HoldemTableLayout::betSpotRect(int index, int seatCount) const
{
    const HoldemSeatSlot slot = seatSlot(index, seatCount);
    const QPointF from = slot.center();
    const QSizeF spot = betSpotSize;
    const QPointF towards = tableCenter - from;
    double distance = std::hypot(towards.x(), towards.y());
    // A seat exactly on the table's centre has no direction; 1 avoids dividing by zero and leaves
    // the bet on the seat.
    if (distance == 0)
        distance = 1;
    const QPointF unit = towards / distance;
    const double reach = compact ? lerp(32, 56, slot.depth) : lerp(38, 68, slot.depth);
    const QRectF board = boardRect.adjusted(-8, -8, 8, 8);

    QRectF rect = centredRect(from + reach * unit, spot);
    if (overlaps(rect, board)) {
        // Pulls the bet back towards the seat step by step until it leaves the board, the last try
        // being slightly behind the seat's centre. If none clears it, that last place is kept.
        for (const double factor : {0.58, 0.38, 0.18, -0.08}) {
            rect = centredRect(from + factor * reach * unit, spot);
            if (!overlaps(rect, board))
                break;
        }
    }
    const auto clamped = [this, spot](QRectF r) {
        r.moveLeft(clampTo(r.left(), 6, size.width() - spot.width() - 6));
        r.moveTop(clampTo(r.top(), 6, size.height() - spot.height() - 6));
        return r;
    };
    rect = clamped(rect);
    // The tray is drawn over the bets: a spot under it moves out, first up
    // above it, else up and beside the board on the seat's side, else beside
    // the tray.
    const QRectF tray = localTrayRect.adjusted(-6, -6, 6, 6);
    if (!overlaps(rect, tray))
        return rect;
    // Decides on which side of the tray and of the board a displaced bet goes, so that it stays
    // near its seat.
    const bool leftSide = from.x() < tray.center().x();
    QRectF lifted = rect;
    lifted.moveBottom(tray.top());
    QRectF beside = rect;
    if (leftSide)
        beside.moveRight(tray.left());
    else
        beside.moveLeft(tray.right());
    QRectF besideBoard = lifted;
    // The front seat's neighbours take the places above the tray's corners:
    // its own chips go level with the board.
    if (index == 0)
        besideBoard.moveCenter({besideBoard.center().x(), board.center().y()});
    if (leftSide)
        besideBoard.moveRight(board.left());
    else
        besideBoard.moveLeft(board.right());
    // Each candidate is clamped before it is tested, because moving it back into the view can push
    // it onto the tray or the board again. If none holds, the original spot is returned although
    // it lies under the tray.
    for (const QRectF &candidate : {lifted, besideBoard, beside}) {
        const QRectF placed = clamped(candidate);
        if (!overlaps(placed, tray) && !overlaps(placed, board))
            return placed;
    }
    return rect;
}

HoldemSeatSlot holdemReferenceSeatSlot(int ordinal, QSizeF size)
{
    struct Reference
    {
        double depth;
        double widthFactor;
        double x;
        double y;
    };
    // Depth, width share, and the centre's x and y as shares of the view, in three rows of a left
    // and a right slot from the top down. Code that pairs opponents with slots relies on this
    // order.
    static constexpr std::array<Reference, 6> references{{
        {0.36, 0.145, 0.17, 0.19},
        {0.38, 0.145, 0.82, 0.19},
        {0.58, 0.155, 0.12, 0.43},
        {0.58, 0.155, 0.87, 0.43},
        {0.82, 0.16, 0.18, 0.66},
        {0.82, 0.16, 0.82, 0.66},
    }};
    // An ordinal outside 0 to 5 takes the nearest slot instead of reading past the table.
    const Reference &r = references[std::size_t(std::clamp(ordinal, 0, 5))];
    const double w = size.width();
    const double h = size.height();
    HoldemSeatSlot slot;
    slot.depth = r.depth;
    slot.width = clampTo(w * r.widthFactor, 66, 104);
    // Depends on depth alone, not on the view: the far left slot is always 74 + 38 × 0.36 = 87.68
    // high. In a short view the rows therefore close up on each other.
    slot.height = 74 + 38 * r.depth;
    slot.left = clampTo(w * r.x - slot.width / 2, 0.035 * w, w - slot.width - 0.035 * w);
    slot.top = clampTo(h * r.y - slot.height / 2, 0.045 * h, h - slot.height - 0.08 * h);
    return slot;
}

// The first six seats other than the viewer's, in index order. A viewer index that matches no
// seat, such as -1, leaves nobody out.
std::vector<int> holdemDisplayedSeatIndexes(int seatCount, int viewerSeatIndex)
{
    std::vector<int> shown;
    for (int i = 0; i < seatCount && shown.size() < 6; ++i) {
        if (i != viewerSeatIndex)
            shown.push_back(i);
    }
    return shown;
}

// The position in the list picks the slot, not the seat index: with {0, 1, 3} shown, seat 3 gets
// slot 2. For shown seats `showHoleCards` and `hasBadge` have no effect; they count for seats on
// the ring.
HoldemSeatSlot holdemDisplaySeatSlotForIndex(int index, const HoldemTableLayout &layout,
                                             int seatCount,
                                             const std::vector<int> &displayedSeatIndexes,
                                             bool showHoleCards, bool hasBadge)
{
    const auto found = std::find(displayedSeatIndexes.begin(), displayedSeatIndexes.end(), index);
    if (found != displayedSeatIndexes.end())
        return holdemReferenceSeatSlot(int(found - displayedSeatIndexes.begin()), layout.size);
    return layout.seatSlot(index, seatCount, showHoleCards, hasBadge);
}

// Spreads markers that share a column so that they do not lie on each other: finds how low each
// may reach, links markers that overlap sideways, shrinks each linked group to its room, then
// moves the boxes down and back up. Results stand at the index of their marker, whatever the order
// of work.
std::vector<HoldemMarkerPlace> holdemSpreadMarkers(const std::vector<QRectF> &markers,
                                                   const std::vector<QRectF> &fixed, double top,
                                                   double bottom)
{
    constexpr double gap = 4;
    const auto sideBySide = [](const QRectF &a, const QRectF &b) {
        return a.left() < b.right() && b.left() < a.right();
    };
    const std::size_t n = markers.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&markers](std::size_t a, std::size_t b) {
        return markers[a].top() < markers[b].top();
    });
    // How low each marker may reach.
    std::vector<double> lowest(n, bottom);
    for (std::size_t i = 0; i < n; ++i) {
        for (const QRectF &box : fixed) {
            // A fixed box limits the markers that start at or above its top edge; one that starts
            // higher than the marker is ignored.
            if (sideBySide(markers[i], box) && box.top() >= markers[i].top())
                lowest[i] = std::min(lowest[i], box.top() - gap);
        }
    }
    // Columns: markers linked by lying one above another.
    std::vector<std::size_t> column(n);
    for (std::size_t i = 0; i < n; ++i)
        column[i] = i;
    const auto root = [&column](std::size_t i) {
        while (column[i] != i)
            i = column[i];
        return i;
    };
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) {
            // Links are transitive: if A overlaps B sideways and B overlaps C, all three form one
            // column and share a scale, even if A and C are apart.
            if (sideBySide(markers[a], markers[b]))
                column[root(b)] = root(a);
        }
    }
    std::vector<HoldemMarkerPlace> places(n);
    std::vector<QRectF> boxes = markers;
    for (std::size_t c = 0; c < n; ++c) {
        double heights = 0;
        // Starts one gap short, because n markers have n - 1 gaps between them.
        double gaps = -gap;
        double floor = bottom;
        for (const std::size_t i : order) {
            if (root(i) != c)
                continue;
            heights += markers[i].height();
            gaps += gap;
            // Going from top to bottom, the last assignment wins, so the floor is that of the
            // column's lowest marker.
            floor = lowest[i];
        }
        // Skips indexes that are not the root of a column, and avoids dividing by zero for empty
        // boxes.
        if (heights <= 0)
            continue;
        // With the top at 10, a floor at 310 and three markers of 120, the scale is (300 - 8) /
        // 360, about 0.81. A column with enough room stays at 1.
        const double scale =
            std::clamp((floor - top - gaps) / heights, holdemSmallestMarkerScale, 1.0);
        for (std::size_t i = 0; i < n; ++i) {
            if (root(i) != c)
                continue;
            places[i].scale = scale;
            const QPointF centre = markers[i].center();
            boxes[i] = QRectF(0, 0, markers[i].width() * scale, markers[i].height() * scale);
            // Shrinks the marker about its own centre, so one that needs no move stays where it
            // was.
            boxes[i].moveCenter(centre);
        }
    }
    std::vector<double> tops;
    for (const QRectF &box : boxes)
        tops.push_back(box.top());
    // First pass, downwards: each marker goes below those above it that it still overlaps sideways
    // at its new size. This can run past the floor, which the next pass corrects.
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        for (std::size_t j = 0; j < k; ++j) {
            const std::size_t above = order[j];
            if (sideBySide(boxes[i], boxes[above]))
                tops[i] = std::max(tops[i], tops[above] + boxes[above].height() + gap);
        }
    }
    // Second pass, upwards from the lowest: each marker is lifted above its floor and above the
    // final places of those below it. The upper bound wins over both, so a column that is too tall
    // even at the smallest scale overlaps rather than leaving the view at the top.
    for (std::size_t k = n; k-- > 0;) {
        const std::size_t i = order[k];
        double reach = lowest[i];
        for (std::size_t j = k + 1; j < n; ++j) {
            const std::size_t below = order[j];
            if (sideBySide(boxes[i], boxes[below]))
                reach = std::min(reach, tops[below] - gap);
        }
        tops[i] = std::max(top, std::min(tops[i], reach - boxes[i].height()));
        places[i].top = tops[i];
    }
    return places;
}

namespace {

// Finds a bet rectangle that touches neither board, tray, pot, shown markers nor the bets in
// `taken`. If the search fails it returns the ring spot anyway, so a caller that needs a free
// place has to test the result.
QRectF betSpotClearOf(int index, const HoldemTableLayout &layout, int seatCount,
                      const std::vector<int> &displayedSeatIndexes, int viewerSeatIndex,
                      const std::vector<QRectF> &taken)
{
    // The viewer sits at the bottom, behind its tray, whatever its seat.
    const int ringIndex = index == viewerSeatIndex ? 0 : index;
    const QRectF ring = layout.betSpotRect(ringIndex, seatCount);
    std::vector<QRectF> blocked{layout.boardRect.adjusted(-8, -8, 8, 8),
                                layout.localTrayRect.adjusted(-6, -6, 6, 6), layout.potRect};
    blocked.insert(blocked.end(), taken.begin(), taken.end());
    for (const int shown : displayedSeatIndexes) {
        blocked.push_back(
            holdemDisplaySeatSlotForIndex(shown, layout, seatCount, displayedSeatIndexes)
                .rect()
                .adjusted(-2, -2, 2, 2));
    }
    const QRectF view = QRectF(QPointF(0, 0), layout.size).adjusted(6, 6, -6, -6);
    const auto clear = [&](const QRectF &rect) {
        if (rect.left() < view.left() || rect.top() < view.top() || rect.right() > view.right() ||
            rect.bottom() > view.bottom())
            return false;
        return std::none_of(blocked.begin(), blocked.end(),
                            [&rect](const QRectF &b) { return overlaps(rect, b); });
    };
    const bool displayed = std::find(displayedSeatIndexes.begin(), displayedSeatIndexes.end(),
                                     index) != displayedSeatIndexes.end();
    // A seat without a reference slot keeps its ring spot when that is free. A shown seat does
    // not, since its marker stands elsewhere than on the ring.
    if (!displayed && clear(ring))
        return ring;
    // From the seat's marker (or its ring spot) towards the middle of the
    // table, then fanning out to either side, to the first free place.
    const QPointF from =
        displayed
            ? holdemDisplaySeatSlotForIndex(index, layout, seatCount, displayedSeatIndexes).center()
            : ring.center();
    const QPointF towards = layout.tableCenter - from;
    const double base = std::atan2(towards.y(), towards.x());
    // Goes a quarter of the view's width past the centre, so places on the other side of the
    // middle count as well.
    const double reach = std::hypot(towards.x(), towards.y()) + layout.size.width() / 4;
    for (int step = 0; step <= 18; ++step) {
        // 0, +10, -10, +20, -20 ... degrees, round to the far side.
        const double turn = (step % 2 ? 1 : -1) * ((step + 1) / 2) * std::numbers::pi / 18;
        // The 18 turns after the straight line end at 90 degrees to either side, so the bet is
        // never sought behind its seat.
        const QPointF unit(std::cos(base + turn), std::sin(base + turn));
        // Tries every 4 along the line, nearest first, so the bet lands as close to its seat as
        // that direction allows.
        for (double d = 0; d <= reach; d += 4) {
            const QRectF rect = centredRect(from + d * unit, ring.size());
            if (clear(rect))
                return rect;
        }
    }
    return ring;
}

} // namespace

std::vector<QRectF> holdemDisplayBetSpotRects(const HoldemTableLayout &layout, int seatCount,
                                              const std::vector<int> &displayedSeatIndexes,
                                              int viewerSeatIndex)
{
    // Each seat's bet also keeps clear of the bets placed before it.
    std::vector<QRectF> spots;
    // The index in the result is the seat index, and lower seats choose first; another order could
    // move the bets of all later seats.
    for (int i = 0; i < seatCount; ++i) {
        spots.push_back(
            betSpotClearOf(i, layout, seatCount, displayedSeatIndexes, viewerSeatIndex, spots));
    }
    return spots;
}

// Finds how much smaller the table must be drawn for its parts not to collide. The layout is tried
// on the view divided by the scale: at 0.5 a 600 × 380 view is laid out as 1200 × 760. Many sizes
// have fixed limits, so they take a smaller share of the larger room.
double holdemTableScaleFor(QSizeF size, int seatCount, int viewerSeatIndex)
{
    const std::vector<int> shown = holdemDisplayedSeatIndexes(seatCount, viewerSeatIndex);
    const auto fits = [&](QSizeF room) {
        const HoldemTableLayout layout = HoldemTableLayout::forSize(room, int(shown.size()));
        const QRectF tray = layout.localTrayRect;
        std::vector<QRectF> parts{layout.boardRect, layout.potRect};
        for (const int i : shown)
            parts.push_back(holdemDisplaySeatSlotForIndex(i, layout, seatCount, shown).rect());
        // The board is the first part and is tested here with its clearance, so the plain test
        // that follows starts at the second.
        if (tray.top() < 0 || overlaps(tray, layout.boardRect.adjusted(0, 0, 0, trayClearance)) ||
            std::any_of(parts.begin() + 1, parts.end(),
                        [&tray](const QRectF &part) { return overlaps(tray, part); }))
            return false;
        // Every bet found a place of its own: one that did not lies on something.
        parts.push_back(tray);
        const QRectF view = QRectF(QPointF(0, 0), room).adjusted(6, 6, -6, -6);
        const std::vector<QRectF> spots =
            holdemDisplayBetSpotRects(layout, seatCount, shown, viewerSeatIndex);
        for (std::size_t i = 0; i < spots.size(); ++i) {
            const QRectF &spot = spots[i];
            if (!view.contains(spot) ||
                std::any_of(parts.begin(), parts.end(),
                            [&spot](const QRectF &part) { return overlaps(spot, part); }) ||
                std::any_of(spots.begin(), spots.begin() + std::ptrdiff_t(i),
                            [&spot](const QRectF &other) { return overlaps(spot, other); }))
                return false;
        }
        return true;
    };
    // Tries 1, 0.95, 0.9 and so on down to 0.55 and takes the first that fits, the largest. The
    // smallest scale is returned without a test, so parts may still overlap there.
    for (int step = 0; 1 - 0.05 * step > smallestTableScale; ++step) {
        if (fits(size / (1 - 0.05 * step)))
            return 1 - 0.05 * step;
    }
    return smallestTableScale;
}

} // namespace vantrel
