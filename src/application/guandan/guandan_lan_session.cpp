/*
 * Runs one device's share of LAN tables. Rooms of other devices reach it as pushed frames or as
 * answers to its own pulls, and both go through handleFrame into the nearby list and the map of
 * each room's host. At a table the session has either a room host or a table client, since opening
 * one gives up the other, and both work on the same controller. Their signals come back here and
 * leave as hooks and notices for the screen. Periodic timers drive discovery, the dropping of
 * stale rooms and the voice invitations. Work that awaits checks _alive before it touches the
 * session again.
 */
#include "application/guandan/guandan_lan_session.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_game_link.h"
#include "application/guandan/guandan_lan_frames.h"
#include "application/guandan/guandan_session_controller.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/text_format.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr char lanGameName[] = "Guandan";

QString voiceCallIdFor(const QString &roomId)
{
    // Room "r1" gives "guandan-voice-r1". The host puts this id in its voice frame and a guest
    // stores the id it receives, but maintainVoiceRoom derives it afresh on both sides, so a
    // changed prefix would keep guests of differing builds from finding their call started.
    return u"guandan-voice-"_s + roomId;
}

} // namespace

GuandanLanSession::GuandanLanSession(Environment environment, Hooks hooks, QObject *parent)
    : QObject(parent), _env(std::move(environment)), _hooks(std::move(hooks))
{
    // Timers, the staleness of rooms, the host and the client all take their time from this one
    // clock, so it has to be set before start() or any join.
    if (!_env.clock)
        _env.clock = Clock::system();
}

// Members are destroyed before the QObject base breaks its connections, so a signal raised while
// the host or client goes down would run a lambda on a half-destroyed session. Both are therefore
// disconnected by hand first.
GuandanLanSession::~GuandanLanSession()
{
    *_alive = false;
    // The screen that listens is going: nothing is told any more.
    if (_host)
        _host->disconnect(this);
    if (_client)
        _client->disconnect(this);
    if (_host && _host->isOpen())
        spawn(_host->close(), u"guandan room closed"_s);
}

void GuandanLanSession::setController(GuandanSessionController *controller)
{
    // Both connections to the previous controller go before the new one is stored; otherwise its
    // events would still be sent to the table. Null is allowed: it detaches the session and passes
    // the null on to the host and client, so neither keeps the old pointer.
    disconnect(_outbound);
    disconnect(_controllerChanged);
    _controller = controller;
    if (_host)
        _host->setController(controller);
    if (_client)
        _client->setController(controller);
    if (!controller)
        return;
    _outbound = connect(controller, &GuandanSessionController::outboundEvent, this,
                        [this](const GuandanEventPtr &event) { outboundEvent(event); });
    // After the screen's own reaction to the change.
    _controllerChanged = connect(
        controller, &GuandanSessionController::changed, this, [this] { maybeStartVoiceRoom(); },
        Qt::QueuedConnection);
}

void GuandanLanSession::start()
{
    // Without a link there is nothing to pull from or host on, so no timer starts and the session
    // stays idle.
    if (!_env.link)
        return;
    _discoveryTimer =
        _env.clock->startTimer(_env.timing.discoveryPeriod, true, [this] { refreshDiscovery(); });
    _voiceTimer =
        _env.clock->startTimer(_env.timing.advertPeriod, true, [this] { maintainVoiceRoom(); });
    _staleTimer =
        _env.clock->startTimer(_env.timing.advertPeriod, true, [this] { dropStaleRooms(); });
    // Devices already listed count as known, so the first devicesChanged pulls just those that
    // came later. The ones seeded here are asked by the rounds of pullAll instead.
    for (const auto &device : _env.link->devices())
        _knownDeviceIds.insert(device.id);
    if (_env.refreshNearbyDevices)
        refreshDiscovery();
}

