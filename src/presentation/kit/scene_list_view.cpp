/*
 * Draws list rows as scenes and turns input on their hotspots into signals. The delegate supplies
 * a row's scene for a width, which by default gives both its height and its picture. The view
 * holds hover, press and focus as a row plus an action number, with -1 for none, and hands them to
 * painting through interactionFor(). Mouse events find their hotspot through hitAt(), and a press
 * on a button becomes an action only if the release lands on the same one. The animation timer
 * keeps running only while painting keeps reporting animated rows.
 */
#include "presentation/kit/scene_list_view.h"

#include "presentation/kit/focus_outline.h"
#include "presentation/kit/selectable_text.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace vantrel {

namespace {

constexpr int kLongPressMs = 500;
// How far the pointer may stray, across and down added together, before a long press is called
// off.
constexpr int kPressSlop = 8;
constexpr int kAnimationPeriodMs = 1200;

} // namespace

SceneItemDelegate::SceneItemDelegate(SceneListView *view) : QAbstractItemDelegate(view), _view(view)
{
}

int SceneItemDelegate::height(const QModelIndex &index, int width) const
{
    // Rounded up so that a fractional height is not cut off at the bottom: 40.2 becomes 41.
    return int(std::ceil(scene(index, width)->size.height()));
}

QColor SceneItemDelegate::textBackground(const QModelIndex &) const
{
    // An invalid colour names no background; a subclass overrides this to give one.
    return QColor();
}

void SceneItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const auto rowScene = scene(index, option.rect.width());
    painter->save();
    // The scene paints from its own origin, so the painter is moved to the row's corner, and
    // clipped first so that nothing spills onto neighbouring rows.
    painter->setClipRect(option.rect);
    painter->translate(option.rect.topLeft());
    const SceneInteraction interaction = _view->interactionFor(index);
    rowScene->paint(*painter, interaction);
    // Reported again on each paint: animate() empties the list at every tick, so a row stays
    // animated only as long as it is still being painted.
    if (rowScene->isAnimated())
        _view->noteAnimated(index);
    // The row as a whole is outlined only while none of its actions has the focus; a focused
    // action reaches the scene through `interaction` instead.
    if (_view->showsRowFocus() && _view->currentIndex() == index && interaction.focused < 0) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Theme::brand(), 2));
        painter->setBrush(Qt::NoBrush);
        // Without a focus rectangle from the scene the ring goes 2 units inside the row, so that
        // its 2-unit pen is not clipped.
        const QRectF ring = rowScene->focusRect.isValid()
                                ? rowScene->focusRect.adjusted(-3, -3, 3, 3)
                                : QRectF(2, 2, option.rect.width() - 4, option.rect.height() - 4);
        painter->drawRoundedRect(ring, Theme::bubbleRadius + 2, Theme::bubbleRadius + 2);
    }
    painter->restore();
}

QSize SceneItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The width comes from the view and not from the option, so that heights are measured for
    // rowWidth() whatever the layout passes in.
    const int width = _view->rowWidth();
    return QSize(width, height(index, width));
}

QWidget *SceneItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const auto rowScene = scene(index, option.rect.width());
    // The model index alone cannot say which text of the row was pressed; the view stores that
    // action before it calls edit().
    const SceneHotspot *spot = rowScene->hotspot(_view->editingAction());
    if (!spot || !spot->selectableText)
        return nullptr;
    auto *editor =
        new SelectableText(*spot->selectableText, spot->textColor, textBackground(index), parent);
    // This method is const while the closeEditor signal is not, hence the cast.
    connect(editor, &SelectableText::finished, this,
            [this, editor] { Q_EMIT const_cast<SceneItemDelegate *>(this)->closeEditor(editor); });
    return editor;
}

void SceneItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    const auto rowScene = scene(index, option.rect.width());
    // Hotspots are in row coordinates and the editor is placed in the viewport, so the rectangle
    // is shifted by the row's corner.
    if (const SceneHotspot *spot = rowScene->hotspot(_view->editingAction()))
        editor->setGeometry(spot->rect.toAlignedRect().translated(option.rect.topLeft()));
}

void SceneItemDelegate::rowsResized()
{
    // Rows are measured again on the next layout.
    Q_EMIT sizeHintChanged(QModelIndex());
}

