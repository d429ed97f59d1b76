// The local hand as card items of one graphics scene, grouped by rank: a row
// that fits the width with overlapping groups (landscape), a sideways
// scrolling row of groups (portrait), or card backs for a hand this device
// does not see. A tap toggles a card; a drag across the hand selects or
// deselects every card it passes, as the first card it touches decides.
#pragma once

#include "presentation/games/guandan/guandan_surface_actions.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <QGraphicsView>
#include <QHash>
#include <functional>

class QGraphicsScene;

namespace vantrel {

class GuandanCardItem;

// The cards drawn in the latest layout, in the order their keys were first
// made; the card under a point is the last one containing it (on top).
class GuandanDragSelectRegistry
{
public:
    void beginBuild();
    // Registers a drawn card at `rect` and gives its key ("guandan-drag-card-" + id).
    QString keyFor(const GuandanCard &card, const QRectF &rect);
    void endBuild();
    std::optional<GuandanCard> cardAt(QPointF point) const;
    QStringList orderedIds() const { return _order; }
    std::optional<QRectF> rectOf(const QString &id) const
    {
        return _rects.contains(id) ? std::optional<QRectF>(_rects.value(id)) : std::nullopt;
    }

private:
    QStringList _order;
    QHash<QString, GuandanCard> _cards;
    QHash<QString, QRectF> _rects;
    QSet<QString> _registered;
};

// One drag's bookkeeping: where it began, whether it selects or deselects,
// and the cards it has already changed.
class GuandanDragSelector
{
public:
    std::function<bool(const GuandanCard &)> isSelected;
    std::function<void(const GuandanCard &, bool)> setSelected;

    void pointerDown(QPointF point);
    void pointerMove(QPointF point, const GuandanDragSelectRegistry &registry);
    void pointerUp();
    bool isDragging() const { return _dragging; }

private:
    void handle(QPointF point, const GuandanDragSelectRegistry &registry);

    std::optional<QPointF> _origin;
    std::optional<bool> _target;
    bool _dragging = false;
    QSet<QString> _visited;
};

class GuandanHandView : public QGraphicsView
{
    Q_OBJECT

public:
    enum class Arrangement
    {
        overlappingRow,
        scrollingGroups
    };
    struct Model
    {
        QList<GuandanCard> hand;
        int cardsLeft = 0;
        GuandanRank levelRank = GuandanRank::two;
        QSet<QString> selected;
        Arrangement arrangement = Arrangement::overlappingRow;
        // The screen width the preferred card width follows.
        qreal screenWidth = 0;
    };
    struct Callbacks
    {
        std::function<void(const GuandanCard &)> toggleCard;
        std::function<void(const GuandanCard &, bool)> setCardSelected;
    };

    explicit GuandanHandView(QWidget *parent = nullptr);
    ~GuandanHandView() override;

    void setCallbacks(Callbacks callbacks) { _callbacks = std::move(callbacks); }
    void apply(const Model &model);
    const GuandanDragSelectRegistry &registry() const { return _registry; }
    // Where a card is drawn, in view coordinates (for tests and the effects).
    std::optional<QRect> cardRect(const QString &cardId) const;
    int backCount() const { return _backs.size(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layoutCards();

    Callbacks _callbacks;
    Model _model;
    QGraphicsScene *_scene;
    QHash<QString, GuandanCardItem *> _items;
    QList<GuandanCardItem *> _backs;
    GuandanDragSelectRegistry _registry;
    GuandanDragSelector _drag;
    std::optional<QString> _pressedId;
    QSize _laidOutFor;
};

// Hand callbacks that call whatever toggle and set-selected actions `actions`
// holds at the time; `actions` must outlive the hand (its owner's member).
GuandanHandView::Callbacks handCallbacksFor(const GuandanSurfaceActions &actions);

} // namespace vantrel
