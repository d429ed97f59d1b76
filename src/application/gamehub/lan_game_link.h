// What a room game's host or client needs of the application controller's
// frame relay for one game: the known devices, pushing a frame to a device,
// pulling a device's current frame, and the slot for the snapshot provider
// that answers pulls while this device hosts. The controller implements it
// once per game over its game-specific operations; tests use an in-memory bus.
// Frames arriving from peers reach the game through its handleFrame().
#pragma once

#include "domain/core/remote_device.h"
#include "platform/json_fwd.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink
{
public:
    // Given the asking device's id and the public key it presented; answers
    // the frame to return (a viewer snapshot or the room frame) or nothing.
    using SnapshotProvider = std::function<std::optional<Json>(const QString &viewerDeviceId,
                                                               const QString &viewerPublicKey)>;

    virtual ~LanGameLink() = default;

    // The known devices (blocked ones left out); the own device is not among them.
    virtual QList<RemoteDevice> devices() const = 0;
    // The known device with this id. Links over a large registry find it
    // without walking the list.
    virtual std::optional<RemoteDevice> device(const QString &deviceId) const
    {
        for (const RemoteDevice &listed : devices()) {
            if (listed.id == deviceId)
                return listed;
        }
        return std::nullopt;
    }
    // The name the device list holds for the device, trimmed; empty when none.
    QString listedName(const QString &deviceId) const
    {
        const auto listed = device(deviceId);
        return listed ? listed->name.trimmed() : QString();
    }
    // Pushes the frame, encrypted for the device. Throws when it fails.
    virtual QCoro::Task<void> sendFrame(RemoteDevice device, Json frame) = 0;
    // The device's current frame for us, or nothing. Throws when it fails.
    virtual QCoro::Task<std::optional<Json>> fetchFrame(RemoteDevice device) = 0;
    // Installs the provider; an empty function removes it.
    virtual void setSnapshotProvider(SnapshotProvider provider) = 0;
    // Whether the user knows the device under this key: trusted, or in a
    // conversation. Such a device is never kept waiting by a guarded secret.
    virtual bool isKnownDevice(const QString &deviceId, const QString &publicKey) const
    {
        Q_UNUSED(deviceId);
        Q_UNUSED(publicKey);
        return false;
    }

    // Expires when this link goes (its controller went): a wait on a send
    // checks it before using the link again.
    std::weak_ptr<const void> lifetime() const { return _lifetime; }

private:
    std::shared_ptr<const void> _lifetime = std::make_shared<char>(0);
};

} // namespace vantrel
