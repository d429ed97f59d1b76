// Where the Guandan window stands in its presentations: the floating window's
// size and place, the minimised chip's place and the split row's division,
// each kept inside the view (with its safe-area insets) and never below its
// minimum size.
#pragma once

#include <QPointF>
#include <QSizeF>

namespace vantrel {

struct ViewInsets
{
    qreal top = 0;
    qreal bottom = 0;
};

// The layout is compact below 700 wide.
bool isCompactHomeWidth(qreal width);

qreal boundedDouble(qreal value, qreal a, qreal b);
// At least 320 x 360; at most the view less 24 (less the insets in height).
QSizeF clampedWindowSize(QSizeF size, QSizeF view, ViewInsets insets);
// Inside the view with an 8-pixel margin (below the top inset).
QPointF clampedOffset(QPointF position, QSizeF size, QSizeF view, ViewInsets insets);

QSizeF defaultFloatingWindowSize(QSizeF view);
QPointF defaultFloatingWindowOffset(QSizeF size, QSizeF view, ViewInsets insets);

QSizeF minimizedChipSize(bool compact);
QPointF defaultMinimizedChipOffset(bool compact, QSizeF view, ViewInsets insets);
// The band the narrow dashboard keeps free above its bottom navigation while
// the chip stands in its corner there (none on the desktop).
qreal minimizedChipBand(bool compact);

inline constexpr qreal splitDividerWidth = 12;

// The dashboard's width in a split row `rowWidth` wide for the ratio.
qreal splitDashboardWidth(qreal rowWidth, qreal ratio);
// The ratio the dashboard's width stands for.
qreal splitRatioFor(qreal rowWidth, qreal dashboardWidth);

} // namespace vantrel
