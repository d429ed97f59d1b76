/*
 * Shows the hand as items in a graphics scene and turns mouse input into selection requests.
 * apply() stores the model and layoutCards() places the items, recording each card's rectangle in
 * the registry. The mouse handlers test points against those rectangles, not against the items. A
 * press arms the drag selector, moves feed it, and the release ends the drag or counts as a tap.
 * The view never edits the selection itself: requests leave through the callbacks, and the outcome
 * arrives with the next apply().
 */
#include "presentation/games/guandan/guandan_hand_view.h"

#include "presentation/games/guandan/guandan_card_item.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace table = guandan_table;

// A build is beginBuild(), keyFor() for each card, then endBuild(). Only the marks are cleared
// here, so the known order survives into the new build.
void GuandanDragSelectRegistry::beginBuild()
{
    _registered.clear();
}

QString GuandanDragSelectRegistry::keyFor(const GuandanCard &card, const QRectF &rect)
{
    const QString id = card.id();
    _registered.insert(id);
    _cards.insert(id, card);
    _rects.insert(id, rect);
    // A card already known keeps its place in the order; a new one goes to the end.
    if (!_order.contains(id))
        _order.append(id);
    return u"guandan-drag-card-"_s + id;
}

// Forgets the cards this build did not register: after A, B, C, a build with only A and C drops B
// from the order, the cards and the rectangles.
void GuandanDragSelectRegistry::endBuild()
{
    _order.removeIf([this](const QString &id) { return !_registered.contains(id); });
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (_registered.contains(it.key())) {
            ++it;
        } else {
            // The rectangle goes first, because erasing the card invalidates the iterator that
            // holds its key.
            _rects.remove(it.key());
            it = _cards.erase(it);
        }
    }
}

std::optional<GuandanCard> GuandanDragSelectRegistry::cardAt(QPointF point) const
{
    std::optional<GuandanCard> hit;
    for (const QString &id : _order) {
        const QRectF r = _rects.value(id);
        // Left and top edges count, right and bottom do not, so cards that merely touch never
        // share a point. Where rectangles overlap, the last match in the order wins.
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() &&
            point.y() < r.bottom())
            hit = _cards.value(id);
    }
    return hit;
}

void GuandanDragSelector::pointerDown(QPointF point)
{
    _origin = point;
    _target.reset();
    _dragging = false;
    _visited.clear();
}

// Movement shorter than the threshold is ignored, which leaves room for a slightly shaky tap.
// Without a preceding pointerDown() there is no origin and nothing happens.
void GuandanDragSelector::pointerMove(QPointF point, const GuandanDragSelectRegistry &registry)
{
    if (!_origin)
        return;
    if (!_dragging) {
        if (QLineF(*_origin, point).length() < table::dragThreshold)
            return;
        _dragging = true;
        // The card under the press is handled before the current point, so it takes part in the
        // drag and, if there is one, decides the drag's direction.
        handle(*_origin, registry);
    }
    handle(point, registry);
}

void GuandanDragSelector::pointerUp()
{
    _origin.reset();
    _target.reset();
    _dragging = false;
    _visited.clear();
}

void GuandanDragSelector::handle(QPointF point, const GuandanDragSelectRegistry &registry)
{
    const std::optional<GuandanCard> card = registry.cardAt(point);
    // Each card is handled once per drag, so moving back over it does not flip it again.
    if (!card || _visited.contains(card->id()))
        return;
    _visited.insert(card->id());
    const bool selected = isSelected && isSelected(*card);
    // The first card sets the target for the whole drag. Starting on a selected card gives false:
    // later selected cards are deselected, and unselected ones are left as they are.
    if (!_target)
        _target = !selected;
    if (selected != *_target && setSelected)
        setSelected(*card, *_target);
}

GuandanHandView::GuandanHandView(QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(u"guandan-hand"_s);
    _scene = new QGraphicsScene(this);
    setScene(_scene);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(u"background: transparent"_s);
    viewport()->setAutoFillBackground(false);
    // Keeps the scene's origin at the top left; by default a scene smaller than the view would be
    // centred.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setRenderHint(QPainter::SmoothPixmapTransform);
    // Reads the model at the time of the question, so a drag sees the selection of the latest
    // apply().
    _drag.isSelected = [this](const GuandanCard &card) {
        return _model.selected.contains(card.id());
    };
    _drag.setSelected = [this](const GuandanCard &card, bool selected) {
        if (_callbacks.setCardSelected)
            _callbacks.setCardSelected(card, selected);
    };
}

GuandanHandView::~GuandanHandView() = default;

void GuandanHandView::apply(const Model &model)
{
    _model = model;
    layoutCards();
}

void GuandanHandView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // The viewport's resizes arrive here too; only the view's own box moves
    // the cards.
    if (contentsRect().size() != _laidOutFor)
        layoutCards();
}

