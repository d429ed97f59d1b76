/*
 * Drives this device's seat at a table hosted elsewhere, from asking to join until leaving.
 * joinRoom gathers room, token and password into the _pendingJoin fields, sendPendingJoin sends
 * them, and handleClientFrame clears them once the host seats or rejects the device. While a join
 * host is pending, shouldHandleClientFrame lets through only room frames and answers to that join.
 * A sent action is kept in the _pendingAction fields in the same way, so that handleActionTimeout
 * can repeat it. The coroutines hold a QPointer to the session and test it after a co_await before
 * touching members again.
 */
#include "presentation/games/holdem/texas_holdem_session_state.h"

#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

// The joining side of the table screen: rooms, the join, actions and their
// timers, leaving and the room refresh.
namespace vantrel {

namespace {

// Kept as a constant because refreshRoomFrames compares _status with it, to clear its own text and
// no other.
const QString refreshingStatus = u"正在刷新附近牌桌"_s;

} // namespace

// --- Joining -------------------------------------------------------------

bool TexasHoldemSessionState::isSeated() const
{
    return _client.isAtTable();
}

// A seat comes before its first snapshot. In between, handleClientFrame shows that the table waits
// for its host.
bool TexasHoldemSessionState::isSeatedWithSnapshot() const
{
    return isSeated() && _client.snapshot().has_value();
}

// An unseated device gets the label of its own table. A seated one must match both room id and
// host id in the client's list, and gets nothing once that room is no longer listed.
std::optional<HoldemRoomLabel> TexasHoldemSessionState::tableRoom() const
{
    if (!isSeated())
        return HoldemRoomLabel{effectiveTableName(), joinedPlayerCount(), seatCount()};
    for (const TexasHoldemLanRoomAnnouncement &room : _client.rooms()) {
        if (room.room.id == _client.activeRoomId() &&
            room.hostDeviceId == _client.activeHostDeviceId())
            return HoldemRoomLabel{room.room.title, int(room.room.playerCount),
                                   int(room.room.capacity)};
    }
    return std::nullopt;
}

// Works on a copy of the client's list, so leaving out this device's own room does not forget it
// there. Without a local id nothing is filtered.
QList<TexasHoldemLanRoomAnnouncement> TexasHoldemSessionState::visibleRooms() const
{
    QList<TexasHoldemLanRoomAnnouncement> rooms = _client.rooms();
    if (const auto local = localDeviceId())
        rooms.removeIf([&](const auto &room) { return room.hostDeviceId == *local; });
    return rooms;
}

// The comparison is against an optional: with no local id, every listed device counts as remote.
bool TexasHoldemSessionState::hasRemoteDevices() const
{
    const auto local = localDeviceId();
    const QList<RemoteDevice> listed = devices();
    return std::any_of(listed.begin(), listed.end(),
                       [&](const RemoteDevice &device) { return device.id != local; });
}

std::optional<QString>
TexasHoldemSessionState::passwordFor(const TexasHoldemLanRoomAnnouncement &room) const
{
    // A password goes only to the host it was typed for, and only to a room
    // that asks for one.
    if (!room.room.requiresPassword)
        return std::nullopt;
    const auto typed = _joinPasswordsByHost.constFind(room.hostDeviceId);
    if (typed == _joinPasswordsByHost.constEnd() || typed->trimmed().isEmpty())
        return std::nullopt;
    return *typed;
}

// The announcement is taken by value because the coroutine runs on after the caller returns and
// may replace it with the pulled one.
QCoro::Task<void> TexasHoldemSessionState::joinRoom(TexasHoldemLanRoomAnnouncement announcement)
{
    QPointer<TexasHoldemSessionState> self(this);
    if (announcement.roomToken.isEmpty()) {
        // Known only by its host: the host's room frame says the rest.
        const auto host = deviceById(announcement.hostDeviceId);
        if (!host) {
            setStatus(offlineStatus);
            endOpeningJoin();
            Q_EMIT changed();
            co_return;
        }
        // The pull hands the frame to handleFrame before it completes, so the room is looked up
        // afterwards in the client's list and not in the pull's result.
        auto pulling = fetchHostFrame(*host);
        co_await pulling;
        if (!self)
            co_return;
        const QList<TexasHoldemLanRoomAnnouncement> rooms = _client.rooms();
        const auto found = std::find_if(rooms.begin(), rooms.end(), [&](const auto &room) {
            return room.hostDeviceId == announcement.hostDeviceId;
        });
        if (found == rooms.end()) {
            setStatus(offlineStatus);
            endOpeningJoin();
            Q_EMIT changed();
            co_return;
        }
        announcement = *found;
    }
    if (!deviceById(announcement.hostDeviceId)) {
        setStatus(offlineStatus);
        endOpeningJoin();
        Q_EMIT changed();
        co_return;
    }
    std::optional<QString> password = passwordFor(announcement);
    // The prompt opens even when a password is remembered and receives that password. Without a
    // prompt callback, what passwordFor found is sent as it is.
    if (announcement.room.requiresPassword && _inputs.askPassword) {
        auto asking = _inputs.askPassword(announcement.room.title,
                                          _joinPasswordsByHost.value(announcement.hostDeviceId));
        const std::optional<QString> typed = co_await asking;
        if (!self)
            co_return;
        // A dismissed or blank prompt gives up the join without a status text, and the remembered
        // password stays as it was.
        if (!typed || typed->trimmed().isEmpty()) {
            endOpeningJoin();
            co_return;
        }
        _joinPasswordsByHost.insert(announcement.hostDeviceId, typed->trimmed());
        password = typed->trimmed();
    }
    // Looked up again because the device may have dropped off the list while the prompt was open.
    const auto host = deviceById(announcement.hostDeviceId);
    if (!host) {
        setStatus(offlineStatus);
        endOpeningJoin();
        Q_EMIT changed();
        co_return;
    }
    // All four fields are set before sending, since sendPendingJoin reads the request from them
    // and from nowhere else. From here on the frame filter is in force.
    _pendingJoinHost = announcement.hostDeviceId;
    _pendingJoinRoomId = announcement.room.id;
    _pendingJoinRoomToken = announcement.roomToken;
    _pendingJoinPassword = password;
    setStatus(u"正在加入 "_s + announcement.room.title);
    Q_EMIT changed();
    sendPendingJoin();
    armJoinTimeout();
}

// Both timers start together and clearPendingJoin stops both, so neither runs on after the join is
// settled.
void TexasHoldemSessionState::armJoinTimeout()
{
    _joinTimer.start();
    _joinResendTimer.start();
}

// Host, room id and token must all be set. The password may be absent and is then passed on as an
// empty optional.
void TexasHoldemSessionState::sendPendingJoin()
{
    if (!_pendingJoinHost || !_pendingJoinRoomId || !_pendingJoinRoomToken)
        return;
    // An unlisted host is left to the join's limit: it may be listed again.
    if (const auto host = deviceById(*_pendingJoinHost))
        sendFrameTo(*host, TexasHoldemLanClientBinding::joinRequestFrame(
                               _pendingJoinPassword, *_pendingJoinRoomId, *_pendingJoinRoomToken));
}

// Resetting the host also lifts the filter in shouldHandleClientFrame, so ordinary frames are
// handled again.
void TexasHoldemSessionState::clearPendingJoin()
{
    _joinTimer.stop();
    _joinResendTimer.stop();
    _pendingJoinHost.reset();
    _pendingJoinRoomId.reset();
    _pendingJoinRoomToken.reset();
    _pendingJoinPassword.reset();
}

// Clears the session's record only. The client binding keeps its own pending action, which the
// timeout paths release separately with clearPendingActionForRecovery.
void TexasHoldemSessionState::clearPendingAction()
{
    _actionTimer.stop();
    _pendingActionId.reset();
    _pendingActionHost.reset();
    _pendingActionFrame.reset();
    _pendingActionAttempts = 0;
}

// Sender, room id and token must all match. After the token has changed from A to B, a late answer
// that carries A is no longer taken as the answer to this join. With no join pending the result is
// false.
bool TexasHoldemSessionState::isPendingJoinResponse(const TexasHoldemLanFrame &envelope) const
{
    return _pendingJoinHost && envelope.senderDeviceId == *_pendingJoinHost &&
           gamejson::frameText(envelope.frame, "roomId") == _pendingJoinRoomId &&
           gamejson::frameText(envelope.frame, "roomToken") == _pendingJoinRoomToken;
}

// During a join, room frames pass from any sender because they may carry a new token, while a type
// such as action-accepted is dropped. Without a pending join, join answers count only for a seated
// device, so a late join-accepted cannot seat one whose join was already given up.
bool TexasHoldemSessionState::shouldHandleClientFrame(const TexasHoldemLanFrame &envelope) const
{
    const QString type = frameTypeOf(envelope.frame);
    if (_pendingJoinHost) {
        if (type == u"room")
            return true;
        if (type == u"join-accepted" || type == u"join-rejected" || type == u"room-closed")
            return isPendingJoinResponse(envelope);
        return false;
    }
    if (type == u"join-accepted" || type == u"join-rejected")
        return isSeated();
    return true;
}

// Follows a host that changes its room token while the join is under way. If the request went out
// with token A and the same host and room now show B, B is stored, the request is sent again and
// the timers are started anew. True means the frame has been dealt with, also when the host is
// gone and the join was dropped; an unchanged token gives false.
bool TexasHoldemSessionState::maybeResendPendingJoin(const TexasHoldemLanFrame &envelope)
{
    const auto token = gamejson::frameText(envelope.frame, "roomToken");
    if (!_pendingJoinHost || !token || envelope.senderDeviceId != *_pendingJoinHost ||
        gamejson::frameText(envelope.frame, "roomId") != _pendingJoinRoomId ||
        token == _pendingJoinRoomToken)
        return false;
    const auto host = deviceById(*_pendingJoinHost);
    if (!host) {
        clearPendingJoin();
        setStatus(offlineStatus);
        return true;
    }
    _pendingJoinRoomToken = *token;
    // Filled only with what passwordFor reads: the host id and the room's password flag. The
    // choice is made again because the room may have started or stopped asking for a password.
    TexasHoldemLanRoomAnnouncement room;
    room.hostDeviceId = *_pendingJoinHost;
    if (const Json *described = gamejson::fieldValue(envelope.frame, "room"))
        room.room = TexasHoldemLanRoom::fromJson(*described);
    _pendingJoinPassword = passwordFor(room);
    sendPendingJoin();
    armJoinTimeout();
    return true;
}

void TexasHoldemSessionState::handleClientFrame(const TexasHoldemLanFrame &envelope)
{
    if (!isFrameFromKnownDeviceKey(envelope) || !shouldHandleClientFrame(envelope))
        return;
    const QString type = frameTypeOf(envelope.frame);
    // A rejection of the pending join ends here, before the client binding sees the frame.
    if (type == u"join-rejected" && isPendingJoinResponse(envelope)) {
        clearPendingJoin();
        const QString reason = gamejson::frameText(envelope.frame, "reason").value_or(QString());
        if (reason == u"password_incorrect")
            setStatus(u"房间密码不正确"_s);
        else if (reason == u"table_full")
            setStatus(u"牌桌已满"_s);
        else
            setStatus(u"无法加入牌桌"_s);
        endOpeningJoin();
        Q_EMIT changed();
        return;
    }
    // Taken before handleFrame, which may give or take the seat or bring the first snapshot. The
    // branches below compare these values with the state after it.
    const bool wasSeated = isSeated();
    const bool wasSeatedWithSnapshot = isSeatedWithSnapshot();
    const bool answersJoin = isPendingJoinResponse(envelope);
    if (!_client.handleFrame(envelope))
        return;
    // A resent request keeps the join pending, so the seat branches below, which would clear it or
    // change the status, are skipped.
    if (type == u"room" && maybeResendPendingJoin(envelope)) {
        Q_EMIT changed();
        return;
    }
    if (isSeatedWithSnapshot()) {
        clearPendingJoin();
        if (type == u"action-rejected") {
            clearPendingAction();
            setStatus(u"操作未被牌桌接受"_s);
        } else {
            // A confirmation ends the wait, and so does a frame after which the client no longer
            // holds a pending action, as when the confirmation itself was lost.
            if (type == u"action-accepted" || !_client.pendingActionId())
                clearPendingAction();
            setStatus(std::nullopt);
        }
        // Runs on the first snapshot only, not on each later one.
        if (!wasSeatedWithSnapshot)
            stopAdvertisingForOtherTable();
    } else if (!isSeated()) {
        if (type == u"room-closed") {
            // A device seated here no longer offering its own room changes
            // only the lists.
            const bool ownGuest = !answersJoin && !wasSeated && holdsSeat(envelope.senderDeviceId);
            if (!ownGuest) {
                clearPendingJoin();
                setStatus(u"牌桌已关闭"_s);
                _openedToJoin = false;
                setAdvertising(true);
            }
        } else if (wasSeated) {
            // The seat was lost through a frame other than room-closed. A device that had no seat
            // before either falls through and only announces the change.
            clearPendingAction();
            setStatus(u"牌桌已重开"_s);
            setAdvertising(true);
        }
    } else {
        clearPendingJoin();
        clearPendingAction();
        setStatus(u"已入座，等待房主开始"_s);
        if (!wasSeated)
            stopAdvertisingForOtherTable();
    }
    Q_EMIT changed();
}

void TexasHoldemSessionState::sendClientAction(const TexasHoldemAction &action)
{
    const auto player = _client.ownPlayerId();
    const auto hostId = _client.activeHostDeviceId();
    if (!player || !hostId)
        return;
    const auto host = deviceById(*hostId);
    if (!host) {
        setStatus(offlineStatus);
        Q_EMIT changed();
        return;
    }
    Json frame;
    // A StateError here is shown as an earlier action still waiting for its answer. Nothing is
    // sent and the tracked action stays untouched.
    try {
        frame = _client.actionIntentFrame({*player, action.type, action.targetBet});
    } catch (const StateError &) {
        setStatus(u"等待上一手操作确认"_s);
        Q_EMIT changed();
        return;
    }
    sendFrameTo(*host, frame);
    // The very frame that was sent is kept, so a retry carries the same actionId.
    trackPendingAction(frame, *hostId);
    setStatus(u"操作已发送，等待确认"_s);
    Q_EMIT changed();
}

// Attempts start at 1 because the caller has already sent the frame. Without an actionId no timer
// runs, since handleActionTimeout recognises its action by that id.
void TexasHoldemSessionState::trackPendingAction(const Json &frame, const QString &hostDeviceId)
{
    _actionTimer.stop();
    _pendingActionHost = hostDeviceId;
    _pendingActionFrame = frame;
    _pendingActionId = gamejson::frameText(frame, "actionId");
    _pendingActionAttempts = 1;
    if (_pendingActionId)
        _actionTimer.start();
}

// Escalates in two steps. The first timeout finds one attempt, raises it to 2 and sends the frame
// again; the second finds 2 and pulls the host's frame instead. If that does not settle the
// action, it is dropped on both sides of the session so the player can act again.
QCoro::Task<void> TexasHoldemSessionState::handleActionTimeout(QString actionId)
{
    QPointer<TexasHoldemSessionState> self(this);
    // A timeout for an action that was settled or replaced in the meantime does nothing.
    if (_pendingActionId != actionId)
        co_return;
    const auto host = _pendingActionHost ? deviceById(*_pendingActionHost) : std::nullopt;
    if (!host || !_pendingActionFrame) {
        _client.clearPendingActionForRecovery();
        clearPendingAction();
        setStatus(u"操作确认超时，请重试"_s);
        Q_EMIT changed();
        co_return;
    }
    if (_pendingActionAttempts < 2) {
        ++_pendingActionAttempts;
        sendFrameTo(*host, *_pendingActionFrame);
        setStatus(u"未收到确认，正在重试操作"_s);
        _actionTimer.start();
        Q_EMIT changed();
        co_return;
    }
    setStatus(u"操作确认超时，正在同步牌桌"_s);
    Q_EMIT changed();
    auto pulling = fetchHostFrame(*host);
    const bool pulled = co_await pulling == Pull::handled;
    // The id is compared again because frames handled during the pull may have settled this
    // action, and a newer one must not be cleared in its place.
    if (!self || _pendingActionId != actionId)
        co_return;
    // Still pending after the pull: the host never took the action, so the
    // table shown is the host's and the player is told to act again.
    if (!pulled || _client.pendingActionId()) {
        _client.clearPendingActionForRecovery();
        clearPendingAction();
        setStatus(u"操作确认超时，请重试"_s);
        Q_EMIT changed();
    }
}

// Gives failed without a link, on an exception or when the session is gone, nothing when the
// device answered without a frame, and handled once a frame went through handleFrame. Handled does
// not say that the frame was accepted, so callers check the client's state themselves.
QCoro::Task<TexasHoldemSessionState::Pull>
TexasHoldemSessionState::fetchHostFrame(RemoteDevice device)
{
    // Asked afresh at every pull: the link may have gone with its controller
    // while an earlier pull was on the way.
    LanGameLink *current = link();
    if (!current)
        co_return Pull::failed;
    QPointer<TexasHoldemSessionState> self(this);
    std::optional<Json> frame;
    try {
        auto fetching = current->fetchFrame(device);
        frame = co_await fetching;
    } catch (const std::exception &) {
        co_return Pull::failed;
    }
    if (!self)
        co_return Pull::failed;
    if (!frame)
        co_return Pull::nothing;
    self->handleFrame(
        lanFrameAs<TexasHoldemLanFrame>(LanGameProtocol::pulledFrame(device, std::move(*frame))));
    co_return Pull::handled;
}

void TexasHoldemSessionState::sendNextHandRequest()
{
    const auto hostId = _client.activeHostDeviceId();
    if (!hostId)
        return;
    const auto host = deviceById(*hostId);
    if (!host) {
        setStatus(offlineStatus);
        Q_EMIT changed();
        return;
    }
    Json frame;
    // When the client refuses to build the request, status and table stay as they are.
    try {
        frame = _client.nextHandRequestFrame();
    } catch (const StateError &) {
        return;
    }
    sendFrameTo(*host, std::move(frame));
    setStatus(u"已请求下一手"_s);
    Q_EMIT changed();
}

// The leave request is built while the client still has its active table, so it must come before
// leaveActiveTable. The seat is given up here even if the host is unlisted or the request cannot
// be built.
void TexasHoldemSessionState::leaveClientTable()
{
    clearPendingAction();
    if (const auto hostId = _client.activeHostDeviceId()) {
        if (const auto host = deviceById(*hostId)) {
            try {
                sendFrameTo(*host, _client.leaveRequestFrame());
            } catch (const StateError &) {
            }
        }
    }
    _client.leaveActiveTable();
    clearPendingJoin();
    setStatus(u"已离开牌桌"_s);
    _openedToJoin = false;
    setAdvertising(true);
    Q_EMIT changed();
}

// Pulls the devices one after another. A second call during a refresh returns at once, because
// _refreshingRooms stays set across the awaits.
QCoro::Task<void> TexasHoldemSessionState::refreshRoomFrames()
{
    if (!_inputs.identity || _refreshingRooms)
        co_return;
    QPointer<TexasHoldemSessionState> self(this);
    _refreshingRooms = true;
    setStatus(refreshingStatus);
    Q_EMIT changed();
    // The loop runs over its own list, as the known devices may change while a pull is awaited.
    const QList<RemoteDevice> listed = devices();
    for (const RemoteDevice &device : listed) {
        if (device.id == _inputs.identity->id)
            continue;
        auto pulling = fetchHostFrame(device);
        const Pull pulled = co_await pulling;
        if (!self)
            co_return;
        // It answers but hosts no table any more: its room goes.
        if (pulled == Pull::nothing)
            _client.forgetRoomOf(device.id);
    }
    _refreshingRooms = false;
    // With rooms listed, the status is cleared only if it is still the refresh text, so a message
    // set by a frame handled meanwhile survives.
    if (_client.rooms().isEmpty())
        setStatus(u"暂无附近牌桌"_s);
    else if (_status == refreshingStatus)
        setStatus(std::nullopt);
    Q_EMIT changed();
}

} // namespace vantrel
