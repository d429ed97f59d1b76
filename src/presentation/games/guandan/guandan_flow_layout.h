// A layout that places its items in rows, wrapping onto a new row when the
// width runs out (chips and pills of the Guandan screens).
#pragma once

#include <QLayout>
#include <QList>

namespace vantrel {

class GuandanFlowLayout : public QLayout
{
public:
    explicit GuandanFlowLayout(QWidget *parent = nullptr, int spacing = 8,
                               Qt::Alignment rowAlignment = Qt::AlignLeft);
    ~GuandanFlowLayout() override;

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

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _gap;
    Qt::Alignment _rowAlignment;
};

} // namespace vantrel
