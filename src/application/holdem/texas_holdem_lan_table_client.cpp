/*
 * Runs a guest's side of a Hold'em table hosted on another device, from finding rooms and joining
 * one to acting and leaving. A join is remembered in _pending until takeTrusted sees its answer,
 * it times out or the seat is given up. takeTrusted weighs incoming frames against that join first
 * and lets _binding apply them after, so the table state follows what the host sends. An action
 * sent by act() is followed by _action, which steps through resending, pulling and failing until a
 * frame settles it. Pulls are coroutines, so the code after each wait checks that this object and
 * the link still exist.
 */
#include "application/holdem/texas_holdem_lan_table_client.h"

#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/holdem/texas_holdem_lan_room.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// A host names at most the seats of a table as away.
constexpr qsizetype maxAwayPlayers = 10;
// Counted in QString units: an id of exactly 64 is kept, one of 65 is skipped by readAway.
constexpr qsizetype maxPlayerIdLength = 64;

// A frame without a readable type gives an empty string, so callers can compare without checking
// for a missing field first.
QString typeOf(const Json &frame)
{
    return gamejson::frameText(frame, "type").value_or(QString());
}

std::shared_ptr<Clock> clockOf(const LanTableClient::Options &options)
{
    return options.clock ? options.clock : Clock::system();
}

} // namespace

// The options go to the base unmoved because _action still reads the clock and the reply wait from
// them afterwards. The callbacks capture this, which holds because _action is a member and goes
// when the object does.
TexasHoldemLanTableClient::TexasHoldemLanTableClient(LanGameLink &link, QString localDeviceId,
                                                     QObject *parent, Options options)
    : LanTableClient(link, std::move(localDeviceId), "texas holdem",
                     u"Texas Holdem host is not reachable."_s, parent, options),
      _action(clockOf(options), options.timing.replyWait,
              {.send = [this](const Json &frame) { sendQuietly(frame); },
               .pull = [this] { return pullForAction(); },
               .stepped = [this](LanPendingRequest::Step step,
                                 const QString &id) { actionStepped(step, id); }})
{
}

// Calls giveUpSeat() rather than leave(), which would also set a notice and emit changed() from an
// object being destroyed.
TexasHoldemLanTableClient::~TexasHoldemLanTableClient()
{
    // A seat at another device's table is given up, so that table goes on
    // with the robot there instead of waiting for this device's turns.
    if (isSeated() || isJoining())
        giveUpSeat();
}

// Filters a copy: the binding keeps what it has, and a table announced by this very device is only
// left out of the list handed to callers.
QList<TexasHoldemLanRoomAnnouncement> TexasHoldemLanTableClient::rooms() const
{
    QList<TexasHoldemLanRoomAnnouncement> rooms = _binding.rooms();
    rooms.removeIf([&](const auto &room) { return room.hostDeviceId == localDeviceId(); });
    return rooms;
}

// The list is held in a local so that both iterators come from the same one.
bool TexasHoldemLanTableClient::hasRemoteDevices() const
{
    const QList<RemoteDevice> devices = link().devices();
    return std::any_of(devices.begin(), devices.end(),
                       [&](const RemoteDevice &device) { return device.id != localDeviceId(); });
}

std::optional<QString> TexasHoldemLanTableClient::pendingJoinHostDeviceId() const
{
    if (!_pending)
        return std::nullopt;
    return _pending->hostDeviceId;
}

// Setting an equal status emits nothing, so repeating a notice does not signal listeners again.
void TexasHoldemLanTableClient::setStatus(std::optional<TexasHoldemStatus> status)
{
    if (_status == status)
        return;
    _status = std::move(status);
    Q_EMIT statusChanged(_status);
}

void TexasHoldemLanTableClient::notice(TexasHoldemNotice notice, const QString &subject)
{
    setStatus(TexasHoldemStatus{notice, subject});
}

void TexasHoldemLanTableClient::clearStatus()
{
    setStatus(std::nullopt);
}

// --- Rooms ---------------------------------------------------------------

