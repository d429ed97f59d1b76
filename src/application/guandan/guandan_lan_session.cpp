#include "application/guandan/guandan_lan_session.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_game_link.h"
#include "application/guandan/guandan_lan_frames.h"
#include "application/guandan/guandan_lan_session_parts.h"
#include "application/guandan/guandan_session_controller.h"
#include "platform/async.h"
#include "platform/logging.h"
#include "platform/text_format.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr char lanGameName[] = "Guandan";

} // namespace

GuandanLanSession::GuandanLanSession(Environment environment, Hooks hooks, QObject *parent)
    : QObject(parent), _env(std::move(environment)), _hooks(std::move(hooks)),
      _sessionNonce(guandan_lan::newNonce()),
      _outbox(std::make_unique<LanFrameOutbox>(
          _env.link, [this](const QString &deviceId) { return isAtTable(deviceId); }))
{
    if (!_env.clock)
        _env.clock = Clock::system();
}

GuandanLanSession::~GuandanLanSession()
{
    *_alive = false;
    if (_env.link)
        _env.link->setSnapshotProvider({});
}

void GuandanLanSession::setController(GuandanSessionController *controller)
{
    disconnect(_outbound);
    disconnect(_controllerChanged);
    _controller = controller;
    if (!controller)
        return;
    _outbound = connect(controller, &GuandanSessionController::outboundEvent, this,
                        [this](const GuandanEventPtr &event) { broadcastEvent(event); });
    // After the screen's own reaction to the change.
    _controllerChanged = connect(
        controller, &GuandanSessionController::changed, this, [this] { maybeStartVoiceRoom(); },
        Qt::QueuedConnection);
}

void GuandanLanSession::start()
{
    if (!_env.link)
        return;
    const std::weak_ptr<bool> alive = _alive;
    _env.link->setSnapshotProvider(
        [this, alive](const QString &viewerDeviceId, const QString &viewerPublicKey) {
            if (alive.expired())
                return std::optional<Json>();
            return snapshotFrame(viewerDeviceId, viewerPublicKey);
        });
    _advertTimer = _env.clock->startTimer(_env.timing.advertPeriod, true, [this] { tick(); });
    _discoveryTimer = _env.clock->startTimer(discoveryPeriod, true, [this] { refreshDiscovery(); });
    for (const auto &device : _env.link->devices())
        _knownDeviceIds.insert(device.id);
    if (_env.refreshNearbyDevices)
        refreshDiscovery();
}

void GuandanLanSession::refreshDiscovery()
{
    if (!_env.refreshNearbyDevices) {
        broadcastRoomAdvertisement();
        pullAll();
        return;
    }
    // A refresh still running makes this round skip.
    if (_discoveryRefreshing || (_env.discoveryReady && !_env.discoveryReady()))
        return;
    _discoveryRefreshing = true;
    spawn(
        [](GuandanLanSession *self, std::weak_ptr<bool> alive) -> QCoro::Task<void> {
            try {
                co_await self->_env.refreshNearbyDevices();
            } catch (const std::exception &) {
                // The next round refreshes again.
            }
            if (alive.expired())
                co_return;
            self->_discoveryRefreshing = false;
            self->broadcastRoomAdvertisement();
            self->pullAll();
        }(this, _alive),
        u"guandan nearby refresh"_s);
}

std::optional<QString> GuandanLanSession::localDeviceId() const
{
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    if (!identity || identity->id.isEmpty())
        return std::nullopt;
    return identity->id;
}

std::optional<QString> GuandanLanSession::hostOf(const QString &roomId) const
{
    if (roomId.isEmpty())
        return std::nullopt;
    const auto at = _hostDeviceIds.constFind(roomId);
    return at == _hostDeviceIds.constEnd() ? std::nullopt : std::optional<QString>(*at);
}

bool GuandanLanSession::isHostForRoom(const QString &roomId) const
{
    const auto local = localDeviceId();
    if (!local || roomId.isEmpty() || !_controller)
        return false;
    const auto &state = _controller->state();
    // Only the table on this device can be hosted here.
    if (state.roomId != roomId)
        return false;
    if (const auto host = hostOf(roomId))
        return *host == *local;
    // A table this device sits at without a recorded host (its host closed
    // it) is still not this device's to host.
    return _hostedRoomId == roomId;
}

