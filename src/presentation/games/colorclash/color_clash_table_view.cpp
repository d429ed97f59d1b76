/*
 * Shows the Color Clash table: a graphics scene with the piles, active colour and hand, and the
 * view that sets it among the players, rail, history and round-over overlay. The view hands every
 * new model to its parts, then works out the height the body needs, so that a low window scrolls
 * instead of squeezing the cards. The scene keeps one item per hand card, keyed by card id, and
 * turns the difference between old and new state into moves. Items on their way out wait in a
 * shared list until those moves end. Positions depend on how high the action bars are, so the bars
 * take their model and width before anything is placed.
 */
#include "presentation/games/colorclash/color_clash_table_view.h"

#include "presentation/games/colorclash/color_clash_card_art.h"
#include "presentation/games/colorclash/color_clash_table_model.h"

#include <QCoreApplication>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyleOptionGraphicsItem>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {
namespace table = colorclash_table;
using colorclash_art::shadowMargin;

// Height of a hand of one row; handAreaHeight adds to it for further rows, and handPosition
// centres the first row in it.
constexpr int handHeight = 128;
constexpr int handHeaderHeight = 24;
constexpr qreal centreGap = 22;
// The piles are drawn no smaller than this where the table can scroll.
constexpr qreal smallestCentreScale = 0.6;
// These spacings serve both the layouts and the sum in fitHeight, so a gap added to a layout by
// hand must be added to that sum too.
constexpr int playersWidth = 260;
constexpr int playersGap = 14;
constexpr int stripHeight = 86;
constexpr int stripGap = 10;
constexpr int coreSpacing = 6;
constexpr int coreBottom = 8;

qreal centreNaturalHeight()
{
    // The extra 30 leaves room below the card for the pile's caption, which ends 22 under the
    // card's edge.
    return table::largeCard.height() + 30;
}

// A hand too long for one row of slivers takes further rows, each one more
// row step high.
qreal handAreaHeight(int count, qreal width)
{
    // One row gives 128 and three rows give 128 plus two row steps; the max keeps an empty hand,
    // should it count as no rows, from shrinking the area.
    return handHeight + std::max(0, table::handRowCount(count, width) - 1) * table::handRowStep;
}
} // namespace

// One card on the table: a pixmap for its plain look and one for its
// highlighted look, crossfaded while the highlight changes.
class ColorClashCardItem : public QGraphicsObject
{
public:
    explicit ColorClashCardItem(const ColorClashCard &card) : _card(card)
    {
        setObjectName(u"color-clash-card-"_s + QString::number(card.id));
        // The item is painted into a cached pixmap that is reused until update() is called, so
        // setLook must call update() when the picture changes.
        setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        _fade = new QVariantAnimation(this);
        _fade->setDuration(table::highlightMs);
        // The fade only moves _highlight; paint() mixes the two pixmaps by it.
        QObject::connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _highlight = v.toReal();
            update();
        });
    }

    const ColorClashCard &card() const { return _card; }
    bool isClickable() const { return _clickable; }
    bool isHighlighted() const { return _highlighted; }
    std::function<void()> onClick;

    // Takes over the card's pictures and size and starts a fade if the highlight flips. It may be
    // called with the same values again and again: then nothing is repainted and a running fade
    // goes on undisturbed.
    void setLook(const ColorClashStrings &strings, ColorClashColor activeColor, QSizeF size,
                 bool highlighted, qreal dpr)
    {
        // boundingRect() is derived from _size, so the scene has to be told before _size changes;
        // otherwise its index and the area to repaint would still follow the old rectangle.
        if (size != _size)
            prepareGeometryChange();
        const bool resized = size != _size;
        _size = size;
        // Both faces are fetched whatever the highlight is, since a fade needs the two at once.
        // They are compared by cacheKey, which copies of one pixmap share, so no pixels are
        // compared.
        const QPixmap plain =
            colorclash_art::cardFace(_card, strings, activeColor, size, dpr, false);
        const QPixmap lit = colorclash_art::cardFace(_card, strings, activeColor, size, dpr, true);
        // An unchanged look keeps the item's cached picture: repainting it
        // for every card at every state costs more than the rest of a frame.
        const bool changed =
            resized || plain.cacheKey() != _plain.cacheKey() || lit.cacheKey() != _lit.cacheKey();
        _plain = plain;
        _lit = lit;
        if (highlighted != _highlighted) {
            _highlighted = highlighted;
            _fade->stop();
            // The fade starts from the present mix, not from 0 or 1: a card that loses its
            // highlight at 0.4 fades from 0.4 to 0 without a jump.
            _fade->setStartValue(_highlight);
            _fade->setEndValue(highlighted ? 1.0 : 0.0);
            _fade->start();
        }
        if (changed)
            update();
    }
    void setClickable(bool clickable)
    {
        _clickable = clickable;
        setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    void finishFade()
    {
        // Setting the time to the end sends the last value through valueChanged and stops the
        // animation, so _highlight lands on its end value.
        if (_fade->state() == QAbstractAnimation::Running)
            _fade->setCurrentTime(_fade->duration());
    }

    QRectF boundingRect() const override
    {
        // The item's origin is the card's top left corner; the shadow reaches out from there into
        // negative coordinates.
        return QRectF(-shadowMargin, -shadowMargin, _size.width() + 2 * shadowMargin,
                      _size.height() + 2 * shadowMargin);
    }
    // Only the card takes a press, not its shadow over the cards beside it.
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRect(QRectF(QPointF(0, 0), _size));
        return path;
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QPointF at(-shadowMargin, -shadowMargin);
        // The plain face stays at full strength under the lit one during a fade. At a highlight of
        // 0.25 the lit face lies over it at a quarter of the painter's opacity; at 1 the plain
        // face is not drawn.
        if (_highlight < 1)
            painter->drawPixmap(at, _plain);
        if (_highlight > 0) {
            painter->setOpacity(painter->opacity() * _highlight);
            painter->drawPixmap(at, _lit);
        }
    }

