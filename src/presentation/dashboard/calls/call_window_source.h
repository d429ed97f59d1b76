// What the call windows read of the application and the call operations
// their default actions call, behind one seam: the controller in the
// application (ControllerCallWindowSource), a recording double in tests.
#pragma once

#include "domain/calls/lan_call_session.h"
#include "presentation/dashboard/calls/call_window_rules.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanCallMediaSession;
class TransferAppController;

struct CallWindowState
{
    std::optional<LanCallSession> call;
    QPointer<LanCallMediaSession> media;
    std::optional<QString> statusMessage;
    // hasMedia is whether `media` is set.
    CallMediaFlags flags;
};

class CallWindowSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual CallWindowState callState() const = 0;

    virtual QCoro::Task<void> acceptLanCall() = 0;
    virtual QCoro::Task<void> rejectLanCall() = 0;
    virtual QCoro::Task<void> endLanCall() = 0;
    virtual QCoro::Task<void> setLanCallMuted(bool muted) = 0;
    virtual QCoro::Task<void> setLanCallSpeakerOn(bool on) = 0;
    virtual QCoro::Task<void> setLanCallCameraEnabled(bool enabled) = 0;
    virtual QCoro::Task<void> switchLanCallCamera() = 0;
    virtual QCoro::Task<void> toggleLanCallScreenShare() = 0;

Q_SIGNALS:
    // The call, its media or a media flag changed.
    void changed();
};

class ControllerCallWindowSource : public CallWindowSource
{
    Q_OBJECT

public:
    explicit ControllerCallWindowSource(TransferAppController *controller,
                                        QObject *parent = nullptr);

    CallWindowState callState() const override;
    QCoro::Task<void> acceptLanCall() override;
    QCoro::Task<void> rejectLanCall() override;
    QCoro::Task<void> endLanCall() override;
    QCoro::Task<void> setLanCallMuted(bool muted) override;
    QCoro::Task<void> setLanCallSpeakerOn(bool on) override;
    QCoro::Task<void> setLanCallCameraEnabled(bool enabled) override;
    QCoro::Task<void> switchLanCallCamera() override;
    QCoro::Task<void> toggleLanCallScreenShare() override;

private:
    // Held as a QObject: the controller's header stays out of this one.
    QPointer<QObject> _controller;
    TransferAppController *live() const;
};

} // namespace vantrel