void GuandanLanSession::refreshDiscovery()
{
    // With no refresher to call, a round is just the pulls over the devices the link already
    // lists.
    if (!_env.refreshNearbyDevices) {
        pullAll();
        return;
    }
    // A refresh still running makes this round skip.
    if (_discoveryRefreshing || (_env.discoveryReady && !_env.discoveryReady()))
        return;
    // Set before the coroutine starts and cleared after its await. The catch below matters for
    // this: an exception that got past it would leave the flag set, and no later round would ever
    // refresh.
    _discoveryRefreshing = true;
    // The session and the weak pointer are passed as parameters, not captured: parameters are
    // copied into the coroutine's frame, while captures live in the lambda object, which is gone
    // once this statement ends and the coroutine is still suspended.
    spawn(
        [](GuandanLanSession *self, std::weak_ptr<bool> alive) -> QCoro::Task<void> {
            try {
                co_await self->_env.refreshNearbyDevices();
            } catch (const std::exception &) {
                // The next round refreshes again.
            }
            // The session may have been destroyed during the await, so not even the flag may be
            // touched before this check. A refresh that failed still goes on to pull the devices
            // already known.
            if (alive.expired())
                co_return;
            self->_discoveryRefreshing = false;
            self->pullAll();
        }(this, _alive),
        u"guandan nearby refresh"_s);
}

std::optional<QString> GuandanLanSession::localDeviceId() const
{
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    // An identity with an empty id counts as none, so callers never compare a sender or a seat
    // with an empty device id taken from here.
    if (!identity || identity->id.isEmpty())
        return std::nullopt;
    return identity->id;
}

// Answers from the strongest source first: the room hosted here, then the table the client is
// seated at, then what the lobby frames recorded. A listing therefore cannot override the host of
// a table this device is part of.
std::optional<QString> GuandanLanSession::hostOf(const QString &roomId) const
{
    if (roomId.isEmpty())
        return std::nullopt;
    if (_host && _host->roomId() == roomId)
        return localDeviceId();
    if (_client && _client->seated() && _client->roomId() == roomId)
        return _client->hostDeviceId();
    const auto at = _hostDeviceIds.constFind(roomId);
    return at == _hostDeviceIds.constEnd() ? std::nullopt : std::optional<QString>(*at);
}

QHash<QString, QString> GuandanLanSession::hostDeviceIdsByRoomId() const
{
    // Starts from the listing and overwrites, which gives the same precedence as hostOf. If the
    // listing names B for "r1" but the client is seated there with C, insert replaces B by C.
    QHash<QString, QString> hosts = _hostDeviceIds;
    if (const auto local = localDeviceId(); _host && local)
        hosts.insert(_host->roomId(), *local);
    if (_client && _client->seated())
        hosts.insert(_client->roomId(), _client->hostDeviceId());
    return hosts;
}

// Both the open host and the controller must be on the room. The two can differ for a while, as
// when the controller has moved to another room and the old host is not closed yet, and then this
// device does not count as hosting either one.
bool GuandanLanSession::isHostForRoom(const QString &roomId) const
{
    return _host && _controller && !roomId.isEmpty() && _host->roomId() == roomId &&
           _controller->state().roomId == roomId;
}

bool GuandanLanSession::isHostForCurrentRoom() const
{
    return _controller && _controller->state().roomId &&
           isHostForRoom(*_controller->state().roomId);
}

bool GuandanLanSession::hostsOtherDevices() const
{
    return isHostForCurrentRoom() && _host->hostsOtherDevices();
}

// The local player must sit as a player, not as a watcher. On a guest, the client's seats must
// also give this device that same participant, so a state that still names a local player after
// the seat went elsewhere does not count. Without a local identity that last comparison is left
// out.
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
    if (isHostForRoom(roomId))
        return true;
    const auto local = localDeviceId();
    return _client && _client->seated() && _client->roomId() == roomId &&
           (!local || _client->seats().participantOf(*local) == *state.localPlayerId);
}

QStringList GuandanLanSession::awayPlayerIds() const
{
    if (isHostForCurrentRoom())
        return _host->awayPlayerIds();
    if (_client && _client->seated())
        return _client->awayPlayerIds();
    return {};
}

const GuandanLanSeats &GuandanLanSession::seats() const
{
    // An empty table to refer to when there is neither host nor client. Otherwise the reference
    // points into the current host or client, so callers must not keep it across a join, a leave
    // or a close.
    static const GuandanLanSeats none;
    if (_host)
        return _host->seats();
    return _client ? _client->seats() : none;
}

int GuandanLanSession::framesWaiting() const
{
    return _host ? _host->outbox().waiting() : 0;
}

int GuandanLanSession::framesInFlight() const
{
    return _host ? _host->outbox().inFlight() : 0;
}

// ---- frames ---------------------------------------------------------------

void GuandanLanSession::handleFrame(const LanGameFrame &envelope)
{
    handleFrame(envelope, GuandanLobbyRooms::pushed(envelope));
}

