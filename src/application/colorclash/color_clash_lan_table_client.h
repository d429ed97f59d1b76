// This device's side of a remote Color Clash table: it takes the frames of
// other devices only from a known device with the key held for it, feeds them
// to its client binding, and pushes the client's frames to the host. Waiting
// limits and retries belong to its owner.
#pragma once

#include "application/colorclash/color_clash_lan_client_binding.h"
#include "domain/core/remote_device.h"

#include <QObject>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink;

class ColorClashLanTableClient : public QObject
{
    Q_OBJECT

public:
    ColorClashLanTableClient(LanGameLink &link, QString localDeviceId, QObject *parent = nullptr);

    ColorClashLanClientBinding &binding() { return _binding; }
    const ColorClashLanClientBinding &binding() const { return _binding; }

    // Takes one frame from the controller's frame stream. Never throws.
    void handleFrame(const LanGameFrame &envelope);

    // Each pushes one frame to the host; a failed push throws and leaves no
    // pending action or rematch behind.
    QCoro::Task<void> join(ColorClashLanRoomAnnouncement announcement);
    QCoro::Task<void> act(ColorClashActionIntent intent);
    QCoro::Task<void> requestRematch(QString requestId);
    QCoro::Task<void> react(QString reactionEventId, QString reactionId);
    // Tells the host and leaves the table whatever the push does.
    QCoro::Task<void> leave();
    // Pulls the active host's frame and takes it as if it had been pushed;
    // true when it changed the binding.
    QCoro::Task<bool> pullActiveTable();

Q_SIGNALS:
    void changed();

private:
    bool takeFrame(const LanGameFrame &envelope);
    QCoro::Task<void> sendToHost(QString hostDeviceId, Json frame);

    LanGameLink &_link;
    QString _localDeviceId;
    ColorClashLanClientBinding _binding;
};

} // namespace vantrel