bool GuandanLanSession::isHostForCurrentRoom() const
{
    return _controller && _controller->state().roomId &&
           isHostForRoom(*_controller->state().roomId);
}

bool GuandanLanSession::hostsOtherDevices() const
{
    if (!isHostForCurrentRoom())
        return false;
    const auto local = localDeviceId();
    for (const auto &[device, participant] : _seats.assignments()) {
        if (device != local)
            return true;
    }
    return false;
}

bool GuandanLanSession::hasLocalSeatInRoom(const QString &roomId) const
{
    if (!_controller)
        return false;
    const auto &state = _controller->state();
    if (!state.localPlayerId || state.roomId != roomId)
        return false;
    const auto participant = state.participantById(*state.localPlayerId);
    if (!participant || !participant->isPlayer())
        return false;
    const auto local = localDeviceId();
    return !local || _seats.participantOf(*local) == *state.localPlayerId;
}

void GuandanLanSession::handleFrame(const LanGameFrame &envelope)
{
    try {
        dispatch(envelope);
    } catch (const LanFrameRefused &refused) {
        logRefusedLanFrame(lanGameName, envelope, refused.reason);
    } catch (const std::exception &error) {
        logDroppedLanFrame(lanGameName, envelope, error);
    } catch (...) {
        logRefusedLanFrame(lanGameName, envelope, "unknown failure");
    }
}

bool GuandanLanSession::isLocalFrame(const LanGameFrame &envelope) const
{
    const QString instance = trimmedOr(envelope.senderInstanceId);
    if (!instance.isEmpty() && !_env.instanceId.trimmed().isEmpty())
        return instance == _env.instanceId.trimmed();
    const QString endpoint = trimmedOr(envelope.senderEndpoint);
    if (endpoint.isEmpty())
        return true;
    const QString local = trimmedOr(_env.localEndpoint ? _env.localEndpoint() : std::nullopt);
    return !local.isEmpty() && endpoint == local;
}

void GuandanLanSession::dispatch(const LanGameFrame &envelope)
{
    if (!_controller)
        return;
    const Json &frame = envelope.frame;
    if (!frame.is_object())
        throw FormatError(u"Expected an object at frame"_s);
    if (const auto local = localDeviceId();
        local && envelope.senderDeviceId == *local && isLocalFrame(envelope))
        return;
    // A device admitted here speaks only under the key it joined with.
    if (const auto key = _seats.keyOf(envelope.senderDeviceId);
        key && trimmedOr(envelope.senderPublicKey) != *key)
        throw LanFrameRefused{"sender key differs from the key it joined with"};
    noteHeardFrom(envelope);
    noteTableHostHeard(envelope);
    const QString type = lanText(frame, "type");
    if (type == QLatin1String(guandan_lan::roomFrame))
        handleRoom(envelope);
    else if (type == QLatin1String(guandan_lan::roomClosedFrame))
        handleRoomClosed(envelope);
    else if (type == QLatin1String(guandan_lan::eventFrame))
        handleEvent(envelope);
    else if (type == QLatin1String(guandan_lan::joinRequestFrame))
        handleJoinRequest(envelope);
    else if (type == QLatin1String(guandan_lan::joinAcceptedFrame))
        handleJoinAccepted(envelope);
    else if (type == QLatin1String(guandan_lan::joinRejectedFrame))
        handleJoinRejected(envelope);
    else if (type == QLatin1String(guandan_lan::voiceRoomFrame))
        handleVoiceRoom(envelope);
}

bool GuandanLanSession::isFromHost(const QString &roomId, const LanGameFrame &envelope) const
{
    const auto host = hostOf(roomId);
    if (!host || *host != envelope.senderDeviceId)
        return false;
    const QString key = _hostKeys.value(*host);
    return key.isEmpty() || key == trimmedOr(envelope.senderPublicKey);
}

