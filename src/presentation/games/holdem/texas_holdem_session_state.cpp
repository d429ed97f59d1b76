#include "presentation/games/holdem/texas_holdem_session_state.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_frame_outbox.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "presentation/games/holdem/texas_holdem_host_table_state.h"

#include <QPointer>
#include <QSet>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int rosterSize = 10;
constexpr int minSeats = 2;
// Replies kept per seated device for repeated action ids; older ones go first.
constexpr int storedRepliesPerDevice = 64;

struct RosterEntry
{
    const char16_t *participantId;
    const char16_t *playerId;
    const char16_t *name;
};

constexpr std::array<RosterEntry, rosterSize> roster = {{
    {u"participant-player-1", u"player-1", u"You"},
    {u"participant-player-2", u"player-2", u"Ming"},
    {u"participant-player-3", u"player-3", u"Kai"},
    {u"participant-player-4", u"player-4", u"Nora"},
    {u"participant-player-5", u"player-5", u"Ada"},
    {u"participant-player-6", u"player-6", u"Ben"},
    {u"participant-player-7", u"player-7", u"Cy"},
    {u"participant-player-8", u"player-8", u"Dee"},
    {u"participant-player-9", u"player-9", u"Eli"},
    {u"participant-player-10", u"player-10", u"Fox"},
}};

const QString hostPlayerId = u"player-1"_s;

int rosterIndexOf(const QString &playerId)
{
    for (int i = 0; i < rosterSize; ++i) {
        if (playerId == QStringView(roster[std::size_t(i)].playerId))
            return i;
    }
    return -1;
}

// Every Hold'em frame is sent without waiting; a failure is covered by the
// room frame's repetition and the client's own timers. The link is used only
// to start the send, while it is sure to be there.
QCoro::Task<void> sendQuietly(LanGameLink &link, RemoteDevice device, Json frame)
{
    try {
        co_await link.sendFrame(std::move(device), std::move(frame));
    } catch (const std::exception &) {
    }
}

// A present key that is not text makes the frame malformed.
std::optional<QString> optionalFrameText(const Json &frame, std::string_view key)
{
    const Json *value = gamejson::fieldValue(frame, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw FormatError(u"Expected text field "_s + gamejson::keyText(key) + u'.');
    return gamejson::frameText(frame, key);
}

} // namespace

const QString TexasHoldemSessionState::defaultTableName = u"附近德州扑克"_s;
const QString TexasHoldemSessionState::offlineStatus = u"牌桌不在线"_s;

QString TexasHoldemSessionState::frameTypeOf(const Json &frame)
{
    return gamejson::frameText(frame, "type").value_or(QString());
}

TexasHoldemSessionState::TexasHoldemSessionState(LanGameLink *link, Inputs inputs, QObject *parent)
    : QObject(parent), _link(link), _inputs(std::move(inputs))
{
    if (!_inputs.clock)
        _inputs.clock = Clock::system();
    if (_link) {
        _linkLifetime = _link->lifetime();
        _outbox = std::make_unique<LanFrameOutbox>(
            _link, [this](const QString &deviceId) { return holdsSeat(deviceId); });
    }
    _advertisingTimer.setInterval(_inputs.roomFramePeriod);
    connect(&_advertisingTimer, &QTimer::timeout, this,
            &TexasHoldemSessionState::broadcastRoomFrame);
    _joinTimer.setSingleShot(true);
    _joinTimer.setInterval(_inputs.joinTimeout);
    connect(&_joinTimer, &QTimer::timeout, this, [this] {
        if (!_pendingJoinHost)
            return;
        clearPendingJoin();
        setStatus(u"加入超时，请重试"_s);
        endOpeningJoin();
        Q_EMIT changed();
    });
    _joinResendTimer.setInterval(_inputs.joinTimeout * 2 / 5);
    connect(&_joinResendTimer, &QTimer::timeout, this, &TexasHoldemSessionState::sendPendingJoin);
    _actionTimer.setSingleShot(true);
    _actionTimer.setInterval(_inputs.actionTimeout);
    connect(&_actionTimer, &QTimer::timeout, this, [this] {
        if (_pendingActionId)
            spawn(handleActionTimeout(*_pendingActionId), u"holdem action timeout"_s);
    });
    rebuildHostController(true);
    configureLocalSeat();
    _openedToJoin = _inputs.roomToJoin.has_value();
    setAdvertising(!isSeated() && !_openedToJoin);
}