void GuandanLanSession::handleFrame(const LanGameFrame &envelope,
                                    const GuandanLobbyRooms::Heard &heard)
{
    if (!_env.link || !_controller)
        return;
    // The table's side judges its own frames.
    if (_host)
        _host->handleFrame(envelope);
    if (_client)
        _client->handleFrame(envelope);
    // The handlers below throw on a malformed frame or one from the wrong device. The catch turns
    // that into a log line and a dropped frame, so one bad frame does not stop the frames after
    // it.
    try {
        if (!LanGameProtocol::isTrustedSender(envelope, _env.link->device(envelope.senderDeviceId),
                                              localDeviceId().value_or(QString())))
            return;
        const QString type = guandan_lan::frameText(envelope.frame, "type");
        if (type == QStringView(LanFrameType::room))
            handleLobbyRoom(envelope, heard);
        else if (type == QStringView(LanFrameType::roomClosed))
            handleLobbyRoomClosed(envelope, heard);
        else if (type == QLatin1String(guandan_lan::voiceRoomFrame))
            handleVoiceRoom(envelope);
    } catch (const std::exception &error) {
        logDroppedLanFrame(lanGameName, envelope, error);
    }
}

void GuandanLanSession::handleLobbyRoom(const LanGameFrame &envelope,
                                        const GuandanLobbyRooms::Heard &heard)
{
    const Json *roomJson = findKey(envelope.frame, "room");
    if (!roomJson || !roomJson->is_object())
        throw FormatError(u"Expected an object at room"_s);
    const GuandanOfflineRoom room = GuandanOfflineRoom::fromJson(*roomJson);
    if (room.id.isEmpty())
        return;
    // The id becomes a key in the room list and the host map, so its length is bounded before
    // anything is stored.
    if (room.id.size() > GuandanLobbyRooms::maxIdLength)
        throw StateError(u"room id too long"_s);
    const QString &sender = envelope.senderDeviceId;
    const QString claimed = room.hostDeviceId.value_or(QString()).trimmed();
    // hostOf also covers the room hosted here and the table sat at, so another device's frame
    // cannot redirect those. If "r1" is recorded for A and B sends it, this throws, even when B
    // names itself as host. A frame that names no host is taken to speak for its sender.
    const auto recorded = hostOf(room.id);
    // Only the host itself speaks for its room.
    if ((recorded && *recorded != sender) || (!claimed.isEmpty() && claimed != sender))
        throw StateError(u"room frame from a device that is not its host"_s);
    // A room without players is handled as closed: the close is noted with the way it was heard,
    // then the entry goes.
    if (room.playerCount <= 0) {
        _nearbyRooms.close(room.id, sender, heard);
        removeNearbyRoom(room.id);
        return;
    }
    const QDateTime now = _env.clock->now();
    QStringList gone = _nearbyRooms.removeStale(now);
    // The host is recorded when the list takes the room, so a room that was turned away leaves no
    // entry in the host map.
    if (_nearbyRooms.put(room, sender, now, &gone, heard))
        _hostDeviceIds.insert(room.id, sender);
    forgetListedRooms(gone);
    notifyChanged();
}

void GuandanLanSession::handleLobbyRoomClosed(const LanGameFrame &envelope,
                                              const GuandanLobbyRooms::Heard &heard)
{
    const QString roomId = guandan_lan::frameText(envelope.frame, "roomId");
    if (roomId.isEmpty())
        return;
    // When a host is on record, its own close is the one that counts. This check must stay ahead
    // of the hook below, or another device's frame could take this one out of its voice call.
    if (const auto host = hostOf(roomId); host && *host != envelope.senderDeviceId)
        throw StateError(u"room-closed from a device that is not the room's host"_s);
    if (_hooks.leaveVoiceRoom)
        _hooks.leaveVoiceRoom(roomId);
    _nearbyRooms.close(roomId, envelope.senderDeviceId, heard);
    removeNearbyRoom(roomId);
}

void GuandanLanSession::dropStaleRooms()
{
    const QStringList gone = _nearbyRooms.removeStale(_env.clock->now());
    // The timer lands here every advert period; returning early spares the screen a redraw when no
    // room has lapsed.
    if (gone.isEmpty())
        return;
    forgetListedRooms(gone);
    notifyChanged();
}

void GuandanLanSession::removeNearbyRoom(const QString &roomId)
{
    _nearbyRooms.remove(roomId);
    _hostDeviceIds.remove(roomId);
    notifyChanged();
}

