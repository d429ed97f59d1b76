// The 16:9 video stage of a video call's panel: the main window (the peer's
// video, or the own after a swap), the own video as a 128 x 78 thumbnail in
// the bottom right corner while it exists, minimize and full-screen buttons
// at the top right and a label at the bottom left.
#pragma once

#include "presentation/dashboard/calls/call_window_rules.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

namespace vantrel {

class CallControlButton;
class CallVideoWindowView;
class LanCallMediaSession;

class VideoCallStage : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        QPointer<LanCallMediaSession> media;
        TransferLanguage language = TransferLanguage::english;
        bool isScreenSharing = false;
    };

    explicit VideoCallStage(QWidget *parent = nullptr);

    // `onFullscreen` is passed only while there is media.
    void apply(const Model &model, std::function<void()> onMinimize,
               std::function<void()> onFullscreen);

    bool showsLocalInMain() const { return _swap.showsLocalInMain(); }
    // The swap the windows run: only while the own video exists.
    void swapVideoWindows();

    CallVideoWindowView *mainWindow() const { return _main; }
    // Shown only while the own video exists.
    CallVideoWindowView *thumbnail() const { return _thumbnail; }
    CallControlButton *minimizeButton() const { return _minimize; }
    CallControlButton *fullscreenButton() const { return _fullscreen; }
    QString labelText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {640, 360}; }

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
    QWidget *_buttons;
    CallControlButton *_minimize;
    CallControlButton *_fullscreen;
    QLabel *_label;
};

} // namespace vantrel