QCoro::Task<TexasHoldemLanTableClient::Pull> TexasHoldemLanTableClient::pull(RemoteDevice device)
{
    // Taken before the wait, since this object or the link may be destroyed while the coroutine is
    // suspended. After the wait no member may be touched until both have been checked.
    const std::weak_ptr<char> alive = _alive;
    const std::weak_ptr<const void> linkAlive = link().lifetime();
    std::optional<Json> frame;
    try {
        frame = co_await link().fetchFrame(device);
    } catch (const std::exception &) {
        // Leaves without touching a member, so this path needs no lifetime check of its own;
        // refreshRooms() does its own after each pull.
        co_return Pull::failed;
    }
    // The frame is judged against the link's devices: not once it has gone.
    if (alive.expired() || linkAlive.expired())
        co_return Pull::failed;
    // The device answered but had no frame to show. refreshRooms() treats this like a failed pull
    // and forgets the device's room.
    if (!frame)
        co_return Pull::nothing;
    handleFrame(LanGameProtocol::pulledFrame(device, std::move(*frame)));
    co_return Pull::taken;
}

// Asks the devices one after another, not at once. A call made while a refresh is running returns
// at once, and _refreshing must be cleared on each path where this object survives, or later
// refreshes would be ignored.
QCoro::Task<void> TexasHoldemLanTableClient::refreshRooms()
{
    if (_refreshing)
        co_return;
    const std::weak_ptr<char> alive = _alive;
    const std::weak_ptr<const void> linkAlive = link().lifetime();
    _refreshing = true;
    notice(TexasHoldemNotice::refreshingRooms);
    Q_EMIT changed();
    // The loop runs over its own copy of the list, because the link's devices may change during
    // the waits.
    const QList<RemoteDevice> devices = link().devices();
    for (const RemoteDevice &device : devices) {
        if (device.id == localDeviceId())
            continue;
        const Pull pulled = co_await pull(device);
        // The two checks end differently. With this object gone nothing may be touched, so the
        // coroutine returns; with only the link gone the loop stops, and the code below still
        // clears _refreshing and reports the result.
        if (alive.expired())
            co_return;
        if (linkAlive.expired())
            break;
        // It hosts no table now: whatever it announced before is over.
        if (pulled != Pull::taken)
            _binding.forgetRoomOf(device.id);
    }
    _refreshing = false;
    // An empty list sets noRooms over whatever status is there. Otherwise only the refreshing
    // notice is cleared, so a notice set by a frame that arrived during the pulls stays visible.
    if (rooms().isEmpty())
        notice(TexasHoldemNotice::noRooms);
    else if (_status && _status->notice == TexasHoldemNotice::refreshingRooms)
        clearStatus();
    Q_EMIT changed();
}

void TexasHoldemLanTableClient::keepRoomsOf(const QSet<QString> &listedDeviceIds)
{
    _binding.keepRoomsOf(listedDeviceIds);
    Q_EMIT changed();
}

// Turns a possibly incomplete room into one that can be joined. With a token, the host's current
// announcement wins over the room passed in, which is the fallback; without one, the announcement
// is used if there is one, and otherwise the host's frame is fetched.
QCoro::Task<std::optional<TexasHoldemLanRoomAnnouncement>>
TexasHoldemLanTableClient::lookUp(TexasHoldemLanRoomAnnouncement room)
{
    const std::weak_ptr<char> alive = _alive;
    const std::weak_ptr<const void> linkAlive = link().lifetime();
    // Matches by host alone, so the token may differ from the caller's: for a room passed with
    // token A whose host now announces B, the B announcement is returned. Capturing by reference
    // holds across the wait because the parameter lives in the coroutine's frame.
    const auto known = [&]() -> std::optional<TexasHoldemLanRoomAnnouncement> {
        for (const TexasHoldemLanRoomAnnouncement &announced : _binding.rooms()) {
            if (announced.hostDeviceId == room.hostDeviceId)
                return announced;
        }
        return std::nullopt;
    };
    // Checked before any announcement is considered, so a room still in the list gives nothing
    // once its host is no longer on the link.
    const auto host = link().device(room.hostDeviceId);
    if (!host) {
        notice(TexasHoldemNotice::tableOffline);
        Q_EMIT changed();
        co_return std::nullopt;
    }
    if (!room.roomToken.isEmpty())
        co_return known().value_or(room);
    if (const auto announced = known())
        co_return announced;
    // Known only by its host: the host's frame says the rest.
    std::optional<Json> frame;
    // A failed fetch leaves the frame empty and ends in the same offline notice as a frame that
    // names no usable room.
    try {
        frame = co_await link().fetchFrame(*host);
    } catch (const std::exception &) {
    }
    if (alive.expired() || linkAlive.expired())
        co_return std::nullopt;
    if (frame) {
        // The frame is copied here, not moved as in pull(), because its fields are read again
        // below.
        const LanGameFrame envelope = LanGameProtocol::pulledFrame(*host, *frame);
        handleFrame(envelope);
        if (const auto announced = known())
            co_return announced;
        // A copy of this device started again still holds a seat there: the
        // host shows it the seat's view, which names the room all the same.
        const auto roomId = gamejson::frameText(*frame, "roomId");
        const auto token = gamejson::frameText(*frame, "roomToken");
        // Type, room id and token must all fit before the token is taken over. Only the id and
        // token are filled in; the rest of the room, its title and password flag included, stays
        // as the caller gave it.
        if (LanGameProtocol::hasType(*frame, LanFrameType::snapshot) && roomId && token &&
            *roomId == QString::fromUtf16(texasHoldemRoomId)) {
            room.room.id = *roomId;
            room.roomToken = *token;
            co_return room;
        }
    }
    notice(TexasHoldemNotice::tableOffline);
    Q_EMIT changed();
    co_return std::nullopt;
}