TexasHoldemSessionState::~TexasHoldemSessionState()
{
    // The host table goes first: it reads the session it is given.
    _hostTable.reset();
    // A seat at another device's table is given up, so that table goes on
    // with a robot there instead of waiting for this device's turns.
    if (const auto hostId = _client.activeHostDeviceId()) {
        if (const auto host = deviceById(*hostId)) {
            try {
                sendFrameTo(*host, _client.leaveRequestFrame());
            } catch (const StateError &) {
            }
        }
    }
    if (_advertising)
        broadcastRoomClosed();
    _joinTimer.stop();
    _joinResendTimer.stop();
    _actionTimer.stop();
    setAdvertising(false);
}

void TexasHoldemSessionState::start()
{
    if (_inputs.roomToJoin)
        spawn(joinRoom(*_inputs.roomToJoin), u"holdem join"_s);
}

TexasHoldemSessionState::View TexasHoldemSessionState::view() const
{
    if (isSeatedWithSnapshot())
        return View::snapshotTable;
    if (isSeated())
        return View::waitingForStart;
    if (_hostTableStarted)
        return View::hostTable;
    return View::lobby;
}

LanGameLink *TexasHoldemSessionState::link() const
{
    return _link && !_linkLifetime.expired() ? _link : nullptr;
}

QList<RemoteDevice> TexasHoldemSessionState::devices() const
{
    LanGameLink *current = link();
    return current ? current->devices() : QList<RemoteDevice>();
}

std::optional<RemoteDevice> TexasHoldemSessionState::deviceById(const QString &id) const
{
    LanGameLink *current = link();
    return current ? current->device(id) : std::nullopt;
}

std::optional<QString> TexasHoldemSessionState::localDeviceId() const
{
    if (!_inputs.identity)
        return std::nullopt;
    return _inputs.identity->id;
}

void TexasHoldemSessionState::setStatus(std::optional<QString> text)
{
    _status = std::move(text);
}

// --- Hosting -------------------------------------------------------------

int TexasHoldemSessionState::lobbySeatCapacity() const
{
    int bound = 1;
    int highestSeat = 0;
    if (_hostBinding) {
        const QSet<QString> players = _hostBinding->playerIdsByDeviceId().playerIds();
        bound = int(players.size());
        for (const QString &player : players)
            highestSeat = std::max(highestSeat, rosterIndexOf(player) + 1);
    }
    // A seat held by a device stays inside the table, so a smaller seat count
    // never strands a device that joined a higher seat.
    const int capacity = std::max({_seatCount, bound, highestSeat});
    return std::clamp(capacity, minSeats, rosterSize);
}

std::vector<TexasHoldemParticipant>
TexasHoldemSessionState::participantsForConfig(bool includeEmptySeats) const
{
    const int capacity = lobbySeatCapacity();
    std::vector<TexasHoldemParticipant> participants;
    for (int i = 0; i < capacity; ++i) {
        const RosterEntry &entry = roster[std::size_t(i)];
        const QString playerId = QString::fromUtf16(entry.playerId);
        if (!includeEmptySeats && !_fillEmptySeatsWithBots &&
            !(_hostBinding && _hostBinding->playerIdsByDeviceId().deviceFor(playerId)))
            continue;
        participants.push_back(
            {QString::fromUtf16(entry.participantId), playerId, QString::fromUtf16(entry.name), i});
    }
    return participants;
}

void TexasHoldemSessionState::rebuildHostController(bool includeEmptySeats)
{
    std::optional<LanSeatMap> previousSeats;
    std::optional<QString> previousToken;
    InsertionOrderedMap<QString> previousKeys;
    if (_hostBinding) {
        previousSeats = _hostBinding->playerIdsByDeviceId();
        previousToken = _hostBinding->roomToken();
        previousKeys = _hostBinding->publicKeysByDeviceId();
    }
    const std::vector<TexasHoldemParticipant> participants =
        participantsForConfig(includeEmptySeats);
    QHash<QString, qint64> stacks;
    for (const auto &participant : participants)
        stacks.insert(participant.playerId, _startingStack);
    const int firstDealer = std::min(int(participants.size()) - 1, 7);
    auto session = std::make_unique<TexasHoldemSessionController>(participants, stacks, _smallBlind,
                                                                  _bigBlind, firstDealer);
    const QStringList available = session->availablePlayerIds();
    QList<LanSeatMap::Entry> kept;
    InsertionOrderedMap<QString> keptKeys;
    if (previousSeats) {
        for (const auto &entry : previousSeats->entries()) {
            if (!available.contains(entry.playerId))
                continue;
            kept.append(entry);
            if (const auto key = previousKeys.value(entry.deviceId))
                keptKeys.insert(entry.deviceId, *key);
        }
    }
    // The binding refers to the session: the old binding goes before its session.
    _hostBinding.reset();
    _session = std::move(session);
    _hostBinding = std::make_unique<TexasHoldemLanHostBinding>(*_session, LanSeatMap(kept),
                                                               previousToken, std::move(keptKeys));
}

