/*
 * Works out window, chip and split geometry as plain arithmetic on the sizes passed in, with no
 * stored state, so callers run it again whenever the view changes.
 */
#include "presentation/gamehub/game_window_geometry.h"

#include <algorithm>

namespace vantrel {

bool isCompactHomeWidth(qreal width)
{
    return width < 700;
}

qreal boundedDouble(qreal value, qreal a, qreal b)
{
    // std::clamp needs its lower bound first; sorting the two lets callers pass them in either
    // order.
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

QSizeF clampedWindowSize(QSizeF size, QSizeF view, ViewInsets insets)
{
    // The minimum wins over the view: one 300 wide gives an upper bound of max(276, 320) = 320, so
    // the window stays 320 wide.
    return {boundedDouble(size.width(), 320, std::max(view.width() - 24, 320.0)),
            boundedDouble(size.height(), 360,
                          std::max(view.height() - insets.top - insets.bottom - 24, 360.0))};
}

QPointF clampedOffset(QPointF position, QSizeF size, QSizeF view, ViewInsets insets)
{
    const qreal lowestTop = std::max(insets.top + 8, 8.0);
    // An 800-wide view and a 760-wide window allow a left edge from 8 to 32. A window too wide for
    // the view stays at 8 and runs over on the right.
    const qreal largestLeft = std::max(view.width() - size.width() - 8, 8.0);
    const qreal largestTop = std::max(lowestTop, view.height() - size.height() - insets.bottom - 8);
    return {boundedDouble(position.x(), 8, largestLeft),
            boundedDouble(position.y(), lowestTop, largestTop)};
}

QSizeF defaultFloatingWindowSize(QSizeF view)
{
    return {std::min(view.width() - 48, 760.0), std::min(view.height() - 48, 820.0)};
}

QPointF defaultFloatingWindowOffset(QSizeF size, QSizeF view, ViewInsets insets)
{
    return {std::max(view.width() - size.width() - 24, 12.0), std::max(insets.top + 24, 12.0)};
}

QSizeF minimizedChipSize(bool compact)
{
    return compact ? QSizeF(152, 88) : QSizeF(132, 56);
}

namespace {

qreal minimizedChipMargin(bool compact)
{
    return compact ? 12 : 16;
}

} // namespace

QPointF defaultMinimizedChipOffset(bool compact, QSizeF view, ViewInsets insets)
{
    const qreal margin = minimizedChipMargin(compact);
    const QSizeF chip = minimizedChipSize(compact);
    const qreal left = std::max(margin, view.width() - chip.width() - margin);
    if (compact) {
        // The narrow dashboard's cards start at its top and carry buttons;
        // above its bottom navigation is the one corner they leave free.
        const qreal bottomNavigation = 64;
        // With no insets, a view 640 high gives 640 - 64 - 88 - 12 = 476.
        return {left, std::max(insets.top + margin, view.height() - insets.bottom -
                                                        bottomNavigation - chip.height() - margin)};
    }
    // Below the dashboard's top bars (its title bar and a chat's header):
    // their buttons stay free.
    return {left, std::max(margin, insets.top + 140)};
}

qreal minimizedChipBand(bool compact)
{
    // The chip's height and a margin on either side: 88 + 2 * 12 = 112.
    return compact ? minimizedChipSize(true).height() + 2 * minimizedChipMargin(true) : 0;
}

qreal splitDashboardWidth(qreal rowWidth, qreal ratio)
{
    const qreal available = std::max(rowWidth, 1.0) - splitDividerWidth;
    // Both sides keep 360 where they can. A row of 1012 leaves 1000, so a ratio of 0.2 is raised
    // from 200 to 360; a row of 612 leaves 600, and both bounds become 300 whatever the ratio.
    const qreal smallest = std::min(available / 2, 360.0);
    const qreal widest = std::max(smallest, available - smallest);
    return boundedDouble(ratio * available, smallest, widest);
}

qreal splitRatioFor(qreal rowWidth, qreal dashboardWidth)
{
    const qreal available = std::max(rowWidth, 1.0) - splitDividerWidth;
    // Undoes splitDashboardWidth() where its bounds did not act: 500 of 1000 gives 0.5. The floor
    // of 1 avoids dividing by zero.
    return dashboardWidth / std::max(available, 1.0);
}

} // namespace vantrel