// --- Joining -------------------------------------------------------------

void TexasHoldemLanTableClient::join(const TexasHoldemLanRoomAnnouncement &room,
                                     const std::optional<QString> &password)
{
    // Only a seat blocks a new join. A join still waiting is replaced by this one, and answers
    // that do not match the new host, room and token are then turned away by answersJoin().
    if (isSeated())
        return;
    if (!link().device(room.hostDeviceId)) {
        notice(TexasHoldemNotice::tableOffline);
        Q_EMIT changed();
        return;
    }
    // Stored before the request is built, since the request reads it. The password is kept only
    // for a room that asks for one, so one typed for an open table is never sent.
    _pending = PendingJoin{room.hostDeviceId, room.room.id, room.roomToken, room.room.title,
                           room.room.requiresPassword ? password : std::nullopt};
    notice(TexasHoldemNotice::joining, room.room.title);
    beginJoin(room.hostDeviceId, TexasHoldemLanClientBinding::joinRequestFrame(
                                     _pending->password, _pending->roomId, _pending->roomToken));
    Q_EMIT changed();
}

// Host, room id and token must all match. A field missing from the frame is an empty optional,
// which equals no stored text, so an incomplete answer never matches.
bool TexasHoldemLanTableClient::answersJoin(const LanGameFrame &envelope) const
{
    return _pending && envelope.senderDeviceId == _pending->hostDeviceId &&
           gamejson::frameText(envelope.frame, "roomId") == _pending->roomId &&
           gamejson::frameText(envelope.frame, "roomToken") == _pending->roomToken;
}

// Handles a host that reopened its room while the join was waiting. If the join holds token A and
// the host's room frame says B, B is stored and the join is sent again; the next frame with B is
// no longer different and returns false, so the join is not repeated for each advert.
bool TexasHoldemLanTableClient::joinAgainUnderNewToken(const LanGameFrame &envelope)
{
    const auto token = gamejson::frameText(envelope.frame, "roomToken");
    if (!_pending || !token || envelope.senderDeviceId != _pending->hostDeviceId ||
        gamejson::frameText(envelope.frame, "roomId") != _pending->roomId ||
        *token == _pending->roomToken)
        return false;
    _pending->roomToken = *token;
    // A frame without a room description counts as asking no password, and the stored one is then
    // dropped for the rest of this join.
    const Json *described = gamejson::fieldValue(envelope.frame, "room");
    const bool asksPassword =
        described && TexasHoldemLanRoom::fromJson(*described).requiresPassword;
    if (!asksPassword)
        _pending->password.reset();
    beginJoin(_pending->hostDeviceId,
              TexasHoldemLanClientBinding::joinRequestFrame(_pending->password, _pending->roomId,
                                                            _pending->roomToken));
    return true;
}

// With the join forgotten, an acceptance that comes in late is ignored by takeTrusted().
void TexasHoldemLanTableClient::forgetJoin()
{
    _pending.reset();
    notice(TexasHoldemNotice::joinTimedOut);
}

// --- Frames --------------------------------------------------------------

bool TexasHoldemLanTableClient::isFromActiveTable(const LanGameFrame &envelope) const
{
    return LanGameProtocol::isFromActiveHost(envelope, _binding.activeHostDeviceId(),
                                             _binding.activeRoomId(), _binding.activeRoomToken());
}

