#include "application/colorclash/color_clash_lan_room_host.h"

#include "application/colorclash/color_clash_session_controller.h"
#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"

#include <QPointer>

namespace vantrel {

namespace {

LanSeatMap initialSeats(const std::optional<QString> &hostDeviceId, const QString &hostSeat)
{
    LanSeatMap seats;
    if (const auto host = gamejson::cleanString(hostDeviceId))
        seats.bind(*host, hostSeat);
    return seats;
}

} // namespace

ColorClashLanRoomHost::ColorClashLanRoomHost(ColorClashSessionController &engine, LanGameLink &link,
                                             Options options, QObject *parent)
    : QObject(parent), _engine(engine), _link(link), _options(std::move(options))
{
    _options.hostDeviceId = gamejson::cleanString(_options.hostDeviceId);
    _binding = std::make_unique<ColorClashLanHostBinding>(
        _engine, _options.joinSecret,
        initialSeats(_options.hostDeviceId, _engine.state().localPlayerId), _options.roomToken);
    if (_options.hostDeviceId && !_options.hostPublicKey.trimmed().isEmpty())
        _joinedKeys.insert(*_options.hostDeviceId, _options.hostPublicKey.trimmed());
    _roomTimer.setInterval(_options.roomFramePeriod);
    connect(&_roomTimer, &QTimer::timeout, this,
            [this] { spawn(pushRoomFrames(), QStringLiteral("color clash room frames")); });
    connect(&_engine, &ColorClashSessionController::changed, this,
            &ColorClashLanRoomHost::scheduleSnapshotPush);
}

ColorClashLanRoomHost::~ColorClashLanRoomHost()
{
    if (_open)
        _link.setSnapshotProvider({});
}

void ColorClashLanRoomHost::open()
{
    if (_open)
        return;
    _open = true;
    QPointer<ColorClashLanRoomHost> self(this);
    _link.setSnapshotProvider([self](const QString &viewer, const QString &key) {
        return self ? self->answerPull(viewer, key) : std::nullopt;
    });
    spawn(pushRoomFrames(), QStringLiteral("color clash room frames"));
    _roomTimer.start();
}

QCoro::Task<void> ColorClashLanRoomHost::close()
{
    if (!_open)
        co_return;
    _open = false;
    _roomTimer.stop();
    _link.setSnapshotProvider({});
    // Everything the pushes need is copied first: the host may be gone
    // before they finish.
    const Json closed = _binding->roomClosedFrame();
    const QList<RemoteDevice> targets = keyedDevices();
    LanGameLink &link = _link;
    for (const RemoteDevice &device : targets) {
        try {
            co_await link.sendFrame(device, closed);
        } catch (const std::exception &) {
            // An unreachable device learns it when the room frames stop.
        }
    }
}

Json ColorClashLanRoomHost::roomFrame() const
{
    return _binding->roomFrame(_options.hostDeviceId, _options.hostName, _options.roomTitle);
}

std::optional<QString> ColorClashLanRoomHost::joinedKeyOf(const QString &deviceId) const
{
    const auto found = _joinedKeys.constFind(deviceId);
    return found == _joinedKeys.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<Json> ColorClashLanRoomHost::answerPull(const QString &viewerDeviceId,
                                                      const QString &viewerPublicKey) const
{
    if (!_open)
        return std::nullopt;
    if (_binding->playerIdsByDeviceId().playerFor(viewerDeviceId) &&
        LanGameProtocol::mayPullSeatView(viewerDeviceId, viewerPublicKey, _link.devices(),
                                         joinedKeyOf(viewerDeviceId))) {
        return _binding->snapshotFrame(viewerDeviceId);
    }
    return roomFrame();
}

QList<RemoteDevice> ColorClashLanRoomHost::keyedDevices() const
{
    QList<RemoteDevice> devices;
    for (const RemoteDevice &device : _link.devices()) {
        if (!device.publicKey.trimmed().isEmpty() && device.id != _options.hostDeviceId)
            devices.append(device);
    }
    return devices;
}

void ColorClashLanRoomHost::handleFrame(const LanGameFrame &envelope)
{
    if (!_open)
        return;
    try {
        if (!LanGameProtocol::isTrustedSender(envelope, _link.devices(),
                                              _options.hostDeviceId.value_or(QString())))
            return;
        handleTrusted(envelope);
    } catch (const std::exception &error) {
        logDroppedLanFrame("color clash", envelope, error);
    }
}

void ColorClashLanRoomHost::handleTrusted(const LanGameFrame &envelope)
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

void ColorClashLanRoomHost::handleJoin(const LanGameFrame &envelope)
{
    const auto joined = joinedKeyOf(envelope.senderDeviceId);
    const QString key = envelope.senderPublicKey.value_or(QString()).trimmed();
    if (joined && *joined != key)
        return;
    const Json answer = _binding->joinResponseFrameFor(envelope);
    if (LanGameProtocol::hasType(answer, LanFrameType::joinAccepted)) {
        if (!joined)
            _joinedKeys.insert(envelope.senderDeviceId, key);
        Q_EMIT seatsChanged();
    }
    reply(envelope.senderDeviceId, answer);
}

void ColorClashLanRoomHost::handleSeatFrame(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const QString device = envelope.senderDeviceId;
    if (LanGameProtocol::hasType(frame, LanFrameType::actionIntent)) {
        const Json *action = gamejson::fieldValue(frame, "action");
        const auto actionId =
            action ? gamejson::frameText(*action, "actionId") : std::optional<QString>();
        bool taken = false;
        try {
            taken = _binding->handleFrame(envelope);
        } catch (const std::exception &error) {
            logDroppedLanFrame("color clash", envelope, error);
        }
        reply(device, taken ? _binding->actionAcceptedFrame(actionId, device)
                            : _binding->actionRejectedFrame(actionId));
        return;
    }
    if (LanGameProtocol::hasType(frame, LanFrameType::rematchRequest)) {
        const auto requestId = gamejson::cleanString(gamejson::fieldValue(frame, "requestId"));
        bool taken = false;
        try {
            taken = _binding->handleFrame(envelope);
        } catch (const std::exception &error) {
            logDroppedLanFrame("color clash", envelope, error);
        }
        reply(device, taken && requestId ? _binding->rematchAcceptedFrame(*requestId)
                                         : _binding->rematchRejectedFrame(requestId));
        return;
    }
    if (LanGameProtocol::hasType(frame, LanFrameType::leaveRequest)) {
        if (!_binding->handleFrame(envelope))
            return;
        _joinedKeys.remove(device);
        Q_EMIT seatsChanged();
        spawn(pushRoomFrames(), QStringLiteral("color clash room frames"));
        scheduleSnapshotPush();
        return;
    }
    if (LanGameProtocol::hasType(frame, LanFrameType::quickReaction)) {
        const auto relay = _binding->quickReactionFrameFor(envelope);
        if (!relay)
            return;
        Q_EMIT reactionRelayed(gamejson::frameText(*relay, "playerId").value_or(QString()),
                               gamejson::frameText(*relay, "reactionId").value_or(QString()));
        for (const auto &seat : _binding->playerIdsByDeviceId().entries()) {
            if (seat.deviceId != _options.hostDeviceId)
                reply(seat.deviceId, *relay);
        }
    }
}

void ColorClashLanRoomHost::reply(const QString &deviceId, Json frame)
{
    const auto device = LanGameProtocol::knownDevice(_link.devices(), deviceId);
    if (!device)
        return;
    auto send = [](LanGameLink &link, RemoteDevice target, Json body) -> QCoro::Task<void> {
        co_await link.sendFrame(std::move(target), std::move(body));
    };
    spawn(send(_link, *device, std::move(frame)), QStringLiteral("color clash answer"));
}

void ColorClashLanRoomHost::scheduleSnapshotPush()
{
    if (!_open || _snapshotPushQueued)
        return;
    // Every change of one event-loop turn goes out as one round of pushes.
    _snapshotPushQueued = true;
    QTimer::singleShot(0, this, [this] {
        _snapshotPushQueued = false;
        spawn(pushSnapshots(), QStringLiteral("color clash snapshots"));
    });
}

QCoro::Task<void> ColorClashLanRoomHost::pushSnapshots()
{
    if (_snapshotWalkRunning) {
        _snapshotWalkAgain = true;
        co_return;
    }
    QPointer<ColorClashLanRoomHost> self(this);
    _snapshotWalkRunning = true;
    do {
        _snapshotWalkAgain = false;
        // A copy: seats may change while a push is under way.
        const QList<LanSeatMap::Entry> seats = _binding->playerIdsByDeviceId().entries();
        for (const auto &seat : seats) {
            if (seat.deviceId == _options.hostDeviceId)
                continue;
            const auto device = LanGameProtocol::knownDevice(_link.devices(), seat.deviceId);
            if (!device)
                continue;
            // Built just before the push, so a slow walk sends the newest view.
            const Json frame = _binding->snapshotFrame(seat.deviceId);
            LanGameLink &link = _link;
            try {
                co_await link.sendFrame(*device, frame);
            } catch (const std::exception &) {
                // The next change or the client's own pull carries it on.
            }
            if (!self)
                co_return;
        }
    } while (_snapshotWalkAgain && _open);
    _snapshotWalkRunning = false;
}

QCoro::Task<void> ColorClashLanRoomHost::pushRoomFrames()
{
    // A walk still under way (a slow device) makes this tick wait for the next.
    if (_roomWalkRunning || !_open)
        co_return;
    QPointer<ColorClashLanRoomHost> self(this);
    _roomWalkRunning = true;
    for (const RemoteDevice &device : keyedDevices()) {
        const Json frame = roomFrame();
        LanGameLink &link = _link;
        try {
            co_await link.sendFrame(device, frame);
        } catch (const std::exception &) {
        }
        if (!self)
            co_return;
        if (!_open)
            break;
    }
    _roomWalkRunning = false;
}

} // namespace vantrel
