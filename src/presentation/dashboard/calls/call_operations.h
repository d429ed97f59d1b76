// What the dashboard's call handlers read of the application controller and
// the operations they call, behind one seam so the handlers can be driven
// against a recording stand-in. `changed()` follows the controller's.
#pragma once

#include "domain/calls/lan_call_diagnostic_event.h"
#include "domain/calls/lan_call_session.h"
#include "domain/core/remote_device.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class TransferAppController;

class CallOperations : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<LanCallSession> activeCall() const = 0;
    virtual bool isCallMuted() const = 0;
    virtual bool isCallSpeakerOn() const = 0;
    virtual bool isCallCameraEnabled() const = 0;
    // Oldest first.
    virtual QList<LanCallDiagnosticEvent> callDiagnostics() const = 0;

    virtual QCoro::Task<void> startLanCall(RemoteDevice device, LanCallKind kind) = 0;
    virtual QCoro::Task<void> acceptLanCall() = 0;
    virtual QCoro::Task<void> rejectLanCall() = 0;
    virtual QCoro::Task<void> endLanCall() = 0;
    virtual QCoro::Task<void> setLanCallMuted(bool muted) = 0;
    virtual QCoro::Task<void> setLanCallSpeakerOn(bool on) = 0;
    virtual QCoro::Task<void> setLanCallCameraEnabled(bool enabled) = 0;
    virtual QCoro::Task<void> switchLanCallCamera() = 0;
    virtual QCoro::Task<void> toggleLanCallScreenShare() = 0;
    virtual QCoro::Task<void> sendLanCallFile(QString file) = 0;

Q_SIGNALS:
    void changed();
};

// The application controller as the call handlers' seam; once the controller
// is gone, reads answer nothing and operations do nothing.
class ControllerCallOperations : public CallOperations
{
    Q_OBJECT

public:
    explicit ControllerCallOperations(TransferAppController *controller, QObject *parent = nullptr);

    std::optional<LanCallSession> activeCall() const override;
    bool isCallMuted() const override;
    bool isCallSpeakerOn() const override;
    bool isCallCameraEnabled() const override;
    QList<LanCallDiagnosticEvent> callDiagnostics() const override;

    QCoro::Task<void> startLanCall(RemoteDevice device, LanCallKind kind) override;
    QCoro::Task<void> acceptLanCall() override;
    QCoro::Task<void> rejectLanCall() override;
    QCoro::Task<void> endLanCall() override;
    QCoro::Task<void> setLanCallMuted(bool muted) override;
    QCoro::Task<void> setLanCallSpeakerOn(bool on) override;
    QCoro::Task<void> setLanCallCameraEnabled(bool enabled) override;
    QCoro::Task<void> switchLanCallCamera() override;
    QCoro::Task<void> toggleLanCallScreenShare() override;
    QCoro::Task<void> sendLanCallFile(QString file) override;

private:
    TransferAppController *live() const;
    // Held as a QObject: the controller's header stays out of this one.
    QPointer<QObject> _controller;
};

} // namespace vantrel
