/*
 * Picks one window for the current call and keeps it placed inside this layer. apply() stores the
 * model, forgets what belonged to an earlier call, chooses the form, drops windows of other forms
 * and fills the chosen one; layoutWindows() then sets its geometry and the mask. Layer resizes,
 * drags and newly stored panel sizes end in layoutWindows() too, which reads the same stored
 * model. The panel lives as long as the layer and is only hidden, while the mini window and the
 * bar are created on demand. Panel drags come through the event filter, mini window drags through
 * its callback.
 */
#include "presentation/dashboard/calls/call_session_overlay.h"

#include "presentation/dashboard/calls/call_panel_surface.h"

#include <QMouseEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// A form that is no longer chosen goes at once from the screen, and from
// memory once the event that led here is over.
void discard(QWidget *form)
{
    form->hide();
    form->deleteLater();
}

} // namespace

CallSessionOverlay::CallSessionOverlay(CallClock clock, QWidget *parent)
    : QWidget(parent),
      _clock(clock ? std::move(clock) : CallClock([] { return QDateTime::currentDateTime(); })),
      _panel(new CallPanelSurface(this))
{
    setObjectName(u"call-session-overlay"_s);
    _panel->hide();
    // Lets eventFilter() drag the panel by the mouse events that reach it, including those its
    // children leave unaccepted.
    _panel->installEventFilter(this);
    hide();
}

void CallSessionOverlay::apply(const Model &model, const CallWindowActions &actions)
{
    // The outer optional of _lastCallId is empty until the first apply(), the inner one when there
    // was no call. Going from call "a" to no call already resets the place, so a later call "a"
    // starts at the default again.
    const std::optional<QString> callId =
        model.state.call ? std::optional<QString>(model.state.call->callId) : std::nullopt;
    // Another call starts at the default place with the estimated size.
    if (_lastCallId && *_lastCallId != callId) {
        _panelOffset.reset();
        _panelSize.reset();
    }
    _lastCallId = callId;
    _model = model;
    _actions = actions;
    _form = chooseCallWindow(model.state.call, model.isMinimized, model.keyboardInset > 0);

    if (_form != CallWindowForm::miniWindow && _mini) {
        discard(_mini);
        // Cleared by hand: until the deferred deletion runs the pointer would stay set, and the
        // next apply() could fill a window that is about to go.
        _mini = nullptr;
        _miniOffset.reset();
    }
    if (_form != CallWindowForm::compactBar && _bar) {
        discard(_bar);
        _bar = nullptr;
    }
    _panel->setVisible(_form == CallWindowForm::panel);

    if (_form == CallWindowForm::none) {
        hide();
        return;
    }
    // Relies on chooseCallWindow() giving a form other than none only when there is a call.
    const LanCallSession &call = *model.state.call;
    const TransferStrings strings(model.language);
    switch (_form) {
    case CallWindowForm::panel:
        _panel->apply({.statusText = callStatusText(strings, call),
                       .isVideo = call.kind == LanCallKind::video,
                       .isIncomingRinging = call.isIncomingRinging(),
                       .hasFailed = call.status == LanCallStatus::failed,
                       .media = model.state.media,
                       .statusMessage = model.state.statusMessage,
                       .flags = model.state.flags,
                       .language = model.language},
                      actions);
        break;
    case CallWindowForm::miniWindow:
        if (!_mini) {
            _mini = new FloatingCallMiniWindow(_clock, this);
            _mini->setOnDrag([this](QPointF delta) { dragMiniWindow(delta); });
            _mini->show();
        }
        _mini->apply({call, model.state.media, model.language}, actions);
        break;
    case CallWindowForm::compactBar:
        if (!_bar) {
            _bar = new CompactCallMiniBar(_clock, this);
            _bar->show();
        }
        _bar->apply({call, model.state.media, model.state.flags, model.language}, actions);
        break;
    case CallWindowForm::none:
        break;
    }
    show();
    raise();
    layoutWindows();
}

// The clamped result is not written back: when the layer shrinks and grows again, the panel
// returns to the corner it was dragged to. Until a size is measured, the estimate for the kind of
// call stands in for the height.
QPointF CallSessionOverlay::panelCorner(qreal width) const
{
    const LanCallKind kind = _model.state.call ? _model.state.call->kind : LanCallKind::audio;
    const qreal height = _panelSize ? _panelSize->height() : estimatedCallPanelHeight(kind);
    const QSizeF layer = size();
    return clampCallWindowOffset(
        _panelOffset.value_or(defaultCallPanelOffset(layer, _model.insets, width)),
        QSizeF(width, height), layer, _model.insets);
}