protected:
    // A card takes the press even when it cannot be played, so that the
    // card it lies over is not played instead.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        // A press that slides off the card before the release does not count, which lets the
        // player change their mind.
        if (_clickable && shape().contains(event->pos()) && onClick)
            onClick();
    }

private:
    ColorClashCard _card;
    QSizeF _size = table::smallCard;
    QPixmap _plain;
    QPixmap _lit;
    bool _highlighted = false;
    bool _clickable = false;
    qreal _highlight = 0;
    QVariantAnimation *_fade;
};

// The draw pile: a card back and its caption. It takes no taps.
class ColorClashPileItem : public QGraphicsObject
{
public:
    ColorClashPileItem()
    {
        setObjectName(u"color-clash-draw-pile"_s);
        setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }
    void setLook(const QString &caption, QSizeF size, qreal dpr)
    {
        // The layout sets the look anew at every state and resize, so an unchanged caption, size
        // and picture leave the cached painting alone.
        const QPixmap back = colorclash_art::cardBack(size, dpr);
        if (caption == _caption && size == _size && back.cacheKey() == _back.cacheKey())
            return;
        prepareGeometryChange();
        _caption = caption;
        _size = size;
        _back = back;
        update();
    }
    QRectF boundingRect() const override
    {
        return QRectF(-shadowMargin, -shadowMargin, _size.width() + 2 * shadowMargin + 40,
                      _size.height() + 2 * shadowMargin + 22);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->drawPixmap(QPointF(-shadowMargin, -shadowMargin), _back);
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(QColor(255, 255, 255, 220));
        // The caption may run 20 past the card on both sides, as it can be wider than a
        // scaled-down card; longer text is elided.
        const QRectF below(-20, _size.height() + 4, _size.width() + 40, 18);
        painter->drawText(
            below, Qt::AlignCenter,
            painter->fontMetrics().elidedText(_caption, Qt::ElideRight, int(below.width())));
    }

private:
    QString _caption;
    QSizeF _size = table::largeCard;
    QPixmap _back;
};

