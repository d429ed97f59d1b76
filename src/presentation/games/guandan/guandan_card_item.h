// One Guandan card on a table scene: its cached pixmap (face or back, with
// the selection ring and shadow baked in) at its top-left corner.
#pragma once

#include "presentation/games/guandan/guandan_card_art.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QPainter>

namespace vantrel {

class GuandanCardItem : public QGraphicsObject
{
public:
    explicit GuandanCardItem(std::optional<GuandanCard> card, QGraphicsItem *parent = nullptr)
        : QGraphicsObject(parent), _card(std::move(card))
    {
        if (_card)
            setObjectName(QStringLiteral("guandan-card-") + _card->id());
        setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }

    const std::optional<GuandanCard> &card() const { return _card; }
    bool isSelected() const { return _selected; }
    QSizeF size() const { return _size; }

    void setLook(QSizeF size, qreal dpr, bool selected)
    {
        if (size == _size && selected == _selected && dpr == _dpr && !_pixmap.isNull())
            return;
        if (size != _size)
            prepareGeometryChange();
        _size = size;
        _selected = selected;
        _dpr = dpr;
        _pixmap = guandan_art::card(_card, size, dpr, selected);
        update();
    }

    QRectF boundingRect() const override
    {
        const qreal m = guandan_art::shadowMargin;
        return QRectF(-m, -m, _size.width() + 2 * m, _size.height() + 2 * m);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const qreal m = guandan_art::shadowMargin;
        painter->drawPixmap(QPointF(-m, -m), _pixmap);
    }

private:
    std::optional<GuandanCard> _card;
    QSizeF _size;
    qreal _dpr = 0;
    bool _selected = false;
    QPixmap _pixmap;
};

// Makes `items` hold one item per card of `cards`, in order, keeping the item
// of a card that stays at its place and adding new ones to `scene`.
inline void syncCardItems(QGraphicsScene *scene, QList<GuandanCardItem *> &items,
                          const QList<GuandanCard> &cards)
{
    while (items.size() > cards.size())
        delete items.takeLast();
    for (int i = 0; i < cards.size(); ++i) {
        if (i < items.size() && items.at(i)->card() == cards.at(i))
            continue;
        if (i < items.size())
            delete items.at(i);
        else
            items.append(nullptr);
        items[i] = new GuandanCardItem(cards.at(i));
        scene->addItem(items.at(i));
    }
}

} // namespace vantrel
