// The call panel: a raised card with, for a video call that is not ringing
// in, the video stage on top; a round badge with the status text and the
// translated failure under it; accept and decline for a ringing incoming
// call, a close button for a failed one, else the primary control row.
#pragma once

#include "presentation/dashboard/calls/call_window_actions.h"
#include "presentation/dashboard/calls/call_window_rules.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class CallControlButton;
class LineLimitedLabel;
class PrimaryCallControls;
class LanCallMediaSession;
class VideoCallStage;

class CallPanelSurface : public QFrame
{
    Q_OBJECT

public:
    struct Model
    {
        QString statusText;
        bool isVideo = false;
        bool isIncomingRinging = false;
        bool hasFailed = false;
        QPointer<LanCallMediaSession> media;
        std::optional<QString> statusMessage;
        CallMediaFlags flags;
        TransferLanguage language = TransferLanguage::english;
    };

    explicit CallPanelSurface(QWidget *parent = nullptr);

    void apply(const Model &model, const CallWindowActions &actions);

    VideoCallStage *stage() const { return _stage; }
    PrimaryCallControls *controls() const { return _controls; }
    CallControlButton *acceptButton() const { return _accept; }
    CallControlButton *declineButton() const { return _decline; }
    CallControlButton *closeButton() const { return _close; }
    QString statusText() const;
    // The translated failure, or what the call goes without, under the
    // status; empty when none is shown.
    QString errorText() const;

private:
    VideoCallStage *_stage;
    QLabel *_badge;
    LineLimitedLabel *_status;
    LineLimitedLabel *_error;
    CallControlButton *_accept;
    CallControlButton *_decline;
    CallControlButton *_close;
    PrimaryCallControls *_controls;
};

} // namespace vantrel