// The active colour: a disc in the card colour with its name below.
class ColorClashDialItem : public QGraphicsObject
{
public:
    ColorClashDialItem()
    {
        setObjectName(u"color-clash-active-color"_s);
        setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }
    void setLook(const QColor &color, const QString &label, const QString &name, qreal scale)
    {
        if (color == _color && label == _label && name == _name && scale == _scale)
            return;
        prepareGeometryChange();
        _color = color;
        _label = label;
        _name = name;
        _scale = scale;
        update();
    }
    QRectF boundingRect() const override
    {
        // The disc scales but the two text lines below it do not. At scale 1 the disc ends at 82,
        // the label takes 86 to 102 and the name 102 to 122, within a height of 126.
        return QRectF(-20, 0, 82 * _scale + 40, 82 * _scale + 44);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal d = 82 * _scale;
        painter->setPen(QPen(Qt::white, 4));
        painter->setBrush(_color);
        // The pen is 4 wide and centred on the outline, so an inset of 2 keeps the ring inside the
        // disc's diameter.
        painter->drawEllipse(QRectF(2, 2, d - 4, d - 4));
        QFont font;
        font.setPixelSize(11);
        painter->setFont(font);
        painter->setPen(QColor(255, 255, 255, 190));
        painter->drawText(QRectF(-20, d + 4, d + 40, 16), Qt::AlignCenter,
                          painter->fontMetrics().elidedText(_label, Qt::ElideRight, int(d + 40)));
        font.setPixelSize(14);
        font.setWeight(QFont::Bold);
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(QRectF(-20, d + 20, d + 40, 20), Qt::AlignCenter, _name);
    }

private:
    QColor _color;
    QString _label;
    QString _name;
    qreal _scale = 1;
};

// ---- Scene ----------------------------------------------------------------