void GuandanLanSession::handleRoom(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const Json *roomJson = findKey(frame, "room");
    if (!roomJson || !roomJson->is_object())
        throw FormatError(u"Expected an object at room"_s);
    const GuandanOfflineRoom room = GuandanOfflineRoom::fromJson(*roomJson);
    if (room.id.isEmpty())
        return;
    if (room.id.size() > GuandanLobbyRooms::maxIdLength)
        throw LanFrameRefused{"room id too long"};
    const QString &sender = envelope.senderDeviceId;
    const QString claimed = trimmedOr(room.hostDeviceId);
    if ((hostOf(room.id) && *hostOf(room.id) != sender) ||
        (!claimed.isEmpty() && claimed != sender))
        throw LanFrameRefused{"room frame from a device that is not its host"};
    if (hostOf(room.id) && !isFromHost(room.id, envelope))
        throw LanFrameRefused{"room frame under another key than its host's"};
    if (isHostForRoom(room.id))
        throw LanFrameRefused{"room frame for the room this device hosts"};
    _hostDeviceIds.insert(room.id, sender);
    if (!_hostKeys.contains(sender)) {
        const auto listed = listedDevice(sender);
        const QString key =
            listed ? listed->publicKey.trimmed() : trimmedOr(envelope.senderPublicKey);
        if (!key.isEmpty())
            _hostKeys.insert(sender, key);
    }
    if (room.playerCount <= 0) {
        removeNearbyRoom(room.id);
        return;
    }
    if (!isHostForCurrentRoom()) {
        const auto &state = _controller->state();
        const bool atThisTable = state.roomId == room.id && !state.participants.isEmpty();
        if (atThisTable || _pendingJoinRoomId == room.id) {
            _seats.learn(frame.value("playerDeviceIds", Json::object()));
            _awayPlayerIds.clear();
            if (const Json *away = findKey(frame, "awayPlayerIds"); away && away->is_array()) {
                for (const Json &id : *away) {
                    if (id.is_string() && _awayPlayerIds.size() < guandan_lan::capacity)
                        _awayPlayerIds.append(fromUtf8String(id.get<std::string>())
                                                  .left(GuandanLanSeats::maxIdLength));
                }
            }
            if (const auto local = localDeviceId();
                atThisTable || (local && _seats.participantOf(*local))) {
                const Json *events = findKey(frame, "events");
                applyLog(events);
                confirmJoinFromRoom(room.id, events);
                // A table taken again from the host after an event it never took.
                if (!_pendingJoinRequestId)
                    _pendingJoinRoomId.reset();
                rejoinIfAway(room.id);
            }
        }
    }
    const QDateTime now = _env.clock->now();
    QStringList gone = _nearbyRooms.removeStale(now);
    _nearbyRooms.put(room, sender, now, &gone);
    forgetListedRooms(gone);
    notifyChanged();
}

void GuandanLanSession::forgetListedRooms(const QStringList &roomIds)
{
    const auto tableRoom = _controller ? _controller->state().roomId : std::nullopt;
    for (const QString &roomId : roomIds) {
        if (roomId != tableRoom)
            _hostDeviceIds.remove(roomId);
    }
    // The key a host spoke under goes with its last room.
    const QList<QString> hosts = _hostDeviceIds.values();
    for (const QString &host : _hostKeys.keys()) {
        if (!hosts.contains(host))
            _hostKeys.remove(host);
    }
}

void GuandanLanSession::handleRoomClosed(const LanGameFrame &envelope)
{
    const QString roomId = lanText(envelope.frame, "roomId");
    if (roomId.isEmpty())
        return;
    if (!isFromHost(roomId, envelope))
        throw LanFrameRefused{"room-closed from a device that is not the room's host"};
    // Whether this device sits at that table, known before the room's places go.
    const bool atTable = (_controller->state().roomId == roomId &&
                          (holdsPlaceAt(roomId) || _pendingJoinRoomId == roomId)) ||
                         (_hostWatch.isWatching() && _watchedRoomId == roomId);
    if (_pendingJoinRoomId == roomId) {
        _pendingJoinRequestId.reset();
        _pendingJoinRoomId.reset();
    }
    if (_hooks.leaveVoiceRoom)
        _hooks.leaveVoiceRoom(roomId);
    removeNearbyRoom(roomId);
    if (atTable)
        leaveClosedTable(roomId);
}