void TexasHoldemSessionState::rebuildForLobbyConfig()
{
    if (_hostTableStarted)
        return;
    rebuildHostController(true);
    configureLocalSeat();
    broadcastRoomFrame();
}

void TexasHoldemSessionState::configureLocalSeat()
{
    if (!_inputs.identity || _inputs.identity->id.trimmed().isEmpty())
        return;
    _hostBinding->bindDeviceToPlayer(_inputs.identity->id, hostPlayerId,
                                     _inputs.identity->publicKey);
}

bool TexasHoldemSessionState::canAutoActForPlayer(const QString &playerId) const
{
    return !_hostBinding->playerIdsByDeviceId().deviceFor(playerId);
}

void TexasHoldemSessionState::setAdvertising(bool on)
{
    if (_advertising == on)
        return;
    _advertising = on;
    if (!on) {
        _advertisingTimer.stop();
        if (LanGameLink *current = link())
            current->setSnapshotProvider({});
        return;
    }
    if (LanGameLink *current = link()) {
        QPointer<TexasHoldemSessionState> self(this);
        current->setSnapshotProvider(
            [self](const QString &viewer, const QString &key) -> std::optional<Json> {
                if (!self)
                    return std::nullopt;
                return self->answerPull(viewer, key);
            });
    }
    _advertisingTimer.start();
    broadcastRoomFrame();
}

void TexasHoldemSessionState::stopAdvertisingForOtherTable()
{
    _openedToJoin = false;
    if (!_advertising)
        return;
    // Devices seated here keep their seats for when this device comes back.
    if (LanGameLink *current = link()) {
        QList<RemoteDevice> others;
        for (const RemoteDevice &device : current->devices()) {
            if (!holdsSeat(device.id) && !device.publicKey.trimmed().isEmpty())
                others.append(device);
        }
        spawn(LanFrameOutbox::pushEach(*current, others, _hostBinding->roomClosedFrame()),
              u"holdem room closed"_s);
    }
    setAdvertising(false);
}

void TexasHoldemSessionState::endOpeningJoin()
{
    if (!_openedToJoin)
        return;
    _openedToJoin = false;
    if (!isSeated())
        setAdvertising(true);
}

bool TexasHoldemSessionState::hostsOtherDevices() const
{
    if (isSeated())
        return false;
    const auto local = localDeviceId();
    for (const auto &entry : _hostBinding->playerIdsByDeviceId().entries()) {
        if (entry.deviceId != local)
            return true;
    }
    return false;
}

Json TexasHoldemSessionState::roomFrame() const
{
    return _hostBinding->roomFrame(localDeviceId().value_or(QString()), hostName(),
                                   _requirePassword, effectiveTableName());
}

bool TexasHoldemSessionState::isTableOver() const
{
    return _hostTableStarted && _session->tableComplete();
}

bool TexasHoldemSessionState::holdsSeat(const QString &deviceId) const
{
    return _hostBinding->playerIdsByDeviceId().playerFor(deviceId).has_value();
}

std::optional<Json> TexasHoldemSessionState::answerPull(const QString &viewerDeviceId,
                                                        const QString &viewerPublicKey) const
{
    if (_session->currentHand() && !viewerDeviceId.isEmpty() &&
        _hostBinding->playerIdsByDeviceId().playerFor(viewerDeviceId)) {
        const auto device = deviceById(viewerDeviceId);
        const QString listed = device ? device->publicKey.trimmed() : QString();
        const QString seatKey =
            _hostBinding->publicKeyForDevice(viewerDeviceId).value_or(QString()).trimmed();
        const QString given = viewerPublicKey.trimmed();
        if (!listed.isEmpty() && !seatKey.isEmpty() && given == listed && given == seatKey)
            return _hostBinding->snapshotFrame(viewerDeviceId);
    }
    // An over table is no room to list or join.
    if (isTableOver())
        return std::nullopt;
    return roomFrame();
}

