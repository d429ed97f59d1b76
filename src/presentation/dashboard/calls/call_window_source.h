// What the call windows read of the application, behind one seam: the
// controller in the application (ControllerCallWindowSource), a double in
// tests. The buttons act through the dashboard's call handlers instead.
#pragma once

#include "domain/calls/lan_call_session.h"
#include "presentation/dashboard/calls/call_window_rules.h"

#include <QObject>
#include <QPointer>
#include <optional>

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

private:
    // Held as a QObject: the controller's header stays out of this one.
    QPointer<QObject> _controller;
    TransferAppController *live() const;
};

} // namespace vantrel