void GuandanLanSession::leaveClosedTable(const QString &roomId)
{
    // Nobody hosts the table any more: this device keeps nothing of it, and
    // waits on nothing there (a join or a table taken again).
    stopWatchingHost();
    if (_pendingJoinRoomId == roomId) {
        _pendingJoinRequestId.reset();
        _pendingJoinRoomId.reset();
    }
    _seats.clear();
    _awayPlayerIds.clear();
    _voiceInviteAttempts.clear();
    _voiceReturned.clear();
    dropPendingEvents();
    if (_hooks.tableClosed)
        _hooks.tableClosed(roomId);
}

void GuandanLanSession::removeNearbyRoom(const QString &roomId)
{
    _nearbyRooms.remove(roomId);
    _hostDeviceIds.remove(roomId);
    forgetListedRooms({});
    if (_controller && !isHostForCurrentRoom())
        _seats.pruneTo(_controller->state());
    notifyChanged();
}

std::optional<Json> GuandanLanSession::snapshotFrame(const QString &viewerDeviceId,
                                                     const QString &viewerPublicKey) const
{
    if (!_controller || !isHostForCurrentRoom())
        return std::nullopt;
    auto found = hostedRoomFrame();
    if (!found)
        return std::nullopt;
    Json &frame = *found;
    if (viewerDeviceId.isEmpty())
        frame["events"] = logFor(std::nullopt);
    else if (deviceMayReceiveLog(viewerDeviceId, viewerPublicKey))
        frame["events"] = logFor(_seats.participantOf(viewerDeviceId));
    return frame;
}

std::optional<Json> GuandanLanSession::roomAdvertFrame()
{
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    if (!identity || !_controller || !_controller->state().roomId)
        return std::nullopt;
    const QString roomId = *_controller->state().roomId;
    if (!hostOf(roomId) && isHostForRoom(roomId))
        _hostDeviceIds.insert(roomId, identity->id);
    if (hostOf(roomId) != identity->id)
        return std::nullopt;
    return hostedRoomFrame();
}

std::optional<Json> GuandanLanSession::hostedRoomFrame() const
{
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    if (!identity || !_controller)
        return std::nullopt;
    const auto &state = _controller->state();
    const auto room = guandan_lan::advert(state, identity->name, identity->id, _sessionNonce);
    if (!room)
        return std::nullopt;
    Json frame = Json::object();
    frame["type"] = guandan_lan::roomFrame;
    frame["room"] = room->toJson();
    frame["playerDeviceIds"] = _seats.playerDeviceIds();
    if (const QStringList away = _seats.awayPlayerIds(state); !away.isEmpty()) {
        Json ids = Json::array();
        for (const QString &id : away)
            ids.push_back(id);
        frame["awayPlayerIds"] = ids;
    }
    return frame;
}

QStringList GuandanLanSession::awayPlayerIds() const
{
    if (!_controller || !_controller->state().roomId)
        return {};
    if (isHostForCurrentRoom())
        return _seats.awayPlayerIds(_controller->state());
    return _awayPlayerIds;
}

void GuandanLanSession::broadcastRoomAdvertisement()
{
    advertiseRoom(true);
}

void GuandanLanSession::advertiseRoom(bool toLobby)
{
    const auto frame = roomAdvertFrame();
    if (!frame || !_env.link)
        return;
    _outbox->advertise(
        _env.link->devices(),
        [&](const RemoteDevice &device) -> std::optional<Json> {
            try {
                return frameForDevice(*frame, device);
            } catch (const std::exception &error) {
                qCWarning(lcVantrel) << "Guandan frame not sent:" << errorText(error);
                return std::nullopt;
            }
        },
        toLobby);
}

void GuandanLanSession::scheduleRoomAdvertisement()
{
    if (_advertQueued)
        return;
    _advertQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _advertQueued = false;
            advertiseRoom(false);
        },
        Qt::QueuedConnection);
}