ColorClashTableScene::ColorClashTableScene(QWidget *parent) : QGraphicsView(parent)
{
    _scene = new QGraphicsScene(this);
    setScene(_scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // No background cache: the felt is painted behind the view, so a cached
    // background would be a transparent picture of the whole view blitted
    // under every frame (and split across the thread pool where the paint's
    // clip is not one rectangle).
    setCacheMode(QGraphicsView::CacheNone);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setStyleSheet(u"QGraphicsView { background: transparent; }"_s);
    viewport()->setAutoFillBackground(false);
    _pile = new ColorClashPileItem;
    _dial = new ColorClashDialItem;
    _scene->addItem(_pile);
    _scene->addItem(_dial);
    _moves = new QParallelAnimationGroup(this);
    // Reached when the moves run to their end, not when they are stopped early. Deleting an item
    // also takes it out of the scene, and clearing the group deletes its animations.
    connect(_moves, &QAbstractAnimation::finished, this, [this] {
        qDeleteAll(_leaving);
        _leaving.clear();
        _moves->clear();
    });
    // The bars and the header are real widgets on the viewport, not scene items; layoutItems gives
    // them their places.
    _bars = new ColorClashActionBars(viewport());
    _handHeader = new ColorClashHandHeader(viewport());
    _handHeader->setObjectName(u"color-clash-local-hand"_s);
}

ColorClashTableScene::~ColorClashTableScene()
{
    // Stopping early sends no finished signal, so the leaving items are deleted here, while the
    // scene they unregister from still exists.
    _moves->stop();
    qDeleteAll(_leaving);
}

void ColorClashTableScene::setCallbacks(const ColorClashTableCallbacks *callbacks)
{
    // Just the pointer is kept, so the callbacks must outlive the scene; they are looked up at the
    // moment of a click.
    _callbacks = callbacks;
    _bars->setCallbacks(callbacks);
}

QList<int> ColorClashTableScene::handCardIds() const
{
    return _handOrder;
}

bool ColorClashTableScene::isAnimating() const
{
    return _moves->state() == QAbstractAnimation::Running;
}

// Brings the scene to rest: moving items jump to their targets, leaving items are deleted and hand
// fades end. apply() and resizeEvent() call it first, so that no old animation pulls an item
// towards a place that is out of date. It does no harm when nothing is running.
void ColorClashTableScene::finishAnimations()
{
    if (_moves->state() == QAbstractAnimation::Running)
        _moves->setCurrentTime(_moves->totalDuration());
    // Running to the end has already cleared up through the finished handler; these steps cover a
    // group that was not running.
    _moves->stop();
    _moves->clear();
    qDeleteAll(_leaving);
    _leaving.clear();
    for (ColorClashCardItem *item : std::as_const(_hand))
        item->finishFade();
}

// Works from the bottom edge upwards: hand, header, bars, and the piles get what is left. In a
// view 600 high with one hand row and bars of 50, the hand starts at 472, the header at 448, the
// bars at 396, and 396 remain for the centre. The count is passed in because apply() needs the
// geometry before _handOrder is brought up to date.
ColorClashTableScene::Geometry ColorClashTableScene::tableGeometry(int handCount) const
{
    Geometry g;
    const QSize view = viewport()->size();
    const int barsHeight = _bars->sizeHint().height();
    const qreal handWidth = view.width() - 28;
    const qreal handArea = handAreaHeight(handCount, handWidth);
    g.hand = QRectF(14, view.height() - handArea, handWidth, handArea);
    g.handHeader = QRect(0, int(g.hand.top()) - handHeaderHeight, view.width(), handHeaderHeight);
    g.bars = QRect(0, g.handHeader.top() - barsHeight - 2, view.width(), barsHeight);
    const qreal centreHeight = std::max(0, g.bars.top());
    const qreal gap = centreGap;
    const qreal rowWidth = table::largeCard.width() * 2 + 82 + 2 * gap;
    // The tighter direction decides: if the width allows 0.8 and the height 0.7, the scale is 0.7.
    // It is not enlarged past 1 nor reduced below 0.45, however small the view is.
    g.centreScale = std::clamp(
        std::min((view.width() - 28) / rowWidth, (centreHeight - 12) / centreNaturalHeight()), 0.45,
        1.0);
    const qreal s = g.centreScale;
    const qreal cardW = table::largeCard.width() * s;
    const qreal cardH = table::largeCard.height() * s;
    const qreal width = cardW * 2 + 82 * s + 2 * gap * s;
    const qreal left = (view.width() - width) / 2;
    // The 22 counts the pile's caption, so card and caption are centred together, at least 6 from
    // the top.
    const qreal top = std::max<qreal>(6, (centreHeight - cardH - 22) / 2);
    g.pile = QPointF(left, top);
    g.discard = QPointF(left + cardW + gap * s, top);
    // The 36 is the height of the dial's two text lines, so that the disc with its text is centred
    // against the cards.
    g.dial = QPointF(left + 2 * cardW + 2 * gap * s, top + (cardH - 82 * s - 36) / 2);
    return g;
}

// The least height at which tableGeometry still gives the centre a scale of 0.6, if the width
// allows it. It counts the cards in _handOrder, so it belongs after apply(), and it leaves the
// bars arranged for the given width.
int ColorClashTableScene::minimumHeightFor(int width)
{
    _bars->fitWidth(width);
    // The 12 is the same margin that tableGeometry takes off the centre's height before scaling;
    // the two have to change together.
    const int centre = int(std::ceil(centreNaturalHeight() * smallestCentreScale)) + 12;
    // Adds up the stack of tableGeometry: with bars of 50 and a single hand row it is the centre
    // plus 50, 2, 24 and 128.
    return centre + _bars->sizeHint().height() + 2 + handHeaderHeight +
           int(std::ceil(handAreaHeight(int(_handOrder.size()), width - 28)));
}

QPointF ColorClashTableScene::handPosition(int index, int count, const Geometry &g) const
{
    const QList<QPointF> spots = table::handCardPositions(count, g.hand.width());
    // The spots are offsets from the first row's start, so further rows extend downwards from a
    // first row centred in handHeight.
    const qreal top = g.hand.top() + (handHeight - table::smallCard.height()) / 2;
    return QPointF(g.hand.left(), top) + spots.value(index);
}

// Places everything for the current viewport. With animate set, hand cards not yet in place get a
// move added to _moves, which the caller must start; otherwise they are put there at once. Before
// the first model there is nothing to place.
void ColorClashTableScene::layoutItems(bool animate)
{
    if (!_model)
        return;
    // The bars' size hint follows from their width, and tableGeometry reads that hint, so the
    // width comes first.
    _bars->fitWidth(viewport()->width());
    const Geometry g = tableGeometry(int(_handOrder.size()));
    // With the scene rectangle equal to the viewport, scene coordinates are viewport pixels, and
    // one geometry serves both the items and the widgets.
    _scene->setSceneRect(QRectF(QPointF(0, 0), viewport()->size()));
    _bars->setGeometry(g.bars);
    _handHeader->setGeometry(g.handHeader);
    const ColorClashTableModel &model = *_model;
    const qreal dpr = devicePixelRatioF();
    const QSizeF large = table::largeCard * g.centreScale;
    _pile->setLook(model.strings.drawPile() + u" · "_s +
                       QString::number(model.state.drawPile.size()),
                   large, dpr);
    _pile->setPos(g.pile);
    _pile->setToolTip(
        model.strings.drawPileAccessibilityLabel(int(model.state.drawPile.size())).toHtmlEscaped());
    _dial->setLook(table::cardColor(model.state.activeColor), model.strings.activeColor(),
                   model.strings.colorName(model.state.activeColor), g.centreScale);
    _dial->setPos(g.dial);
    _dial->setToolTip(
        model.strings.activeColorAccessibilityLabel(model.state.activeColor).toHtmlEscaped());
    if (_discard) {
        _discard->setLook(model.strings, model.state.activeColor, large, false, dpr);
        if (!animate)
            _discard->setPos(g.discard);
    }
    const int count = int(_handOrder.size());
    for (int i = 0; i < count; ++i) {
        ColorClashCardItem *item = _hand.value(_handOrder[i]);
        const QPointF target = handPosition(i, count, g);
        // Cards overlap, so each lies over the one to its left in hand order, and all of them
        // above a resting discard at 5.
        item->setZValue(10 + i);
        if (animate && item->pos() != target) {
            // No start value is set, so the move begins wherever the card stands when the group
            // starts: at the pile for a drawn card, at its old place for one that shifts along.
            auto *move = new QPropertyAnimation(item, "pos");
            move->setDuration(table::highlightMs);
            move->setEasingCurve(QEasingCurve::OutCubic);
            move->setEndValue(target);
            _moves->addAnimation(move);
        } else if (!animate) {
            item->setPos(target);
        }
    }
}

// Compares the new state with the items on the table by card id. The order matters: the discard is
// settled first so that it can claim the played card from the hand before the leftover hand items
// are removed, and _handOrder is replaced only after the new cards have looked at the old one.
void ColorClashTableScene::apply(const ColorClashTableModel &model)
{
    finishAnimations();
    _model = model;
    const ColorClashSessionState &state = model.state;
    const ColorClashStrings &strings = model.strings;
    // The bars' rows decide where the piles and the hand stand.
    _bars->apply(model);
    _handHeader->apply(model);
    _bars->fitWidth(viewport()->width());
    const QList<ColorClashCard> hand = state.localHand();
    // Uses the new hand's size, as an added or lost row moves the piles too.
    const Geometry g = tableGeometry(int(hand.size()));
    const qreal dpr = devicePixelRatioF();
    const bool act = table::canAct(state, model.awaitingHost);

    // The top discard; a card that just left the hand flies there.
    const auto top = state.topDiscard();
    ColorClashCardItem *flying = nullptr;
    if (top && (!_discard || _discard->card().id != top->id)) {
        // The old top card stays in the scene until the moves end, so the discard spot is not bare
        // while the next card flies in.
        if (_discard)
            _leaving.append(_discard);
        // The item itself changes role, from hand card to discard. Taking it out of _hand keeps it
        // from being hidden as a card that went.
        if (ColorClashCardItem *fromHand = _hand.take(top->id)) {
            _handOrder.removeAll(top->id);
            flying = fromHand;
            _discard = fromHand;
        } else {
            _discard = new ColorClashCardItem(*top);
            _scene->addItem(_discard);
            _discard->setPos(g.discard);
        }
        _discard->setObjectName(u"color-clash-top-discard"_s);
        // The item may still carry the onClick it had in the hand; without this a tap on the
        // discard could play it again.
        _discard->setClickable(false);
        // A hand card may have been dimmed when it was unplayable.
        _discard->setOpacity(1);
        _discard->setZValue(5);
    } else if (!top && _discard) {
        _leaving.append(_discard);
        _discard = nullptr;
    }
    if (_discard) {
        _discard->setToolTip(
            strings.discardTopAccessibilityLabel(_discard->card()).toHtmlEscaped());
        _discard->setLook(strings, state.activeColor, table::largeCard * g.centreScale, false, dpr);
    }
    // The flight starts from the place in the hand, where finishAnimations left the card at rest.
    if (flying) {
        flying->setZValue(50);
        auto *fly = new QPropertyAnimation(flying, "pos");
        fly->setDuration(table::overlayEntranceMs);
        fly->setEasingCurve(QEasingCurve::OutCubic);
        fly->setEndValue(g.discard);
        _moves->addAnimation(fly);
    }

    // The hand, in hand order: cards that went leave, new cards come from the pile.
    QList<int> order;
    for (const ColorClashCard &card : hand)
        order.append(card.id);
    // Cards that are gone without being the top discard vanish at once; deleting them waits with
    // the other leaving items.
    for (auto it = _hand.begin(); it != _hand.end();) {
        if (!order.contains(it.key())) {
            _leaving.append(it.value());
            it.value()->hide();
            it = _hand.erase(it);
        } else {
            ++it;
        }
    }
    for (const ColorClashCard &card : hand) {
        ColorClashCardItem *item = _hand.value(card.id);
        if (!item) {
            item = new ColorClashCardItem(card);
            _scene->addItem(item);
            // When no hand was on the table before, the cards appear in place; a card joining an
            // existing hand starts at the pile, and layoutItems moves it from there.
            item->setPos(_handOrder.isEmpty()
                             ? handPosition(int(order.indexOf(card.id)), int(order.size()), g)
                             : g.pile);
            _hand.insert(card.id, item);
        }
        const bool playable = act && state.canPlay(card);
        const auto preview = table::cardPlayPreview(card, state, strings, model.selectedPrismColor,
                                                    model.awaitingHost);
        item->setLook(strings, state.activeColor, table::smallCard, playable, dpr);
        item->setClickable(playable);
        // Unplayable cards are dimmed on the local player's turn. While others play, or while the
        // host's answer is awaited, the whole hand keeps full strength.
        item->setOpacity(
            state.isLocalTurn() && !model.awaitingHost && !playable ? table::dimmedOpacity : 1.0);
        item->setToolTip((preview ? *preview : strings.cardName(card)).toHtmlEscaped());
        item->setData(0, strings.cardAccessibilityLabel(card, state.isLocalTurn(), preview,
                                                        playable, model.awaitingHost));
        // The card is captured by value, so a click does not depend on the model that was applied.
        item->onClick = [this, card] {
            if (_callbacks && _callbacks->onPlayCard)
                _callbacks->onPlayCard(card);
        };
    }
    // layoutItems reads the order to find places and items, so it must match _hand by now.
    _handOrder = order;
    _handHeader->setAccessibleName(
        strings.handAccessibilityLabel(int(order.size()), model.awaitingHost));
    layoutItems(true);
    if (_moves->animationCount() > 0)
        _moves->start();
    else {
        // With no moves to run there is no finished signal to wait for, so the leaving items go
        // now.
        qDeleteAll(_leaving);
        _leaving.clear();
    }
}

void ColorClashTableScene::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // The targets of running moves belong to the old size, so the moves are ended and everything
    // is then placed directly.
    finishAnimations();
    resetCachedContent();
    layoutItems(false);
}