void GuandanLanSession::forgetListedRooms(const QStringList &roomIds)
{
    // The controller's current room keeps its host even when its listing lapses, so hostOf can
    // still name the device to pull from or join again. With no room set the optional is empty,
    // equals no id, and every listed room is forgotten.
    const auto tableRoom = _controller ? _controller->state().roomId : std::nullopt;
    for (const QString &roomId : roomIds) {
        if (roomId != tableRoom)
            _hostDeviceIds.remove(roomId);
    }
}

// ---- pulls ------------------------------------------------------------------

void GuandanLanSession::pullAll()
{
    if (!_env.link)
        return;
    const QList<RemoteDevice> devices = _env.link->devices();
    // Also keeps the modulo below from dividing by zero.
    if (devices.isEmpty())
        return;
    // Each round takes the next slice of the list and wraps round. With 10 devices, a limit of 4
    // and the cursor at 8, it asks indexes 8, 9, 0 and 1 and leaves the cursor at 12, so the next
    // round starts at 2. Capping the count at the list's size keeps a short list from being asked
    // twice in one round.
    const qsizetype count = std::min<qsizetype>(devices.size(), pullsPerRound);
    const qsizetype first = _pullCursor % devices.size();
    for (qsizetype i = 0; i < count; ++i)
        pull(devices[(first + i) % devices.size()]);
    _pullCursor = first + count;
}

void GuandanLanSession::pullDevice(const QString &deviceId)
{
    if (!_env.link || deviceId.isEmpty())
        return;
    // Urgent: someone wants this device's room now, so the pull does not wait behind the queue.
    if (const auto device = _env.link->device(deviceId))
        pull(*device, true);
}

void GuandanLanSession::pullFromHost(const QString &roomId)
{
    if (const auto host = hostOf(roomId))
        pullDevice(*host);
}

void GuandanLanSession::pull(const RemoteDevice &device, bool urgent)
{
    // One pull per device at a time, and this holds for urgent ones too. Beyond the limit an
    // ordinary pull is queued once, with _pullsWaiting mirroring the queue for a quick lookup,
    // while an urgent one starts anyway and may take the number in flight above the limit.
    if (!_env.link || _pullsInFlight.contains(device.id))
        return;
    if (!urgent && _pullsInFlight.size() >= pullsInFlight) {
        if (!_pullsWaiting.contains(device.id)) {
            _pullsWaiting.insert(device.id);
            _pullQueue.push_back(device.id);
        }
        return;
    }
    // An urgent pull may overtake its own waiting entry. Set and queue have to lose it together,
    // or the device would be asked a second time when its turn came.
    if (_pullsWaiting.remove(device.id))
        std::erase(_pullQueue, device.id);
    _pullsInFlight.insert(device.id);
    // The answer may have been made before a close taken while it comes.
    const quint64 closesBefore = _nearbyRooms.closes();
    spawn(
        [](GuandanLanSession *self, std::weak_ptr<bool> alive, RemoteDevice device,
           quint64 closesBefore) -> QCoro::Task<void> {
            std::optional<Json> frame;
            try {
                frame = co_await self->_env.link->fetchFrame(device);
            } catch (const std::exception &) {
                // The next round pulls again.
            }
            if (alive.expired())
                co_return;
            // Frees the slot before the answer is handled and before pullNextWaiting, which starts
            // nothing while the count is at the limit. A failed fetch comes through here too, so
            // it does not hold its slot for good.
            self->_pullsInFlight.remove(device.id);
            // The answer came from the registry's record of the device.
            if (frame)
                self->handleFrame(LanGameProtocol::pulledFrame(device, std::move(*frame)),
                                  GuandanLobbyRooms::pulled(closesBefore));
            self->pullNextWaiting();
        }(this, _alive, device, closesBefore),
        u"guandan pull"_s);
}