SceneListView::SceneListView(QWidget *parent) : QListView(parent)
{
    // Without tracking, moves arrive only while a button is held and hovering would go unnoticed.
    setMouseTracking(true);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setUniformItemSizes(false);
    setResizeMode(Adjust);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(24);
    _longPress.setSingleShot(true);
    _longPress.setInterval(kLongPressMs);
    connect(&_longPress, &QTimer::timeout, this, [this] {
        if (!_pressIndex.isValid())
            return;
        // The press is forgotten before the signal goes out, so the release that ends a long press
        // does not trigger the action as well.
        const QModelIndex index = _pressIndex;
        _pressIndex = QPersistentModelIndex();
        _pressAction = -1;
        _pressIsSlider = false;
        update(index);
        Q_EMIT menuRequested(index, viewport()->mapToGlobal(_pressPosition));
    });
    _animation.setInterval(33);
    connect(&_animation, &QTimer::timeout, this, &SceneListView::animate);
    _clock.start();
}

void SceneListView::setSceneDelegate(SceneItemDelegate *delegate)
{
    // Kept beside the base class's own pointer, since scene() and height() exist only on
    // SceneItemDelegate.
    _delegate = delegate;
    setItemDelegate(delegate);
}

int SceneListView::rowWidth() const
{
    // Measured as if the scroll bar were shown, so that it appearing or
    // leaving never changes the rows' heights.
    const int bar = verticalScrollBar()->isVisible() ? 0 : verticalScrollBar()->sizeHint().width();
    return std::max(1, viewport()->width() - bar);
}

int SceneListView::rowsHeight(int width, int limit) const
{
    int height = 0;
    if (!_delegate || !model())
        return height;
    // A row is added whole, so the sum can pass `limit`: rows of 40 with a limit of 100 give 120.
    for (int row = 0; row < model()->rowCount() && height < limit; ++row)
        height += _delegate->height(model()->index(row, 0), width);
    return height;
}

SceneInteraction SceneListView::interactionFor(const QModelIndex &index) const
{
    SceneInteraction interaction;
    if (index == _hoverIndex)
        interaction.hovered = _hoverAction;
    if (index == _pressIndex)
        interaction.pressed = _pressAction;
    if (showsRowFocus() && index == currentIndex())
        interaction.focused = _focusedAction;
    // One clock serves all rows, which keeps their animations in step.
    interaction.animationPhase = qreal(_clock.elapsed() % kAnimationPeriodMs) / kAnimationPeriodMs;
    return interaction;
}

void SceneListView::triggerAction(const QModelIndex &index, int action)
{
    if (!_delegate || !index.isValid())
        return;
    const SceneHotspot *spot = _delegate->scene(index, rowWidth())->hotspot(action);
    if (spot && spot->enabled)
        Q_EMIT actionTriggered(index, action);
}

QRect SceneListView::actionRect(const QModelIndex &index, int action) const
{
    if (!_delegate || !index.isValid())
        return {};
    const QRect row = visualRect(index);
    // The scene is held while its hotspot is read: a delegate need not keep it.
    const auto scene = _delegate->scene(index, row.width());
    const SceneHotspot *spot = scene->hotspot(action);
    return spot ? spot->rect.toAlignedRect().translated(row.topLeft()) : QRect();
}

void SceneListView::noteAnimated(const QModelIndex &index) const
{
    if (!_animatedRows.contains(index))
        _animatedRows.append(index);
    // Painting reaches this through const methods, so the timer needs a cast and the row list is
    // mutable.
    if (!_animation.isActive())
        const_cast<QTimer &>(_animation).start();
}

void SceneListView::animate()
{
    // Taking the rows out leaves the list empty for the paints that the updates below cause. A
    // tick that finds it empty means no animated row was painted since the last one, for example
    // because it scrolled out of view, and the timer stops until noteAnimated() starts it again.
    const auto rows = std::exchange(_animatedRows, {});
    if (rows.isEmpty()) {
        _animation.stop();
        return;
    }
    for (const QPersistentModelIndex &row : rows) {
        // The row may have been removed from the model since it was painted.
        if (row.isValid())
            update(row);
    }
}

SceneListView::Hit SceneListView::hitAt(const QPoint &position) const
{
    Hit hit;
    hit.index = indexAt(position);
    if (!hit.index.isValid() || !_delegate)
        return hit;
    const QRect row = visualRect(hit.index);
    // The hit holds on to the scene because `spot` points into it.
    hit.scene = _delegate->scene(hit.index, row.width());
    hit.local = QPointF(position - row.topLeft());
    hit.spot = hit.scene->hotspotAt(hit.local);
    return hit;
}