Json TexasHoldemLanTableClient::presenceFrame() const
{
    return LanGameProtocol::frameHeader(LanFrameType::presence,
                                        _binding.activeRoomId().value_or(QString()),
                                        _binding.activeRoomToken().value_or(QString()));
}

// Returns true when the frame was used and false when it was ignored. The checks on the pending
// join must come before the binding sees the frame, or an answer meant for another join could
// change the table state.
bool TexasHoldemLanTableClient::takeTrusted(const LanGameFrame &received)
{
    const TexasHoldemLanFrame envelope = lanFrameAs<TexasHoldemLanFrame>(received);
    const QString type = typeOf(envelope.frame);
    const bool joinAnswer = type == LanFrameType::joinAccepted ||
                            type == LanFrameType::joinRejected || type == LanFrameType::roomClosed;
    if (_pending && joinAnswer && !answersJoin(envelope))
        return false;
    // While a join waits, only its answer and room adverts get through. A snapshot arriving then
    // is ignored, even from the host being joined.
    if (_pending && !joinAnswer && type != LanFrameType::room)
        return false;
    // Nothing is waiting for an answer here, for instance after a timeout. A closed room still
    // passes, as it may concern the table this device sits at.
    if (!_pending && (type == LanFrameType::joinAccepted || type == LanFrameType::joinRejected))
        return false;
    if (_pending && type == LanFrameType::joinRejected) {
        _pending.reset();
        const QString reason = gamejson::frameText(envelope.frame, "reason").value_or(QString());
        if (reason == u"password_incorrect")
            notice(TexasHoldemNotice::passwordIncorrect);
        else if (reason == LanRejectionReason::tableFull)
            notice(TexasHoldemNotice::tableFull);
        else if (reason == LanRejectionReason::duplicateDeviceIdentity)
            notice(TexasHoldemNotice::seatHeldElsewhere);
        else
            notice(TexasHoldemNotice::joinRefused);
        return true;
    }
    // Read before the binding applies the frame, which may end the seat. Comparing before and
    // after is how the loss of a seat is noticed at the end.
    const bool wasSeated = isSeated();
    if (!_binding.handleFrame(envelope))
        return false;
    if (type == LanFrameType::room && joinAgainUnderNewToken(envelope))
        return true;
    if (_pending && type == LanFrameType::roomClosed) {
        // The table closed before the join was answered.
        _pending.reset();
        notice(TexasHoldemNotice::tableClosed);
        return true;
    }
    if (isSeated()) {
        if (_pending) {
            _pending.reset();
            _action.settle();
            // An acceptance can come before any view of the table; the waiting notice then stands
            // until a snapshot or another notice replaces it.
            if (!_binding.snapshot())
                notice(TexasHoldemNotice::seatedWaiting);
            else
                clearStatus();
        }
        // Other frames leave the away list as the last snapshot set it.
        if (type == LanFrameType::snapshot)
            readAway(envelope.frame);
        // A snapshot that leaves an action id pending does not settle _action, so the wait for the
        // answer goes on, though the status is cleared.
        if (type == LanFrameType::actionRejected) {
            _action.settle();
            notice(TexasHoldemNotice::actionRejected);
        } else if (_binding.snapshot() &&
                   (type == LanFrameType::actionAccepted || type == LanFrameType::snapshot)) {
            // An answer, or a table that moved past the action, settles it.
            if (type == LanFrameType::actionAccepted || !_binding.pendingActionId())
                _action.settle();
            clearStatus();
        }
        return true;
    }
    if (wasSeated) {
        // The host closed the table, or opened it anew.
        _action.settle();
        _awayPlayerIds.clear();
        notice(type == LanFrameType::roomClosed ? TexasHoldemNotice::tableClosed
                                                : TexasHoldemNotice::tableReopened);
    }
    return true;
}

// Replaces the whole list each time: a frame with no such field, or one that is not an array,
// means nobody is away.
void TexasHoldemLanTableClient::readAway(const Json &frame)
{
    _awayPlayerIds.clear();
    const Json *away = gamejson::fieldValue(frame, "awayPlayerIds");
    if (!away || !away->is_array())
        return;
    for (const Json &player : *away) {
        // Counts the ids kept, not those read. Of twelve valid ids the first ten are kept, while
        // an overlong or non-text entry is skipped without using up a place.
        if (_awayPlayerIds.size() >= maxAwayPlayers)
            break;
        if (player.is_string() && player.get<QString>().size() <= maxPlayerIdLength)
            _awayPlayerIds.append(player.get<QString>());
    }
}