void ColorClashTableScene::drawBackground(QPainter *, const QRectF &)
{
    // The felt belongs to the core behind this view.
}

// ---- Table view -----------------------------------------------------------

namespace {

// The rounded core with the felt behind everything in it.
class ColorClashCoreFrame : public ColorClashFeltPanel
{
public:
    using ColorClashFeltPanel::ColorClashFeltPanel;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        ColorClashFeltPanel::resizeEvent(event);
        // The round-over overlay covers the whole core.
        for (auto *overlay : findChildren<ColorClashRoundOverOverlay *>(Qt::FindDirectChildrenOnly))
            overlay->setGeometry(rect());
    }
};

} // namespace

ColorClashTableView::ColorClashTableView(QWidget *parent) : QWidget(parent)
{
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The body fills the scroll area and scrolls once its minimum height, set by fitHeight,
    // exceeds the window.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget#color-clash-table-body"
                           u" { background: transparent; }"
                           u"QScrollBar:vertical { width: 6px; background: transparent; }"
                           u"QScrollBar::handle:vertical { background: rgba(255,255,255,70);"
                           u" border-radius: 3px; min-height: 24px; }"
                           u"QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                           u"QScrollBar::add-page, QScrollBar::sub-page { background: none; }"_s);
    _content = new QWidget;
    _content->setObjectName(u"color-clash-table-body"_s);
    _content->installEventFilter(this);
    _scroll->setWidget(_content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_scroll);
    _players = new ColorClashPlayersList(_content);
    _core = new ColorClashCoreFrame(_content);
    _core->setObjectName(u"color-clash-table-cover"_s);
    _rail = new ColorClashStatusRail(_core);
    _history = new ColorClashMoveHistory(_core);
    _scene = new ColorClashTableScene(_core);
    _scene->setCallbacks(&_callbacks);
    auto *coreColumn = new QVBoxLayout(_core);
    coreColumn->setContentsMargins(0, 0, 0, coreBottom);
    coreColumn->setSpacing(coreSpacing);
    coreColumn->addWidget(_rail);
    coreColumn->addWidget(_history);
    coreColumn->addWidget(_scene, 1);
    // The overlay stays out of the column so that it can lie over all of it; the core's
    // resizeEvent and apply() give it its size.
    _overlay = new ColorClashRoundOverOverlay(_core);
    _overlay->setCallbacks(&_callbacks);
    updateLayout();
}

