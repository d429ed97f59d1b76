// The two small forms of a video call. The floating mini window (184 x 124):
// the peer's video, name and elapsed time, a restore and an end button; a tap
// anywhere else restores, a drag moves it. The compact bar: a 54 x 44
// thumbnail of the peer's video, the name and elapsed time, and five buttons.
// Both refresh the elapsed time once a second while they exist.
#pragma once

#include "presentation/dashboard/calls/call_window_actions.h"
#include "presentation/dashboard/calls/call_window_rules.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QLabel;

namespace vantrel {

class CallControlButton;
class CallControlRow;
class CallVideoWindowView;
class ElidedLabel;
class LanCallMediaSession;

// The time the small forms show; the tests set it.
using CallClock = std::function<QDateTime()>;

class FloatingCallMiniWindow : public QFrame
{
    Q_OBJECT

public:
    struct Model
    {
        LanCallSession call;
        QPointer<LanCallMediaSession> media;
        TransferLanguage language = TransferLanguage::english;
    };

    explicit FloatingCallMiniWindow(CallClock clock, QWidget *parent = nullptr);

    void apply(const Model &model, const CallWindowActions &actions);
    // Dragging reports the new corner wanted (before clamping).
    void setOnDrag(std::function<void(QPointF delta)> onDrag) { _onDrag = std::move(onDrag); }

    CallVideoWindowView *video() const { return _video; }
    CallControlButton *restoreButton() const { return _restore; }
    CallControlButton *endButton() const { return _end; }
    QString nameText() const;
    QString elapsedText() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshElapsed();

    CallClock _clock;
    Model _model;
    std::function<void()> _onRestore;
    std::function<void(QPointF)> _onDrag;
    CallVideoWindowView *_video;
    QWidget *_shade;
    ElidedLabel *_name;
    QLabel *_elapsed;
    CallControlButton *_restore;
    CallControlButton *_end;
    QTimer _timer;
    QPointF _pressAt;
    QPointF _lastAt;
    bool _dragging = false;
};

class CompactCallMiniBar : public QFrame
{
    Q_OBJECT

public:
    struct Model
    {
        LanCallSession call;
        QPointer<LanCallMediaSession> media;
        CallMediaFlags flags;
        TransferLanguage language = TransferLanguage::english;
    };

    explicit CompactCallMiniBar(CallClock clock, QWidget *parent = nullptr);

    // Mute, speaker, camera and full screen stay disabled while the flags say
    // there is no media.
    void apply(const Model &model, const CallWindowActions &actions);

    CallVideoWindowView *thumbnail() const { return _thumbnail; }
    CallControlRow *controls() const { return _controls; }
    QString nameText() const;
    QString elapsedText() const;

private:
    void refreshElapsed();

    CallClock _clock;
    Model _model;
    CallVideoWindowView *_thumbnail;
    ElidedLabel *_name;
    QLabel *_elapsed;
    CallControlRow *_controls;
    QTimer _timer;
};

} // namespace vantrel
