// A room hosted on this device, the part every room game shares: it opens the
// room (the snapshot provider installed, the room frame pushed now and then
// periodically to the seats and, a few each round, the other known devices
// with a key), answers frame pulls, takes
// join requests and seat frames under the room's trust rules, pushes every
// seat its view after each change, sends answers to the device registry's
// record of the device, and closes the room. The game derives from it and
// supplies its frames and the handling of its seat frames; handlers that
// throw drop the frame with one fingerprinted log line.
//
// Trust rules: a frame counts only from another known device with the key
// held for it; a join is taken from a device without a joined key or with the
// same key; seat frames only with the key the device joined with.
#pragma once

#include "application/gamehub/lan_frame_outbox.h"
#include "domain/core/remote_device.h"
#include "domain/gamehub/lan_game_frame.h"
#include "platform/insertion_ordered_map.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink;

class LanRoomHost : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The local identity; without one the host's seat stays unbound.
        std::optional<QString> hostDeviceId;
        QString hostName = QStringLiteral("Vantrel");
        QString hostPublicKey;
        std::chrono::milliseconds roomFramePeriod = std::chrono::seconds(2);
    };

    ~LanRoomHost() override;

    // Installs the snapshot provider, pushes the room frame now and then
    // periodically.
    void open();
    // Pushes room-closed to every known device with a key, stops announcing
    // and removes the provider. Answers once the pushes are done.
    QCoro::Task<void> close();
    bool isOpen() const { return _open; }

    // The frame a pull returns: the asker's seat view when it joined with the
    // key it presents and the device list holds, else the room frame.
    std::optional<Json> answerPull(const QString &viewerDeviceId,
                                   const QString &viewerPublicKey) const;
    std::optional<QString> joinedKeyOf(const QString &deviceId) const;

    // Takes one frame from the controller's frame stream. Never throws.
    void handleFrame(const LanGameFrame &envelope);

    virtual Json roomFrame() const = 0;

Q_SIGNALS:
    // Seats changed (a join or a leave).
    void seatsChanged();

protected:
    // `game` names the game in log lines.
    LanRoomHost(LanGameLink &link, Options options, const char *game, QObject *parent);

    virtual Json roomClosedFrame() const = 0;
    // The device's seat view as a frame.
    virtual Json snapshotFrameFor(const QString &deviceId) const = 0;
    // The devices bound to seats, the host's own included, in seat order.
    virtual QStringList seatedDeviceIds() const = 0;
    // join-accepted (with the seat bound) or join-rejected.
    virtual Json joinResponseFrameFor(const LanGameFrame &envelope) = 0;
    // A current frame of a seated device whose key is its joined key.
    virtual void handleSeatFrame(const LanGameFrame &envelope) = 0;

    const Options &options() const { return _options; }
    // Pushes the frame to the registry's record of the device; nothing when
    // the device is unknown. Failures are logged.
    void reply(const QString &deviceId, Json frame);
    // Pushes to every seated device but the host.
    void replyToSeats(const Json &frame);
    // The device left: its joined key goes, the room and the seats hear it.
    void seatLeft(const QString &deviceId);
    // Every change of one event-loop turn goes out as one round of pushes.
    void scheduleSnapshotPush();
    // Logs the dropped frame and the reason.
    void logDropped(const LanGameFrame &envelope, const std::exception &error) const;

private:
    void handleTrusted(const LanGameFrame &envelope);
    void handleJoin(const LanGameFrame &envelope);
    void announce();
    QCoro::Task<void> pushSnapshots();
    QList<RemoteDevice> keyedDevices() const;

    LanGameLink &_link;
    Options _options;
    const char *_game;
    InsertionOrderedMap<QString> _joinedKeys;
    QTimer _roomTimer;
    bool _open = false;
    bool _snapshotPushQueued = false;
    bool _snapshotWalkRunning = false;
    bool _snapshotWalkAgain = false;
    // Answers and room frames, per device in order; the room frame reaches
    // the seats every round and the others a few at a time.
    LanFrameOutbox _outbox;
};

} // namespace vantrel