void CallSessionOverlay::layoutWindows()
{
    // Becomes the layer's mask. An empty region would take the mask off and let the layer catch
    // input everywhere, hence the single pixel at the end.
    QRect shown;
    const QSizeF layer = size();
    switch (_form) {
    case CallWindowForm::panel: {
        const qreal width = callPanelWidth(_model.state.call->kind, layer.width(), _model.insets);
        const QPointF corner = panelCorner(width);
        const int w = int(width);
        // The height follows from the truncated width, with the minimum size hint as a floor: 150
        // against a minimum of 170 gives 170.
        const int h =
            _panel->hasHeightForWidth() ? _panel->heightForWidth(w) : _panel->sizeHint().height();
        shown = QRect(corner.toPoint(), QSize(w, std::max(h, _panel->minimumSizeHint().height())));
        _panel->setGeometry(shown);
        // Several layouts before the event loop runs again share one measurement.
        if (!_measureQueued) {
            _measureQueued = true;
            QTimer::singleShot(0, this, [this] { measurePanelAfterLayout(); });
        }
        break;
    }
    case CallWindowForm::miniWindow: {
        const QPointF corner = clampCallWindowOffset(
            _miniOffset.value_or(defaultMiniWindowOffset(layer, _model.insets)),
            call_window::miniWindowSize, layer, _model.insets);
        shown = QRect(corner.toPoint(), call_window::miniWindowSize.toSize());
        _mini->setGeometry(shown);
        break;
    }
    case CallWindowForm::compactBar: {
        const int barHeight = _bar->sizeHint().height();
        shown = compactBarRect(layer, _model.insets, barHeight).toRect();
        _bar->setGeometry(shown);
        break;
    }
    case CallWindowForm::none:
        break;
    }
    // Pointer input reaches the layer only where its window stands.
    setMask(shown.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(shown));
}

void CallSessionOverlay::measurePanelAfterLayout()
{
    // Cleared first, so that the layoutWindows() below can queue another measurement; the chain
    // stops as soon as shouldStoreMeasuredSize() declines. The form may have changed since
    // queueing, hence the checks.
    _measureQueued = false;
    if (_form != CallWindowForm::panel || !isVisible() || _panel->size().isEmpty())
        return;
    const QSizeF measured(_panel->size());
    if (!shouldStoreMeasuredSize(_panelSize, measured))
        return;
    _panelSize = measured;
    ++_measureRelayouts;
    layoutWindows();
}

void CallSessionOverlay::dragPanel(QPointF delta)
{
    const qreal width = callPanelWidth(_model.state.call->kind, size().width(), _model.insets);
    // Starts from the clamped corner, the one on screen, so a drag back from an edge takes effect
    // at once. The model must hold a call, which the form check in eventFilter() stands for.
    const QPointF corner = panelCorner(width);
    const qreal height =
        _panelSize ? _panelSize->height() : estimatedCallPanelHeight(_model.state.call->kind);
    const QSizeF dragged = _panelSize ? QSizeF(_panelSize->width(), height) : QSizeF(width, height);
    _panelOffset = clampCallWindowOffset(corner + delta, dragged, size(), _model.insets);
    layoutWindows();
}

void CallSessionOverlay::dragMiniWindow(QPointF delta)
{
    const QSizeF layer = size();
    const QPointF corner =
        clampCallWindowOffset(_miniOffset.value_or(defaultMiniWindowOffset(layer, _model.insets)),
                              call_window::miniWindowSize, layer, _model.insets);
    // Clamped before it is stored, so travel beyond the edge is not saved up and need not be
    // dragged back.
    _miniOffset =
        clampCallWindowOffset(corner + delta, call_window::miniWindowSize, layer, _model.insets);
    layoutWindows();
}

void CallSessionOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A dragged corner is clamped again to the new size on every layout.
    if (_form != CallWindowForm::none)
        layoutWindows();
}

bool CallSessionOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _panel || _form != CallWindowForm::panel)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // There is no threshold here, unlike in the mini window: the first move already drags.
        // Returning true keeps the event from the panel's own handlers.
        _pressed = true;
        _lastDragAt = mouse->globalPosition();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!_pressed || !(mouse->buttons() & Qt::LeftButton))
            break;
        const QPointF at = mouse->globalPosition();
        const QPointF delta = at - _lastDragAt;
        _lastDragAt = at;
        dragPanel(delta);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (_pressed) {
            _pressed = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel
