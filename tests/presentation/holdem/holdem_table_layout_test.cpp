#include "presentation/games/holdem/holdem_table_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vantrel;

namespace {

void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1e-9);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

bool inside(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() && inner.top() >= outer.top() &&
           inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

// Phones, desktops and the table areas the screens leave between their bars.
const QSizeF tableSizes[] = {{1920, 1080}, {1280, 720}, {390, 844},  {360, 640}, {720, 430},
                             {1100, 430},  {430, 668},  {1280, 530}, {900, 430}};

// What a 600 px high window leaves between the bars and the action panel.
const QSizeF shortTableSizes[] = {{1920, 253}, {1280, 253}, {1024, 253},
                                  {840, 253},  {640, 253},  {360, 253}};

bool overlap(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

} // namespace

TEST(HoldemTableLayout, GeometryOfWideAndCompactViews)
{
    const auto wide = HoldemTableLayout::forSize({1000, 600});
    EXPECT_FALSE(wide.compact);
    expectRect(wide.dealerRect, {330, 10, 340, 132});
    expectRect(wide.boardRect, {394, 333, 212, 36 * 1.36});
    expectRect(wide.potRect, {415, 263, 170, 54});
    EXPECT_EQ(wide.tableCenter, QPointF(500, 333));
    EXPECT_NEAR(wide.tableRadii.width(), 450, 1e-9);
    EXPECT_NEAR(wide.tableRadii.height(), 237, 1e-9);

    const auto phone = HoldemTableLayout::forSize({390, 844});
    EXPECT_TRUE(phone.compact);
    EXPECT_NEAR(phone.cardSize.width(), 31.2, 1e-9);
    EXPECT_NEAR(phone.cardGap, 5.46, 1e-9);
    EXPECT_NEAR(phone.boardRect.top(), 0.552 * 844, 1e-9);
    expectRect(phone.dealerRect, {(390 - 156) / 2.0, 4, 156, 94});
    EXPECT_NEAR(phone.potRect.bottom(), phone.boardRect.top() - 16, 1e-9);
    EXPECT_EQ(phone.potRect.size(), QSizeF(160, 43));

    // The switch lies at a height of 0.82 of the width, exclusive.
    EXPECT_FALSE(HoldemTableLayout::forSize({1000, 820}).compact);
    EXPECT_TRUE(HoldemTableLayout::forSize({1000, 821}).compact);
}

TEST(HoldemTableLayout, SeatAnglesRunClockwiseFromLowerLeft)
{
    struct Case
    {
        int seats;
        std::vector<double> angles; // seats 1..n-1
    };
    const Case cases[] = {
        {2, {270}},
        {3, {124, 416}},
        {4, {124, 270, 416}},
        {6, {124, 197, 270, 343, 416}},
        {10, {124, 156, 206, 238, 270, 302, 334, 24, 56}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seats);
        EXPECT_EQ(HoldemTableLayout::seatDepth(0, c.seats), 1);
        for (int i = 1; i < c.seats; ++i)
            EXPECT_NEAR(HoldemTableLayout::seatAngle(i, c.seats), c.angles[std::size_t(i - 1)],
                        1e-9);
    }
}

TEST(HoldemTableLayout, SlotsAndBetSpotsOfTwoSeats)
{
    const auto layout = HoldemTableLayout::forSize({1000, 600});
    const HoldemSeatSlot own = layout.seatSlot(0, 2);
    expectRect(own.rect(), {416, 507, 168, 66});
    const HoldemSeatSlot across = layout.seatSlot(1, 2);
    EXPECT_NEAR(across.depth, 0, 1e-9);
    expectRect(across.rect(), {454, 63, 92, 42});
    // Hole cards and a badge make a far seat taller, and it stays centred on its anchor.
    expectRect(layout.seatSlot(1, 2, true, true).rect(), {454, 63 - 29, 92, 100});
    // The own bet would sit under the local tray (top 477): it stands just above it.
    expectRect(layout.localTrayRect, {230, 477, 540, 120});
    expectRect(layout.betSpotRect(0, 2), {459, 431, 82, 40});
    expectRect(layout.betSpotRect(1, 2), {459, 102, 82, 40});
}

TEST(HoldemTableLayout, RingTableForTwoToTenSeatsInBothLayouts)
{
    for (const QSizeF &size : tableSizes) {
        const auto layout = HoldemTableLayout::forSize(size);
        const QRectF view(QPointF(0, 0), size);
        const QRectF board = layout.boardRect.adjusted(-8, -8, 8, 8);
        for (int n = 2; n <= 10; ++n) {
            SCOPED_TRACE(QStringLiteral("%1x%2, %3 seats")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(n)
                             .toStdString());
            EXPECT_NEAR(layout.seatCenter(0, n).x(), size.width() / 2, 1e-9);
            for (int i = 0; i < n; ++i) {
                for (const bool cards : {false, true}) {
                    for (const bool badge : {false, true})
                        EXPECT_TRUE(inside(layout.seatSlot(i, n, cards, badge).rect(), view));
                }
                // Seat i and seat n - i mirror each other across the middle.
                if (i > 0) {
                    const HoldemSeatSlot a = layout.seatSlot(i, n);
                    const HoldemSeatSlot b = layout.seatSlot(n - i, n);
                    EXPECT_NEAR(a.left + a.width, size.width() - b.left, 1e-6);
                    EXPECT_NEAR(a.top, b.top, 1e-6);
                    EXPECT_NEAR(a.depth, b.depth, 1e-9);
                }
                const QRectF spot = layout.betSpotRect(i, n);
                EXPECT_TRUE(inside(spot, view.adjusted(6, 6, -6, -6)));
                EXPECT_FALSE(spot.intersects(board)) << i;
                // The local tray is drawn over the bets: none may lie under it.
                EXPECT_FALSE(spot.intersects(layout.localTrayRect)) << i;
            }

            const std::vector<int> order = layout.paintOrder(n);
            ASSERT_EQ(int(order.size()), n);
            EXPECT_EQ(order.back(), 0);
            for (std::size_t k = 1; k < order.size(); ++k) {
                const double before = HoldemTableLayout::seatDepth(order[k - 1], n);
                const double after = HoldemTableLayout::seatDepth(order[k], n);
                EXPECT_LE(before, after);
                if (before == after) {
                    EXPECT_LT(order[k - 1], order[k]);
                }
            }
        }
    }
}

// What the viewer reads of the table: every drawn marker whole beside its
// tray, and every bet clear of the markers, the board, the pot, the tray and
// the other bets,
// for a viewer at the first seat, at the last and without a seat.
TEST(HoldemTableLayout, MarkersBetsAndTrayNeverCoverEachOther)
{
    std::vector<QSizeF> sizes(std::begin(tableSizes), std::end(tableSizes));
    sizes.insert(sizes.end(), std::begin(shortTableSizes), std::end(shortTableSizes));
    for (const QSizeF &size : sizes) {
        for (int n = 2; n <= 10; ++n) {
            for (const int viewer : {0, n - 1, -1}) {
                SCOPED_TRACE(QStringLiteral("%1x%2, %3 seats, viewer %4")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(n)
                                 .arg(viewer)
                                 .toStdString());
                const auto shown = holdemDisplayedSeatIndexes(n, viewer);
                // A short table with no room is laid out larger and drawn smaller.
                const double scale = holdemTableScaleFor(size, n, viewer);
                if (std::find(std::begin(tableSizes), std::end(tableSizes), size) !=
                    std::end(tableSizes)) {
                    EXPECT_EQ(scale, 1) << "a table with room is drawn at its size";
                }
                const QSizeF room = size / scale;
                const QRectF view = QRectF(QPointF(0, 0), room).adjusted(6, 6, -6, -6);
                const auto layout = HoldemTableLayout::forSize(room, int(shown.size()));
                EXPECT_TRUE(inside(layout.localTrayRect, QRectF(QPointF(0, 0), room)));
                EXPECT_FALSE(overlap(layout.localTrayRect, layout.boardRect));
                EXPECT_FALSE(overlap(layout.localTrayRect, layout.potRect));
                std::vector<QRectF> markers;
                for (const int i : shown) {
                    markers.push_back(holdemDisplaySeatSlotForIndex(i, layout, n, shown).rect());
                    EXPECT_FALSE(overlap(markers.back(), layout.localTrayRect)) << "seat " << i;
                }
                const auto spots = holdemDisplayBetSpotRects(layout, n, shown, viewer);
                ASSERT_EQ(int(spots.size()), n);
                for (int i = 0; i < n; ++i) {
                    const QRectF spot = spots[std::size_t(i)];
                    EXPECT_TRUE(inside(spot, view)) << "bet " << i;
                    for (const QRectF &part : markers)
                        EXPECT_FALSE(overlap(spot, part)) << "bet " << i;
                    for (int j = 0; j < i; ++j)
                        EXPECT_FALSE(overlap(spot, spots[std::size_t(j)])) << "bets " << j << i;
                    for (const QRectF &part :
                         {layout.boardRect, layout.potRect, layout.localTrayRect})
                        EXPECT_FALSE(overlap(spot, part)) << "bet " << i;
                }
                // The tray gives way, but its cards stay readable.
                EXPECT_GE(layout.localTrayRect.height(),
                          0.4 * HoldemTableLayout::localTrayNaturalSize(layout.compact).height());
            }
        }
    }
}

TEST(HoldemTableLayout, DisplayedOpponentsTakeReferenceSlots)
{
    const QSizeF size(1000, 600);
    const HoldemSeatSlot first = holdemReferenceSeatSlot(0, size);
    expectRect(first.rect(), {118, 70.16, 104, 74 + 38 * 0.36});
    // Ordinals past the sixth reuse the last place.
    expectRect(holdemReferenceSeatSlot(9, size).rect(), holdemReferenceSeatSlot(5, size).rect());

    EXPECT_EQ(holdemDisplayedSeatIndexes(10, 3), (std::vector<int>{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(holdemDisplayedSeatIndexes(10, -1), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(holdemDisplayedSeatIndexes(2, 0), (std::vector<int>{1}));

    const auto layout = HoldemTableLayout::forSize(size);
    const auto shown = holdemDisplayedSeatIndexes(10, 0);
    // The lone opponent of two seats sits upper left; a hidden seat keeps its ring slot.
    expectRect(holdemDisplaySeatSlotForIndex(1, layout, 2, holdemDisplayedSeatIndexes(2, 0)).rect(),
               first.rect());
    expectRect(holdemDisplaySeatSlotForIndex(8, layout, 10, shown, true).rect(),
               layout.seatSlot(8, 10, true).rect());
}

// Markers that grew past their slots: one reaching into the marker below
// pushes it down; a column that would pass the bottom, or a fixed box under
// it, comes back up; a column taller than its room is drawn smaller; markers
// side by side are left alone.
TEST(HoldemTableLayout, GrownMarkersAreSpreadApartInTheirColumn)
{
    const QRectF tray(150, 500, 200, 100);
    const struct
    {
        const char *name;
        std::vector<QRectF> markers;
        std::vector<double> tops;
        double scale;
    } cases[] = {
        {"apart", {{10, 10, 80, 100}, {10, 200, 80, 100}}, {10, 200}, 1},
        {"side by side", {{10, 10, 80, 300}, {200, 100, 80, 100}}, {10, 100}, 1},
        {"pushed down", {{10, 10, 80, 150}, {10, 100, 80, 100}}, {10, 164}, 1},
        {"chain", {{10, 10, 80, 150}, {10, 100, 80, 100}, {10, 200, 80, 100}}, {10, 164, 268}, 1},
        {"back up from the bottom", {{10, 300, 80, 200}, {10, 400, 80, 150}}, {246, 450}, 1},
        {"clear of the tray", {{160, 300, 80, 150}, {160, 400, 80, 60}}, {282, 436}, 1},
        {"smaller without room", {{10, 2, 80, 400}, {10, 100, 80, 400}}, {2, 303}, 594.0 / 800},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HoldemMarkerPlace> places =
            holdemSpreadMarkers(c.markers, {tray}, 2, 600);
        ASSERT_EQ(places.size(), c.tops.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_NEAR(places[i].top, c.tops[i], 0.01) << i;
            EXPECT_NEAR(places[i].scale, c.scale, 0.001) << i;
        }
    }
}

TEST(HoldemTableLayout, TinyViewFallsBackToLowerBounds)
{
    const auto layout = HoldemTableLayout::forSize({40, 30});
    const HoldemSeatSlot own = layout.seatSlot(0, 4);
    EXPECT_EQ(own.left, 6);
    EXPECT_EQ(own.top, 2);
    const QRectF spot = layout.betSpotRect(0, 4);
    EXPECT_EQ(spot.left(), 6);
    EXPECT_EQ(spot.top(), 6);
    const HoldemSeatSlot reference = holdemReferenceSeatSlot(1, {50, 50});
    EXPECT_NEAR(reference.left, 0.035 * 50, 1e-9);
    EXPECT_NEAR(reference.top, 0.045 * 50, 1e-9);
}
