// The Color Clash table as the local player sees it: players beside (wide) or
// above (compact) the table core, scrolling on a window too short for it. The core's piles, active
// colour and hand are items of one graphics scene over a pre-rendered felt, so a played card flies
// from the hand to the discard pile and the hand closes up; the rails and bars around them are
// plain widgets. It keeps no game state and reports every action through its callbacks.
#pragma once

#include "presentation/games/colorclash/color_clash_table_parts.h"

#include <QGraphicsView>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QGraphicsScene;
class QParallelAnimationGroup;
class QScrollArea;

namespace vantrel {

class ColorClashCardItem;
class ColorClashDialItem;
class ColorClashPileItem;

class ColorClashTableScene : public QGraphicsView
{
    Q_OBJECT

public:
    explicit ColorClashTableScene(QWidget *parent = nullptr);
    ~ColorClashTableScene() override;

    void setCallbacks(const ColorClashTableCallbacks *callbacks);
    void apply(const ColorClashTableModel &model);
    // Ends every running move at once; an arriving state starts from the truth.
    void finishAnimations();
    bool isAnimating() const;

    // The least height the view needs at `width` for the piles, the bars and
    // the hand to stand clear of each other; the bars take their rows for
    // that width.
    int minimumHeightFor(int width);

    ColorClashCardItem *handCard(int cardId) const { return _hand.value(cardId); }
    QList<int> handCardIds() const;
    ColorClashCardItem *topDiscard() const { return _discard; }
    ColorClashActionBars *bars() const { return _bars; }
    ColorClashHandHeader *handHeader() const { return _handHeader; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    struct Geometry
    {
        QPointF pile;
        QPointF discard;
        QPointF dial;
        qreal centreScale = 1;
        QRect bars;
        QRect handHeader;
        QRectF hand;
    };
    Geometry tableGeometry(int handCount) const;
    void layoutItems(bool animate);
    QPointF handPosition(int index, int count, const Geometry &g) const;

    const ColorClashTableCallbacks *_callbacks = nullptr;
    QGraphicsScene *_scene;
    std::optional<ColorClashTableModel> _model;
    ColorClashPileItem *_pile;
    ColorClashCardItem *_discard = nullptr;
    ColorClashDialItem *_dial;
    QHash<int, ColorClashCardItem *> _hand;
    QList<int> _handOrder;
    QParallelAnimationGroup *_moves;
    QList<ColorClashCardItem *> _leaving;
    ColorClashActionBars *_bars;
    ColorClashHandHeader *_handHeader;
};

class ColorClashTableView : public QWidget
{
    Q_OBJECT

public:
    explicit ColorClashTableView(QWidget *parent = nullptr);

    void setCallbacks(ColorClashTableCallbacks callbacks);
    void apply(const ColorClashTableModel &model);
    bool isCompactLayout() const { return _compact; }
    ColorClashTableScene *scene() const { return _scene; }
    ColorClashPlayersList *players() const { return _players; }
    ColorClashRoundOverOverlay *overlay() const { return _overlay; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateLayout();
    // Keeps the table at least as tall as its parts need; a shorter window
    // scrolls it.
    void fitHeight();

    ColorClashTableCallbacks _callbacks;
    bool _compact = false;
    bool _laidOut = false;
    QScrollArea *_scroll;
    QWidget *_content;
    ColorClashPlayersList *_players;
    QWidget *_core;
    ColorClashStatusRail *_rail;
    ColorClashMoveHistory *_history;
    ColorClashTableScene *_scene;
    ColorClashRoundOverOverlay *_overlay;
    std::optional<ColorClashTableModel> _model;
};

} // namespace vantrel
