// The call layer over the dashboard's layout. While there is a one-to-one
// call it shows exactly one window: the draggable call panel, the floating
// mini window of a minimized video call, or the compact bar while the
// on-screen keyboard is open during a video call. It takes pointer input
// only on the window it shows; everywhere else the layout below gets it.
// It remembers the panel's dragged corner and measured size until another
// call comes, and the mini window's corner while the mini window exists.
#pragma once

#include "presentation/dashboard/calls/call_mini_windows.h"
#include "presentation/dashboard/calls/call_window_actions.h"
#include "presentation/dashboard/calls/call_window_source.h"

#include <QPointer>
#include <QWidget>

namespace vantrel {

class CallPanelSurface;

class CallSessionOverlay : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        CallWindowState state;
        bool isMinimized = false;
        TransferLanguage language = TransferLanguage::english;
        CallLayerInsets insets;
        // The height the on-screen keyboard takes at the bottom (0: closed).
        qreal keyboardInset = 0;
    };

    explicit CallSessionOverlay(CallClock clock = {}, QWidget *parent = nullptr);

    void apply(const Model &model, const CallWindowActions &actions);

    CallWindowForm form() const { return _form; }
    CallPanelSurface *panel() const { return _panel; }
    FloatingCallMiniWindow *miniWindow() const { return _mini; }
    CompactCallMiniBar *compactBar() const { return _bar; }
    std::optional<QPointF> panelOffset() const { return _panelOffset; }
    std::optional<QSizeF> panelSize() const { return _panelSize; }
    // How many times a measured panel size made the layer lay out again.
    int measureRelayouts() const { return _measureRelayouts; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutWindows();
    QPointF panelCorner(qreal width) const;
    void measurePanelAfterLayout();
    void dragPanel(QPointF delta);
    void dragMiniWindow(QPointF delta);

    CallClock _clock;
    Model _model;
    CallWindowActions _actions;
    CallWindowForm _form = CallWindowForm::none;
    std::optional<std::optional<QString>> _lastCallId;
    std::optional<QPointF> _panelOffset;
    std::optional<QSizeF> _panelSize;
    std::optional<QPointF> _miniOffset;
    CallPanelSurface *_panel;
    QPointer<FloatingCallMiniWindow> _mini;
    QPointer<CompactCallMiniBar> _bar;
    bool _measureQueued = false;
    int _measureRelayouts = 0;
    // Panel dragging.
    bool _pressed = false;
    QPointF _lastDragAt;
};

} // namespace vantrel
