#include "application/gamehub/lan_room_host.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"

#include <QPointer>
#include <vector>

namespace vantrel {

LanRoomHost::LanRoomHost(LanGameLink &link, Options options, const char *game, QObject *parent)
    : QObject(parent), _link(link), _options(std::move(options)), _game(game),
      _outbox(&link, [this](const QString &deviceId) {
          return deviceId != _options.hostDeviceId && seatedDeviceIds().contains(deviceId);
      })
{
    _options.hostDeviceId = gamejson::cleanString(_options.hostDeviceId);
    if (_options.hostDeviceId && !_options.hostPublicKey.trimmed().isEmpty())
        _joinedKeys.insert(*_options.hostDeviceId, _options.hostPublicKey.trimmed());
    _roomTimer.setInterval(_options.roomFramePeriod);
    connect(&_roomTimer, &QTimer::timeout, this, &LanRoomHost::announce);
}

LanRoomHost::~LanRoomHost()
{
    if (_open)
        _link.setSnapshotProvider({});
}

void LanRoomHost::open()
{
    if (_open)
        return;
    _open = true;
    QPointer<LanRoomHost> self(this);
    _link.setSnapshotProvider([self](const QString &viewer, const QString &key) {
        return self ? self->answerPull(viewer, key) : std::nullopt;
    });
    announce();
    _roomTimer.start();
}

QCoro::Task<void> LanRoomHost::close()
{
    if (!_open)
        co_return;
    _open = false;
    _roomTimer.stop();
    _link.setSnapshotProvider({});
    // Everything the pushes need is copied first: the host may be gone
    // before they finish.
    const Json closed = roomClosedFrame();
    const QStringList seats = seatedDeviceIds();
    QList<RemoteDevice> atTable;
    QList<RemoteDevice> others;
    for (const RemoteDevice &device : keyedDevices())
        (seats.contains(device.id) ? atTable : others).append(device);
    // The table hears it at once, the others a few at a time.
    QCoro::Task<void> table = LanFrameOutbox::pushEach(_link, atTable, closed, atTable.size());
    QCoro::Task<void> lobby = LanFrameOutbox::pushEach(_link, others, closed);
    co_await table;
    co_await lobby;
}

std::optional<QString> LanRoomHost::joinedKeyOf(const QString &deviceId) const
{
    return _joinedKeys.value(deviceId);
}

std::optional<Json> LanRoomHost::answerPull(const QString &viewerDeviceId,
                                            const QString &viewerPublicKey) const
{
    if (!_open)
        return std::nullopt;
    if (seatedDeviceIds().contains(viewerDeviceId) &&
        LanGameProtocol::mayPullSeatView(viewerDeviceId, viewerPublicKey,
                                         _link.device(viewerDeviceId),
                                         joinedKeyOf(viewerDeviceId))) {
        return snapshotFrameFor(viewerDeviceId);
    }
    return roomFrame();
}

QList<RemoteDevice> LanRoomHost::keyedDevices() const
{
    QList<RemoteDevice> devices;
    for (const RemoteDevice &device : _link.devices()) {
        if (!device.publicKey.trimmed().isEmpty() && device.id != _options.hostDeviceId)
            devices.append(device);
    }
    return devices;
}

void LanRoomHost::logDropped(const LanGameFrame &envelope, const std::exception &error) const
{
    logDroppedLanFrame(_game, envelope, error);
}

void LanRoomHost::handleFrame(const LanGameFrame &envelope)
{
    if (!_open)
        return;
    try {
        if (!LanGameProtocol::isTrustedSender(envelope, _link.device(envelope.senderDeviceId),
                                              _options.hostDeviceId.value_or(QString())))
            return;
        handleTrusted(envelope);
    } catch (const std::exception &error) {
        logDropped(envelope, error);
    }
}

void LanRoomHost::handleTrusted(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (LanGameProtocol::hasType(frame, LanFrameType::joinRequest)) {
        handleJoin(envelope);
        return;
    }
    if (!LanGameProtocol::isCurrentProtocolFrame(frame))
        return;
    // Seat frames count only with the key the device joined with.
    const auto joined = joinedKeyOf(envelope.senderDeviceId);
    if (!joined || !envelope.senderPublicKey || envelope.senderPublicKey->trimmed() != *joined)
        return;
    handleSeatFrame(envelope);
}

void LanRoomHost::handleJoin(const LanGameFrame &envelope)
{
    const auto joined = joinedKeyOf(envelope.senderDeviceId);
    const QString key = envelope.senderPublicKey.value_or(QString()).trimmed();
    if (joined && *joined != key)
        return;
    const Json answer = joinResponseFrameFor(envelope);
    if (LanGameProtocol::hasType(answer, LanFrameType::joinAccepted)) {
        if (!joined)
            _joinedKeys.insert(envelope.senderDeviceId, key);
        Q_EMIT seatsChanged();
    }
    reply(envelope.senderDeviceId, answer);
}

void LanRoomHost::seatLeft(const QString &deviceId)
{
    _joinedKeys.remove(deviceId);
    Q_EMIT seatsChanged();
    announce();
    scheduleSnapshotPush();
}

void LanRoomHost::reply(const QString &deviceId, Json frame)
{
    if (const auto device = _link.device(deviceId))
        _outbox.push(*device, std::move(frame));
}

void LanRoomHost::replyToSeats(const Json &frame)
{
    for (const QString &device : seatedDeviceIds()) {
        if (device != _options.hostDeviceId)
            reply(device, frame);
    }
}

void LanRoomHost::announce()
{
    if (!_open)
        return;
    const Json frame = roomFrame();
    _outbox.advertise(_link.devices(), [&](const RemoteDevice &device) -> std::optional<Json> {
        if (device.publicKey.trimmed().isEmpty() || device.id == _options.hostDeviceId)
            return std::nullopt;
        return frame;
    });
}

void LanRoomHost::scheduleSnapshotPush()
{
    if (!_open || _snapshotPushQueued)
        return;
    _snapshotPushQueued = true;
    QTimer::singleShot(0, this, [this] {
        _snapshotPushQueued = false;
        spawn(pushSnapshots(), QString::fromLatin1(_game) + u" snapshots");
    });
}

QCoro::Task<void> LanRoomHost::pushSnapshots()
{
    if (_snapshotWalkRunning) {
        _snapshotWalkAgain = true;
        co_return;
    }
    QPointer<LanRoomHost> self(this);
    _snapshotWalkRunning = true;
    do {
        _snapshotWalkAgain = false;
        // A copy: seats may change while a push is under way.
        const QStringList seats = seatedDeviceIds();
        for (const QString &seat : seats) {
            if (seat == _options.hostDeviceId)
                continue;
            const auto device = _link.device(seat);
            if (!device)
                continue;
            // Built just before the push, so a slow walk sends the newest view.
            const Json frame = snapshotFrameFor(seat);
            const std::weak_ptr<const void> link = _link.lifetime();
            try {
                co_await _link.sendFrame(*device, frame);
            } catch (const std::exception &) {
                // The next change or the client's own pull carries it on.
            }
            if (!self || link.expired())
                co_return;
        }
    } while (_snapshotWalkAgain && _open);
    _snapshotWalkRunning = false;
}

} // namespace vantrel
