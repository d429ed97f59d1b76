// The call windows of the dashboard: the call layer over its layout, fed
// from the call source and the dashboard's state (language, minimized mark)
// whenever either changes. Their buttons run the dashboard's call handlers
// (CallActions), which open this layer's full-screen dialog.
#pragma once

#include "presentation/dashboard/calls/call_session_overlay.h"
#include "presentation/dashboard/transfer_dashboard.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace vantrel {

class CallActions;
class LanCallVideoRenderer;

class CallWindows : public QObject
{
    Q_OBJECT

public:
    // A child of the dashboard; the layer becomes the dashboard's call layer.
    CallWindows(TransferDashboard *dashboard, std::shared_ptr<CallWindowSource> source,
                CallClock clock = {});

    CallSessionOverlay *overlay() const { return _overlay; }
    CallWindowSource *source() const { return _source.get(); }
    // What the buttons run: the actions given, each followed by a refresh.
    const CallWindowActions &actions() const { return _shownActions; }
    // The buttons' actions (none at first: absent ones leave their controls
    // disabled).
    void setActions(CallWindowActions actions);
    // The dashboard's call handlers as the actions, and this layer's
    // full-screen dialog as the one they open.
    void useHandlers(CallActions *handlers);
    // The keyboard's height and the safe-area insets (tests; a desktop has none).
    void setKeyboardInset(std::function<qreal()> keyboardInset);
    void setInsets(CallLayerInsets insets);

    // Reads the call and the dashboard's state and shows them.
    void refresh();
    // The same on the next turn of the loop (once however often asked).
    void queueRefresh();

private:
    CallWindowActions refreshingAfter(const CallWindowActions &actions);

    QPointer<TransferDashboard> _dashboard;
    std::shared_ptr<CallWindowSource> _source;
    QPointer<CallSessionOverlay> _overlay;
    CallWindowActions _actions;
    CallWindowActions _shownActions;
    std::function<qreal()> _keyboardInset;
    CallLayerInsets _insets;
    bool _refreshQueued = false;
    // What the layer shows now: the controller notifies on every change of
    // anything (transfer progress too), and the same call is not applied again.
    struct Shown
    {
        std::optional<LanCallSession> call;
        LanCallMediaSession *media = nullptr;
        LanCallVideoRenderer *remote = nullptr;
        LanCallVideoRenderer *local = nullptr;
        std::optional<QString> statusMessage;
        CallMediaFlags flags;
        bool isMinimized = false;
        TransferLanguage language = TransferLanguage::english;
        CallLayerInsets insets;
        qreal keyboardInset = 0;
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> _shown;
};

// Puts the call windows over the application's dashboard, their buttons
// bound to the dashboard's call handlers.
CallWindows *bindCallWindows(TransferDashboard *dashboard, TransferAppController *controller,
                             CallActions *handlers);

} // namespace vantrel