void TexasHoldemLanTableClient::forgetTable()
{
    // Its host has gone: neither the table nor its room is there any more.
    if (const auto host = _binding.activeHostDeviceId())
        _binding.forgetRoomOf(*host);
    _binding.leaveActiveTable();
    _action.settle();
    _awayPlayerIds.clear();
    notice(TexasHoldemNotice::hostGone);
}

// --- Playing -------------------------------------------------------------

bool TexasHoldemLanTableClient::hostListed()
{
    // Without an active table this is false and silent; the offline notice is given only when
    // there is a host and the link no longer lists it.
    const auto host = _binding.activeHostDeviceId();
    if (!host)
        return false;
    if (link().device(*host))
        return true;
    notice(TexasHoldemNotice::tableOffline);
    Q_EMIT changed();
    return false;
}

void TexasHoldemLanTableClient::act(const TexasHoldemAction &action)
{
    const auto player = _binding.ownPlayerId();
    if (!player || !hostListed())
        return;
    Json frame;
    try {
        // The binding throws when it cannot make the frame, and then nothing is sent and _action
        // keeps following the earlier action.
        frame = _binding.actionIntentFrame({*player, action.type, action.targetBet});
    } catch (const StateError &) {
        notice(TexasHoldemNotice::waitForLastAction);
        Q_EMIT changed();
        return;
    }
    notice(TexasHoldemNotice::actionSent);
    // _action gets the frame together with its id. The host answers each action id once and gives
    // a repeat the same answer, so a resent action is not played twice.
    _action.start(gamejson::frameText(frame, "actionId").value_or(QString()), frame);
    Q_EMIT changed();
}

QCoro::Task<void> TexasHoldemLanTableClient::pullForAction()
{
    co_await pullActiveTable();
}

void TexasHoldemLanTableClient::actionStepped(LanPendingRequest::Step step, const QString &id)
{
    Q_UNUSED(id);
    switch (step) {
    case LanPendingRequest::Step::resent:
        notice(TexasHoldemNotice::actionResent);
        break;
    case LanPendingRequest::Step::pulling:
        notice(TexasHoldemNotice::actionSyncing);
        break;
    case LanPendingRequest::Step::failed:
        // Still pending after the pull: the host never took it, so the table
        // shown is the host's and the player is told to act again.
        _binding.clearPendingActionForRecovery();
        notice(TexasHoldemNotice::actionNotConfirmed);
        break;
    }
    Q_EMIT changed();
}

// Unlike an action, this request is not followed by _action, so no step resends it or reports it
// unanswered. When the binding refuses to build it, the call ends without a notice.
void TexasHoldemLanTableClient::requestNextHand()
{
    if (!hostListed())
        return;
    Json frame;
    try {
        frame = _binding.nextHandRequestFrame();
    } catch (const StateError &) {
        return;
    }
    sendQuietly(std::move(frame));
    notice(TexasHoldemNotice::nextHandRequested);
    Q_EMIT changed();
}

// The notice is set after the seat is given up, so it is the last word on the status.
void TexasHoldemLanTableClient::leave()
{
    giveUpSeat();
    notice(TexasHoldemNotice::leftTable);
    Q_EMIT changed();
}

// Shared by leave() and the destructor. The host and the farewell frame are taken first, because
// leaving the table and clearing _pending discard what they are made from. With neither a table
// nor a join, leftTable() gets no host and no frame.
void TexasHoldemLanTableClient::giveUpSeat()
{
    _action.settle();
    std::optional<QString> host;
    std::optional<Json> farewell;
    if (_binding.isAtTable()) {
        host = _binding.activeHostDeviceId();
        farewell = _binding.leaveRequestFrame();
    } else if (_pending) {
        // The join may be answered on its way: the seat is given up as well.
        host = _pending->hostDeviceId;
        farewell = LanGameProtocol::frameHeader(LanFrameType::leaveRequest, _pending->roomId,
                                                _pending->roomToken);
    }
    _binding.leaveActiveTable();
    _pending.reset();
    _awayPlayerIds.clear();
    leftTable(host, std::move(farewell));
}

} // namespace vantrel
