// One video window of a call: the newest frame of the peer's or the own
// renderer, fitted (cover or contain), the own video mirrored unless the
// screen is shared, and a placeholder text while there is nothing to draw.
// With a swap callback the whole window is a button that swaps the videos.
#pragma once

#include "infrastructure/media/lan_call_media_session.h"
#include "presentation/dashboard/calls/call_window_rules.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace vantrel {

enum class CallVideoWindow
{
    remote,
    local,
};

enum class CallVideoFit
{
    cover,
    contain,
};

class CallVideoWindowView : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        CallVideoWindow window = CallVideoWindow::remote;
        // The peer's video once it arrived; the own while it has a source.
        QPointer<LanCallVideoRenderer> remoteRenderer;
        QPointer<LanCallVideoRenderer> localRenderer;
        bool mirrorLocal = true;
        CallVideoFit fit = CallVideoFit::cover;
        QString preparingText;
        QString waitingText;
        QString swapLabel;
        // Thumbnails: rounded corners of 8 and a faint white frame.
        bool framed = false;
        // The compact bar's tile: a camera picture in place of the texts.
        bool iconPlaceholder = false;
        qreal cornerRadius = 0;
        // The colour behind rounded corners when it is known: the window then
        // paints all of itself, and a new frame repaints nothing beneath it.
        std::optional<QColor> cornerFill;
    };

    enum class Shows
    {
        video,
        waitingText,
        preparingText,
    };

    explicit CallVideoWindowView(QWidget *parent = nullptr);

    void apply(Model model);
    // Absent: a plain window that takes no taps.
    void setOnSwap(std::function<void()> onSwap);
    const Model &model() const { return _model; }

    // What the window draws now, and the size of the frame it draws.
    Shows shows() const;
    QSize frameSize() const;
    bool isMirrored() const;
    bool isSwappable() const { return bool(_onSwap); }
    QString placeholderText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    LanCallVideoRenderer *shownRenderer() const;
    void follow(LanCallVideoRenderer *renderer);

    Model _model;
    std::function<void()> _onSwap;
    QPointer<LanCallVideoRenderer> _followed;
    QMetaObject::Connection _frameConnection;
};

// Both renderers of a media session as the windows take them: the peer's
// once its video arrived, the own while it has a source.
struct CallRenderers
{
    QPointer<LanCallVideoRenderer> remote;
    QPointer<LanCallVideoRenderer> local;
};
CallRenderers callRenderersOf(LanCallMediaSession *media);

// Fills a main window and its thumbnail (the stage's or the full-screen
// dialog's): the main one shows the peer's video, or the own after a swap;
// the thumbnail shows the other and exists only while the own video does,
// which is also when both swap. The own video is mirrored unless the screen
// is shared.
struct CallVideoPair
{
    CallVideoWindowView *main = nullptr;
    CallVideoWindowView *thumbnail = nullptr;
    CallVideoFit mainFit = CallVideoFit::cover;
    qreal mainRadius = 0;
    std::optional<QColor> mainCornerFill;
};
void applyCallVideoPair(const CallVideoPair &pair, CallVideoSwap &swap,
                        const CallRenderers &renderers, const TransferStrings &strings,
                        bool isScreenSharing, const std::function<void()> &onSwap);

} // namespace vantrel