void SceneListView::setHover(const QModelIndex &index, int action)
{
    if (index == _hoverIndex && action == _hoverAction)
        return;
    // Copied before the overwrite, so that both the row losing the hover and the one gaining it
    // are repainted.
    const QModelIndex previous = _hoverIndex;
    _hoverIndex = index;
    _hoverAction = action;
    if (previous.isValid())
        update(previous);
    if (index.isValid())
        update(index);
}

void SceneListView::reportSlider(const Hit &hit)
{
    if (!hit.spot)
        return;
    const QRectF rect = hit.spot->rect;
    // The clamp holds the fraction at the ends when a drag goes past the slider: x = 250 on a
    // slider from 50 to 150 gives 2.0, reported as 1.0.
    const qreal fraction = std::clamp((hit.local.x() - rect.left()) / rect.width(), 0.0, 1.0);
    Q_EMIT sliderMoved(hit.index, hit.spot->action, fraction);
}

void SceneListView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons stop here and never start a press; the menu for a secondary click comes from
    // contextMenuEvent().
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QPoint position = event->position().toPoint();
    const Hit hit = hitAt(position);
    if (!hit.index.isValid()) {
        QListView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // NoUpdate moves the current row and leaves the selection model's selection alone.
    if (currentIndex() != hit.index)
        selectionModel()->setCurrentIndex(hit.index, QItemSelectionModel::NoUpdate);
    _pressPosition = position;
    _pressIndex = hit.index;
    _pressAction = -1;
    _pressIsSlider = false;
    // Started before the hotspot is looked at, so pressing a bare part of the row or a disabled
    // hotspot can also grow into a long press.
    _longPress.start();
    if (hit.spot && hit.spot->enabled) {
        if (hit.spot->selectableText) {
            // Selectable text takes over the mouse, so neither a long press nor a pending action
            // may remain behind the editor.
            _longPress.stop();
            _pressIndex = QPersistentModelIndex();
            _editingAction = hit.spot->action;
            // AllEditTriggers forces the editor open although the view's own triggers are off. The
            // editing action has to be set by now, because edit() leads to createEditor(), which
            // reads it.
            edit(hit.index, AllEditTriggers, event);
            return;
        }
        _pressAction = hit.spot->action;
        if (hit.spot->slider) {
            _pressIsSlider = true;
            reportSlider(hit);
        }
    }
    update(hit.index);
}

void SceneListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    // Moving 5 across and 4 down makes 9, more than the slop of 8, and ends the long press.
    if (_longPress.isActive() && (position - _pressPosition).manhattanLength() > kPressSlop)
        _longPress.stop();
    const Hit hit = hitAt(position);
    if (_pressIsSlider && _pressIndex.isValid() && (event->buttons() & Qt::LeftButton)) {
        // A drag stays with the pressed slider even when the pointer leaves its hotspot or its
        // row, so the position is worked out against the pressed row and not the one under the
        // pointer.
        const QRect row = visualRect(_pressIndex);
        const auto rowScene = _delegate->scene(_pressIndex, row.width());
        Hit drag{_pressIndex, rowScene->hotspot(_pressAction), rowScene,
                 QPointF(position - row.topLeft())};
        reportSlider(drag);
        return;
    }
    setHover(hit.index, hit.spot && hit.spot->enabled ? hit.spot->action : -1);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (hit.spot && hit.spot->enabled) {
        if (hit.spot->selectableText)
            shape = Qt::IBeamCursor;
        else if (hit.spot->link)
            shape = Qt::PointingHandCursor;
    }
    viewport()->setCursor(shape);
}

void SceneListView::mouseReleaseEvent(QMouseEvent *event)
{
    _longPress.stop();
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex pressed = _pressIndex;
    const int action = _pressAction;
    const bool slider = _pressIsSlider;
    // Cleared on every left release, wherever it lands, so that no row is left looking pressed.
    _pressIndex = QPersistentModelIndex();
    _pressAction = -1;
    _pressIsSlider = false;
    if (pressed.isValid())
        update(pressed);
    // A slider has already reported its value on press and move, so its release triggers nothing.
    if (slider || action < 0)
        return;
    const Hit hit = hitAt(event->position().toPoint());
    if (hit.index == pressed && hit.spot && hit.spot->action == action && hit.spot->enabled)
        Q_EMIT actionTriggered(pressed, action);
}

void SceneListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick pair arrives as a double click; handling it as a plain press
    // lets fast clicking trigger the action each time.
    mousePressEvent(event);
}

void SceneListView::leaveEvent(QEvent *event)
{
    setHover(QModelIndex(), -1);
    QListView::leaveEvent(event);
}

