/*
 * Keeps the dashboard's call layer in step with the call source, the dashboard's state, the insets
 * and the on-screen keyboard. Change signals are gathered by queueRefresh() into one refresh() on
 * the next turn of the event loop; that builds a snapshot, compares it with the one last applied
 * and touches the overlay only when they differ. The buttons' actions are wrapped so that each
 * asks for another refresh after it ran. useHandlers() connects the other way too, giving the call
 * handlers a factory for the full-screen dialog over the same source.
 */
#include "presentation/dashboard/calls/call_windows.h"

#include "infrastructure/media/lan_call_media_session.h"
#include "presentation/dashboard/calls/call_actions.h"
#include "presentation/dashboard/calls/fullscreen_call_dialog.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vantrel {

CallWindows::CallWindows(TransferDashboard *dashboard, std::shared_ptr<CallWindowSource> source,
                         CallClock clock)
    : QObject(dashboard), _dashboard(dashboard), _source(std::move(source)),
      _overlay(new CallSessionOverlay(std::move(clock))), _keyboardInset([] {
          const QInputMethod *input = QGuiApplication::inputMethod();
          return input && input->isVisible() ? input->keyboardRectangle().height() : 0.0;
      })
{
    // The overlay is created without a parent and handed over here; from then on it is watched
    // through a QPointer, as is the dashboard.
    dashboard->setCallLayer(_overlay);
    connect(_source.get(), &CallWindowSource::changed, this, &CallWindows::queueRefresh);
    // After the dashboard's own update of the same change (language, mark),
    // and never inside the handler of a button the update may remove.
    if (DashboardSource *dashboardSource = dashboard->source())
        connect(dashboardSource, &DashboardSource::changed, this, &CallWindows::queueRefresh);
    if (QInputMethod *input = QGuiApplication::inputMethod())
        connect(input, &QInputMethod::keyboardRectangleChanged, this, &CallWindows::queueRefresh);
    // Shows a call that is already running, without waiting for the first signal.
    refresh();
}

void CallWindows::setActions(CallWindowActions actions)
{
    _actions = std::move(actions);
    _shownActions = refreshingAfter(_actions);
    // Actions are no part of the Shown comparison. Without this reset an unchanged call would make
    // refresh() return early and leave the old handlers on the buttons.
    _shown.reset();
    refresh();
}

void CallWindows::setKeyboardInset(std::function<qreal()> keyboardInset)
{
    _keyboardInset = std::move(keyboardInset);
    refresh();
}

void CallWindows::setInsets(CallLayerInsets insets)
{
    _insets = insets;
    refresh();
}

void CallWindows::queueRefresh()
{
    if (_refreshQueued)
        return;
    _refreshQueued = true;
    // Passing `this` as context drops the timer if this object dies first. The flag is cleared
    // before refresh(), so a change raised while refreshing queues another turn instead of being
    // lost.
    QTimer::singleShot(0, this, [this] {
        _refreshQueued = false;
        refresh();
    });
}

void CallWindows::refresh()
{
    if (!_dashboard || !_overlay)
        return;
    const TransferDashboard::State &state = _dashboard->state();
    CallWindowState call = _source->callState();
    // Worked out while `call` is still whole; it is moved into the overlay's model further down.
    const bool minimized =
        isLanCallWindowMinimized(state.isCallWindowMinimized, state.minimizedCallId, call.call);
    const qreal keyboardInset = _keyboardInset ? _keyboardInset() : 0;
    LanCallMediaSession *media = call.media;
    // The renderers are compared apart from the media session, so a video that appears or goes
    // within the same session still reaches the overlay.
    Shown shown{call.call,
                media,
                media ? media->remoteRenderer() : nullptr,
                media ? media->localRenderer() : nullptr,
                call.statusMessage,
                call.flags,
                minimized,
                state.language,
                _insets,
                keyboardInset};
    if (_shown == shown)
        return;
    // Recorded before apply(), so a refresh() with the same values during that call stops at the
    // comparison above.
    _shown = std::move(shown);
    _overlay->apply({.state = std::move(call),
                     .isMinimized = minimized,
                     .language = state.language,
                     .insets = _insets,
                     .keyboardInset = keyboardInset},
                    _shownActions);
}

// Every button may change the dashboard's state (minimize, restore): the
// layer looks again once the handler ran.
CallWindowActions CallWindows::refreshingAfter(const CallWindowActions &actions)
{
    const QPointer<CallWindows> self(this);
    const auto wrap = [self](const std::function<void()> &action) -> std::function<void()> {
        // An absent action must stay empty: a wrapper around it would look like a present one and
        // enable its control.
        if (!action)
            return {};
        // The action may destroy this object, hence the check after it ran.
        return [self, action] {
            action();
            if (self)
                self->queueRefresh();
        };
    };
    // Filled by position, so the order here must follow the fields of CallWindowActions.
    return {wrap(actions.accept),        wrap(actions.reject),
            wrap(actions.end),           wrap(actions.toggleMute),
            wrap(actions.toggleSpeaker), wrap(actions.toggleCamera),
            wrap(actions.switchCamera),  wrap(actions.toggleScreenShare),
            wrap(actions.shareFile),     wrap(actions.fullscreen),
            wrap(actions.minimize),      wrap(actions.restore)};
}

CallWindows *bindCallWindows(TransferDashboard *dashboard, TransferAppController *controller,
                             CallActions *handlers)
{
    if (!dashboard || !controller || !handlers)
        return nullptr;
    auto *windows =
        new CallWindows(dashboard, std::make_shared<ControllerCallWindowSource>(controller));
    windows->useHandlers(handlers);
    return windows;
}

void CallWindows::useHandlers(CallActions *handlers)
{
    setActions(handlers->windowActions());
    // The handlers open the full-screen dialog; it is this one, over the same
    // call source, and its minimize is theirs (close, then minimize).
    const QPointer<CallWindows> self(this);
    handlers->setFullscreenDialogFactory(
        [self](QWidget *parent, std::function<void()> onMinimize) -> QDialog * {
            if (!self)
                return nullptr;
            CallWindowActions actions = self->_shownActions;
            // The layer's own minimize is replaced by the one the handlers pass in. It did not go
            // through refreshingAfter(), so the refresh is added by hand.
            actions.minimize = [self, onMinimize] {
                if (onMinimize)
                    onMinimize();
                if (self)
                    self->queueRefresh();
            };
            const QPointer<TransferDashboard> board = self->_dashboard;
            // The language is looked up each time the dialog is rebuilt, with English as the
            // answer once the dashboard is gone.
            return makeFullscreenCallDialog(
                parent, self->_source.get(),
                [board] { return board ? board->state().language : TransferLanguage::english; },
                std::move(actions));
        });
}

} // namespace vantrel
