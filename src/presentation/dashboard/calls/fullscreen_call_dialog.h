// The full-screen call dialog: black, covering the whole window; the main
// video fitted whole (contain), the own video as a 180 x 112 thumbnail at
// the top right, a top bar with exit, minimize and the title, the translated
// failure above the control row at the bottom. It keeps its own swap flag,
// so it always opens with the peer's video large.
#pragma once

#include "presentation/dashboard/calls/call_window_actions.h"
#include "presentation/dashboard/calls/call_window_source.h"

#include <QDialog>
#include <QPointer>

class QLabel;

namespace vantrel {

class CallControlButton;
class CallControlRow;
class CallVideoWindowView;
class ElidedLabel;

class FullscreenCallDialog : public QDialog
{
    Q_OBJECT

public:
    struct Model
    {
        CallWindowState state;
        TransferLanguage language = TransferLanguage::english;
    };

    // `parent` is the window it covers (none: the primary screen).
    explicit FullscreenCallDialog(QWidget *parent = nullptr);

    // Without a call the dialog closes itself after this turn of the loop.
    void apply(const Model &model, const CallWindowActions &actions);

    bool showsLocalInMain() const { return _swap.showsLocalInMain(); }
    void swapVideoWindows();

    CallVideoWindowView *mainWindow() const { return _main; }
    CallVideoWindowView *thumbnail() const { return _thumbnail; }
    CallControlRow *controls() const { return _controls; }
    CallControlButton *exitButton() const { return _exit; }
    CallControlButton *minimizeButton() const { return _minimize; }
    QString titleText() const;
    QString errorText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyWindows();
    void place();

    Model _model;
    CallVideoSwap _swap;
    CallVideoWindowView *_main;
    CallVideoWindowView *_thumbnail;
    CallControlButton *_exit;
    CallControlButton *_minimize;
    ElidedLabel *_title;
    QLabel *_error;
    CallControlRow *_controls;
    bool _closeQueued = false;
};

// A dialog over `parent`'s window that follows the source (rebuilt once per
// turn of the loop after a change, `language` read each time) and closes
// itself once the call is gone; its buttons run `actions`.
FullscreenCallDialog *makeFullscreenCallDialog(QWidget *parent, CallWindowSource *source,
                                               std::function<TransferLanguage()> language,
                                               CallWindowActions actions);

} // namespace vantrel
