/*
 * Keeps a client's view of Color Clash tables hosted on the local network. Incoming frames pass
 * through handleFrame() to a handler, which checks the sender against _seat before it changes the
 * table; announcements are collected in _rooms. The frame builders return JSON for the caller to
 * send, and some also record what answer is awaited. A game runs from joinRequestFrameFor()
 * through an accepted join, which sets the seat and _activeSnapshot, to leaveActiveTable().
 * Handlers read what can raise before they store anything, so a malformed frame leaves the state
 * as it was.
 */
#include "application/colorclash/color_clash_lan_client_binding.h"

#include "application/gamehub/lan_frame_routes.h"
#include "application/gamehub/lan_room_list.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"

namespace vantrel {

namespace {

// The snapshot of a frame when it is one for the expected seat; nothing when
// it is for another seat or shows a hand it must not. Raises when it cannot
// be read at all.
std::optional<ColorClashTableSnapshot> viewerChecked(const Json &frame,
                                                     const std::optional<QString> &expected)
{
    const Json *payload = gamejson::fieldValue(frame, "snapshot");
    if (!payload || !payload->is_object())
        throw FormatError(QStringLiteral("Color Clash snapshot payload is invalid."));
    ColorClashTableSnapshot snapshot = ColorClashTableSnapshot::fromJson(*payload);
    // Both sides are optional, so a snapshot without a viewer passes here only when no seat is
    // expected. The next test then demands that it shows no hand.
    if (snapshot.viewerPlayerId != expected)
        return std::nullopt;
    if (!snapshot.viewerPlayerId && !snapshot.viewerHand.isEmpty())
        return std::nullopt;
    // An empty hand must agree with the public card count. If the table says the viewer holds 3
    // cards but no hand came, the snapshot is refused, as it would show the player an empty hand.
    // A count of 0, or none for that seat, passes.
    if (snapshot.viewerPlayerId && snapshot.viewerHand.isEmpty()) {
        const auto count = snapshot.handCountFor(*snapshot.viewerPlayerId);
        if (count && *count >= 1)
            return std::nullopt;
    }
    return snapshot;
}

// The seats the frame says are away, those that name a seat of the table.
QStringList awayIn(const Json &frame, const ColorClashTableSnapshot &table)
{
    QStringList away;
    // A missing field gives an empty list, and the callers store it in place of the old one: a
    // frame that names nobody away marks everybody present.
    const Json *listed = gamejson::optionalListField(frame, "away");
    if (!listed)
        return away;
    // Counts raw entries, before duplicates and strangers are dropped: 4 entries for a table of 3
    // raise even if two are the same.
    if (listed->size() > std::size_t(table.players.size()))
        throw FormatError(QStringLiteral("Color Clash away list is longer than the table."));
    for (const Json &entry : *listed) {
        if (!entry.is_string())
            throw FormatError(QStringLiteral("Color Clash away list holds a non-text seat."));
        const QString seat = entry.get<QString>();
        // With seats p1, p2 and p3, the entries p2, p2, x give just p2. An unknown seat is passed
        // over, while an entry that is not text fails the frame.
        const bool seated = std::any_of(table.players.cbegin(), table.players.cend(),
                                        [&](const ColorClashPlayer &p) { return p.id == seat; });
        if (seated && !away.contains(seat))
            away.append(seat);
    }
    return away;
}

// The names the host gives the seats of other devices. An older host sends
// none, so the field is read leniently: one that no table can have, or an
// entry that is not a name, is passed over, never failing the room frame.
// Names are cut to what a screen shows.
QList<std::pair<QString, QString>> seatNamesIn(const Json &frame)
{
    using namespace lan_room_bounds;
    QList<std::pair<QString, QString>> names;
    const Json *listed = gamejson::fieldValue(frame, "playerNames");
    if (!listed || !listed->is_object() ||
        listed->size() > std::size_t(ColorClashRoomSettings::maxSeats))
        return names;
    for (auto entry = listed->begin(); entry != listed->end(); ++entry) {
        if (!entry.value().is_string())
            continue;
        const QString playerId = fromUtf8String(entry.key());
        QString name = entry.value().get<QString>().trimmed();
        // The name was trimmed first, so one made of blanks counts as empty. An overlong id is
        // skipped and not cut, because a shortened id would point to a different seat; an overlong
        // name is merely clipped.
        if (playerId.isEmpty() || playerId.size() > maxIdLength || name.isEmpty())
            continue;
        clip(name, maxTitleLength);
        names.append({playerId, name});
    }
    return names;
}

// A "reason" must be a text when present.
std::optional<QString> reasonOf(const Json &frame)
{
    return readOptionalString(frame, "reason");
}

} // namespace

// Orders snapshots by round, then by turn within the round. Held at round 3 turn 12, a candidate
// at round 3 turn 11 is older and one at round 4 turn 0 is not. An equal moment is not older, so a
// repeated snapshot is taken again.
bool ColorClashLanClientBinding::isOlder(const ColorClashTableSnapshot &candidate,
                                         const ColorClashTableSnapshot &held)
{
    if (held.matchWinnerPlayerId) {
        // After a match win the next match starts again at round 1. The first
        // snapshot of it may have been missed, so any lower round counts as
        // the new match rather than as an old one.
        if (candidate.roundNumber < held.roundNumber)
            return false;
        // Covers a match won in its first round, where the round number cannot tell the matches
        // apart. Held at round 1 turn 20 with a winner, a playing table at round 1 turn 0 is the
        // next match; the plain comparison below would call it old.
        if (candidate.phase == ColorClashPhase::playing && candidate.roundNumber == 1 &&
            candidate.turnSequence == 0)
            return false;
    }
    if (candidate.roundNumber != held.roundNumber)
        return candidate.roundNumber < held.roundNumber;
    return candidate.turnSequence < held.turnSequence;
}

std::optional<QString> ColorClashLanClientBinding::pendingJoinRequestId() const
{
    const auto &pending = _seat.pendingJoin();
    return pending ? std::optional<QString>(pending->requestId) : std::nullopt;
}

// The handlers return true when they took the frame and false when it does not concern this client
// or is out of date. Accepted and rejected answers share a handler and differ in the flag.
bool ColorClashLanClientBinding::handleFrame(const LanGameFrame &envelope)
{
    return routeLanFrame(
        envelope.frame,
        {
            {LanFrameType::room, [&] { return handleRoom(envelope); }},
            {LanFrameType::joinAccepted, [&] { return handleJoinAccepted(envelope); }},
            {LanFrameType::joinRejected, [&] { return handleJoinRejected(envelope); }},
            {LanFrameType::snapshot, [&] { return handleSnapshot(envelope); }},
            {LanFrameType::actionAccepted, [&] { return handleActionAnswer(envelope, true); }},
            {LanFrameType::actionRejected, [&] { return handleActionAnswer(envelope, false); }},
            {LanFrameType::rematchAccepted, [&] { return handleRematchAnswer(envelope, true); }},
            {LanFrameType::rematchRejected, [&] { return handleRematchAnswer(envelope, false); }},
            {LanFrameType::roomClosed, [&] { return handleRoomClosed(envelope); }},
        });
}

bool ColorClashLanClientBinding::handleRoom(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const Json *descriptor = gamejson::fieldValue(frame, "room");
    if (!descriptor || !descriptor->is_object())
        throw FormatError(QStringLiteral("Color Clash room frame is missing room."));
    ColorClashLanRoom room = ColorClashLanRoom::fromJson(*descriptor);
    // A descriptor that names a host must name the sender, so one device cannot announce a room in
    // another's name. Without a host in it, the sender is taken as the host.
    if (room.hostDeviceId && *room.hostDeviceId != envelope.senderDeviceId)
        return false;
    ColorClashLanRoomAnnouncement announcement;
    announcement.roomToken = gamejson::nonEmptyFrameString(frame, "roomToken");
    if (const Json *players = gamejson::fieldValue(frame, "playerDeviceIds"))
        announcement.playerDeviceIds = gamejson::stringMap(*players);
    announcement.playerNames = seatNamesIn(frame);
    announcement.room = std::move(room);
    announcement.hostDeviceId = envelope.senderDeviceId;
    announcement.hostName = envelope.senderName;
    // Read before the announcement is stored, because a malformed away list raises. It needs the
    // active table to check seats against, and only that table's host may change who is away;
    // announcements of other hosts leave the list alone.
    std::optional<QStringList> away;
    if (_activeSnapshot && _seat.isFromActiveHost(envelope))
        away = awayIn(frame, *_activeSnapshot);
    // Filed under the sender's device id, the same key by which handleRoomClosed() finds and
    // removes it.
    _rooms.put(envelope.senderDeviceId, std::move(announcement));
    if (away)
        _awayPlayerIds = std::move(*away);
    return true;
}

bool ColorClashLanClientBinding::handleJoinAccepted(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    // Read first so that a malformed answer fails whoever it was meant for.
    gamejson::nonEmptyFrameString(frame, "roomId");
    gamejson::nonEmptyFrameString(frame, "roomToken");
    const QString playerId = gamejson::nonEmptyFrameString(frame, "playerId");
    // An acceptance counts only as the answer to the open request, and only while no part of a
    // table is held. A repeated acceptance therefore cannot reseat the player or turn the table
    // back.
    if (!_seat.answersPendingJoin(envelope) || _seat.activeRoomId() || _seat.activeRoomToken() ||
        _seat.activePlayerId() || _seat.activeHostDeviceId() || _activeSnapshot)
        return false;
    // The snapshot must be drawn for the very seat being assigned. If it is refused, nothing has
    // changed yet and the join request stays open.
    auto snapshot = viewerChecked(frame, playerId);
    if (!snapshot)
        return false;
    // The last step that can raise, so it comes before sit(). From there on seat, table and away
    // list change together.
    QStringList away = awayIn(frame, *snapshot);
    _seat.sit(playerId);
    _activeSnapshot = std::move(snapshot);
    _awayPlayerIds = std::move(away);
    _lastRejectionReason.reset();
    return true;
}

bool ColorClashLanClientBinding::handleJoinRejected(const LanGameFrame &envelope)
{
    // Read ahead of the pending test, so a reason that is not text fails the frame whoever it was
    // meant for.
    const auto reason = reasonOf(envelope.frame);
    if (!_seat.answersPendingJoin(envelope))
        return false;
    // A rejection without a reason gets the general one, so a refused join leaves something to
    // show.
    _lastRejectionReason = reason.value_or(QString::fromUtf16(LanRejectionReason::joinRejected));
    _seat.endPendingJoin();
    return true;
}

bool ColorClashLanClientBinding::handleSnapshot(const LanGameFrame &envelope)
{
    if (!_seat.isFromActiveHost(envelope))
        return false;
    auto snapshot = viewerChecked(envelope.frame, _seat.activePlayerId());
    // Late snapshots are dropped here, before the away list and the pending action are looked at,
    // so an old frame cannot settle a newer action.
    if (!snapshot || (_activeSnapshot && isOlder(*snapshot, *_activeSnapshot)))
        return false;
    // Read before any state changes, since it can raise. As an example of the step after it, an
    // action sent at round 2 turn 7 stays pending on a snapshot of that same moment and is settled
    // by one at round 2 turn 8.
    QStringList away = awayIn(envelope.frame, *snapshot);
    // The host answers each action once, but its answer and its snapshots
    // travel apart: a table that has moved on from the turn the action was
    // sent on has settled it, and the seat may act again at once.
    if (_pendingActionMoment &&
        *_pendingActionMoment != std::pair(snapshot->roundNumber, snapshot->turnSequence))
        forgetPendingAction();
    _activeSnapshot = std::move(snapshot);
    _awayPlayerIds = std::move(away);
    return true;
}

bool ColorClashLanClientBinding::handleActionAnswer(const LanGameFrame &envelope, bool accepted)
{
    const Json &frame = envelope.frame;
    // The action id must match the pending one. An answer that arrives after a snapshot has
    // already settled its action ends here and changes nothing.
    if (!_seat.isFromActiveHost(envelope) || !_pendingActionId ||
        gamejson::frameText(frame, "actionId") != *_pendingActionId)
        return false;
    if (accepted) {
        // The table is optional in an acceptance; without one, only the pending action ends. If a
        // table is present but not fit for this seat, the whole answer is refused and the action
        // stays pending.
        if (gamejson::fieldValue(frame, "snapshot")) {
            auto snapshot = viewerChecked(frame, _seat.activePlayerId());
            if (!snapshot)
                return false;
            // An older table is skipped, yet the answer still settles the action: the newer table
            // already held must not be turned back.
            if (!_activeSnapshot || !isOlder(*snapshot, *_activeSnapshot))
                _activeSnapshot = std::move(snapshot);
        }
    } else {
        // Replaces the last reason even with nothing, unlike a join rejection, which fills in a
        // default.
        _lastRejectionReason = reasonOf(frame);
    }
    forgetPendingAction();
    return true;
}

// Closes the open rematch request if the id matches. An acceptance brings no table through here;
// the new match arrives as a snapshot, which isOlder() lets through after a match win.
bool ColorClashLanClientBinding::handleRematchAnswer(const LanGameFrame &envelope, bool accepted)
{
    const Json &frame = envelope.frame;
    if (!_seat.isFromActiveHost(envelope) || !_pendingRematchRequestId ||
        gamejson::frameText(frame, "requestId") != *_pendingRematchRequestId)
        return false;
    if (!accepted)
        _lastRejectionReason = reasonOf(frame);
    _pendingRematchRequestId.reset();
    return true;
}

bool ColorClashLanClientBinding::handleRoomClosed(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const QString &sender = envelope.senderDeviceId;
    if (_seat.isFromActiveHost(envelope)) {
        _rooms.remove(sender);
        leaveActiveTable();
        return true;
    }
    if (const auto *announced = _rooms.find(sender)) {
        // Room id and token must both match, so a late closing of an earlier room does not remove
        // the host's newer announcement.
        if (gamejson::frameText(frame, "roomId") == announced->room.id &&
            gamejson::frameText(frame, "roomToken") == announced->roomToken) {
            _rooms.remove(sender);
            return true;
        }
    }
    if (_seat.answersPendingJoin(envelope)) {
        _rooms.remove(sender);
        _seat.endPendingJoin();
        return true;
    }
    return false;
}

QList<ColorClashLanRoomAnnouncement> ColorClashLanClientBinding::rooms() const
{
    return _rooms.byTitle();
}

// Takes the hosts to keep. If the active table's host is not among them, the table is given up as
// well, along with its pending requests.
void ColorClashLanClientBinding::pruneRoomsForHostDeviceIds(const QSet<QString> &deviceIds)
{
    _rooms.keepHosts(deviceIds);
    if (hasActiveTable() && activeHostDeviceId() && !deviceIds.contains(*activeHostDeviceId()))
        leaveActiveTable();
}

// Clears everything tied to the table in one place. A pending action left behind would make
// actionIntentFrame() refuse the first move at the next table. Announced rooms stay, so the caller
// removes those itself when needed.
void ColorClashLanClientBinding::leaveActiveTable()
{
    _seat.leave();
    _activeSnapshot.reset();
    _awayPlayerIds.clear();
    _lastRejectionReason.reset();
    forgetPendingAction();
    _pendingRematchRequestId.reset();
}

// Id and moment belong together: handleSnapshot() goes by the moment, the action answer by the id.
// Clear both or neither.
void ColorClashLanClientBinding::forgetPendingAction()
{
    _pendingActionId.reset();
    _pendingActionMoment.reset();
}

// Starts the pending join as well as building the frame, so call it only when the frame is going
// to be sent. The request id from beginJoin() goes into the frame for the answer to be matched
// with.
Json ColorClashLanClientBinding::joinRequestFrameFor(
    const ColorClashLanRoomAnnouncement &announcement, const std::optional<QString> &localDeviceId)
{
    const QString requestId = _seat.beginJoin(announcement.hostDeviceId, announcement.room.id,
                                              announcement.roomToken, localDeviceId);
    return joinRequestFrame(announcement.joinSecret, requestId, announcement.room.id,
                            announcement.roomToken);
}

// Uses no member state: a frame built directly through here records no pending join by itself.
Json ColorClashLanClientBinding::joinRequestFrame(const std::optional<QString> &joinSecret,
                                                  const std::optional<QString> &requestId,
                                                  const QString &roomId, const QString &roomToken)
{
    return LanGameProtocol::joinRequestFrame(
        LanGameProtocol::frameHeader(LanFrameType::joinRequest, roomId, roomToken), joinSecret,
        requestId);
}

// The builders below check for a room or a table before they ask for a header; the empty fallbacks
// matter only to a caller that does not.
Json ColorClashLanClientBinding::header(const char16_t *type) const
{
    return LanGameProtocol::frameHeader(QStringView(type), activeRoomId().value_or(QString()),
                                        activeRoomToken().value_or(QString()));
}

Json ColorClashLanClientBinding::actionIntentFrame(const ColorClashActionIntent &intent)
{
    if (!hasActiveTable())
        throw StateError(QStringLiteral("Join a Color Clash table before acting."));
    if (intent.playerId != *activePlayerId())
        throw StateError(QStringLiteral("Client can only act for its assigned player."));
    // One action at a time: the binding keeps a single pending id, and a second one would
    // overwrite it, so the first answer would no longer be recognised.
    if (_pendingActionId)
        throw StateError(QStringLiteral("Wait for the current Color Clash action response."));
    // Recorded before the frame is returned, so the caller must send it. The wait ends with the
    // host's answer, with a snapshot of another moment, or on leaving the table.
    _pendingActionId = intent.actionId;
    if (_activeSnapshot)
        _pendingActionMoment =
            std::pair(_activeSnapshot->roundNumber, _activeSnapshot->turnSequence);
    else
        _pendingActionMoment.reset();
    Json frame = header(LanFrameType::actionIntent);
    frame["action"] = intent.toJson();
    return frame;
}

// Builds the frame and changes nothing: the table stays active until leaveActiveTable() is called.
// Build it first, because leaving clears the room id and token it needs.
Json ColorClashLanClientBinding::leaveRequestFrame() const
{
    if (!activeRoomId() || !activeRoomToken())
        throw StateError(QStringLiteral("Join a Color Clash table before leaving."));
    return header(LanFrameType::leaveRequest);
}

Json ColorClashLanClientBinding::presenceFrame() const
{
    if (!activeRoomId() || !activeRoomToken())
        throw StateError(QStringLiteral("Join a Color Clash table first."));
    return header(LanFrameType::presence);
}

Json ColorClashLanClientBinding::rematchRequestFrame(const QString &requestId)
{
    if (!activeRoomId() || !activeRoomToken())
        throw StateError(QStringLiteral("Join a Color Clash table before requesting rematch."));
    // A rematch waits for the pending action as well as for an earlier rematch request, since each
    // has room for a single awaited id.
    if (_pendingActionId || _pendingRematchRequestId)
        throw StateError(QStringLiteral("Wait for the current Color Clash action response."));
    // Also guarantees the snapshot that the round number is read from below.
    if (!_activeSnapshot || _activeSnapshot->phase != ColorClashPhase::roundOver)
        throw StateError(QStringLiteral("Wait for the current Color Clash round to finish."));
    // handleRematchAnswer() compares the host's answer with this id; a snapshot does not clear it,
    // but leaving the table does.
    _pendingRematchRequestId = requestId;
    Json frame = header(LanFrameType::rematchRequest);
    frame["requestId"] = requestId;
    frame["roundNumber"] = _activeSnapshot->roundNumber;
    return frame;
}

// Records nothing, so reactions wait for no answer and may follow one another or go out while an
// action is pending.
Json ColorClashLanClientBinding::quickReactionFrame(const QString &reactionEventId,
                                                    const QString &reactionId) const
{
    if (!hasActiveTable())
        throw StateError(QStringLiteral("Join a Color Clash table before reacting."));
    if (!ColorClashReactionIds::isKnown(reactionId)) {
        throw ArgumentError(QStringLiteral("Unknown Color Clash reaction id ") + reactionId + u'.');
    }
    // The trimmed id is what is sent: " r1 " goes out as "r1", and an id of blanks raises. The
    // reaction id is sent exactly as given, having passed the check above.
    const QString event = reactionEventId.trimmed();
    if (event.isEmpty())
        throw ArgumentError(QStringLiteral("Reaction event id must be non-empty."));
    Json frame = header(LanFrameType::quickReaction);
    frame["reactionId"] = reactionId;
    frame["reactionEventId"] = event;
    return frame;
}

} // namespace vantrel