void TexasHoldemSessionState::sendFrameTo(const RemoteDevice &device, Json frame)
{
    LanGameLink *current = link();
    if (!current || device.publicKey.trimmed().isEmpty())
        return;
    spawn(sendQuietly(*current, device, std::move(frame)), u"holdem frame"_s);
}

void TexasHoldemSessionState::sendFrameToId(const QString &deviceId, Json frame)
{
    if (const auto device = deviceById(deviceId))
        sendFrameTo(*device, std::move(frame));
}

void TexasHoldemSessionState::broadcastRoomFrame()
{
    LanGameLink *current = link();
    if (!_advertising || !_inputs.identity || !current)
        return;
    // Once the table is over, only the devices at it hear of it; the others
    // are told once that it closed, so it leaves their lists.
    const bool over = isTableOver();
    const Json frame = roomFrame();
    const QList<RemoteDevice> listed = current->devices();
    _outbox->advertise(
        listed,
        [&](const RemoteDevice &device) -> std::optional<Json> {
            if (device.publicKey.trimmed().isEmpty())
                return std::nullopt;
            return frame;
        },
        !over);
    if (over && !_closedToOthers) {
        QList<RemoteDevice> others;
        for (const RemoteDevice &device : listed) {
            if (!holdsSeat(device.id) && !device.publicKey.trimmed().isEmpty())
                others.append(device);
        }
        spawn(LanFrameOutbox::pushEach(*current, others, _hostBinding->roomClosedFrame()),
              u"holdem room closed"_s);
    }
    _closedToOthers = over;
}

void TexasHoldemSessionState::broadcastRoomClosed()
{
    LanGameLink *current = link();
    if (!_advertising || !current)
        return;
    QList<RemoteDevice> keyed;
    for (const RemoteDevice &device : current->devices()) {
        if (!device.publicKey.trimmed().isEmpty())
            keyed.append(device);
    }
    // It runs on after this screen goes, a few pushes at a time.
    spawn(LanFrameOutbox::pushEach(*current, keyed, _hostBinding->roomClosedFrame()),
          u"holdem room closed"_s);
}

void TexasHoldemSessionState::broadcastSnapshotFrames()
{
    if (isSeated() || !_session->currentHand())
        return;
    for (const LanSeatMap::Entry &seat : _hostBinding->playerIdsByDeviceId().entries()) {
        const auto device = deviceById(seat.deviceId);
        if (!device)
            continue;
        const QString seatKey =
            _hostBinding->publicKeyForDevice(device->id).value_or(QString()).trimmed();
        if (seatKey.isEmpty() || seatKey != device->publicKey.trimmed())
            continue;
        sendFrameTo(*device, _hostBinding->snapshotFrame(device->id));
    }
}

bool TexasHoldemSessionState::isFrameFromKnownDeviceKey(const TexasHoldemLanFrame &envelope) const
{
    const auto device = deviceById(envelope.senderDeviceId);
    if (!device)
        return false;
    const QString listed = device->publicKey.trimmed();
    const QString given = envelope.senderPublicKey.value_or(QString()).trimmed();
    if (listed.isEmpty() || given != listed)
        return false;
    const QString seatKey =
        _hostBinding->publicKeyForDevice(envelope.senderDeviceId).value_or(QString()).trimmed();
    return seatKey.isEmpty() || seatKey == given;
}

bool TexasHoldemSessionState::isLiveDeviceStillBoundToSeatKey(const QString &deviceId) const
{
    const QString seatKey =
        _hostBinding->publicKeyForDevice(deviceId).value_or(QString()).trimmed();
    if (deviceId == localDeviceId())
        return seatKey == _inputs.identity->publicKey.trimmed();
    const auto device = deviceById(deviceId);
    return device && !seatKey.isEmpty() && seatKey == device->publicKey.trimmed();
}

