#include "presentation/games/werewolf/werewolf_screen_state.h"

#include "application/gamehub/lan_frame_outbox.h"
#include "application/gamehub/lan_game_link.h"
#include "platform/async.h"
#include "platform/json.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <map>

namespace vantrel {

struct WerewolfJoinFlight
{
    LanGameLink *link = nullptr;
    std::weak_ptr<const void> linkLifetime;
    bool sending = false;
    std::optional<std::pair<RemoteDevice, Json>> leave;
};

namespace {

QCoro::Task<void> sendQuietly(LanGameLink *link, RemoteDevice device, Json frame)
{
    try {
        co_await link->sendFrame(std::move(device), std::move(frame));
    } catch (...) {
        // Room-closed and leave requests are best effort.
    }
}

QString frameType(const Json &frame)
{
    return frame.is_object() && frame.contains("type") && frame["type"].is_string()
               ? frame["type"].get<QString>()
               : QString();
}

WerewolfLanFrame envelopeFrom(const RemoteDevice &device, Json frame)
{
    WerewolfLanFrame envelope;
    envelope.senderDeviceId = device.id;
    envelope.senderName = device.name;
    envelope.senderPlatform = device.platform;
    if (!device.publicKey.trimmed().isEmpty())
        envelope.senderPublicKey = device.publicKey;
    envelope.frame = std::move(frame);
    return envelope;
}

InsertionOrderedMap<QString> lenientStringMap(const Json &value)
{
    InsertionOrderedMap<QString> map;
    if (!value.is_object())
        return map;
    for (const auto &[key, item] : value.items()) {
        if (item.is_string())
            map.insert(fromUtf8String(key), item.get<QString>());
    }
    return map;
}

// A pulled room frame as an announcement of its device's room; nothing for
// other frames. Raises for a malformed descriptor.
std::optional<WerewolfLanRoomAnnouncement> announcementFromRoomFrame(const Json &frame,
                                                                     const RemoteDevice &device)
{
    if (frameType(frame) != QLatin1String("room") || !frame.contains("packageId") ||
        frame["packageId"] != "werewolf" || !frame.contains("room") || !frame["room"].is_object() ||
        !frame.contains("roomToken") || !frame["roomToken"].is_string())
        return std::nullopt;
    WerewolfLanRoomAnnouncement announcement;
    announcement.room = WerewolfLanRoom::fromJson(frame["room"]);
    announcement.roomToken = frame["roomToken"].get<QString>();
    announcement.hostDeviceId = device.id;
    announcement.hostName = device.name;
    if (frame.contains("playerDeviceIds"))
        announcement.playerDeviceIds = lenientStringMap(frame["playerDeviceIds"]);
    return announcement;
}

} // namespace

WerewolfScreenState::WerewolfScreenState(LanGameLink *link, Inputs inputs, QObject *parent)
    : QObject(parent), _link(link), _inputs(std::move(inputs))
{
    for (int i = 0; i < maxPlayers; ++i)
        _names[std::size_t(i)] = strings().playerLabel(i + 1);
    if (_inputs.initialVariant)
        _variant = *_inputs.initialVariant;
    _joinAnswerTimer.setSingleShot(true);
    connect(&_joinAnswerTimer, &QTimer::timeout, this, &WerewolfScreenState::handleJoinUnanswered);
    _roomTimer.setInterval(_inputs.roomFramePeriod);
    connect(&_roomTimer, &QTimer::timeout, this, &WerewolfScreenState::announceRoom);
    if (_link)
        _outbox = std::make_unique<LanFrameOutbox>(
            _link, [this](const QString &deviceId) { return isSeatedHere(deviceId); });
    configureClient();
}

WerewolfScreenState::~WerewolfScreenState()
{
    if (_session)
        _session->disconnect(this);
    clearHost();
    clearClient(activeJoinRoom());
}

WerewolfScreenState::Face WerewolfScreenState::face() const
{
    if (_client)
        return Face::lanSeat;
    return _session ? Face::moderator : Face::setup;
}

void WerewolfScreenState::setVariant(WerewolfGameVariant variant)
{
    _variant = variant;
    Q_EMIT changed();
}

void WerewolfScreenState::removeSeat()
{
    if (!canRemoveSeat())
        return;
    --_playerCount;
    Q_EMIT changed();
}

void WerewolfScreenState::addSeat()
{
    if (!canAddSeat())
        return;
    ++_playerCount;
    Q_EMIT changed();
}

void WerewolfScreenState::setIncludeSeer(bool on)
{
    _includeSeer = on;
    Q_EMIT changed();
}

void WerewolfScreenState::setIncludeDoctor(bool on)
{
    _includeDoctor = on;
    Q_EMIT changed();
}

void WerewolfScreenState::setName(int index, const QString &text)
{
    if (index < 0 || index >= maxPlayers)
        return;
    _names[std::size_t(index)] = text;
}

QStringList WerewolfScreenState::dealtNames(int count) const
{
    QStringList names;
    for (int i = 0; i < count && i < maxPlayers; ++i) {
        const auto name = _names[std::size_t(i)].trimmed();
        names << (name.isEmpty() ? strings().playerLabel(i + 1) : name);
    }
    return names;
}

void WerewolfScreenState::startGame()
{
    if (_session)
        return;
    const WerewolfRoomSettings settings{_variant, _playerCount, std::nullopt, _includeSeer,
                                        _includeDoctor};
    _session = std::make_unique<WerewolfSessionController>(dealtNames(_playerCount), settings,
                                                           _inputs.seedSource);
    connect(_session.get(), &WerewolfSessionController::changed, this,
            &WerewolfScreenState::onSessionChanged);
    configureHost();
    Q_EMIT changed();
}

void WerewolfScreenState::restartGame()
{
    if (!_session)
        return;
    const auto settings = _session->state().settings;
    _session->startNewGame(dealtNames(settings.playerCount), settings);
}

void WerewolfScreenState::resetToSetup()
{
    clearHost();
    if (_session)
        _session->disconnect(this);
    _session.reset();
    Q_EMIT changed();
}

WerewolfPlayers WerewolfScreenState::livingSeats() const
{
    WerewolfPlayers living;
    if (!_session)
        return living;
    for (const auto &player : _session->state().players) {
        if (player.alive)
            living.push_back(player);
    }
    return living;
}

void WerewolfScreenState::onSessionChanged()
{
    Q_EMIT changed();
    spawn(broadcastSnapshots(), QStringLiteral("werewolf snapshot broadcast"));
}

std::optional<WerewolfLanRoomAnnouncement> WerewolfScreenState::activeJoinRoom() const
{
    return _joinedRoom ? _joinedRoom : _inputs.initialJoinRoom;
}

std::optional<WerewolfTableSnapshot> WerewolfScreenState::shownSnapshot() const
{
    if (_lanSnapshot)
        return _lanSnapshot;
    return _client ? _client->activeSnapshot() : std::nullopt;
}

void WerewolfScreenState::setStatus(std::optional<QString> text, QStringList names)
{
    _lanStatus = std::move(text);
    _lanStatusNames = std::move(names);
    Q_EMIT changed();
}

std::optional<RemoteDevice> WerewolfScreenState::deviceById(const QString &id) const
{
    return _link ? _link->device(id) : std::nullopt;
}

QString WerewolfScreenState::roomTitle() const
{
    if (_inputs.initialHostRoomTitle)
        return *_inputs.initialHostRoomTitle;
    return WerewolfStrings(TransferLanguage::english)
        .variantTitle(_session->state().settings.variant);
}

// --- Hosting ---

void WerewolfScreenState::configureHost()
{
    if (!_session || activeJoinRoom() || _host)
        return;
    _host = std::make_unique<WerewolfLanHostBinding>(*_session, _inputs.initialHostJoinSecret,
                                                     _inputs.initialHostRoomId,
                                                     _inputs.initialHostRoomToken);
    if (_link) {
        _link->setSnapshotProvider(
            [self = QPointer(this)](const QString &deviceId, const QString &key) {
                return self ? self->answerPull(deviceId, key) : std::nullopt;
            });
    }
    setStatus(strings().lanHostReady());
    // Every Game Center nearby lists the room, also one opened later.
    announceRoom();
    _roomTimer.start();
}

bool WerewolfScreenState::hostsOtherDevices() const
{
    return _host && !_host->playerIdsByDeviceId().entries().empty();
}

void WerewolfScreenState::clearHost()
{
    if (!_host)
        return;
    _roomTimer.stop();
    if (_link) {
        // Every device that heard of the room hears it closed, seated or not:
        // the table at once, the others a few at a time. The pushes run on
        // after this state goes, and stop if the link goes.
        const Json frame = _host->roomClosedFrame();
        QList<RemoteDevice> atTable;
        QList<RemoteDevice> others;
        for (const RemoteDevice &device : keyedDevices())
            (isSeatedHere(device.id) ? atTable : others).append(device);
        _diagnostics.recordRoomCloseSend(frame, _inputs.identity);
        spawn(LanFrameOutbox::pushEach(*_link, atTable, frame, atTable.size()),
              QStringLiteral("werewolf room closed"));
        spawn(LanFrameOutbox::pushEach(*_link, others, frame),
              QStringLiteral("werewolf room closed"));
        _link->setSnapshotProvider({});
    }
    _host.reset();
}

QList<RemoteDevice> WerewolfScreenState::keyedDevices() const
{
    QList<RemoteDevice> devices;
    if (!_link)
        return devices;
    for (const RemoteDevice &device : _link->devices()) {
        if (!device.publicKey.trimmed().isEmpty() && device.id != _inputs.identity.deviceId)
            devices.append(device);
    }
    return devices;
}

Json WerewolfScreenState::hostedRoomFrame() const
{
    return _host->roomFrame(_inputs.identity.deviceId.value_or(QString()),
                            _inputs.identity.name.value_or(QStringLiteral("Vantrel")), roomTitle());
}

bool WerewolfScreenState::isSeatedHere(const QString &deviceId) const
{
    return _host && _host->playerIdsByDeviceId().playerFor(deviceId).has_value();
}

void WerewolfScreenState::announceRoom()
{
    if (!_host || !_link || !_outbox)
        return;
    // One round: the table and the next few others, however many are listed.
    const Json frame = hostedRoomFrame();
    const std::optional<QString> self = _inputs.identity.deviceId;
    _outbox->advertise(_link->devices(), [&](const RemoteDevice &device) -> std::optional<Json> {
        if (device.publicKey.trimmed().isEmpty() || device.id == self)
            return std::nullopt;
        return frame;
    });
}

void WerewolfScreenState::unbindChangedKeys()
{
    if (!_host)
        return;
    QStringList changedDevices;
    for (const auto &entry : _host->playerIdsByDeviceId().entries()) {
        const auto device = deviceById(entry.deviceId);
        const auto joinedKey = _host->publicKeyForDevice(entry.deviceId);
        if (device && joinedKey && device->publicKey.trimmed() != *joinedKey)
            changedDevices << entry.deviceId;
    }
    for (const auto &deviceId : changedDevices)
        _host->unbindDevice(deviceId);
}

std::optional<Json> WerewolfScreenState::answerPull(const QString &viewerDeviceId,
                                                    const QString &viewerPublicKey)
{
    if (!_host || !_session)
        return std::nullopt;
    unbindChangedKeys();
    const auto deviceId = viewerDeviceId.trimmed();
    const auto key = viewerPublicKey.trimmed();
    const auto joinedKey = _host->publicKeyForDevice(deviceId);
    if (_host->playerIdForDevice(deviceId) && joinedKey && *joinedKey == key) {
        Json frame = _host->snapshotFrame(viewerDeviceId, viewerPublicKey);
        _diagnostics.recordSnapshotProviderAnswer(frame, _inputs.identity, true);
        return frame;
    }
    Json frame = hostedRoomFrame();
    _diagnostics.recordSnapshotProviderAnswer(frame, _inputs.identity, false);
    return frame;
}

void WerewolfScreenState::handleLanFrame(const WerewolfLanFrame &envelope)
{
    try {
        if (_client)
            handleClientFrame(envelope);
        else if (_host) {
            _diagnostics.recordLiveFrame(envelope);
            handleHostFrame(envelope);
        }
    } catch (const std::exception &) {
        // A frame that fails is dropped; the table goes on.
    }
}

void WerewolfScreenState::handleHostFrame(const WerewolfLanFrame &envelope)
{
    if (!_host->isFrameForRoom(envelope.frame))
        return;
    const auto device = deviceById(envelope.senderDeviceId);
    if (!device) {
        setStatus(strings().lanPeerUnavailable());
        return;
    }
    const auto listedKey = device->publicKey.trimmed();
    if (listedKey.isEmpty() ||
        listedKey != envelope.senderPublicKey.value_or(QString()).trimmed()) {
        _diagnostics.recordHostKeyCheck(envelope);
        return;
    }
    unbindChangedKeys();
    const auto type = frameType(envelope.frame);
    std::optional<Json> answer;
    if (type == QLatin1String("join-request")) {
        answer = _host->joinResponseFrameFor(envelope);
    } else if (type == QLatin1String("action-intent")) {
        answer = hostAnswerFor(envelope);
    } else if (type == QLatin1String("leave-request")) {
        try {
            _host->handleFrame(envelope);
        } catch (const std::exception &) {
        }
        setStatus(strings().lanPlayerLeft(envelope.senderName), {envelope.senderName});
        announceRoom();
        return;
    }
    if (!answer)
        return;
    if (frameType(*answer) == QLatin1String("join-accepted"))
        announceRoom();
    _diagnostics.recordHostResponseSend(*answer, _inputs.identity);
    spawn(sendHostAnswer(*device, *answer, type), QStringLiteral("werewolf host answer"));
}

std::optional<Json> WerewolfScreenState::hostAnswerFor(const WerewolfLanFrame &envelope)
{
    const Json &frame = envelope.frame;
    std::optional<QString> actionId;
    if (frame.contains("action")) {
        const Json &action = frame["action"];
        if (!action.is_object())
            return std::nullopt;
        if (action.contains("actionId") && !action["actionId"].is_null()) {
            if (!action["actionId"].is_string())
                return std::nullopt;
            actionId = action["actionId"].get<QString>();
        }
    }
    bool accepted = false;
    try {
        accepted = _host->handleFrame(envelope);
    } catch (const std::exception &) {
        accepted = false;
    }
    if (!_host)
        return std::nullopt;
    return accepted ? _host->actionAcceptedFrame(actionId, envelope.senderDeviceId,
                                                 envelope.senderPublicKey.value_or(QString()))
                    : _host->actionRejectedFrame(actionId);
}

QCoro::Task<void> WerewolfScreenState::sendHostAnswer(RemoteDevice device, Json answer,
                                                      QString requestType)
{
    QPointer self(this);
    const bool joinAccepted = frameType(answer) == QLatin1String("join-accepted");
    bool sent = true;
    try {
        co_await _link->sendFrame(device, answer);
    } catch (...) {
        sent = false;
    }
    if (!self)
        co_return;
    if (sent) {
        setStatus(strings().lanHostFrameHandled(requestType));
        co_return;
    }
    if (joinAccepted && _host)
        _host->unbindDevice(device.id);
    setStatus(strings().lanSendFailed());
}

QCoro::Task<void> WerewolfScreenState::broadcastSnapshots()
{
    if (!_host || !_link)
        co_return;
    QPointer self(this);
    unbindChangedKeys();
    const auto *host = _host.get();
    const auto entries = host->playerIdsByDeviceId().entries();
    for (const auto &entry : entries) {
        if (!self || _host.get() != host)
            co_return;
        const auto device = deviceById(entry.deviceId);
        const auto key = _host->publicKeyForDevice(entry.deviceId);
        if (!device || !key || !_host->playerIdForDevice(entry.deviceId))
            continue;
        Json frame = _host->snapshotFrame(entry.deviceId, *key);
        _diagnostics.recordSnapshotBroadcast(frame, _inputs.identity);
        bool sent = true;
        try {
            co_await _link->sendFrame(*device, frame);
        } catch (...) {
            sent = false;
        }
        if (self && !sent)
            setStatus(strings().lanSendFailed());
    }
}

// --- Joining ---

void WerewolfScreenState::configureClient()
{
    const auto room = activeJoinRoom();
    if (!room)
        return;
    _client = std::make_unique<WerewolfLanClientBinding>();
    WerewolfLanFrame envelope;
    envelope.senderDeviceId = room->hostDeviceId;
    envelope.senderName = room->hostName;
    envelope.frame = room->roomFrame();
    _diagnostics.recordJoinAnnouncement(*room);
    try {
        _client->handleFrame(envelope);
    } catch (const std::exception &) {
    }
    setStatus(strings().lanJoining(room->hostName), {room->hostName});
    spawn(sendJoinRequest(), QStringLiteral("werewolf join request"));
}

QCoro::Task<void> WerewolfScreenState::sendJoinRequest()
{
    QPointer self(this);
    const auto room = activeJoinRoom();
    if (!_client || !room)
        co_return;
    const auto host = deviceById(room->hostDeviceId);
    if (!host) {
        setStatus(strings().lanHostUnavailable());
        co_return;
    }
    Json frame = _client->joinRequestFrameFor(*room, _inputs.identity.deviceId);
    _diagnostics.recordJoinRequestSend(frame, _inputs.identity);
    auto flight = std::make_shared<WerewolfJoinFlight>();
    flight->link = _link;
    flight->linkLifetime = _link->lifetime();
    flight->sending = true;
    _joinFlight = flight;
    bool sent = true;
    try {
        co_await _link->sendFrame(*host, frame);
    } catch (...) {
        sent = false;
    }
    flight->sending = false;
    if (flight->leave) {
        // The device left while its join was on the way: the leave follows it
        // (unless the link went with its controller meanwhile).
        if (flight->linkLifetime.expired())
            co_return;
        spawn(sendQuietly(flight->link, flight->leave->first, flight->leave->second));
        co_return;
    }
    if (!self)
        co_return;
    setStatus(sent ? strings().lanJoinSent() : strings().lanSendFailed());
    // A host drops a join it cannot place (another opening of the room, an
    // unknown key) without a word: the wait for its answer is bounded.
    if (sent && _joinFlight == flight)
        _joinAnswerTimer.start(_inputs.joinAnswerWait);
}

void WerewolfScreenState::handleJoinUnanswered()
{
    if (!_client || _client->isAtTable() || !_client->hasPendingJoin())
        return;
    setStatus(strings().lanJoinUnanswered());
}

void WerewolfScreenState::clearClient(const std::optional<WerewolfLanRoomAnnouncement> &room)
{
    if (!_client)
        return;
    if (room && _link) {
        if (const auto host = deviceById(room->hostDeviceId)) {
            Json frame = _client->leaveRequestFrameFor(*room);
            _diagnostics.recordLeaveRequestSend(frame, _inputs.identity);
            if (_joinFlight && _joinFlight->sending)
                _joinFlight->leave = std::make_pair(*host, frame);
            else
                spawn(sendQuietly(_link, *host, frame), QStringLiteral("werewolf leave"));
        }
    }
    _client->leaveActiveTable();
    _client.reset();
    _chosen.reset();
    _joinFlight.reset();
    _joinAnswerTimer.stop();
    _lanSnapshot.reset();
}

void WerewolfScreenState::clearActiveTable()
{
    if (_client)
        _client->leaveActiveTable();
    _lanSnapshot.reset();
}

void WerewolfScreenState::handleClientFrame(const WerewolfLanFrame &envelope)
{
    const auto room = activeJoinRoom();
    if (!room || envelope.senderDeviceId != room->hostDeviceId)
        return;
    const auto host = deviceById(room->hostDeviceId);
    if (!host || host->publicKey.isEmpty() ||
        envelope.senderPublicKey.value_or(QString()) != host->publicKey)
        return;
    const bool wasAtTable = _client->isAtTable();
    if (frameType(envelope.frame) == QLatin1String("room")) {
        // The host announces its room every few seconds: only a new opening
        // of it, which ends the table, is news here.
        const bool took = _client->handleFrame(envelope);
        if (took && wasAtTable && !_client->isAtTable()) {
            _diagnostics.recordLiveFrame(envelope);
            setClientStatusAfter(took, false);
        }
        return;
    }
    _diagnostics.recordLiveFrame(envelope);
    const bool wasPending = _client->pendingActionId().has_value();
    const bool took = _client->handleFrame(envelope);
    if (_chosen && wasPending && !_client->pendingActionId()) {
        // The host answered the chosen action (or the table moved past it).
        if (_client->lastActionRejectionReason())
            _chosen.reset();
        else
            std::get<2>(*_chosen).taken = true;
    }
    setClientStatusAfter(took, frameType(envelope.frame) == QLatin1String("room-closed"));
}

void WerewolfScreenState::setClientStatusAfter(bool took, bool roomClosed)
{
    if (!took || !_client)
        return;
    _lanSnapshot = _client->activeSnapshot();
    const auto s = strings();
    const auto room = activeJoinRoom();
    if (!_client->isAtTable()) {
        if (roomClosed)
            setStatus(s.lanRoomClosed());
        else if (const auto &reason = _client->lastJoinRejectionReason())
            setStatus(s.lanJoinRejected(*reason));
        else
            setStatus(s.lanTableChanged());
    } else if (const auto &reason = _client->lastActionRejectionReason()) {
        setStatus(s.lanActionRejected(*reason));
    } else {
        const auto hostName = room ? std::optional(room->hostName) : std::nullopt;
        setStatus(s.lanJoined(hostName), hostName ? QStringList{*hostName} : QStringList{});
    }
}

QCoro::Task<void> WerewolfScreenState::sendLanAction(WerewolfActionIntentType type,
                                                     std::optional<QString> targetPlayerId)
{
    QPointer self(this);
    const auto snapshot = shownSnapshot();
    const auto room = activeJoinRoom();
    if (!_client || !snapshot || !snapshot->viewerPlayerId || !room)
        co_return;
    const auto host = deviceById(room->hostDeviceId);
    if (!host) {
        clearActiveTable();
        setStatus(strings().lanHostUnavailable());
        co_return;
    }
    if (_client->pendingActionId()) {
        setStatus(strings().lanActionSent());
        co_return;
    }
    // Time-based ids stay unique per screen even for two presses in one microsecond.
    _lastActionMicros =
        std::max(_lastActionMicros + 1, QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000);
    const WerewolfActionIntent intent{
        *snapshot->viewerPlayerId,
        QStringLiteral("werewolf-%1-%2").arg(*snapshot->viewerPlayerId).arg(_lastActionMicros),
        type, targetPlayerId, snapshot->roundNumber};
    bool sent = true;
    try {
        Json frame = _client->actionIntentFrame(intent);
        _diagnostics.recordActionIntentSend(frame, _inputs.identity);
        _chosen.emplace(snapshot->roundNumber, snapshot->phase,
                        ChosenAction{type, targetPlayerId, false});
        Q_EMIT changed();
        co_await _link->sendFrame(*host, frame);
    } catch (...) {
        sent = false;
    }
    if (!self)
        co_return;
    if (sent) {
        setStatus(strings().lanActionSent());
        co_return;
    }
    if (_client)
        _client->clearPendingAction();
    _chosen.reset();
    setStatus(strings().lanSendFailed());
}

std::optional<WerewolfScreenState::ChosenAction> WerewolfScreenState::chosenAction() const
{
    const auto snapshot = shownSnapshot();
    if (!_client || !_chosen || !snapshot)
        return std::nullopt;
    const auto &[round, phase, chosen] = *_chosen;
    if (round != snapshot->roundNumber || phase != snapshot->phase)
        return std::nullopt;
    return chosen;
}

QCoro::Task<void> WerewolfScreenState::refreshLanSnapshot()
{
    QPointer self(this);
    const auto room = activeJoinRoom();
    if (!_client || !room)
        co_return;
    const auto host = deviceById(room->hostDeviceId);
    if (!host) {
        clearActiveTable();
        setStatus(strings().lanHostUnavailable());
        co_return;
    }
    std::optional<Json> pulled;
    try {
        pulled = co_await _link->fetchFrame(*host);
    } catch (...) {
        if (self)
            setStatus(strings().lanSendFailed());
        co_return;
    }
    if (!self || !_client)
        co_return;
    if (!pulled) {
        clearActiveTable();
        setStatus(strings().lanHostUnavailable());
        co_return;
    }
    const auto envelope = envelopeFrom(*host, *pulled);
    _diagnostics.recordSnapshotFetch(envelope);
    bool took = false;
    try {
        took = _client->handleFrame(envelope);
    } catch (const std::exception &) {
        setStatus(strings().lanSendFailed());
        co_return;
    }
    _lanSnapshot = _client->activeSnapshot();
    if (!took)
        setStatus(strings().lanSendFailed());
    else
        setStatus(_client->isAtTable() ? strings().lanSnapshotRecovered()
                                       : strings().lanTableChanged());
}

void WerewolfScreenState::joinNearbyRoom(const WerewolfLanRoomAnnouncement &announcement)
{
    const auto remembered = activeJoinRoom();
    clearHost();
    clearClient(remembered);
    _joinedRoom = announcement;
    configureClient();
    Q_EMIT changed();
}

QCoro::Task<void> WerewolfScreenState::scanNearbyRooms()
{
    if (_scanningRooms)
        co_return;
    QPointer self(this);
    _scanningRooms = true;
    _roomScanStatus = strings().scanningRooms();
    Q_EMIT changed();
    std::map<QString, WerewolfLanRoomAnnouncement> found;
    bool failed = false;
    try {
        if (_inputs.refreshNearbyDevices)
            co_await _inputs.refreshNearbyDevices();
        if (!self)
            co_return;
        const auto devices = _link ? _link->devices() : QList<RemoteDevice>();
        for (const auto &device : devices) {
            auto pulled = co_await _link->fetchFrame(device);
            if (!self)
                co_return;
            if (!pulled)
                continue;
            _diagnostics.recordRoomScanFetch(envelopeFrom(device, *pulled));
            if (auto announcement = announcementFromRoomFrame(*pulled, device))
                found.insert_or_assign(device.id, std::move(*announcement));
        }
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        _roomScanStatus = strings().lanSendFailed();
    } else {
        QList<WerewolfLanRoomAnnouncement> rooms;
        for (auto &[id, announcement] : found)
            rooms << std::move(announcement);
        std::stable_sort(rooms.begin(), rooms.end(),
                         [](const auto &a, const auto &b) { return a.room.title < b.room.title; });
        _nearbyRooms = rooms;
        _roomScanStatus =
            rooms.isEmpty() ? strings().noRoomsFound() : strings().roomsFound(int(rooms.size()));
    }
    _scanningRooms = false;
    Q_EMIT changed();
}

// --- Seat view rules ---

std::optional<WerewolfActionIntentType>
WerewolfScreenState::actionTypeFor(const WerewolfTableSnapshot &snapshot)
{
    using T = WerewolfActionIntentType;
    if (snapshot.phase == WerewolfPhase::voting)
        return T::castVote;
    if (snapshot.phase != WerewolfPhase::night || !snapshot.viewerRole)
        return std::nullopt;
    switch (*snapshot.viewerRole) {
    case WerewolfRole::werewolf:
        return T::nightWolfTarget;
    case WerewolfRole::seer:
        return T::nightSeerTarget;
    case WerewolfRole::doctor:
        return T::nightDoctorProtect;
    case WerewolfRole::villager:
        break;
    }
    return std::nullopt;
}

QList<WerewolfPublicPlayer> WerewolfScreenState::targetsFor(const WerewolfTableSnapshot &snapshot,
                                                            WerewolfActionIntentType type)
{
    QList<WerewolfPublicPlayer> targets;
    for (const auto &player : snapshot.players) {
        if (!player.alive)
            continue;
        if (type == WerewolfActionIntentType::nightWolfTarget &&
            snapshot.knownWerewolfPlayerIds.contains(player.id))
            continue;
        targets << player;
    }
    return targets;
}

std::optional<QString>
WerewolfScreenState::snapshotPlayerName(const WerewolfTableSnapshot &snapshot,
                                        const std::optional<QString> &playerId)
{
    if (!playerId)
        return std::nullopt;
    for (const auto &player : snapshot.players) {
        if (player.id == *playerId)
            return player.name;
    }
    return std::nullopt;
}

Json WerewolfScreenState::diagnosticsReport(const QDateTime &copiedAt) const
{
    WerewolfDiagnosticsSource source;
    source.copiedAt = copiedAt;
    source.languageCode = transferLanguageCode(_inputs.language);
    source.localDeviceId = _inputs.identity.deviceId;
    source.localPublicKey = _inputs.identity.publicKey;
    source.host = _host.get();
    source.client = _client.get();
    if (const auto room = activeJoinRoom())
        source.joinedRoomId = room->room.id;
    source.lanStatus = _lanStatus;
    source.lanStatusNames = _lanStatusNames;
    source.shownSnapshot = shownSnapshot();
    return _diagnostics.report(source);
}

} // namespace vantrel