void SceneListView::contextMenuEvent(QContextMenuEvent *event)
{
    QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    // A request from the keyboard has no pointer position to go by, so the menu is asked for at
    // the centre of the current row.
    if (event->reason() != QContextMenuEvent::Mouse) {
        Q_EMIT menuRequested(index, viewport()->mapToGlobal(visualRect(index).center()));
        return;
    }
    if (currentIndex() != index)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    Q_EMIT menuRequested(index, event->globalPos());
}

void SceneListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey && current.isValid()) {
        Q_EMIT menuRequested(current, viewport()->mapToGlobal(visualRect(current).center()));
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        current.isValid()) {
        if (_focusedAction >= 0)
            triggerAction(current, _focusedAction);
        // The key is used up even when no action has the focus, so the base class does not act on
        // it.
        return;
    }
    QListView::keyPressEvent(event);
}

bool SceneListView::moveFocus(bool next)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !_delegate)
        return false;
    const std::vector<int> order = _delegate->scene(current, rowWidth())->focusOrder();
    if (order.empty())
        return false;
    // With the order 3, 5, 7 and nothing focused, Tab gives 3, 5 and 7 in turn and then false,
    // which lets the focus leave the list. Shift+Tab from 3 gives -1, the row itself, and false
    // after that.
    const auto at = std::find(order.begin(), order.end(), _focusedAction);
    if (next) {
        if (at == order.end())
            _focusedAction = order.front();
        else if (at + 1 != order.end())
            _focusedAction = *(at + 1);
        else
            return false;
    } else {
        if (at == order.end())
            return false;
        _focusedAction = at == order.begin() ? -1 : *(at - 1);
    }
    update(current);
    return true;
}

bool SceneListView::showsRowFocus() const
{
    return showsFocusOutline(this);
}

bool SceneListView::focusNextPrevChild(bool next)
{
    if (hasFocus() && moveFocus(next))
        return true;
    // Forgotten as the focus moves on, so that coming back starts at the row and not at one of its
    // buttons.
    _focusedAction = -1;
    return QListView::focusNextPrevChild(next);
}

void SceneListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Action numbers belong to one row's scene, so a focused action is not carried over to another
    // row.
    _focusedAction = -1;
    QListView::currentChanged(current, previous);
    if (previous.isValid())
        update(previous);
    if (current.isValid())
        update(current);
}

void SceneListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    const int width = rowWidth();
    // A layout measures the rows again, so it is asked for only when their width changes and not
    // when the list just grows taller or shorter.
    if (width != _lastWidth) {
        _lastWidth = width;
        scheduleDelayedItemsLayout();
    }
}

void SceneListView::focusInEvent(QFocusEvent *event)
{
    const bool tabbedIn = event->reason() == Qt::TabFocusReason ||
                          event->reason() == Qt::BacktabFocusReason ||
                          event->reason() == Qt::ShortcutFocusReason;
    // Tabbing in starts at a row in view (the newest one shown, for a
    // timeline); other focus changes leave the current row and the scroll
    // position alone.
    if (tabbedIn && !currentIndex().isValid() && model() && model()->rowCount(rootIndex()) > 0) {
        const QRect area = viewport()->rect();
        QModelIndex start = indexAt(_startAtLastRow ? QPoint(area.center().x(), area.bottom() - 2)
                                                    : QPoint(area.center().x(), area.top() + 2));
        // There may be no row at that point, as when a few rows leave the bottom of the view
        // empty; then the model's first or last row is taken.
        if (!start.isValid()) {
            start = model()->index(_startAtLastRow ? model()->rowCount(rootIndex()) - 1 : 0, 0,
                                   rootIndex());
        }
        selectionModel()->setCurrentIndex(start, QItemSelectionModel::NoUpdate);
    }
    QListView::focusInEvent(event);
    if (currentIndex().isValid())
        update(currentIndex());
}

void SceneListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    // The outline depends on the focus, so the current row has to be drawn again without it.
    if (currentIndex().isValid())
        update(currentIndex());
}

bool SceneListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitAt(help->pos());
        if (hit.spot && !hit.spot->tooltip.isEmpty()) {
            const QRect row = visualRect(hit.index);
            // Given the hotspot's rectangle, Qt hides the tooltip as soon as the pointer leaves
            // it.
            QToolTip::showText(help->globalPos(), plainToolTip(hit.spot->tooltip), viewport(),
                               hit.spot->rect.toAlignedRect().translated(row.topLeft()));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace vantrel