void TexasHoldemSessionState::handleFrame(const TexasHoldemLanFrame &envelope)
{
    try {
        if (localDeviceId() && envelope.senderDeviceId == *localDeviceId())
            return;
        const QString type = frameTypeOf(envelope.frame);
        static const QStringList clientTypes = {
            u"room"_s,          u"snapshot"_s,        u"join-accepted"_s,
            u"join-rejected"_s, u"action-accepted"_s, u"action-rejected"_s,
            u"room-closed"_s};
        static const QStringList hostTypes = {u"action-intent"_s, u"join-request"_s,
                                              u"leave-request"_s, u"next-hand-request"_s};
        if (clientTypes.contains(type)) {
            handleClientFrame(envelope);
        } else if (hostTypes.contains(type)) {
            if (!isSeated() && isFrameFromKnownDeviceKey(envelope))
                handleHostFrame(envelope);
        }
    } catch (const std::exception &error) {
        logDroppedLanFrame("texas holdem", envelope, error);
    }
}

void TexasHoldemSessionState::handleHostFrame(const TexasHoldemLanFrame &envelope)
{
    const QString type = frameTypeOf(envelope.frame);
    if (type == u"join-request")
        handleJoinRequest(envelope);
    else if (type == u"action-intent")
        handleActionIntent(envelope);
    else if (type == u"next-hand-request")
        handleNextHandRequest(envelope);
    else if (type == u"leave-request")
        handleLeaveRequest(envelope);
}

void TexasHoldemSessionState::handleJoinRequest(const TexasHoldemLanFrame &envelope)
{
    if (!_hostBinding->isFrameForRoom(envelope.frame))
        return;
    // Nobody takes a seat at a table that is over (a robot's seat would hand
    // the newcomer every chip); a device already seated keeps its seat.
    if (isTableOver() && !holdsSeat(envelope.senderDeviceId)) {
        sendFrameToId(envelope.senderDeviceId, _hostBinding->joinRejectedFrame(u"table_full"_s));
        return;
    }
    if (_requirePassword && !passesJoinPassword(envelope))
        return;
    const auto seat =
        _hostBinding->bindDeviceToOpenSeat(envelope.senderDeviceId, envelope.senderPublicKey);
    if (seat)
        _passwordGuard.rememberAdmitted(guardedJoin(envelope));
    sendFrameToId(envelope.senderDeviceId,
                  seat ? _hostBinding->joinAcceptedFrame(envelope.senderDeviceId, *seat)
                       : _hostBinding->joinRejectedFrame(u"table_full"_s));
    broadcastRoomFrame();
    Q_EMIT changed();
}

LanJoinPasswordGuard::Join
TexasHoldemSessionState::guardedJoin(const TexasHoldemLanFrame &envelope) const
{
    const QString key = envelope.senderPublicKey.value_or(QString()).trimmed();
    const LanGameLink *link = this->link();
    return {envelope.senderDeviceId, key, envelope.remoteAddress,
            link && link->isKnownDevice(envelope.senderDeviceId, key)};
}

bool TexasHoldemSessionState::passesJoinPassword(const TexasHoldemLanFrame &envelope)
{
    // One sealed join is one guess: the same envelope again is not looked at.
    if (envelope.envelopeNonce && !_passwordGuard.spendEnvelope(*envelope.envelopeNonce))
        return false;
    const LanJoinPasswordGuard::Join join = guardedJoin(envelope);
    const QDateTime now = _inputs.clock->now();
    if (_passwordGuard.isHeld(join, now)) {
        sendFrameToId(envelope.senderDeviceId,
                      _hostBinding->joinRejectedFrame(u"join_unavailable"_s));
        return false;
    }
    const auto given = optionalFrameText(envelope.frame, "password");
    const QString expected = _roomPassword.trimmed();
    if (!expected.isEmpty() && given && given->trimmed() == expected) {
        _passwordGuard.recordSuccess(join);
        return true;
    }
    if (_passwordGuard.recordFailure(join, now)) {
        setStatus(LanJoinPasswordGuard::guessedNotice());
        Q_EMIT changed();
    }
    sendFrameToId(envelope.senderDeviceId,
                  _hostBinding->joinRejectedFrame(u"password_incorrect"_s));
    return false;
}