void GuandanLanSession::pullNextWaiting()
{
    // pull() marks a device as in flight before it starts the fetch, so the count grows within
    // this loop and ends it when the slots are full. A queued device the link no longer knows is
    // dropped, and the next one gets its slot.
    while (_env.link && _pullsInFlight.size() < pullsInFlight && !_pullQueue.empty()) {
        const QString id = _pullQueue.front();
        _pullQueue.pop_front();
        if (!_pullsWaiting.remove(id))
            continue;
        if (const auto device = _env.link->device(id))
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
    // Just the ids are compared, so a device that changed its name or address causes no pull.
    if (ids == _knownDeviceIds)
        return;
    // A device new to the list is asked for its room, once: a sighting
    // costs the same whatever the list holds. A table hosted here reaches
    // it with its adverts in turn.
    const QSet<QString> added = ids - _knownDeviceIds;
    // The whole set is replaced, so a device that went away counts as new when it returns. From
    // {A, B} to {B, C} only C is pulled; if A comes back later, it is asked then.
    _knownDeviceIds = ids;
    for (const auto &device : devices) {
        if (added.contains(device.id))
            pull(device);
    }
}

// ---- the table ------------------------------------------------------------

void GuandanLanSession::roomCreated(const QString &password)
{
    _voiceInviteAttempts.clear();
    _voiceReturned.clear();
    openHost(password);
}

void GuandanLanSession::openHost(const QString &password)
{
    // Any earlier table is given up before the checks below, so it ends even when the new one
    // cannot open. The controller must already be in the new room, because without a room id no
    // host is made.
    closeHost();
    dropClient();
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    if (!identity || !_env.link || !_controller || !_controller->state().roomId)
        return;
    GuandanLanRoomHost::Options options;
    options.hostDeviceId = identity->id;
    options.hostName = identity->name;
    options.hostPublicKey = identity->publicKey;
    options.clock = _env.clock;
    options.timing = _env.timing;
    options.password = password;
    options.robotDelay = _env.robotDelay;
    _host = std::make_unique<GuandanLanRoomHost>(*_env.link, std::move(options), _controller);
    connect(_host.get(), &GuandanLanRoomHost::changed, this, &GuandanLanSession::notifyChanged);
    connect(_host.get(), &LanRoomHost::seatsChanged, this, &GuandanLanSession::notifyChanged);
    connect(_host.get(), &GuandanLanRoomHost::joined, this, &GuandanLanSession::playerJoined);
    connect(_host.get(), &GuandanLanRoomHost::passwordGuessed, this,
            [this] { tell({.code = GuandanTableNotice::Code::passwordGuessed}); });
    // Robots sit in seats no device holds: a table whose last player left
    // ends (after the frame that emptied it).
    connect(
        _host.get(), &GuandanLanRoomHost::emptied, this, [this] { closeHost(); },
        Qt::QueuedConnection);
    _host->open();
    notifyChanged();
}

// This deletes the host, so it must not run inside one of the host's own signals; that is why
// emptied is connected as queued. The signals and the controller are cut first, so what the
// closing room still does reaches neither this session nor the table state.
void GuandanLanSession::closeHost()
{
    if (!_host)
        return;
    _host->disconnect(this);
    _host->setController(nullptr);
    // Its farewells go on without it.
    spawn(_host->close(), u"guandan room closed"_s);
    _host.reset();
    notifyChanged();
}

void GuandanLanSession::setRoomPassword(const QString &password)
{
    if (_host)
        _host->setPassword(password);
}

void GuandanLanSession::closeHostedRoom(const QString &roomId)
{
    if (_host && _host->roomId() == roomId)
        closeHost();
}

void GuandanLanSession::localPlayerLeaving()
{
    // Nobody else hosts the table: it goes with its host, and its guests go
    // back to their lobbies.
    if (isHostForCurrentRoom()) {
        closeHost();
        return;
    }
    if (_client)
        _client->leave();
}

GuandanLanTableClient &GuandanLanSession::clientFor(const QString &hostDeviceId,
                                                    const QString &roomId)
{
    // A seated client serves its own table alone: the same room under the same host. One without a
    // seat is used for any table, as join() is given the room and host each time. The caller must
    // have checked the link, which is dereferenced below.
    const bool sameTable =
        _client &&
        (_client->seated() ? _client->roomId() == roomId && _client->hostDeviceId() == hostDeviceId
                           : true);
    if (sameTable)
        return *_client;
    dropClient();
    const auto local = localDeviceId().value_or(QString());
    _client = std::make_unique<GuandanLanTableClient>(
        *_env.link, local, _env.instanceId, _controller, nullptr,
        LanTableClientOptions{.clock = _env.clock, .timing = _env.timing});
    GuandanLanTableClient *client = _client.get();
    connect(client, &LanTableClient::changed, this, &GuandanLanSession::notifyChanged);
    connect(client, &GuandanLanTableClient::joined, this,
            [this](const GuandanParticipant &participant, const QString &room) {
                if (_hooks.joinAccepted)
                    _hooks.joinAccepted(participant, room);
            });
    connect(client, &GuandanLanTableClient::refused, this,
            [this](const QString &reason, const QString &room) {
                GuandanTableNotice notice{.code = GuandanTableNotice::Code::joinRefused,
                                          .reason = reason};
                // For this refusal alone the notice also carries the room, so the screen knows
                // which table the rebuilt identity is for.
                if (reason == QLatin1String(guandan_lan::duplicateDeviceIdentity))
                    notice.rebuildRoomId = room;
                tell(notice);
                notifyChanged();
            });
    connect(client, &GuandanLanTableClient::closed, this,
            [this](const QString &room) { tableLeft(room); });
    // This signal names no room, so the controller's current one is taken, or an empty id when it
    // has none.
    connect(client, &LanTableClient::hostWentAway, this, [this] {
        tableLeft(_controller ? _controller->state().roomId.value_or(QString()) : QString());
    });
    connect(client, &LanTableClient::joinTimedOut, this,
            [this] { tell({.code = GuandanTableNotice::Code::joinUnanswered}); });
    connect(client, &GuandanLanTableClient::resynced, this,
            [this] { tell({.code = GuandanTableNotice::Code::actionLost}); });
    return *client;
}

void GuandanLanSession::dropClient()
{
    if (!_client)
        return;
    _client->disconnect(this);
    _client.reset();
}

// Used both when the host closes the table and when it goes silent. The tableClosed hook comes
// last: a screen that calls back into the session from it finds the room unlisted and the
// invitation counts already cleared.
void GuandanLanSession::tableLeft(const QString &roomId)
{
    if (_hooks.leaveVoiceRoom)
        _hooks.leaveVoiceRoom(roomId);
    removeNearbyRoom(roomId);
    _voiceInviteAttempts.clear();
    _voiceReturned.clear();
    tell({.code = GuandanTableNotice::Code::tableClosed});
    if (_hooks.tableClosed)
        _hooks.tableClosed(roomId);
}

// True means that the request was handed to the client, not that a place was given; the outcome
// arrives later through joined, refused or joinTimedOut. An unusable call returns false without a
// word, while an unreachable host is told to the user.
bool GuandanLanSession::requestJoin(const QString &roomId, const GuandanParticipant &participant,
                                    const std::optional<QString> &password)
{
    if (roomId.isEmpty() || isHostForRoom(roomId) || !_controller || !_env.link)
        return false;
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    const auto host = hostOf(roomId);
    // The request, and any password in it, goes to the room's host alone.
    if (!identity || !host || !_env.link->device(*host)) {
        tell({.code = GuandanTableNotice::Code::hostUnreachable});
        return false;
    }
    // Trimmed first, then cut to 32 characters: " abc " becomes "abc", and a password of blanks
    // becomes empty. Empty means that none is sent and that the one remembered for this room is
    // dropped.
    const QString typed = password.value_or(QString()).trimmed().left(32);
    if (typed.isEmpty())
        _recentJoinPasswords.remove(roomId);
    else
        _recentJoinPasswords.insert(roomId, typed);
    // Sitting down elsewhere leaves the table hosted here: it closes.
    closeHost();
    QString nonce;
    // The challenge comes from the room's latest listing. A room that is not listed, or lists
    // none, leaves the nonce empty and the join is still sent.
    if (const GuandanOfflineRoom *room = _nearbyRooms.find(roomId))
        nonce = room->joinChallengeNonce.value_or(QString()).trimmed();
    GuandanLanTableClient &client = clientFor(*host, roomId);
    client.join({.roomId = roomId,
                 .hostDeviceId = *host,
                 .participant = participant,
                 .password = typed.isEmpty() ? std::nullopt : std::optional(typed),
                 .nonce = nonce},
                *identity);
    notifyChanged();
    return true;
}

void GuandanLanSession::localIdentityReplaced()
{
    // The client speaks for the old identity: the next join makes another.
    dropClient();
}

std::optional<QString> GuandanLanSession::recentJoinPassword(const QString &roomId) const
{
    const auto found = _recentJoinPasswords.constFind(roomId);
    if (found == _recentJoinPasswords.cend())
        return std::nullopt;
    return *found;
}

void GuandanLanSession::dropPendingEvents()
{
    if (_client)
        _client->dropPendingEvents();
}

void GuandanLanSession::outboundEvent(const GuandanEventPtr &event)
{
    // A hosted table sends its own events itself.
    if (_client && !_host)
        _client->sendEvent(event);
}

void GuandanLanSession::tell(const GuandanTableNotice &notice)
{
    if (_hooks.notice)
        _hooks.notice(notice);
}

void GuandanLanSession::notifyChanged()
{
    if (_hooks.changed)
        _hooks.changed();
}

// ---- the table's voice room ------------------------------------------------

void GuandanLanSession::playerJoined(const QString &deviceId, const GuandanParticipant &participant)
{
    if (!participant.isPlayer() || !_host ||
        !_announcedVoiceRooms.contains(voiceCallIdFor(_host->roomId())))
        return;
    // A player back at the table is asked into its call again: by the host,
    // and by itself of the others once it hears the call again.
    _voiceReturned.insert(deviceId);
    // A fresh count, so invitations used up before the player left do not keep it out of the call
    // now.
    _voiceInviteAttempts.remove(deviceId);
    announceVoiceRoom(_voiceHostParticipantId, deviceId);
}

// Called after every change of the controller, so each condition simply returns and is tried again
// at the next one. A table with robots gets no call.
void GuandanLanSession::maybeStartVoiceRoom()
{
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    if (!identity || !_controller || !_env.link || !isHostForCurrentRoom())
        return;
    const auto &state = _controller->state();
    if (!guandan_lan::isRoundPhase(state.phase))
        return;
    if (_hooks.hasRobots && _hooks.hasRobots())
        return;
    const QString roomId = *state.roomId;
    const QString callId = voiceCallIdFor(roomId);
    if (_announcedVoiceRooms.contains(callId))
        return;
    const auto result =
        buildGuandanVoiceRoomPlan(_host->seats().assignments(), callId, _env.link->devices(),
                                  identity->id, state.players(), roomId);
    // Not ready is no failure: the call id is not marked yet, so a later change, once the missing
    // seats or devices are there, builds the plan again.
    if (!result.plan) {
        qCDebug(lcVantrel).noquote() << "Guandan voice room not ready:" << textForm(*result.failure)
                                     << "missingPlayers=" << result.missingPlayerIds.size()
                                     << "missingDevices=" << result.missingDeviceIds.size();
        return;
    }
    // The two sets differ: announced is kept by the host and stops a second start, while started
    // is filled on guests too and is what maintainVoiceRoom looks at. Both are set before the hook
    // runs.
    _announcedVoiceRooms.insert(callId);
    _startedVoiceRooms.insert(callId);
    if (_hooks.startVoiceRoom)
        _hooks.startVoiceRoom(*result.plan);
    announceVoiceRoom(result.plan->localParticipant.id);
}

void GuandanLanSession::announceVoiceRoom(const QString &localParticipantId,
                                          const std::optional<QString> &returnedDeviceId)
{
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    if (!identity || !_controller || !_host)
        return;
    // Kept for playerJoined, which announces the same call again without building a new plan.
    _voiceHostParticipantId = localParticipantId;
    Json participants = Json::array();
    for (const auto &player : _controller->state().players())
        participants.push_back(player.toJson());
    const QString roomId = _host->roomId();
    // handleVoiceRoom on the guests ignores the frame when the room or call id is empty, and
    // refuses it when hostDeviceId is not the sending device, so these fields have to stay in step
    // with it.
    Json frame = Json::object();
    frame["type"] = guandan_lan::voiceRoomFrame;
    frame["roomId"] = roomId;
    frame["callId"] = voiceCallIdFor(roomId);
    frame["hostDeviceId"] = identity->id;
    frame["localParticipantId"] = localParticipantId;
    frame["playerDeviceIds"] = _host->seats().playerDeviceIds();
    frame["participants"] = participants;
    if (returnedDeviceId)
        frame["returnedDeviceId"] = *returnedDeviceId;
    _host->tellTable(frame);
}

// Runs on the host and on guests alike, once per advert period, and invites peers while the active
// call is this table's own. A call the user has left or replaced with another is left alone.
void GuandanLanSession::maintainVoiceRoom()
{
    if (!_controller || !_env.link || !_hooks.activeVoiceCall || !_hooks.inviteToVoiceRoom)
        return;
    const auto &state = _controller->state();
    const auto local = localDeviceId();
    if (!local || !state.roomId || !guandan_lan::isRoundPhase(state.phase))
        return;
    const QString roomId = *state.roomId;
    const QString callId = voiceCallIdFor(roomId);
    const auto host = hostOf(roomId);
    const auto call = _hooks.activeVoiceCall();
    if (!host || !_startedVoiceRooms.contains(callId) || !call || call->callId != callId)
        return;
    const auto result = buildGuandanVoiceRoomPlan(
        seats().assignments(), callId, _env.link->devices(), *local, state.players(), roomId);
    if (!result.plan)
        return;
    QList<GuandanVoiceRoomPeerPlan> candidates =
        guandanVoiceRoomPeersToInvite(*result.plan, *local, *host);
    // A returned device is invited by this one even if the usual pick left it out. The check
    // against the list keeps it from appearing twice.
    for (const auto &peer : result.plan->peers) {
        const bool listed = std::any_of(candidates.begin(), candidates.end(), [&](const auto &c) {
            return c.device.id == peer.device.id;
        });
        if (_voiceReturned.contains(peer.device.id) && !listed)
            candidates.append(peer);
    }
    QList<GuandanVoiceRoomPeerPlan> due;
    for (const auto &peer : candidates) {
        const QString &id = peer.device.id;
        const LanGroupCallPeer *known = call->peer(id);
        if (!_voiceReturned.contains(id) && known) {
            if (known->status == LanGroupCallPeerStatus::connecting ||
                known->status == LanGroupCallPeerStatus::active) {
                // Once connected, a peer gets its full number of invitations back for the next
                // time the connection fails.
                _voiceInviteAttempts.remove(id);
                continue;
            }
            // One who left the call while seated stays out until it comes
            // back to the table; a pair whose connection failed (a busy
            // LAN) is asked again, as an unanswered invitation is.
            if (known->status != LanGroupCallPeerStatus::invited &&
                known->status != LanGroupCallPeerStatus::failed)
                continue;
            // An invitation under way gets a tick to be answered.
            if (known->status == LanGroupCallPeerStatus::invited &&
                !_voiceInviteAttempts.contains(id)) {
                // Noting a zero marks the tick of grace. With a limit of 3, a peer that stays
                // invited is noted on tick 1, asked again on ticks 2, 3 and 4, and left alone from
                // tick 5.
                _voiceInviteAttempts.insert(id, 0);
                continue;
            }
        }
        // A peer without an entry gets one that starts at 0, so a peer the call does not know yet
        // is invited on this very tick.
        int &attempts = _voiceInviteAttempts[id];
        if (attempts >= voiceInvites)
            continue;
        ++attempts;
        // The mark of a return is used up by one invitation. After that the peer's status in the
        // call decides again, so someone who then leaves the call is not asked over and over.
        _voiceReturned.remove(id);
        due.append(peer);
    }
    if (!due.isEmpty())
        _hooks.inviteToVoiceRoom(due);
}

void GuandanLanSession::handleVoiceRoom(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const QString roomId = guandan_lan::frameText(frame, "roomId");
    const QString callId = guandan_lan::frameText(frame, "callId");
    // A frame for another room is passed over quietly. One for the current room that comes from a
    // device other than the seated table's host throws below and is logged by handleFrame.
    if (roomId.isEmpty() || callId.isEmpty() || !_controller ||
        _controller->state().roomId != roomId)
        return;
    const QString named = guandan_lan::frameText(frame, "hostDeviceId");
    if (!_client || !_client->seated() || _client->roomId() != roomId ||
        _client->hostDeviceId() != envelope.senderDeviceId ||
        (!named.isEmpty() && named != envelope.senderDeviceId))
        throw StateError(u"voice-room frame not from the room's host"_s);
    _startedVoiceRooms.insert(callId);
    // The host announces the call again when a player comes back to the
    // table: that device asks every other player afresh (the others, who
    // may still think they hear it, wait for it).
    _voiceInviteAttempts.clear();
    if (const auto local = localDeviceId();
        local && guandan_lan::frameText(frame, "returnedDeviceId") == *local) {
        // With A hosting and B, C and D seated, the return of B makes B mark C and D here. A is
        // left out because it marked B itself in playerJoined and does the inviting for that pair.
        for (const auto &[device, participant] : _client->seats().assignments()) {
            if (device != *local && device != envelope.senderDeviceId)
                _voiceReturned.insert(device);
        }
    }
    notifyChanged();
}

} // namespace vantrel
