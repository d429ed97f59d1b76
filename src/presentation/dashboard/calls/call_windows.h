// The call windows of the dashboard: the call layer over its layout, fed
// from the call source and the dashboard's state (language, minimized mark)
// whenever either changes, and the actions behind the windows' buttons.
//
// The actions default to thin bindings: each controller operation is run
// with its failure shown as "LAN call failed: <translated reason>", minimize
// and restore set and clear the dashboard's mark, full screen opens the
// full-screen dialog (showFullscreen). Sharing a file has no default (its
// picker belongs to the dashboard's call handlers, which useHandlers binds).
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
    const CallWindowActions &actions() const { return _actions; }
    // Replaces the actions (absent ones leave their controls disabled).
    void setActions(CallWindowActions actions);
    // The dashboard's call handlers as the actions, and this layer's
    // full-screen dialog as the one they open.
    void useHandlers(CallActions *handlers);
    // The keyboard's height and the safe-area insets (tests; a desktop has none).
    void setKeyboardInset(std::function<qreal()> keyboardInset);
    void setInsets(CallLayerInsets insets);

    // Opens the full-screen dialog over the dashboard's window (the default
    // full-screen action).
    void showFullscreen();
    // Reads the call and the dashboard's state and shows them.
    void refresh();
    // The same on the next turn of the loop (once however often asked).
    void queueRefresh();

    // The thin default actions over the source and the dashboard.
    static CallWindowActions defaultActions(TransferDashboard *dashboard, CallWindowSource *source);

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

// The failure of a call operation as the dashboard shows it: "LAN call
// failed: " and the translated reason (a state error's bare sentence, any
// other failure's text form).
QString callFailureText(const TransferStrings &strings, const std::exception &error);

// Puts the call windows over the application's dashboard; with the
// dashboard's call handlers, their buttons and full-screen dialog run those.
CallWindows *bindCallWindows(TransferDashboard *dashboard, TransferAppController *controller,
                             CallActions *handlers = nullptr);

} // namespace vantrel
