/*
 * Paints a single scene kept in `_scene` and turns mouse and key input on its hotspots into
 * actionTriggered(). refresh() rebuilds that scene for the current width and then settles what
 * depends on it: the focused action, the focus policy, the animation timer and the geometry. It
 * runs on every resize. Hover, press and focus are action numbers with -1 for none. Painting and
 * input read the kept scene, while height queries build one of their own.
 */
#include "presentation/kit/scene_widget.h"

#include "presentation/kit/focus_outline.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace vantrel {

SceneWidget::SceneWidget(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    followFocusInput();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth() only when the size policy announces it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _animation.setInterval(33);
    connect(&_animation, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    _clock.start();
}

void SceneWidget::refresh()
{
    _scene = buildScene(std::max(1, width()));
    const auto order = _scene.focusOrder();
    // The new scene may no longer offer the focused action, and Enter must not go on pointing at
    // it.
    if (std::find(order.begin(), order.end(), _focused) == order.end())
        _focused = -1;
    // With nothing to focus, Tab passes the widget by.
    setFocusPolicy(order.empty() ? Qt::NoFocus : Qt::StrongFocus);
    if (_scene.isAnimated())
        _animation.start();
    else
        _animation.stop();
    updateGeometry();
    update();
}

void SceneWidget::triggerAction(int action)
{
    const SceneHotspot *spot = _scene.hotspot(action);
    if (spot && spot->enabled)
        Q_EMIT actionTriggered(action);
}

int SceneWidget::visibleFocusAction() const
{
    // Only the drawing is told -1 while the outline is hidden; the stored action stays, so the
    // keyboard goes on from it.
    return showsFocusOutline(this) ? _focused : -1;
}

int SceneWidget::heightForWidth(int width) const
{
    // Builds a scene just to measure it and leaves `_scene` alone, since a layout may ask about
    // widths other than the current one.
    return int(std::ceil(buildScene(std::max(1, width)).size.height()));
}

QSize SceneWidget::sizeHint() const
{
    // A width of 0 or 1 says nothing about the room to come, so 320 is used in its place.
    const int w = width() > 1 ? width() : 320;
    return QSize(w, heightForWidth(w));
}

void SceneWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SceneInteraction interaction;
    interaction.hovered = _hovered;
    interaction.pressed = _pressed;
    interaction.focused = visibleFocusAction();
    interaction.animationPhase = qreal(_clock.elapsed() % 1200) / 1200;
    _scene.paint(painter, interaction);
}

void SceneWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void SceneWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const SceneHotspot *spot = _scene.hotspotAt(event->position());
    _pressed = spot && spot->enabled ? spot->action : -1;
    // Focus follows the click, quietly: Tab goes on from the pressed button.
    if (spot && spot->enabled && spot->focusable)
        _focused = spot->action;
    update();
}

void SceneWidget::mouseMoveEvent(QMouseEvent *event)
{
    const SceneHotspot *spot = _scene.hotspotAt(event->position());
    const int hovered = spot && spot->enabled ? spot->action : -1;
    setCursor(spot && spot->enabled && spot->link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Moves within one hotspot cause no repaint.
    if (hovered != _hovered) {
        _hovered = hovered;
        update();
    }
}

void SceneWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The press ends here whatever follows, so a release away from the pressed hotspot cancels the
    // click.
    const int pressed = std::exchange(_pressed, -1);
    update();
    if (event->button() != Qt::LeftButton || pressed < 0)
        return;
    const SceneHotspot *spot = _scene.hotspotAt(event->position());
    if (spot && spot->action == pressed && spot->enabled)
        Q_EMIT actionTriggered(pressed);
}

void SceneWidget::leaveEvent(QEvent *event)
{
    _hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void SceneWidget::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        _focused >= 0) {
        triggerAction(_focused);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SceneWidget::focusNextPrevChild(bool next)
{
    const auto order = _scene.focusOrder();
    const auto at = std::find(order.begin(), order.end(), _focused);
    // With the order 3, 5, 7, Tab from 5 goes to 7 and from 7 out of the widget; Shift+Tab from 3
    // leaves it the other way. With no focused action the focus leaves at once.
    if (hasFocus() && at != order.end()) {
        if (next && at + 1 != order.end()) {
            _focused = *(at + 1);
            update();
            return true;
        }
        if (!next && at != order.begin()) {
            _focused = *(at - 1);
            update();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void SceneWidget::focusInEvent(QFocusEvent *event)
{
    const auto order = _scene.focusOrder();
    const Qt::FocusReason reason = event->reason();
    // Shift+Tab enters at the last action and Tab at the first. Other reasons, such as a click or
    // a window becoming active, keep an action that is already focused.
    if (!order.empty() &&
        (_focused < 0 || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        _focused = reason == Qt::BacktabFocusReason ? order.back() : order.front();
    update();
    QWidget::focusInEvent(event);
}

void SceneWidget::focusOutEvent(QFocusEvent *event)
{
    // Leaving by Tab forgets the position; after a switch to another window it is kept, so the
    // user returns to the same action.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        _focused = -1;
    update();
    QWidget::focusOutEvent(event);
}

bool SceneWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const SceneHotspot *spot = _scene.hotspotAt(help->pos());
        if (spot && !spot->tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), plainToolTip(spot->tooltip), this,
                               spot->rect.toAlignedRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace vantrel