void GuandanHandView::layoutCards()
{
    const qreal dpr = devicePixelRatioF();
    // Measured on the view's own box, never on the viewport: the scroll bar
    // this layout switches shrinks the viewport, and a layout that followed
    // it could undo its own decision and start again, without end.
    _laidOutFor = contentsRect().size();
    const qreal w = _laidOutFor.width();
    qreal h = _laidOutFor.height();
    const qreal screenWidth = _model.screenWidth > 0 ? _model.screenWidth : w;
    QList<table::PlacedCard> placed;
    bool scrolls = false;
    if (_model.arrangement == Arrangement::overlappingRow) {
        placed = table::groupedHandRow(_model.hand, _model.levelRank, _model.selected, h, w,
                                       table::clampTo(screenWidth / 14.5, 52, 70));
    } else {
        placed = table::groupedHandScroll(_model.hand, _model.levelRank, _model.selected, h,
                                          screenWidth);
        // A row too wide for the full height keeps the scroll bar and makes
        // room for it, even where the smaller cards would then fit.
        scrolls = !placed.isEmpty() && placed.last().rect.right() + 2 > w + 1;
        // The test allows one pixel of slack. In a view 600 wide, a last card ending at 598 gives
        // 600 against 601 and fits, while one ending at 600 gives 602 and scrolls. The second
        // layout then uses the height left above the scroll bar.
        if (scrolls) {
            h = std::max(0.0, h - horizontalScrollBar()->sizeHint().height());
            placed = table::groupedHandScroll(_model.hand, _model.levelRank, _model.selected, h,
                                              screenWidth);
        }
    }

    _registry.beginBuild();
    QSet<QString> kept;
    qreal z = 0;
    qreal right = w;
    for (const table::PlacedCard &p : placed) {
        const QString id = p.card.id();
        kept.insert(id);
        // Items are reused by card id, so a card that stays in the hand keeps its item from one
        // layout to the next.
        GuandanCardItem *item = _items.value(id);
        if (!item) {
            item = new GuandanCardItem(p.card);
            _scene->addItem(item);
            _items.insert(id, item);
        }
        item->setLook(p.rect.size(), dpr, p.selected, p.rect.topLeft());
        // Rising z values put each later card over the one before it.
        item->setZValue(z++);
        item->setData(0, _registry.keyFor(p.card, p.rect));
        // The scene is at least as wide as the view and reaches two pixels past the furthest card.
        right = std::max(right, p.rect.right() + 2);
    }
    _registry.endBuild();
    for (auto it = _items.begin(); it != _items.end();) {
        if (kept.contains(it.key())) {
            ++it;
        } else {
            // Deleting an item also takes it out of the scene.
            delete it.value();
            it = _items.erase(it);
        }
    }

    // Backs only for a hand this device does not see.
    const QList<QRectF> backs =
        _model.hand.isEmpty() && _model.arrangement == Arrangement::overlappingRow
            ? table::cardBacksRow(_model.cardsLeft, h, w, screenWidth)
            : QList<QRectF>();
    // The backs are matched by number alone: surplus ones are deleted here, missing ones are
    // appended below. As soon as the hand has cards the wanted list is empty and all backs go.
    while (_backs.size() > backs.size())
        delete _backs.takeLast();
    for (int i = 0; i < backs.size(); ++i) {
        if (i == _backs.size()) {
            _backs.append(new GuandanCardItem(std::nullopt));
            _scene->addItem(_backs.last());
        }
        _backs[i]->setLook(backs.at(i).size(), dpr, false, backs.at(i).topLeft());
        _backs[i]->setZValue(i);
    }
    // Set explicitly, because a scene rectangle left to Qt grows with its items but never shrinks.
    _scene->setSceneRect(0, 0, right, h);
    setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

std::optional<QRect> GuandanHandView::cardRect(const QString &cardId) const
{
    // Where the card rests once any selection move has ended.
    const std::optional<QRectF> rect = _registry.rectOf(cardId);
    if (!rect)
        return std::nullopt;
    // The result is in viewport coordinates, so it is valid only for the current scroll position.
    return mapFromScene(*rect).boundingRect();
}

void GuandanHandView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = mapToScene(event->position().toPoint());
    _drag.pointerDown(at);
    const auto card = _registry.cardAt(at);
    // The id is kept for the release, which counts as a tap only on the same card.
    _pressedId = card ? std::optional<QString>(card->id()) : std::nullopt;
    event->accept();
}

void GuandanHandView::mouseMoveEvent(QMouseEvent *event)
{
    _drag.pointerMove(mapToScene(event->position().toPoint()), _registry);
    event->accept();
}

void GuandanHandView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Must be read before pointerUp(), which resets it; otherwise a drag ending on its first card
    // would also toggle that card.
    const bool dragged = _drag.isDragging();
    _drag.pointerUp();
    // A press and release on the same card without a drag is a tap.
    const auto card = _registry.cardAt(mapToScene(event->position().toPoint()));
    if (!dragged && card && _pressedId == card->id() && _callbacks.toggleCard)
        _callbacks.toggleCard(*card);
    _pressedId.reset();
    event->accept();
}

// The lambdas hold a reference to the actions, so the actions object must outlive the returned
// callbacks. Functions set on it later are picked up, and empty ones are skipped.
GuandanHandView::Callbacks handCallbacksFor(const GuandanSurfaceActions &actions)
{
    return {[&actions](const GuandanCard &card) {
                if (actions.toggleCard)
                    actions.toggleCard(card);
            },
            [&actions](const GuandanCard &card, bool selected) {
                if (actions.setCardSelected)
                    actions.setCardSelected(card, selected);
            }};
}

} // namespace vantrel
