// The items of the Hold'em table scene. Each draws from cached pixmaps and
// exposes what it shows, so tests read state rather than pixels.
#pragma once

#include "domain/holdem/texas_holdem_hand_state.h"
#include "domain/holdem/texas_holdem_settlement.h"

#include <QGraphicsObject>
#include <QPixmap>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace vantrel {

// A plain painted item of a fixed box; `paintFn` draws inside (0, 0, size).
class HoldemPaintedItem : public QGraphicsObject
{
    Q_OBJECT
    // What it shows, for assistive tools and the scenario driver.
    Q_PROPERTY(QString text READ text)

public:
    explicit HoldemPaintedItem(QGraphicsItem *parent = nullptr);

    void setBox(QSizeF size);
    QSizeF box() const { return _size; }
    // What the item says in words (an amount, a label), for tests.
    QString text() const { return _text; }
    void setText(const QString &text) { _text = text; }
    // `look` names what `paintFn` draws; the item repaints only when it changes.
    void setPainter(const QString &look, std::function<void(QPainter &, QSizeF)> paintFn);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QSizeF _size;
    QString _text;
    QString _look;
    std::function<void(QPainter &, QSizeF)> _paint;
};

// One board slot: a face, or the back while the card is not dealt; a
// winning card is lifted, scaled and framed in gold.
class HoldemBoardCardItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit HoldemBoardCardItem(QGraphicsItem *parent = nullptr);

    void apply(std::optional<TexasHoldemCard> card, QSizeF size, bool highlighted, qreal lift,
               qreal scale, bool animate);
    std::optional<TexasHoldemCard> card() const { return _card; }
    bool isHighlighted() const { return _highlighted; }
    void finishAnimation();
    bool isAnimating() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void setProgress(qreal t);

    std::optional<TexasHoldemCard> _card;
    QSizeF _size;
    bool _highlighted = false;
    qreal _lift = 0;
    qreal _scale = 1;
    qreal _progress = 0;
    QVariantAnimation *_run;
};

struct HoldemSeatLook
{
    TexasHoldemSeatState seat;
    QStringList roleLabels;
    bool isLocal = false;
    bool isCurrentTurn = false;
    bool isWinner = false;
    // The robot plays the seat while its device is away.
    bool away = false;
    qint64 chipGain = 0;
    // Chips of the paid pot that go back to the seat without winning them.
    qint64 chipsReturned = 0;
    bool showHoleCards = false;
    std::vector<int> winningHoleCardIndexes;
    bool compact = false;
    qreal depth = 1;
    qreal width = 100;

    bool operator==(const HoldemSeatLook &) const = default;
};

// The sizes of a marker's face-up cards and of its avatar, far to near.
std::vector<QSizeF> holdemMarkerCardSizes();
std::vector<qreal> holdemMarkerAvatarDiameters(bool compact);

// A seat marker: avatar, name plate with the stack (faded once folded), role
// tags, gain badge, face-up cards at a showdown and a status tag. The seat to act
// grows a little; far seats lean back in perspective.
class HoldemSeatItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit HoldemSeatItem(QGraphicsItem *parent = nullptr);

    void apply(const HoldemSeatLook &look, bool animate);
    const HoldemSeatLook &look() const { return _look; }
    // The stack plus what the paid pot gives the seat, folded or not.
    QString stackText() const;
    // "Winner", "All-in", "Fold", "Away" or empty.
    QString statusText() const;
    qreal shownScale() const { return _scale; }
    qreal height() const { return _height; }
    // What the marker paints, the role tags above it included, untilted.
    QRectF contentRect() const;
    // Smaller than its look where its column has no room for it whole.
    void setFitScale(qreal scale);
    // Where the marker shows what it paints: scaled and tilted.
    QRectF shownContentRect() const { return _tiltTransform.mapRect(contentRect()); }
    void finishAnimation();
    bool isAnimating() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void updateTransform();
    QRectF flatRect() const;
    void bake(qreal dpr);
    void paintContent(QPainter &painter, qreal dpr);

    HoldemSeatLook _look;
    QTransform _tiltTransform;
    QPixmap _baked;
    qreal _bakedDpr = 0;
    QPointF _bakedOrigin;
    qreal _height = 0;
    qreal _scale = 1;
    qreal _fit = 1;
    qreal _tilt = 0;
    qreal _fromScale = 1;
    qreal _fromTilt = 0;
    qreal _toScale = 1;
    qreal _toTilt = 0;
    QVariantAnimation *_run;
};

} // namespace vantrel
