// This device's side of a table hosted elsewhere, the part every room game
// shares: frames of other devices are taken only from a known device with the
// key held for it and fed to the game's client binding (a frame that fails is
// dropped with one fingerprinted log line), pushes go to the registry's record
// of the host, and a pull of the active host's frame is taken as if it had
// been pushed. The game derives from it and adds its own requests; waiting
// limits and retries belong to the owner.
#pragma once

#include "domain/core/remote_device.h"
#include "domain/gamehub/lan_game_frame.h"

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink;

class LanTableClient : public QObject
{
    Q_OBJECT

public:
    // Takes one frame from the controller's frame stream. Never throws.
    void handleFrame(const LanGameFrame &envelope);
    // Pulls the active host's frame and takes it as if it had been pushed;
    // true when it changed the binding.
    QCoro::Task<bool> pullActiveTable();

Q_SIGNALS:
    void changed();

protected:
    // `game` names the game in log lines; `unreachable` is the sentence of a
    // push to a host the registry does not know.
    LanTableClient(LanGameLink &link, QString localDeviceId, const char *game, QString unreachable,
                   QObject *parent);

    // The binding's answer to a frame from a trusted sender.
    virtual bool takeTrusted(const LanGameFrame &envelope) = 0;
    virtual std::optional<QString> activeHostDeviceId() const = 0;

    const QString &localDeviceId() const { return _localDeviceId; }
    // Pushes the frame to the host; throws StateError for an unknown host and
    // the push's own errors.
    QCoro::Task<void> sendToHost(QString hostDeviceId, Json frame);

private:
    bool takeFrame(const LanGameFrame &envelope);

    LanGameLink &_link;
    QString _localDeviceId;
    const char *_game;
    QString _unreachable;
};

} // namespace vantrel