void GuandanLanSession::pullAll()
{
    if (!_env.link)
        return;
    const QList<RemoteDevice> devices = _env.link->devices();
    if (devices.isEmpty())
        return;
    const qsizetype count = std::min<qsizetype>(devices.size(), pullsPerRound);
    const qsizetype first = _pullCursor % devices.size();
    for (qsizetype i = 0; i < count; ++i)
        pull(devices[(first + i) % devices.size()]);
    _pullCursor = first + count;
}

void GuandanLanSession::pullDevice(const QString &deviceId)
{
    if (const auto device = listedDevice(deviceId))
        pull(*device, true);
}

void GuandanLanSession::pullFromHost(const QString &roomId)
{
    if (const auto host = hostOf(roomId)) {
        if (const auto device = listedDevice(*host))
            pull(*device, true);
    }
}

void GuandanLanSession::pull(const RemoteDevice &device, bool urgent)
{
    if (!_env.link || _pullsInFlight.contains(device.id))
        return;
    if (!urgent && _pullsInFlight.size() >= pullsInFlight) {
        if (!_pullsWaiting.contains(device.id)) {
            _pullsWaiting.insert(device.id);
            _pullQueue.push_back(device.id);
        }
        return;
    }
    if (_pullsWaiting.remove(device.id))
        std::erase(_pullQueue, device.id);
    _pullsInFlight.insert(device.id);
    const std::weak_ptr<bool> alive = _alive;
    spawn(
        [](GuandanLanSession *self, std::weak_ptr<bool> alive,
           RemoteDevice device) -> QCoro::Task<void> {
            std::optional<Json> frame;
            bool answered = false;
            const QDateTime askedAt = self->_env.clock->now();
            try {
                frame = co_await self->_env.link->fetchFrame(device);
                answered = true;
            } catch (const std::exception &) {
                // The next tick pulls again.
            }
            if (alive.expired())
                co_return;
            self->_pullsInFlight.remove(device.id);
            if (frame) {
                // The answer came from the registry's record of the device.
                LanGameFrame envelope;
                envelope.senderDeviceId = device.id;
                envelope.senderName = device.name;
                envelope.senderInstanceId = device.instanceId;
                envelope.senderPublicKey = device.publicKey;
                envelope.frame = *frame;
                self->handleFrame(envelope);
            }
            if (answered)
                self->tableHostAnswered(device.id, askedAt,
                                        frame && lanFrameRoomId(*frame) == self->_watchedRoomId);
            self->pullNextWaiting();
        }(this, alive, device),
        u"guandan pull"_s);
}

void GuandanLanSession::pullNextWaiting()
{
    while (_pullsInFlight.size() < pullsInFlight && !_pullQueue.empty()) {
        const QString id = _pullQueue.front();
        _pullQueue.pop_front();
        if (!_pullsWaiting.remove(id))
            continue;
        if (const auto device = listedDevice(id))
            pull(*device);
    }
}

void GuandanLanSession::devicesChanged()
{
    if (!_env.link)
        return;
    const QList<RemoteDevice> devices = _env.link->devices();
    QSet<QString> ids;
    for (const auto &device : devices)
        ids.insert(device.id);
    if (ids == _knownDeviceIds)
        return;
    // A device gone from the list keeps its place for its key: only its
    // silence hands its seat to the robot.
    const QSet<QString> added = ids - _knownDeviceIds;
    _knownDeviceIds = ids;
    // A device new to the list learns this room and is asked for its own,
    // once each: a sighting costs the same whatever the list holds.
    const auto advert = roomAdvertFrame();
    for (const auto &device : devices) {
        if (!added.contains(device.id))
            continue;
        if (advert)
            sendFrame(device, *advert);
        pull(device);
    }
}

std::optional<QString> GuandanLanSession::viewerOf(const RemoteDevice &device) const
{
    if (device.id.isEmpty())
        return std::nullopt;
    // A place's copy of the table goes only to the key it is held for: the
    // device list may have come to hold another key under the id.
    const auto key = _seats.keyOf(device.id);
    if (key && *key != device.publicKey.trimmed())
        return std::nullopt;
    return _seats.participantOf(device.id);
}

