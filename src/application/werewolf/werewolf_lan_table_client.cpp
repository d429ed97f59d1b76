/*
 * Keeps one device's seat at a Werewolf table run by another device. The binding builds the
 * outgoing frames and holds the snapshot; this class compares the binding's state before and after
 * a step and sums it up in _outcome. Host frames come in through takeTrusted and go on to
 * takeTableFrame, whether the host pushed them or refresh pulled them. A waiting action is tracked
 * by the binding's pending id, by _action and by _chosen, so code that ends one has to keep all
 * three in step.
 */
#include "application/werewolf/werewolf_lan_table_client.h"

#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/json.h"

#include <QPointer>
#include <algorithm>

namespace vantrel {

// The three callbacks tie a waiting action to this seat: one sends its frame, one pulls the host's
// table, one hears of each step. Without a clock in the options, the system clock is used.
WerewolfLanTableClient::WerewolfLanTableClient(LanGameLink &link, Options options, QObject *parent)
    : LanTableClient(link, options.sender.deviceId.value_or(QString()), "werewolf",
                     QStringLiteral("Werewolf host is not reachable."), parent, options),
      _diagnostics(options.diagnostics), _sender(options.sender),
      _action(options.clock ? options.clock : Clock::system(), options.timing.replyWait,
              {[this](const Json &frame) { sendQuietly(frame); },
               [this] { return pullForAction(); },
               [this](LanPendingRequest::Step step, const QString &) { actionStepped(step); }})
{
    // The action is settled with the host gone, since a later failed step would put actionFailed
    // in place of hostGone.
    connect(this, &LanTableClient::hostWentAway, this, [this] {
        settleAction();
        _outcome = Outcome::hostGone;
    });
    connect(this, &LanTableClient::joinTimedOut, this,
            [this] { _outcome = Outcome::joinUnanswered; });
}

WerewolfLanTableClient::~WerewolfLanTableClient() = default;

// The room is set by join and never cleared, so it tells a seat that has ended from one that was
// never asked for.
bool WerewolfLanTableClient::isOver() const
{
    return _room && !_binding.isAtTable() && !_binding.hasPendingJoin();
}

std::optional<QString> WerewolfLanTableClient::activeHostDeviceId() const
{
    return _binding.activeHostDeviceId();
}

bool WerewolfLanTableClient::isFromActiveTable(const LanGameFrame &envelope) const
{
    return LanGameProtocol::isFromActiveHost(envelope, _binding.activeHostDeviceId(),
                                             _binding.activeRoomId(), _binding.activeRoomToken());
}

// leaveActiveTable drops a pending join and a held table alike, so it must not run here while the
// device is seated.
void WerewolfLanTableClient::forgetJoin()
{
    if (!_binding.isAtTable())
        _binding.leaveActiveTable();
}

void WerewolfLanTableClient::join(const WerewolfLanRoomAnnouncement &room)
{
    _room = room;
    // The announcement as its room frame (without a variant), sent by its host.
    WerewolfLanFrame announced;
    announced.senderDeviceId = room.hostDeviceId;
    announced.senderName = room.hostName;
    announced.frame = room.roomFrame();
    if (_diagnostics)
        _diagnostics->recordJoinAnnouncement(room);
    try {
        _binding.handleFrame(announced);
    } catch (const std::exception &) {
        // The join names the room itself.
    }
    const Json frame = _binding.joinRequestFrameFor(room, gamejson::cleanString(localDeviceId()));
    if (_diagnostics)
        _diagnostics->recordJoinRequestSend(frame, _sender);
    // Set before beginJoin, so an outcome that arises while the join is being started is not
    // overwritten.
    _outcome = Outcome::joining;
    beginJoin(room.hostDeviceId, frame);
    Q_EMIT changed();
}

// Returns without a signal unless a room was joined and the snapshot names this device's player.
// While an earlier action is pending, the new choice is dropped and actionSent is reported again.
void WerewolfLanTableClient::act(WerewolfActionIntentType type,
                                 const std::optional<QString> &targetPlayerId)
{
    const auto &snapshot = _binding.activeSnapshot();
    if (!_room || !snapshot || !snapshot->viewerPlayerId)
        return;
    if (_binding.pendingActionId()) {
        _outcome = Outcome::actionSent;
        Q_EMIT changed();
        return;
    }
    // Time-based ids stay unique per seat even for two presses in one microsecond.
    _lastActionMicros =
        std::max(_lastActionMicros + 1, clock().now().toMSecsSinceEpoch() * qint64(1000));
    // The clock gives milliseconds, so the counter fills in the rest: for player p1 at 5000 ms the
    // id is werewolf-p1-5000000, and another action in that millisecond gets werewolf-p1-5000001.
    // It also keeps rising if the clock is set back.
    const WerewolfActionIntent intent{
        *snapshot->viewerPlayerId,
        QStringLiteral("werewolf-%1-%2").arg(*snapshot->viewerPlayerId).arg(_lastActionMicros),
        type, targetPlayerId, snapshot->roundNumber};
    Json frame;
    try {
        frame = _binding.actionIntentFrame(intent);
    } catch (const std::exception &) {
        _outcome = Outcome::actionFailed;
        Q_EMIT changed();
        return;
    }
    if (_diagnostics)
        _diagnostics->recordActionIntentSend(frame, _sender);
    // The round and phase are stored with the choice so that chosenAction can tell when the table
    // has moved on.
    _chosen.emplace(snapshot->roundNumber, snapshot->phase,
                    ChosenAction{type, targetPlayerId, false});
    _outcome = Outcome::actionSent;
    _action.start(intent.actionId, std::move(frame));
    Q_EMIT changed();
}

QCoro::Task<void> WerewolfLanTableClient::pullForAction()
{
    try {
        co_await pullActiveTable();
    } catch (const std::exception &) {
        // Unanswered: the action fails as it would with no table.
    }
}

// Other steps need nothing, as act has already set actionSent. Clearing the pending id on failure
// is what lets act accept another action.
void WerewolfLanTableClient::actionStepped(LanPendingRequest::Step step)
{
    if (step != LanPendingRequest::Step::failed)
        return;
    // The host never took it: not shown as chosen, and the table is the host's.
    _binding.clearPendingAction();
    _chosen.reset();
    _outcome = Outcome::actionFailed;
    Q_EMIT changed();
}

void WerewolfLanTableClient::settleAction()
{
    _action.settle();
    _chosen.reset();
}

// An outdated choice is hidden, not erased: one made at night in round 2 yields nothing once the
// snapshot shows another phase or round.
std::optional<WerewolfLanTableClient::ChosenAction> WerewolfLanTableClient::chosenAction() const
{
    const auto &snapshot = _binding.activeSnapshot();
    if (!_chosen || !snapshot)
        return std::nullopt;
    const auto &[round, phase, chosen] = *_chosen;
    if (round != snapshot->roundNumber || phase != snapshot->phase)
        return std::nullopt;
    return chosen;
}

bool WerewolfLanTableClient::takeTrusted(const LanGameFrame &envelope)
{
    // Only the host of the room joined speaks for its table.
    if (!_room || envelope.senderDeviceId != _room->hostDeviceId)
        return false;
    const bool took = takeTableFrame(lanFrameAs<WerewolfLanFrame>(envelope));
    // refresh lowers this flag before it hands over its frame and reads it afterwards to learn
    // whether the frame was taken.
    _took = _took || took;
    return took;
}

bool WerewolfLanTableClient::takeTableFrame(const WerewolfLanFrame &envelope)
{
    const bool advert = LanGameProtocol::hasType(envelope.frame, LanFrameType::room);
    const bool wasAtTable = _binding.isAtTable();
    const bool wasPending = _binding.pendingActionId().has_value();
    if (!advert && _diagnostics)
        _diagnostics->recordLiveFrame(envelope);
    if (!_binding.handleFrame(envelope))
        return false;
    // A pending id that was there before the frame and is gone after it means the wait is over.
    // With a rejection reason the choice is forgotten, otherwise it is marked as taken.
    if (wasPending && !_binding.pendingActionId()) {
        // Answered, or the table moved past it.
        _action.settle();
        if (_chosen) {
            if (_binding.lastActionRejectionReason())
                _chosen.reset();
            else
                std::get<2>(*_chosen).taken = true;
        }
    }
    if (!_binding.isAtTable()) {
        settleAction();
        // A room announcement that arrives before the seat is held must not replace an outcome
        // such as joining.
        if (advert && !_refreshing && !wasAtTable)
            return true;
        // Announcements were left out of the record above; this one ended the seat, so it is
        // recorded after all.
        if (advert && _diagnostics && !_refreshing)
            _diagnostics->recordLiveFrame(envelope);
        if (LanGameProtocol::hasType(envelope.frame, LanFrameType::roomClosed))
            _outcome = Outcome::roomClosed;
        else if (_binding.lastJoinRejectionReason())
            _outcome = Outcome::joinRejected;
        else
            _outcome = Outcome::tableChanged;
        return true;
    }
    // The host announces its room every few seconds: at the table that is no news.
    if (advert && !_refreshing)
        return true;
    if (_refreshing)
        _outcome = Outcome::refreshed;
    else if (_binding.lastActionRejectionReason())
        _outcome = Outcome::actionRejected;
    else
        _outcome = Outcome::joined;
    return true;
}

QCoro::Task<void> WerewolfLanTableClient::refresh()
{
    if (!_room)
        co_return;
    const auto host = link().device(_room->hostDeviceId);
    if (!host) {
        endWith(Outcome::hostUnavailable);
        co_return;
    }
    // The client or the link may be destroyed during the pull, so no member may be touched after
    // it until both are checked.
    QPointer<WerewolfLanTableClient> self(this);
    const std::weak_ptr<const void> linkAlive = link().lifetime();
    std::optional<Json> pulled;
    bool failed = false;
    try {
        pulled = co_await link().fetchFrame(*host);
    } catch (const std::exception &) {
        // Only noted here, because reporting the failure uses members and has to wait for the
        // check that this object still exists.
        failed = true;
    }
    if (!self || linkAlive.expired())
        co_return;
    if (failed) {
        _outcome = Outcome::refreshFailed;
        Q_EMIT changed();
        co_return;
    }
    if (!pulled) {
        // The host no longer hosts.
        endWith(Outcome::hostUnavailable);
        co_return;
    }
    const LanGameFrame envelope = LanGameProtocol::pulledFrame(*host, std::move(*pulled));
    if (_diagnostics)
        _diagnostics->recordSnapshotFetch(lanFrameAs<WerewolfLanFrame>(envelope));
    // Raised just for this hand-over, it makes takeTableFrame treat a room frame as an answer
    // instead of a routine announcement.
    _refreshing = true;
    _took = false;
    handleFrame(envelope);
    _refreshing = false;
    if (!_took) {
        _outcome = Outcome::refreshFailed;
        Q_EMIT changed();
    }
}

// Leaves without a farewell to the host, hence the two empty arguments.
void WerewolfLanTableClient::endWith(Outcome outcome)
{
    _binding.leaveActiveTable();
    settleAction();
    leftTable(std::nullopt, std::nullopt);
    _outcome = outcome;
    Q_EMIT changed();
}

void WerewolfLanTableClient::leave()
{
    if (!_room)
        return;
    std::optional<Json> farewell;
    // The farewell is built while the binding still holds the table or the join, which
    // leaveActiveTable then drops.
    if (_binding.isAtTable() || _binding.hasPendingJoin()) {
        farewell = _binding.leaveRequestFrameFor(*_room);
        if (_diagnostics)
            _diagnostics->recordLeaveRequestSend(*farewell, _sender);
    }
    _binding.leaveActiveTable();
    settleAction();
    leftTable(_room->hostDeviceId, std::move(farewell));
}

} // namespace vantrel
