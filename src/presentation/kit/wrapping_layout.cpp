/*
 * Flows layout items into rows and starts a new row when the next item would pass the right edge.
 * arrange() does all the work: setGeometry() calls it to place the items, while heightForWidth()
 * and rowCount() run the same calculation without moving anything, so measured and placed rows
 * agree. The layout owns its items until takeAt() hands one over.
 */
#include "presentation/kit/wrapping_layout.h"

#include <QWidget>

namespace vantrel {

WrappingLayout::WrappingLayout(QWidget *parent, int spacing, Qt::Alignment rowAlignment)
    : QLayout(parent), _gap(spacing), _rowAlignment(rowAlignment)
{
    setContentsMargins(0, 0, 0, 0);
}

WrappingLayout::~WrappingLayout()
{
    // takeAt(0) returns null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget itself to its parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrappingLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *WrappingLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.takeAt(index);
}

QSize WrappingLayout::minimumSize() const
{
    // Large enough for the biggest single item, since each can stand in a row of its own; the
    // height for several rows comes from heightForWidth().
    QSize size;
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrappingLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingLayout::rowCount() const
{
    int rows = 0;
    arrange(geometry(), false, &rows);
    return rows;
}

// First groups the items into rows, then walks the rows to place them, and returns the total
// height with margins. With 200 to fill, a gap of 8 and items 90, 90 and 60 wide, the first row
// grows to 188; the third item would make it 256, so it opens a second row.
int WrappingLayout::arrange(const QRect &rect, bool apply, int *rowsUsed) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Row
    {
        QList<QLayoutItem *> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows(1);
    for (QLayoutItem *item : _items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        // An item wider than the area is cut down to the area's width. The second pass must bound
        // the hint the same way, or positions would not match the row widths.
        const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        Row &row = rows.last();
        const int needed = row.items.isEmpty() ? hint.width() : row.width + _gap + hint.width();
        if (!row.items.isEmpty() && needed > area.width()) {
            rows.append(Row{{item}, hint.width(), hint.height()});
            continue;
        }
        row.items.append(item);
        row.width = needed;
        row.height = std::max(row.height, hint.height());
    }
    int y = area.top();
    if (rowsUsed)
        *rowsUsed = 0;
    for (const Row &row : rows) {
        // The list starts with one empty row, which stays empty when no item is visible and must
        // not count or take height.
        if (row.items.isEmpty())
            continue;
        if (rowsUsed)
            ++*rowsUsed;
        int x = area.left();
        if (_rowAlignment & Qt::AlignHCenter)
            x += (area.width() - row.width) / 2;
        else if (_rowAlignment & Qt::AlignRight)
            x += area.width() - row.width;
        for (QLayoutItem *item : row.items) {
            const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
            // Centred in the row's height: an item 20 high in a row of 30 starts 5 below the row's
            // top.
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (row.height - hint.height()) / 2), hint));
            x += hint.width() + _gap;
        }
        y += row.height + _gap;
    }
    const QMargins m = contentsMargins();
    // Each row added a gap after itself, so the last one comes off: two rows of 30 with a gap of 8
    // give 76 - 8 = 68. Without rows the result would be negative, hence the 0.
    return std::max(0, y - _gap - area.top()) + m.top() + m.bottom();
}

} // namespace vantrel