bool GuandanLanSession::deviceMayReceiveLog(const QString &deviceId, const QString &publicKey) const
{
    if (!_seats.participantOf(deviceId))
        return false;
    const auto key = _seats.keyOf(deviceId);
    return !key || *key == publicKey.trimmed();
}

Json GuandanLanSession::logFor(const std::optional<QString> &viewerParticipantId) const
{
    Json events = Json::array();
    if (!_controller)
        return events;
    for (const auto &event : _controller->state().events) {
        const GuandanEventPtr whole = _relayed.value(event->eventId, event);
        events.push_back(_controller->publicEventForViewer(whole, viewerParticipantId)->toJson());
    }
    return events;
}

Json GuandanLanSession::frameForDevice(const Json &frame, const RemoteDevice &device) const
{
    const QString type = lanText(frame, "type");
    const auto viewer = viewerOf(device);
    if (type == QLatin1String(guandan_lan::eventFrame)) {
        const Json *event = findKey(frame, "event");
        if (!event || !event->is_object() || !_controller)
            return frame;
        Json copy = frame;
        copy["event"] =
            _controller->publicEventForViewer(GuandanGameEvent::fromJson(*event), viewer)->toJson();
        return copy;
    }
    if (type == QLatin1String(guandan_lan::roomFrame)) {
        Json copy = frame;
        if (!deviceMayReceiveLog(device.id, device.publicKey)) {
            copy.erase("events");
            return copy;
        }
        if (!copy.contains("events"))
            copy["events"] = logFor(viewer);
        return copy;
    }
    return frame;
}

std::optional<RemoteDevice> GuandanLanSession::listedDevice(const QString &deviceId) const
{
    if (!_env.link || deviceId.isEmpty())
        return std::nullopt;
    return _env.link->device(deviceId);
}

void GuandanLanSession::sendFrame(const RemoteDevice &device, const Json &frame)
{
    if (!_env.link)
        return;
    Json copy;
    try {
        copy = frameForDevice(frame, device);
    } catch (const std::exception &error) {
        qCWarning(lcVantrel) << "Guandan frame not sent:" << errorText(error);
        return;
    }
    if (_closing && isAtTable(device.id)) {
        // The outbox goes with this session: a frame waiting there behind
        // one under way would be lost.
        spawn(
            [](LanGameLink *link, RemoteDevice to, Json frame) -> QCoro::Task<void> {
                try {
                    co_await link->sendFrame(std::move(to), std::move(frame));
                } catch (const std::exception &) {
                    // The table learns it from the adverts that stop.
                }
            }(_env.link, device, std::move(copy)),
            u"guandan last frames"_s);
        return;
    }
    _outbox->push(device, std::move(copy));
}

void GuandanLanSession::broadcastFrame(const Json &frame)
{
    if (!_env.link)
        return;
    for (const auto &device : _env.link->devices())
        sendFrame(device, frame);
}

void GuandanLanSession::sendToTable(const Json &frame)
{
    if (!_env.link)
        return;
    for (const auto &device : _env.link->devices()) {
        if (viewerOf(device))
            sendFrame(device, frame);
    }
}

bool GuandanLanSession::isAtTable(const QString &deviceId) const
{
    if (_seats.participantOf(deviceId))
        return true;
    const auto roomId = _controller ? _controller->state().roomId : std::nullopt;
    return roomId && hostOf(*roomId) == deviceId;
}

bool GuandanLanSession::sendToHost(const QString &roomId, const Json &frame)
{
    const auto host = hostOf(roomId);
    return host && sendToDeviceId(*host, frame);
}

bool GuandanLanSession::sendToDeviceId(const QString &deviceId, const Json &frame)
{
    const auto device = listedDevice(deviceId);
    if (!device)
        return false;
    sendFrame(*device, frame);
    return true;
}

void GuandanLanSession::notifyChanged()
{
    if (_hooks.changed)
        _hooks.changed();
}

} // namespace vantrel
