/*
 * Runs the host's side of a LAN room: frames come in through handleFrame, and the room's state
 * goes out as adverts, answers and seat snapshots. Each incoming frame passes the trust check,
 * then splits into joins, which ask _presence for a claim on the seat, and seat frames, which must
 * come from the copy holding it. A periodic tick re-announces, settles waiting joins and marks
 * quiet or stalled seats away. Game rules stay in the virtual hooks; this code decides when they
 * run. Work that touches _link first checks _linkLifetime, because the link may be destroyed
 * before the room.
 */
#include "application/gamehub/lan_room_host.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/logging.h"

#include <QPointer>
#include <vector>

namespace vantrel {

using namespace Qt::StringLiterals;

// The outbox predicate reads _options when it runs, so it sees the host id as cleaned in the body.
// It also calls the pure virtual seatedDeviceIds, so it must not run before the derived game is
// constructed.
LanRoomHost::LanRoomHost(LanGameLink &link, Options options, const char *game, QObject *parent)
    : QObject(parent), _link(link), _linkLifetime(link.lifetime()), _options(std::move(options)),
      _game(game), _outbox(&link, [this](const QString &deviceId) {
          return deviceId != _options.hostDeviceId && seatedDeviceIds().contains(deviceId);
      })
{
    _options.hostDeviceId = gamejson::cleanString(_options.hostDeviceId);
    if (!_options.clock)
        _options.clock = Clock::system();
}

LanRoomHost::~LanRoomHost()
{
    // _link is a plain reference, so the lifetime is checked before it is touched. After close()
    // the provider is already gone and nothing is left to undo.
    if (_open && !_linkLifetime.expired())
        _link.setSnapshotProvider({});
}

void LanRoomHost::open()
{
    if (_open)
        return;
    // Set before announce(), which returns at once while the room is not open.
    _open = true;
    // The provider is held by the link and may be called after the room is gone; the guarded
    // pointer then makes the pull answer nothing.
    QPointer<LanRoomHost> self(this);
    _link.setSnapshotProvider([self](const QString &viewer, const QString &key) {
        return self ? self->answerPull(viewer, key) : std::nullopt;
    });
    announce();
    _tick = _options.clock->startTimer(_options.timing.advertPeriod, true, [this] { tick(); });
}

QCoro::Task<void> LanRoomHost::close()
{
    // A second call returns at once and does not wait for the pushes the first one started.
    if (!_open)
        co_return;
    _open = false;
    _tick.reset();
    _contestedJoins.clear();
    if (_linkLifetime.expired())
        co_return;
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
    // QCoro tasks start when called, so both groups are already being served before the first
    // await; a slow seat does not delay the lobby. Past this point only locals are used, since the
    // host may be destroyed meanwhile.
    QCoro::Task<void> lobby = LanFrameOutbox::pushEach(_link, others, closed);
    co_await table;
    co_await lobby;
}

std::optional<QString> LanRoomHost::joinedKeyOf(const QString &deviceId) const
{
    if (_options.hostDeviceId && deviceId == *_options.hostDeviceId) {
        // The host never enters _presence, so its key comes from the options. A blank key counts
        // as no key; returned as a value it would match a listed device whose key is blank too in
        // seatDevice.
        const QString key = _options.hostPublicKey.trimmed();
        return key.isEmpty() ? std::nullopt : std::optional(key);
    }
    return _presence.keyOf(deviceId);
}

bool LanRoomHost::hostsOtherDevices() const
{
    if (!_open)
        return false;
    // With the host, A away and B present this is true; once B is away as well it is false.
    for (const QString &device : seatedDeviceIds()) {
        if (device != _options.hostDeviceId && !_presence.isAway(device))
            return true;
    }
    return false;
}

std::optional<Json> LanRoomHost::answerPull(const QString &viewerDeviceId,
                                            const QString &viewerPublicKey) const
{
    if (!_open)
        return std::nullopt;
    const bool seated = seatedDeviceIds().contains(viewerDeviceId);
    // A seated device that fails this check is not turned away: it falls through to the public
    // room frame, even when the room is no longer offered to others.
    if (seated && LanGameProtocol::mayPullSeatView(viewerDeviceId, viewerPublicKey,
                                                   _link.device(viewerDeviceId),
                                                   joinedKeyOf(viewerDeviceId))) {
        return snapshotFrameFor(viewerDeviceId);
    }
    if (!seated && !offeredToOthers())
        return std::nullopt;
    return roomFrame();
}

QList<RemoteDevice> LanRoomHost::keyedDevices() const
{
    QList<RemoteDevice> devices;
    for (const RemoteDevice &device : _link.devices()) {
        // Without a local identity the optional is empty and differs from every id, so no device
        // is left out as the host.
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
    if (!_open || _linkLifetime.expired())
        return;
    // The game's hooks run inside this block, so an exception from one of them costs only the
    // frame at hand.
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
    // Joins are taken before the wire check, so a device speaking another protocol version still
    // reaches joinResponseFrameFor and can be given a rejection.
    if (LanGameProtocol::hasType(frame, LanFrameType::joinRequest)) {
        handleJoin(envelope);
        return;
    }
    if (!isCurrentFrame(frame))
        return;
    // Seat frames count only with the key the seat is held for, from the
    // copy of the device that holds it.
    const bool presence = LanGameProtocol::hasType(frame, LanFrameType::presence);
    const QString &device = envelope.senderDeviceId;
    auto heard = _presence.heard(device, envelope.senderPublicKey.value_or(QString()),
                                 envelope.senderInstanceId, clock().now(), presence);
    if (heard == LanSeatPresence::Heard::ignored)
        return;
    // The frame was not ignored, so the copy holding the seat is alive and a second copy waiting
    // for its silence has lost.
    refuseContestedJoin(device);
    // A device still there whose turn the fill-in has played has its seat
    // back: the next turn is its own again.
    if (heard == LanSeatPresence::Heard::idleHere && !isAwaitedTurn(_idleTurns.value(device)) &&
        _presence.comeBack(device))
        heard = LanSeatPresence::Heard::cameBack;
    if (heard == LanSeatPresence::Heard::cameBack) {
        _idleTurns.remove(device);
        // The seat is handed back before handleSeatFrame runs, so the game handles the frame with
        // the device in charge of its seat again.
        seatCameBack(envelope.senderDeviceId);
        presenceChanged();
    }
    if (!presence)
        handleSeatFrame(envelope);
}

void LanRoomHost::handleJoin(const LanGameFrame &envelope)
{
    const QString &device = envelope.senderDeviceId;
    if (device == _options.hostDeviceId)
        return;
    const auto claim =
        _presence.claim(device, envelope.senderPublicKey.value_or(QString()),
                        envelope.senderInstanceId, clock().now(), _options.timing.seatSilence);
    switch (claim) {
    case LanSeatPresence::Claim::otherKey:
        // The seat is held for its own key, whatever the device list forgot.
        return;
    case LanSeatPresence::Claim::contested:
        // The claim is passed on as comeBack, so takeBack records the new copy's instance and
        // later frames of the old copy are ignored.
        if (takesSeatFromLiveCopy(envelope)) {
            _contestedJoins.remove(device);
            answerJoin(envelope, LanSeatPresence::Claim::comeBack);
            return;
        }
        // One join waits per device and a newer one replaces it. It ends in refuseContestedJoin
        // when the holder is heard, or in settleContestedJoins when the holder has been silent
        // long enough.
        _contestedJoins.insert(device, envelope);
        return;
    case LanSeatPresence::Claim::free:
    case LanSeatPresence::Claim::holder:
    case LanSeatPresence::Claim::comeBack:
        _contestedJoins.remove(device);
        answerJoin(envelope, claim);
        return;
    }
}

void LanRoomHost::answerJoin(const LanGameFrame &envelope, LanSeatPresence::Claim claim)
{
    const QString &device = envelope.senderDeviceId;
    // The game decides first and binds the seat itself; presence changes only on an accepted
    // answer, so a rejected join leaves the holder as it was.
    const Json answer = joinResponseFrameFor(envelope);
    const bool accepted = LanGameProtocol::hasType(answer, LanFrameType::joinAccepted);
    if (accepted) {
        const QDateTime now = clock().now();
        // seat() only refreshes the time of a device already held. A returning copy needs
        // takeBack, which stores its new instance; otherwise its frames would be ignored as those
        // of another copy.
        if (claim == LanSeatPresence::Claim::free)
            _presence.seat(device, envelope.senderPublicKey.value_or(QString()),
                           envelope.senderInstanceId, now);
        else
            _presence.takeBack(device, envelope.senderInstanceId, now);
        // This can run for a seat that seatWentAway was never called for: a holder silent past the
        // bound yields comeBack even before a sweep has marked it away.
        if (claim == LanSeatPresence::Claim::comeBack)
            seatCameBack(device);
        Q_EMIT seatsChanged();
    }
    if (!answer.is_null())
        reply(device, answer);
    // The seat is its device's again: the other seats and the room hear it
    // (after the answer, which goes first).
    if (accepted && claim == LanSeatPresence::Claim::comeBack) {
        announce();
        scheduleSnapshotPush();
    }
}

void LanRoomHost::refuseContestedJoin(const QString &deviceId)
{
    const auto waiting = _contestedJoins.constFind(deviceId);
    if (waiting == _contestedJoins.cend())
        return;
    // Copied before the erase, which destroys the entry the iterator points to.
    const LanGameFrame envelope = *waiting;
    _contestedJoins.erase(waiting);
    qCInfo(lcVantrel).noquote() << QString::fromLatin1(_game)
                                << u"join refused: another copy of the device holds its seat"_s;
    if (const Json answer = seatHeldElsewhereFrameFor(envelope); !answer.is_null())
        reply(deviceId, answer);
}

void LanRoomHost::seatLeft(const QString &deviceId)
{
    // With the key forgotten the seat is free, and the device's next join is claimed like a first
    // one.
    _presence.release(deviceId);
    _contestedJoins.remove(deviceId);
    _idleTurns.remove(deviceId);
    presenceChanged();
}

void LanRoomHost::seatAbandoned(const QString &deviceId)
{
    _contestedJoins.remove(deviceId);
    // False when the device is already away or holds no seat here, so the fill-in is not started
    // twice for one absence.
    if (!_presence.markAway(deviceId))
        return;
    seatWentAway(deviceId);
    presenceChanged();
}

void LanRoomHost::presenceChanged()
{
    Q_EMIT seatsChanged();
    announce();
    scheduleSnapshotPush();
}

void LanRoomHost::tick()
{
    if (!_open || _linkLifetime.expired())
        return;
    announce();
    // Runs before checkSeats: a waiting copy that takes over a silent seat refreshes its time, so
    // the sweep that follows does not hand that seat to the fill-in.
    settleContestedJoins();
    if (checkSeats())
        presenceChanged();
}

bool LanRoomHost::checkSeats()
{
    const QDateTime now = clock().now();
    // Only devices that still hold a seat of the game count.
    const QStringList seated = seatedDeviceIds();
    for (const QString &device : _presence.deviceIds()) {
        if (!seated.contains(device))
            _presence.release(device);
    }
    bool changed = false;
    for (const QString &device : _presence.sweep(now, _options.timing.seatSilence)) {
        qCInfo(lcVantrel).noquote()
            << QString::fromLatin1(_game) << u"seat away: not heard from its device"_s;
        seatWentAway(device);
        changed = true;
    }
    const auto turn = awaitedTurn();
    // Seats swept just above already count as away, so a device that has gone silent is not also
    // timed for its turn.
    if (!turn || turn->deviceId == _options.hostDeviceId || _presence.isAway(turn->deviceId)) {
        _awaitedTurnMarker.clear();
        return changed;
    }
    const QString marker = awaitedTurnMarker(*turn);
    // The time starts when a tick first sees the turn, not when the turn began. With ticks every 5
    // s and a bound of 60 s, a turn that began at second 2 is seen at 5 and acted on at 65.
    if (marker != _awaitedTurnMarker) {
        _awaitedTurnMarker = marker;
        _awaitedTurnSince = now;
        return changed;
    }
    if (_awaitedTurnSince.msecsTo(now) < qint64(_options.timing.unplayedTurn.count()))
        return changed;
    if (playStoodTurn(turn->deviceId)) {
        // Only that turn: the next one the table waits for is the device's.
        qCInfo(lcVantrel).noquote()
            << QString::fromLatin1(_game) << u"turn stood too long: the fill-in played it"_s;
        _awaitedTurnMarker.clear();
        return changed;
    }
    if (_presence.markAway(turn->deviceId)) {
        qCInfo(lcVantrel).noquote()
            << QString::fromLatin1(_game) << u"seat away: its turn stood too long"_s;
        // Remembered so that handleTrusted can tell whether the table still waits on this very
        // turn.
        _idleTurns.insert(turn->deviceId, marker);
        _awaitedTurnMarker.clear();
        seatWentAway(turn->deviceId);
        changed = true;
    }
    return changed;
}

QString LanRoomHost::awaitedTurnMarker(const AwaitedTurn &turn)
{
    // The device is part of the marker, so the same game marker passing to another device starts a
    // new count: "a" and "7" give "a|7".
    return turn.deviceId + u'|' + turn.marker;
}

bool LanRoomHost::isAwaitedTurn(const QString &marker) const
{
    const auto turn = awaitedTurn();
    return turn && !marker.isEmpty() && awaitedTurnMarker(*turn) == marker;
}

void LanRoomHost::settleContestedJoins()
{
    if (_contestedJoins.isEmpty())
        return;
    const QDateTime now = clock().now();
    // Walks a copy, because entries are removed from _contestedJoins inside the loop.
    const auto waiting = _contestedJoins;
    for (auto at = waiting.cbegin(); at != waiting.cend(); ++at) {
        const LanGameFrame &envelope = at.value();
        const auto claim =
            _presence.claim(at.key(), envelope.senderPublicKey.value_or(QString()),
                            envelope.senderInstanceId, now, _options.timing.seatSilence);
        if (claim == LanSeatPresence::Claim::contested)
            continue;
        _contestedJoins.remove(at.key());
        // If the seat is now held for another key, the join is dropped without an answer, as in
        // handleJoin.
        if (claim != LanSeatPresence::Claim::otherKey)
            answerJoin(envelope, claim);
    }
}

// Unlike replyToSeat this checks no seat key, since a rejected joiner has none.
void LanRoomHost::reply(const QString &deviceId, Json frame)
{
    if (const auto device = _link.device(deviceId))
        _outbox.push(*device, std::move(frame));
}

void LanRoomHost::replyToSeats(const Json &frame)
{
    for (const QString &device : seatedDeviceIds()) {
        if (device != _options.hostDeviceId)
            replyToSeat(device, frame);
    }
}

void LanRoomHost::replyToSeat(const QString &deviceId, Json frame)
{
    if (const auto device = seatDevice(deviceId))
        _outbox.push(*device, std::move(frame));
}

std::optional<RemoteDevice> LanRoomHost::seatDevice(const QString &deviceId) const
{
    // The seat's frames go only to the key it is held for: the device list
    // may have come to hold another key under the same id.
    auto device = _link.device(deviceId);
    const auto key = joinedKeyOf(deviceId);
    if (!device || !key || device->publicKey.trimmed() != *key)
        return std::nullopt;
    return device;
}

void LanRoomHost::announce()
{
    if (!_open || _linkLifetime.expired())
        return;
    const Json frame = roomFrame();
    // Read once, so the adverts and the closing notice below act on the same answer.
    const bool offered = offeredToOthers();
    _outbox.advertise(
        _link.devices(),
        [&](const RemoteDevice &device) -> std::optional<Json> {
            if (device.publicKey.trimmed().isEmpty() || device.id == _options.hostDeviceId)
                return std::nullopt;
            return advertFor(device, frame);
        },
        offered);
    // Only the step from offered to not offered sends the closing notice: offered, closed, closed
    // sends it once, and offering the room again arms it anew.
    if (offered == _offeredToOthers)
        return;
    _offeredToOthers = offered;
    if (offered)
        return;
    // No longer offered: it leaves the lists of the devices not at it.
    const QStringList seats = seatedDeviceIds();
    QList<RemoteDevice> others;
    for (const RemoteDevice &device : keyedDevices()) {
        if (!seats.contains(device.id))
            others.append(device);
    }
    spawn(LanFrameOutbox::pushEach(_link, others, roomClosedFrame()),
          QString::fromLatin1(_game) + u" room closed"_s);
}

void LanRoomHost::scheduleSnapshotPush()
{
    if (!_open || _snapshotPushQueued || _linkLifetime.expired())
        return;
    _snapshotPushQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the walk starts, so a change made during the walk can queue another push.
        _snapshotPushQueued = false;
        spawn(pushSnapshots(), QString::fromLatin1(_game) + u" snapshots");
    });
}

QCoro::Task<void> LanRoomHost::pushSnapshots()
{
    // One walk runs at a time. If a change arrives while seat 2 of 4 is being served, seats 3 and
    // 4 already get the new view and the repeat brings it to 1 and 2.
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
            const auto device = seatDevice(seat);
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
            // After the await the host or the link may be gone. Both checks use locals, and no
            // member may be read before they pass.
            if (!self || link.expired())
                co_return;
        }
    } while (_snapshotWalkAgain && _open);
    _snapshotWalkRunning = false;
}

} // namespace vantrel
