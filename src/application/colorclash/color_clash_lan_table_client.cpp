/*
 * Plays one seat at a table that another device hosts: it finds the room, joins it, turns the
 * person's moves into request frames and follows the host's frames. The binding holds the table
 * and the ids of unanswered requests, while _action and _rematch do the waiting, resending and
 * giving up. A trusted frame passes through the binding first; then the sound, the waits and the
 * standing are brought in line with the result. Joining suspends while devices or frames are
 * fetched, so each attempt takes a number from _joinAttempt and gives up when that number has
 * moved on.
 */
#include "application/colorclash/color_clash_lan_table_client.h"

#include "application/gamehub/lan_game_link.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"

#include <QPointer>
#include <algorithm>

namespace vantrel {

using namespace Qt::StringLiterals;

// The base is built first, so it gets the options before refreshDevices is moved out of them;
// clock and timing stay readable for the two waits. Both waits share one reply time and one step
// handler, whose first argument is true for the rematch and false for an action.
ColorClashLanTableClient::ColorClashLanTableClient(LanGameLink &link, QString localDeviceId,
                                                   QObject *parent, Options options)
    : LanTableClient(link, std::move(localDeviceId), "color clash",
                     u"Color Clash host is not reachable."_s, parent, options),
      _refreshDevices(std::move(options.refreshDevices)),
      _action(options.clock ? options.clock : Clock::system(), options.timing.replyWait,
              {.send = [this](const Json &frame) { sendQuietly(frame); },
               .pull = [this] { return pullTable(); },
               .stepped = [this](LanPendingRequest::Step step,
                                 const QString &) { requestStepped(false, step); }}),
      _rematch(options.clock ? options.clock : Clock::system(), options.timing.replyWait,
               {.send = [this](const Json &frame) { sendQuietly(frame); },
                .pull = [this] { return pullTable(); },
                .stepped = [this](LanPendingRequest::Step step,
                                  const QString &) { requestStepped(true, step); }})
{
    connect(this, &LanTableClient::joinTimedOut, this, [this] {
        setStanding(ColorClashLanClientStatus::hostUnavailable);
        Q_EMIT cue(ColorClashSoundCue::invalid);
    });
    connect(this, &LanTableClient::hostWentAway, this, [this] {
        // Both waits are ended before the standing is set, so that no later retry or timeout of
        // theirs takes the place of hostGone.
        _action.settle();
        _rematch.settle();
        setStanding(ColorClashLanClientStatus::hostGone);
        Q_EMIT cue(ColorClashSoundCue::networkTimeout);
    });
}

ColorClashLanTableClient::~ColorClashLanTableClient() = default;

LanRequestIds &ColorClashLanTableClient::ids()
{
    // Made at first use, when the room is normally known. Once made, the object is kept, even if
    // open() is later given another room.
    if (!_ids)
        _ids = std::make_unique<LanRequestIds>(_room ? _room->room.id : u"color-clash"_s);
    return *_ids;
}

void ColorClashLanTableClient::setStanding(ColorClashLanClientStatus status)
{
    _standing = status;
    // A reason belongs to the frame that brought it, so a standing set from this side clears it.
    // followFrame() writes _standing directly because it fills in the reason itself.
    _rejectionReason.reset();
}

bool ColorClashLanTableClient::isFromActiveTable(const LanGameFrame &envelope) const
{
    return LanGameProtocol::isFromActiveHost(envelope, _binding.activeHostDeviceId(),
                                             _binding.activeRoomId(), _binding.activeRoomToken());
}

void ColorClashLanTableClient::forgetJoin()
{
    // leaveActiveTable() serves here to drop a join that has not been answered; the check keeps a
    // table already won from being lost with it.
    if (!_binding.hasActiveTable())
        _binding.leaveActiveTable();
}

std::optional<QString> ColorClashLanTableClient::activeHostDeviceId() const
{
    return _binding.activeHostDeviceId();
}

// ---- Joining ----------------------------------------------------------------

void ColorClashLanTableClient::open(ColorClashLanRoomAnnouncement room)
{
    _room = std::move(room);
    // Set before the spawn: a QCoro task runs at once up to its first wait, so join() may already
    // have changed the standing to hostUnavailable, and that must not be overwritten.
    setStanding(ColorClashLanClientStatus::joining);
    spawn(join(), u"color clash join"_s);
    Q_EMIT changed();
}

// Needs _room to be set. Host and room id must both match; if several announcements do, the last
// one stands, and if none does, the room stays as it was, perhaps still without a token.
void ColorClashLanTableClient::adoptAnnouncedRoom()
{
    for (const ColorClashLanRoomAnnouncement &announced : _binding.rooms()) {
        if (announced.hostDeviceId != _room->hostDeviceId || announced.room.id != _room->room.id)
            continue;
        // The invitation's secret is the client's own; the host announces none.
        const auto secret = _room->joinSecret;
        *_room = announced;
        _room->joinSecret = secret;
    }
}

QCoro::Task<void> ColorClashLanTableClient::join()
{
    if (!_room || _binding.hasActiveTable())
        co_return;
    // An attempt that took number 3 and is waiting for a frame finds 4 here after a retry or a
    // leave, and ends without touching the newer state.
    const int attempt = ++_joinAttempt;
    const auto host = link().device(_room->hostDeviceId);
    // While this is true, handleDevicesChanged() starts the join again as soon as the host is
    // listed.
    _waitingForHost = !host;
    if (!host) {
        setStanding(ColorClashLanClientStatus::hostUnavailable);
        Q_EMIT changed();
        co_return;
    }
    if (_room->roomToken.isEmpty())
        adoptAnnouncedRoom();
    if (_room->roomToken.isEmpty()) {
        // Neither the listing nor the invitation named the room's opening:
        // the host's room frame does.
        QPointer<ColorClashLanTableClient> self(this);
        // Both this client and the link may be gone when the fetch returns. The check after it
        // tests the client first, since _joinAttempt is a member and may not be read once the
        // client is destroyed.
        const std::weak_ptr<const void> alive = link().lifetime();
        std::optional<Json> frame;
        try {
            frame = co_await link().fetchFrame(*host);
        } catch (const std::exception &) {
        }
        if (!self || alive.expired() || attempt != _joinAttempt)
            co_return;
        // The pulled frame takes the same way as one the host sent, so that the binding can list
        // the room and adoptAnnouncedRoom() can find its token there. A failed fetch simply leaves
        // the token empty, which ends the attempt below.
        if (frame)
            handleFrame(LanGameProtocol::pulledFrame(*host, *frame));
        adoptAnnouncedRoom();
        if (_room->roomToken.isEmpty()) {
            setStanding(ColorClashLanClientStatus::hostUnavailable);
            Q_EMIT cue(ColorClashSoundCue::invalid);
            Q_EMIT changed();
            co_return;
        }
    }
    // Repeated here because an earlier attempt may have left hostUnavailable, as when the host is
    // listed only later and handleDevicesChanged() calls again.
    setStanding(ColorClashLanClientStatus::joining);
    beginJoin(_room->hostDeviceId, _binding.joinRequestFrameFor(*_room, localDeviceId()));
    Q_EMIT changed();
}

void ColorClashLanTableClient::retry()
{
    spawn(joinAfterRefresh(false), u"color clash retry"_s);
}

QCoro::Task<void> ColorClashLanTableClient::recoverAfterResume()
{
    co_await joinAfterRefresh(true);
}

// With toTable false, the person's retry, an unanswered join is dropped and a new one made. With
// toTable true, after a resume, the standing stays as shown and a join follows only if the host
// was unavailable and no join is running. With an active table both merely pull it.
QCoro::Task<void> ColorClashLanTableClient::joinAfterRefresh(bool toTable)
{
    if (!_room)
        co_return;
    const int attempt = ++_joinAttempt;
    if (!toTable) {
        // A join under way gives way to the new one.
        if (!_binding.hasActiveTable())
            _binding.leaveActiveTable();
        setStanding(ColorClashLanClientStatus::joining);
        Q_EMIT changed();
    }
    QPointer<ColorClashLanTableClient> self(this);
    if (_refreshDevices) {
        try {
            // A refresh that fails is ignored: the join then works with the devices the link
            // already lists.
            co_await _refreshDevices();
        } catch (const std::exception &) {
        }
    }
    if (!self || attempt != _joinAttempt)
        co_return;
    // Asked again after the wait, since a table may have been won while the devices were
    // refreshed.
    if (_binding.hasActiveTable()) {
        co_await pullTable();
        co_return;
    }
    if (!toTable || (_standing == ColorClashLanClientStatus::hostUnavailable && !isJoining()))
        co_await join();
}

void ColorClashLanTableClient::handleDevicesChanged()
{
    // join() clears _waitingForHost before its first wait once the host is listed, so further list
    // changes do not start a second join.
    if (_waitingForHost && _room && link().device(_room->hostDeviceId))
        spawn(join(), u"color clash join"_s);
}

// ---- The person's moves -------------------------------------------------------

std::optional<QString> ColorClashLanTableClient::seatOnTurn()
{
    // The turn is judged by the last table received, which may be behind the host's; the host
    // still decides on the intent. The callers take an action id only after this passes, so a move
    // out of turn uses none up.
    const auto seat = _binding.activePlayerId();
    const auto &shown = table();
    if (seat && shown && ColorClashSessionState::fromSnapshot(*shown).isLocalTurn())
        return seat;
    Q_EMIT cue(ColorClashSoundCue::invalid);
    return std::nullopt;
}

void ColorClashLanTableClient::play(const ColorClashCard &card, ColorClashColor wildColor)
{
    // The chosen colour goes out only with a wild card; for any other card the argument is
    // dropped.
    if (const auto seat = seatOnTurn())
        act(ColorClashActionIntent::play(*seat, ids().nextActionId(), card.id,
                                         card.isWild() ? std::optional(wildColor) : std::nullopt));
}

void ColorClashLanTableClient::draw()
{
    if (const auto seat = seatOnTurn())
        act(ColorClashActionIntent::draw(*seat, ids().nextActionId()));
}

void ColorClashLanTableClient::pass()
{
    if (const auto seat = seatOnTurn())
        act(ColorClashActionIntent::pass(*seat, ids().nextActionId()));
}

void ColorClashLanTableClient::act(const ColorClashActionIntent &intent)
{
    Json frame;
    try {
        // If the binding refuses the frame, the method returns before _action.start(), so a wait
        // already running for an earlier move goes on untouched.
        frame = _binding.actionIntentFrame(intent);
    } catch (const std::exception &) {
        setStanding(ColorClashLanClientStatus::actionDuplicate);
        Q_EMIT cue(ColorClashSoundCue::invalid);
        Q_EMIT changed();
        return;
    }
    setStanding(ColorClashLanClientStatus::actionPending);
    _action.start(intent.actionId, std::move(frame));
    Q_EMIT changed();
}

void ColorClashLanTableClient::requestRematch()
{
    const QString requestId = ids().nextRematchRequestId();
    Json frame;
    try {
        frame = _binding.rematchRequestFrame(requestId);
    } catch (const std::exception &) {
        Q_EMIT cue(ColorClashSoundCue::invalid);
        return;
    }
    // The round the request was made in, kept for settleAnswered(), which weighs it against the
    // table of the moment. It is empty when no table is shown.
    _rematchRound = table() ? std::optional(table()->roundNumber) : std::nullopt;
    setStanding(ColorClashLanClientStatus::rematchPending);
    _rematch.start(requestId, std::move(frame));
    Q_EMIT cue(ColorClashSoundCue::rematch);
    Q_EMIT changed();
}

void ColorClashLanTableClient::react(const QString &reactionId)
{
    const auto seat = _binding.activePlayerId();
    if (!_binding.hasActiveTable() || !seat) {
        Q_EMIT cue(ColorClashSoundCue::invalid);
        return;
    }
    const QString eventId = ids().nextReactionEventId();
    Json frame;
    try {
        frame = _binding.quickReactionFrame(eventId, reactionId);
    } catch (const std::exception &) {
        Q_EMIT cue(ColorClashSoundCue::invalid);
        return;
    }
    // Shown at once, without waiting for the host, but only after the frame could be built, so a
    // refused reaction never appears. There is no pending request behind it: a lost reaction is
    // not sent again.
    Q_EMIT reactionShown(*seat, eventId, reactionId);
    sendQuietly(std::move(frame));
}

void ColorClashLanTableClient::leave()
{
    // The host id and the farewell frame have to be taken while the binding still has its table;
    // leaveActiveTable() below ends that.
    const auto host = _binding.activeHostDeviceId();
    std::optional<Json> farewell;
    if (_binding.hasActiveTable()) {
        try {
            farewell = _binding.leaveRequestFrame();
        } catch (const std::exception &) {
        }
    }
    // Makes a join or refresh that is still suspended end when it resumes, instead of seating the
    // person again after leaving.
    ++_joinAttempt;
    _waitingForHost = false;
    _binding.leaveActiveTable();
    _action.settle();
    _rematch.settle();
    leftTable(host, std::move(farewell));
    Q_EMIT changed();
}

// ---- Waiting for the host ---------------------------------------------------

QCoro::Task<void> ColorClashLanTableClient::pullTable()
{
    try {
        co_await pullActiveTable();
    } catch (const std::exception &) {
        // A pull that fails is a pull without the table.
    }
}

void ColorClashLanTableClient::requestStepped(bool rematch, LanPendingRequest::Step step)
{
    using Step = LanPendingRequest::Step;
    // The two requests show their steps differently: a resent rematch stays rematchPending while a
    // resent action becomes actionRetrying, and a rematch that pulls the table changes nothing and
    // returns before changed() is emitted.
    switch (step) {
    case Step::resent:
        setStanding(rematch ? ColorClashLanClientStatus::rematchPending
                            : ColorClashLanClientStatus::actionRetrying);
        Q_EMIT cue(ColorClashSoundCue::networkRetry);
        break;
    case Step::pulling:
        if (rematch)
            return;
        setStanding(ColorClashLanClientStatus::actionRecovering);
        break;
    case Step::failed:
        // The host never took it: the table is the pulled one, and the
        // person is told the move did not go.
        if (rematch)
            _binding.forgetPendingRematch();
        else
            _binding.forgetPendingAction();
        setStanding(rematch ? ColorClashLanClientStatus::rematchTimedOut
                            : ColorClashLanClientStatus::actionTimedOut);
        Q_EMIT cue(ColorClashSoundCue::networkTimeout);
        break;
    }
    Q_EMIT changed();
}

void ColorClashLanTableClient::settleAnswered()
{
    // The binding drops a request once its answer, or a table past it, came.
    if (!_binding.pendingActionId())
        _action.settle();
    // A table can answer a rematch whose reply never came. Forgetting the request here comes
    // before the check below, which then settles the wait in the same call.
    if (_rematch.id() && _binding.pendingRematchRequestId() &&
        colorclash_lan_client::isPendingRematchRecovered(table(), _rematchRound))
        _binding.forgetPendingRematch();
    if (!_binding.pendingRematchRequestId())
        _rematch.settle();
}

// ---- Host frames ------------------------------------------------------------

bool ColorClashLanTableClient::takeTrusted(const LanGameFrame &envelope)
{
    // Once a room is chosen, only its host's frames count.
    if (_room && envelope.senderDeviceId != _room->hostDeviceId)
        return false;
    const QString type = gamejson::frameText(envelope.frame, "type").value_or(QString());
    // Reactions bypass the binding and followFrame(), so they neither settle a wait nor alter the
    // standing or the sound signature.
    if (type == LanFrameType::quickReaction)
        return takeReaction(envelope);
    // Copied before the binding takes the frame, because handling it may replace the table and
    // followFrame() needs both the old and the new one.
    const std::optional<ColorClashTableSnapshot> previous = table();
    if (!_binding.handleFrame(envelope))
        return false;
    followFrame(type, previous);
    return true;
}

void ColorClashLanTableClient::followFrame(QStringView type,
                                           const std::optional<ColorClashTableSnapshot> &previous)
{
    using Kind = colorclash_lan_client::SoundStep::Kind;
    // The signature carries what was last sounded or noted from one frame to the next. The
    // remember step stores it silently, clear empties it, and play stores it and gives the cue.
    const auto sound = colorclash_lan_client::soundStep(table(), previous, type, _soundSignature);
    switch (sound.kind) {
    case Kind::invalid:
        Q_EMIT cue(ColorClashSoundCue::invalid);
        break;
    case Kind::clear:
        _soundSignature.reset();
        break;
    case Kind::remember:
        _soundSignature = sound.signature;
        break;
    case Kind::play:
        _soundSignature = sound.signature;
        // Both dereferences rely on soundStep() answering play only when there is a table with a
        // last action.
        Q_EMIT cue(colorclash_sounds::cueForAction(*table()->lastAction,
                                                   ColorClashSessionState::fromSnapshot(*table())));
        break;
    case Kind::nothing:
        break;
    }
    settleAnswered();
    if (type == LanFrameType::room && _room) {
        // A newer room frame of the host updates what is shown of it.
        for (const ColorClashLanRoomAnnouncement &announced : _binding.rooms()) {
            // Only the host's name is taken over; the token and secret the room was joined with
            // stay as they are.
            if (announced.hostDeviceId == _room->hostDeviceId &&
                announced.room.id == _room->room.id)
                _room->hostName = announced.hostName;
        }
    }
    // A frame type without a status of its own leaves the standing alone, while the rejection
    // reason is replaced after every frame the binding took.
    if (const auto status = colorclash_lan_client::statusAfterFrame(type))
        _standing = *status;
    _rejectionReason = _binding.lastRejectionReason();
}

bool ColorClashLanTableClient::takeReaction(const LanGameFrame &envelope)
{
    // The sender, room id and token must be those of the active table. The reacting player must
    // also sit at the table shown, so a reaction for an unknown seat, with an unknown reaction id
    // or with a blank event id, is dropped.
    if (!isFromActiveTable(envelope) || !table())
        return false;
    const Json &frame = envelope.frame;
    const auto player = gamejson::frameText(frame, "playerId");
    const auto reaction = gamejson::frameText(frame, "reactionId");
    const auto event = gamejson::frameText(frame, "reactionEventId");
    const auto &players = table()->players;
    const bool seat = player && std::any_of(players.cbegin(), players.cend(),
                                            [&](const auto &p) { return p.id == *player; });
    if (!seat || !ColorClashReactionIds::isKnown(reaction) || !event || event->trimmed().isEmpty())
        return false;
    Q_EMIT reactionShown(*player, *event, *reaction);
    return true;
}

QHash<QString, QString> ColorClashLanTableClient::seatNames() const
{
    QHash<QString, QString> names;
    if (!_room)
        return names;
    // Takes player-1 to be the host's seat. The loop below skips the host's device, so it does not
    // replace this name, and skips this device, whose seat gets no entry.
    if (!_room->hostName.isEmpty())
        names.insert(u"player-1"_s, _room->hostName);
    // The seats as the host last announced them, named after their devices
    // as this device lists them, else as the host names them: a device away
    // may have left this list, or never been on it.
    for (const ColorClashLanRoomAnnouncement &announced : _binding.rooms()) {
        if (announced.hostDeviceId != _room->hostDeviceId)
            continue;
        for (const auto &[playerId, deviceId] : announced.playerDeviceIds) {
            if (deviceId == _room->hostDeviceId || deviceId == localDeviceId())
                continue;
            // If player-3's device is listed here as Ann, the seat is Ann even when the host calls
            // it Anna. If the device is not listed, Anna is used; with neither name the seat is
            // left out of the result.
            if (const QString listed = link().listedName(deviceId); !listed.isEmpty()) {
                names.insert(playerId, listed);
                continue;
            }
            for (const auto &[namedId, name] : announced.playerNames) {
                if (namedId == playerId)
                    names.insert(playerId, name);
            }
        }
    }
    return names;
}

} // namespace vantrel
