// One Guandan card on a table scene: its cached pixmap (face or back, with
// the selection ring and shadow baked in) at its top-left corner.
#pragma once

#include "presentation/games/guandan/guandan_card_art.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QPainter>
#include <QVariantAnimation>

namespace vantrel {

class GuandanCardItem : public QGraphicsObject
{
public:
    // Ring, shadow and lift move over this long when the selection changes.
    static constexpr int selectionMs = 150;

    explicit GuandanCardItem(std::optional<GuandanCard> card, QGraphicsItem *parent = nullptr)
        : QGraphicsObject(parent), _card(std::move(card))
    {
        if (_card)
            setObjectName(QStringLiteral("guandan-card-") + _card->id());
        setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        _fade = new QVariantAnimation(this);
        _fade->setDuration(selectionMs);
        QObject::connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _highlight = v.toReal();
            if (_fade->endValue().isValid() && _liftTo != _liftFrom)
                setPos(_liftFrom +
                       (_liftTo - _liftFrom) * (_selected ? _highlight : 1 - _highlight));
            update();
        });
    }

    const std::optional<GuandanCard> &card() const { return _card; }
    bool isSelected() const { return _selected; }
    QSizeF size() const { return _size; }

    // Size and selection; a changed selection crossfades the two looks and
    // moves the card to `at` over `selectionMs`, anything else is at once.
    void setLook(QSizeF size, qreal dpr, bool selected, std::optional<QPointF> at = std::nullopt)
    {
        const bool changed = selected != _selected && !_plain.isNull();
        if (size != _size)
            prepareGeometryChange();
        if (size != _size || dpr != _dpr || _plain.isNull()) {
            _plain = guandan_art::card(_card, size, dpr, false);
            _lit = guandan_art::card(_card, size, dpr, true);
        }
        _size = size;
        _dpr = dpr;
        _selected = selected;
        if (changed && at) {
            _liftFrom = pos();
            _liftTo = *at;
            _fade->stop();
            _fade->setStartValue(_highlight);
            _fade->setEndValue(selected ? 1.0 : 0.0);
            _fade->start();
        } else {
            if (_fade->state() == QAbstractAnimation::Running && at && *at == _liftTo)
                return update();
            _fade->stop();
            _highlight = selected ? 1 : 0;
            if (at)
                setPos(*at);
            _liftFrom = _liftTo = pos();
        }
        update();
    }

    QRectF boundingRect() const override
    {
        const qreal m = guandan_art::shadowMargin;
        return QRectF(-m, -m, _size.width() + 2 * m, _size.height() + 2 * m);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QPointF at(-guandan_art::shadowMargin, -guandan_art::shadowMargin);
        if (_highlight < 1)
            painter->drawPixmap(at, _plain);
        if (_highlight > 0) {
            painter->setOpacity(painter->opacity() * _highlight);
            painter->drawPixmap(at, _lit);
        }
    }

private:
    std::optional<GuandanCard> _card;
    QSizeF _size;
    qreal _dpr = 0;
    bool _selected = false;
    qreal _highlight = 0;
    QPixmap _plain;
    QPixmap _lit;
    QPointF _liftFrom;
    QPointF _liftTo;
    QVariantAnimation *_fade;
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