void TexasHoldemSessionState::handleActionIntent(const TexasHoldemLanFrame &envelope)
{
    const Json &frame = envelope.frame;
    const auto actionId = optionalFrameText(frame, "actionId");
    const auto roomId = optionalFrameText(frame, "roomId");
    const auto roomToken = optionalFrameText(frame, "roomToken");
    std::optional<QString> key;
    if (actionId && roomId && roomToken)
        key = envelope.senderDeviceId + u'|' + *roomId + u'|' + *roomToken + u'|' + *actionId;
    if (key) {
        if (const auto stored = _remoteActionResponses.constFind(*key);
            stored != _remoteActionResponses.constEnd()) {
            sendFrameToId(envelope.senderDeviceId, *stored);
            return;
        }
    }
    const auto store = [&](const Json &reply) {
        if (!key)
            return;
        QStringList &order = _replyOrderByDevice[envelope.senderDeviceId];
        order.append(*key);
        _remoteActionResponses.insert(*key, reply);
        while (order.size() > storedRepliesPerDevice)
            _remoteActionResponses.remove(order.takeFirst());
    };
    bool applied = false;
    try {
        applied = _hostBinding->handleFrame(envelope);
    } catch (const std::exception &) {
        const Json reply = _hostBinding->actionRejectedFrame(actionId);
        store(reply);
        sendFrameToId(envelope.senderDeviceId, reply);
        return;
    }
    if (!applied)
        return;
    const Json reply = _hostBinding->actionAcceptedFrame(actionId);
    store(reply);
    sendFrameToId(envelope.senderDeviceId, reply);
    runRobots();
    Q_EMIT hostTableChanged();
    broadcastSnapshotFrames();
    Q_EMIT changed();
}

void TexasHoldemSessionState::handleNextHandRequest(const TexasHoldemLanFrame &envelope)
{
    bool started = false;
    try {
        started = _hostBinding->handleFrame(envelope);
    } catch (const std::exception &) {
        started = false;
    }
    if (!started)
        return;
    runRobots();
    Q_EMIT hostTableChanged();
    broadcastRoomFrame();
    broadcastSnapshotFrames();
    Q_EMIT changed();
}

void TexasHoldemSessionState::handleLeaveRequest(const TexasHoldemLanFrame &envelope)
{
    if (!_hostBinding->isFrameForRoom(envelope.frame))
        return;
    if (releaseHostSeat(envelope.senderDeviceId)) {
        runRobots();
        Q_EMIT hostTableChanged();
    }
    broadcastRoomFrame();
    broadcastSnapshotFrames();
    Q_EMIT changed();
}

std::optional<QString> TexasHoldemSessionState::releaseHostSeat(const QString &deviceId)
{
    const auto player = _hostBinding->unbindDevice(deviceId);
    for (const QString &key : _replyOrderByDevice.take(deviceId))
        _remoteActionResponses.remove(key);
    if (!player)
        return std::nullopt;
    const auto &hand = _session->currentHand();
    if (hand) {
        const int seat = hand->seatOf(*player);
        if (seat >= 0 && !hand->seats.at(std::size_t(seat)).hasFolded &&
            hand->street != TexasHoldemStreet::handComplete &&
            hand->street != TexasHoldemStreet::showdown) {
            try {
                _session->foldPlayer(*player);
            } catch (const VantrelError &) {
                // A hand that cannot fold the seat any more goes on as it is.
            }
        }
    }
    return player;
}

void TexasHoldemSessionState::runRobots()
{
    if (!_hostTableStarted)
        return;
    playHoldemRobotTurns(*_session,
                         [this](const QString &playerId) { return canAutoActForPlayer(playerId); });
}

void TexasHoldemSessionState::handleDevicesChanged()
{
    configureLocalSeat();
    QSet<QString> live;
    for (const RemoteDevice &device : devices())
        live.insert(device.id);
    if (const auto local = localDeviceId())
        live.insert(*local);
    if (_pendingJoinHost && !live.contains(*_pendingJoinHost)) {
        clearPendingJoin();
        setStatus(offlineStatus);
        endOpeningJoin();
    }
    if (!isSeated()) {
        bool released = false;
        const auto entries = _hostBinding->playerIdsByDeviceId().entries();
        for (const auto &entry : entries) {
            if (!live.contains(entry.deviceId) ||
                !isLiveDeviceStillBoundToSeatKey(entry.deviceId)) {
                if (releaseHostSeat(entry.deviceId))
                    released = true;
            }
        }
        if (released) {
            runRobots();
            Q_EMIT hostTableChanged();
            broadcastRoomFrame();
            broadcastSnapshotFrames();
        }
    }
    const bool wasSeated = isSeated();
    _client.pruneRoomsForHostDeviceIds(live);
    if (wasSeated && !isSeated()) {
        clearPendingAction();
        setAdvertising(true);
        setStatus(offlineStatus);
    }
    Q_EMIT changed();
}

} // namespace vantrel
