// A layout that places its items in rows, wrapping onto a new row when the
// width runs out: chips, pills and tool groups that must stay whole on
// narrow windows rather than scroll sideways.
#pragma once

#include <QLayout>
#include <QList>

namespace vantrel {

class WrappingLayout : public QLayout
{
public:
    explicit WrappingLayout(QWidget *parent = nullptr, int spacing = 8,
                            Qt::Alignment rowAlignment = Qt::AlignLeft);
    ~WrappingLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    // How many rows the items take at the layout's current width.
    int rowCount() const;

private:
    int arrange(const QRect &rect, bool apply, int *rowsUsed = nullptr) const;

    QList<QLayoutItem *> _items;
    int _gap;
    Qt::Alignment _rowAlignment;
};

} // namespace vantrel