void ColorClashTableView::setCallbacks(ColorClashTableCallbacks callbacks)
{
    // Assigned in place: the scene and the overlay hold a pointer to this member, so they see the
    // new callbacks without being told.
    _callbacks = std::move(callbacks);
}

void ColorClashTableView::updateLayout()
{
    const bool compact = table::isCompact(width());
    // Rebuilds just when the width crosses the compact limit; _laidOut lets the first call through
    // whatever _compact holds.
    if (_laidOut && compact == _compact)
        return;
    _laidOut = true;
    _compact = compact;
    // A widget does not accept a second layout while it has one. Deleting the layout leaves the
    // players and the core alive as children of the body.
    delete _content->layout();
    _players->setCompact(compact);
    if (compact) {
        auto *column = new QVBoxLayout(_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(stripGap);
        column->addWidget(_players);
        column->addWidget(_core, 1);
    } else {
        _players->setFixedWidth(playersWidth);
        auto *row = new QHBoxLayout(_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(playersGap);
        row->addWidget(_players);
        row->addWidget(_core, 1);
    }
    if (compact) {
        // Undoes the fixed width of the wide layout, which would otherwise hold the strip at 260.
        _players->setMinimumWidth(0);
        _players->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void ColorClashTableView::apply(const ColorClashTableModel &model)
{
    _model = model;
    updateLayout();
    _players->apply(model);
    _rail->apply(model);
    _history->setVisible(!model.state.actionLog.isEmpty());
    _history->apply(model);
    _scene->apply(model);
    _overlay->setGeometry(_core->rect());
    _overlay->apply(model);
    if (_overlay->isVisible())
        _overlay->raise();
    // Comes last because it needs the hand count, the bars' rows and the history's visibility that
    // the steps above have set.
    fitHeight();
}

void ColorClashTableView::fitHeight()
{
    const int width = _content->width();
    // In a wide body of 1000 the core gets 1000 - 260 - 14 = 726; in the compact layout it has the
    // full width.
    const int coreWidth = _compact ? width : width - playersWidth - playersGap;
    const auto heightAt = [coreWidth](QWidget *part) {
        return part->hasHeightForWidth() ? part->heightForWidth(coreWidth)
                                         : part->sizeHint().height();
    };
    int core = heightAt(_rail) + coreSpacing + _scene->minimumHeightFor(coreWidth) + coreBottom;
    // isHidden() tells what apply() asked for even before the window is shown, when isVisible()
    // would still be false.
    if (!_history->isHidden())
        core += _history->height() + coreSpacing;
    // In the wide layout the players stand beside the core and add no height; the compact strip
    // above it adds 86 + 10.
    const int needed = _compact ? stripHeight + stripGap + core : core;
    // Setting the minimum can resize the body and lead back here through the event filter; an
    // unchanged height ends that round.
    if (needed == _content->minimumHeight())
        return;
    _content->setMinimumHeight(needed);
    // A lower minimum lets the body shrink back to the window only when the
    // scroll area measures it again.
    QCoreApplication::postEvent(_scroll, new QEvent(QEvent::LayoutRequest));
}

void ColorClashTableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

bool ColorClashTableView::eventFilter(QObject *watched, QEvent *event)
{
    // The body's width, less a scroll bar while one shows, decides the rows
    // of the bars and so the height the body needs.
    if (watched == _content && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent *>(event)->oldSize().width() != _content->width())
        fitHeight();
    // The event is watched, not consumed, so the body still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel
