/*
 * Keeps a client's side of a Hold'em table on the local network: the rooms hosts announce, the one
 * table joined, and its latest snapshot. Incoming frames enter through handleFrame, and a handler
 * answers false for a frame it ignores. Joining fixes the host, room, token and own player that
 * later frames are matched against, and a snapshot replaces the held one only after passing the
 * checks on hidden cards, shuffle proof and age. Outgoing frames are built from the same state,
 * with one action awaiting its answer at a time.
 */
#include "application/holdem/texas_holdem_lan_client_binding.h"

#include "application/gamehub/lan_frame_routes.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/holdem/texas_holdem_json.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <set>

namespace vantrel {

namespace {

// Cards may be shown only when both hold: a settlement is present and the street is showdown or
// handComplete. A showdown without a settlement still counts as hidden.
bool revealAllowed(const TexasHoldemTableSnapshot &snapshot)
{
    return snapshot.settlement && (snapshot.street == TexasHoldemStreet::showdown ||
                                   snapshot.street == TexasHoldemStreet::handComplete);
}

// The last feed event's sequence serves as the snapshot's revision within a hand; an empty feed
// counts as 0.
qint64 revisionOf(const TexasHoldemTableSnapshot &snapshot)
{
    return snapshot.actionFeedEvents.isEmpty() ? 0 : snapshot.actionFeedEvents.back().sequence;
}

} // namespace

TexasHoldemLanClientBinding::TexasHoldemLanClientBinding()
    : _ids(QString::fromUtf16(texasHoldemRoomId))
{
}

TexasHoldemLanClientBinding::TexasHoldemLanClientBinding(const QString &instance)
    : _ids(QString::fromUtf16(texasHoldemRoomId), instance)
{
}

QList<TexasHoldemLanRoomAnnouncement> TexasHoldemLanClientBinding::rooms() const
{
    return _rooms.byTitle();
}

// All of it must go together: handleJoinAccepted refuses a new table while any one of host, room,
// token, player or snapshot remains. Commitments are dropped because hand numbers mean something
// only within one table. Announced rooms stay listed.
void TexasHoldemLanClientBinding::leaveActiveTable()
{
    _activeHostDeviceId.reset();
    _activeRoomId.reset();
    _activeRoomToken.reset();
    _ownPlayerId.reset();
    _snapshot.reset();
    _pendingActionId.reset();
    _commitmentsByHand.clear();
}

// A host that is gone takes its announcement with it, and also the active table if it was hosting
// that.
void TexasHoldemLanClientBinding::pruneRoomsForHostDeviceIds(const QSet<QString> &hostDeviceIds)
{
    _rooms.keepHosts(hostDeviceIds);
    if (_activeHostDeviceId && !hostDeviceIds.contains(*_activeHostDeviceId))
        leaveActiveTable();
}

// Drops only the announcement; a table joined at that host stays active.
void TexasHoldemLanClientBinding::forgetRoomOf(const QString &hostDeviceId)
{
    _rooms.remove(hostDeviceId);
}

bool TexasHoldemLanClientBinding::handleFrame(const TexasHoldemLanFrame &envelope)
{
    const auto answerAction = [&] { return handleActionResponse(envelope); };
    return routeLanFrame(
        envelope.frame,
        {
            {LanFrameType::room, [&] { return handleRoomFrame(envelope); }},
            {LanFrameType::joinAccepted, [&] { return handleJoinAccepted(envelope); }},
            {LanFrameType::joinRejected, [&] { return handleJoinRejected(envelope); }},
            {LanFrameType::snapshot, [&] { return handleSnapshot(envelope); }},
            {LanFrameType::actionAccepted, answerAction},
            {LanFrameType::actionRejected, answerAction},
            {LanFrameType::roomClosed, [&] { return handleRoomClosed(envelope); }},
        });
}

// Changes no state; true says only that the frame fits. Before a table is joined, nothing is set
// to compare with, so a rejection from any sender fits.
bool TexasHoldemLanClientBinding::handleJoinRejected(const TexasHoldemLanFrame &envelope) const
{
    if (!matchesActiveRoom(envelope))
        return false;
    holdem_json::optionalText(envelope.frame, "reason");
    return true;
}

// Each part is compared only once it is known, so with no active table everything matches. A frame
// may leave out its roomId, but once a token is held it must carry the same one.
bool TexasHoldemLanClientBinding::matchesActiveRoom(const TexasHoldemLanFrame &envelope) const
{
    if (_activeHostDeviceId && envelope.senderDeviceId != *_activeHostDeviceId)
        return false;
    const auto roomId = holdem_json::optionalText(envelope.frame, "roomId");
    if (roomId && _activeRoomId && *roomId != *_activeRoomId)
        return false;
    return !_activeRoomToken ||
           gamejson::frameText(envelope.frame, "roomToken") == _activeRoomToken;
}

bool TexasHoldemLanClientBinding::handleRoomFrame(const TexasHoldemLanFrame &envelope)
{
    const Json *roomJson = gamejson::fieldValue(envelope.frame, "room");
    if (!roomJson || !roomJson->is_object())
        throw FormatError(QStringLiteral("Texas Holdem room frame is missing room."));
    const TexasHoldemLanRoom room = TexasHoldemLanRoom::fromJson(*roomJson);
    // A device may announce only its own room. A room that names no host is accepted under the
    // sender's id.
    if (room.hostDeviceId && *room.hostDeviceId != envelope.senderDeviceId)
        return false;
    const QString token = holdem_json::nonBlankText(envelope.frame, "roomToken");
    if (_activeHostDeviceId == envelope.senderDeviceId && room.id == _activeRoomId &&
        _activeRoomToken && token != *_activeRoomToken)
        leaveActiveTable(); // the host opened its table anew
    // Keyed by the sending device, the key that closing, forgetting and pruning also use.
    _rooms.put(envelope.senderDeviceId,
               TexasHoldemLanRoomAnnouncement{room, token, envelope.senderDeviceId});
    return true;
}

// Everything is checked before the first member is set, so a refused or malformed frame never
// leaves the table half joined.
bool TexasHoldemLanClientBinding::handleJoinAccepted(const TexasHoldemLanFrame &envelope)
{
    const Json &frame = envelope.frame;
    const auto roomId = holdem_json::optionalText(frame, "roomId");
    const auto playerId = holdem_json::optionalText(frame, "playerId");
    if (!roomId || !playerId)
        throw FormatError(QStringLiteral("Texas Holdem join accepted frame is invalid."));
    // A second acceptance is ignored while a table is held; leaveActiveTable has to come first.
    if (_activeHostDeviceId || _activeRoomId || _activeRoomToken || _ownPlayerId || _snapshot)
        return false;
    const QString token = holdem_json::nonBlankText(frame, "roomToken");
    std::optional<TexasHoldemTableSnapshot> snapshot;
    // The snapshot is optional, but one that is present and fails the checks refuses the whole
    // join.
    if (gamejson::fieldValue(frame, "snapshot")) {
        snapshot = acceptedSnapshot(frame, *playerId);
        if (!snapshot)
            return false;
    }
    _activeHostDeviceId = envelope.senderDeviceId;
    _activeRoomId = roomId;
    _activeRoomToken = token;
    _ownPlayerId = playerId;
    // No age check is needed here, since a held snapshot would already have ended the call above.
    if (snapshot) {
        rememberCommitment(*snapshot);
        _snapshot = std::move(snapshot);
    }
    return true;
}

// Needs the own player id from the join, because a snapshot is judged by whom it was made for. A
// refused or stale one leaves the held snapshot and the pending action as they were.
bool TexasHoldemLanClientBinding::handleSnapshot(const TexasHoldemLanFrame &envelope)
{
    if (!_ownPlayerId || !matchesActiveRoom(envelope))
        return false;
    std::optional<TexasHoldemTableSnapshot> snapshot =
        acceptedSnapshot(envelope.frame, *_ownPlayerId);
    if (!snapshot || isStale(*snapshot))
        return false;
    rememberCommitment(*snapshot);
    if (!_activeHostDeviceId)
        _activeHostDeviceId = envelope.senderDeviceId;
    if (!_activeRoomId)
        _activeRoomId = gamejson::frameText(envelope.frame, "roomId");
    if (!_activeRoomToken)
        _activeRoomToken = gamejson::frameText(envelope.frame, "roomToken");
    // This also frees the client when the answer to its action was lost; otherwise
    // actionIntentFrame would go on throwing. While it is still the own player's turn, the id is
    // kept.
    if (_pendingActionId && snapshot->currentTurnPlayerId != _ownPlayerId)
        _pendingActionId.reset(); // the turn has moved on
    _snapshot = std::move(snapshot);
    return true;
}

// Accepted and rejected are treated alike: both only end the wait, and changes to the table arrive
// by snapshot. An answer with another actionId, such as a late one to an earlier action, is
// ignored.
bool TexasHoldemLanClientBinding::handleActionResponse(const TexasHoldemLanFrame &envelope)
{
    if (!_activeHostDeviceId || !_activeRoomId || !_activeRoomToken ||
        !matchesActiveRoom(envelope) || !_pendingActionId ||
        gamejson::frameText(envelope.frame, "actionId") != _pendingActionId)
        return false;
    holdem_json::optionalText(envelope.frame, "reason");
    _pendingActionId.reset();
    return true;
}

// The joined table and the announced room are handled apart, and either is enough for true. A
// client that never joined can still drop the room from its list.
bool TexasHoldemLanClientBinding::handleRoomClosed(const TexasHoldemLanFrame &envelope)
{
    bool taken = false;
    if (_activeHostDeviceId && matchesActiveRoom(envelope)) {
        leaveActiveTable();
        taken = true;
    }
    const auto *room = _rooms.find(envelope.senderDeviceId);
    // Both id and token must match the announcement, so a late closing of an earlier table does
    // not remove the room the host has since opened.
    if (room && gamejson::frameText(envelope.frame, "roomId") == room->room.id &&
        gamejson::frameText(envelope.frame, "roomToken") == room->roomToken) {
        _rooms.remove(envelope.senderDeviceId);
        taken = true;
    }
    return taken;
}

std::optional<TexasHoldemTableSnapshot>
TexasHoldemLanClientBinding::acceptedSnapshot(const Json &frame, const QString &ownPlayerId) const
{
    const Json *payload = gamejson::fieldValue(frame, "snapshot");
    if (!payload || !payload->is_object())
        return std::nullopt;
    std::optional<TexasHoldemTableSnapshot> snapshot;
    // A payload that fails to parse with one of the program's own errors counts as unacceptable,
    // so the frame is ignored instead of the error reaching the caller. Other exceptions pass
    // through.
    try {
        snapshot = TexasHoldemTableSnapshot::fromJson(*payload);
    } catch (const VantrelError &) {
        return std::nullopt;
    }
    if (!isAcceptableSnapshot(*snapshot, ownPlayerId))
        return std::nullopt;
    return snapshot;
}

// Decides whether the host's snapshot keeps the game's secrets and its shuffle promise. It changes
// nothing; callers remember the commitment once they take the snapshot.
bool TexasHoldemLanClientBinding::isAcceptableSnapshot(const TexasHoldemTableSnapshot &snapshot,
                                                       const QString &ownPlayerId) const
{
    if (snapshot.viewerPlayerId != ownPlayerId)
        return false;
    const bool reveal = revealAllowed(snapshot);
    // Another player's hole cards may appear only at the reveal, and even then not for a folded
    // seat. The own cards may be there at any time.
    for (const auto &seat : snapshot.seats) {
        if (seat.playerId != ownPlayerId && !seat.holeCards.empty() && (seat.hasFolded || !reveal))
            return false;
    }
    const auto &proof = snapshot.shuffleProof;
    if (!proof || proof->algorithm != QStringView(texasHoldemShuffleAlgorithm) ||
        !texas_holdem_shuffle::isLowercaseDigest(proof->commitment))
        return false;
    // The first commitment accepted for a hand binds the host. If hand 7 came with one digest, a
    // later snapshot of hand 7 with another is refused, as the deck would no longer be the one
    // promised.
    const auto remembered = _commitmentsByHand.constFind(snapshot.handNumber);
    if (remembered != _commitmentsByHand.constEnd() && *remembered != proof->commitment)
        return false;
    // Each entropy source may contribute once: insert reports false in second for a repeated id,
    // which refuses the snapshot. A contribution's nonce may appear only at the reveal.
    std::set<QString> sources;
    for (const auto &contribution : proof->entropyContributions) {
        if (contribution.sourceId.trimmed().isEmpty() ||
            !texas_holdem_shuffle::isLowercaseDigest(contribution.commitment) ||
            !sources.insert(contribution.sourceId).second || (contribution.nonce && !reveal))
            return false;
    }
    // At the reveal the proof must be complete and verify. Before it, the nonce and the card list
    // must both be absent, since the list would give away the deck.
    if (reveal)
        return proof->isRevealed() && proof->verify();
    return !proof->nonce && proof->cards.empty();
}

// Compares the hand first, then the revision. With hand 4 at revision 40 held, hand 5 at revision
// 3 is newer, while hand 4 at revision 39 is stale.
bool TexasHoldemLanClientBinding::isStale(const TexasHoldemTableSnapshot &snapshot) const
{
    if (!_snapshot)
        return false;
    const TexasHoldemTableSnapshot &held = *_snapshot;
    if (snapshot.handNumber != held.handNumber)
        return snapshot.handNumber < held.handNumber;
    const qint64 revision = revisionOf(snapshot);
    const qint64 heldRevision = revisionOf(held);
    if (revision != heldRevision)
        return revision < heldRevision;
    // On equal revisions, going back in street, board or pot marks the older one: a pot of 300
    // after 350 is stale. An identical copy is not stale. The street test relies on the enum
    // following the order of play.
    return snapshot.street < held.street ||
           snapshot.communityCards.size() < held.communityCards.size() ||
           snapshot.potTotal < held.potTotal;
}

// The first commitment of a hand is kept and never overwritten, which is what gives the comparison
// in isAcceptableSnapshot its force.
void TexasHoldemLanClientBinding::rememberCommitment(const TexasHoldemTableSnapshot &snapshot)
{
    if (snapshot.shuffleProof && !_commitmentsByHand.contains(snapshot.handNumber))
        _commitmentsByHand.insert(snapshot.handNumber, snapshot.shuffleProof->commitment);
}

Json TexasHoldemLanClientBinding::header(QStringView type) const
{
    return LanGameProtocol::frameHeader(type, _activeRoomId.value_or(QString()),
                                        _activeRoomToken.value_or(QString()));
}

// Room and token come from the caller, because no table is active before the join is accepted. The
// password field is left out when cleanString yields none.
Json TexasHoldemLanClientBinding::joinRequestFrame(const std::optional<QString> &password,
                                                   const QString &roomId, const QString &roomToken)
{
    Json frame = LanGameProtocol::frameHeader(LanFrameType::joinRequest, roomId, roomToken);
    if (const auto trimmed = gamejson::cleanString(password))
        frame["password"] = *trimmed;
    return frame;
}

// The three checks come before an id is drawn, so a throw there changes nothing. The wait starts
// when the frame is built, not when it is sent: a frame that is never sent still blocks the next
// action until the turn moves on or the table is left.
Json TexasHoldemLanClientBinding::actionIntentFrame(const TexasHoldemActionIntent &intent)
{
    if (!_activeRoomId || !_activeRoomToken || !_ownPlayerId)
        throw StateError(QStringLiteral("Join a Texas Holdem table before acting."));
    if (intent.playerId != *_ownPlayerId)
        throw StateError(QStringLiteral("Client can only act for its assigned player."));
    if (_pendingActionId)
        throw StateError(QStringLiteral("Wait for the current Texas Holdem action response."));
    _pendingActionId = _ids.nextActionId();
    Json frame = header(LanFrameType::actionIntent);
    frame["actionId"] = *_pendingActionId;
    frame["action"] = intent.toJson();
    return frame;
}

// Only builds the request; the client stays at the table until leaveActiveTable is called.
Json TexasHoldemLanClientBinding::leaveRequestFrame() const
{
    if (!_activeRoomId || !_activeRoomToken)
        throw StateError(QStringLiteral("Join a Texas Holdem table before leaving."));
    return header(LanFrameType::leaveRequest);
}

// The request id is not remembered, so unlike an action this starts no wait and can be asked again
// at once.
Json TexasHoldemLanClientBinding::nextHandRequestFrame()
{
    if (!_activeRoomId || !_activeRoomToken)
        throw StateError(QStringLiteral("Join a Texas Holdem table before requesting next hand."));
    Json frame = header(u"next-hand-request");
    frame["requestId"] = _ids.nextNextHandRequestId();
    return frame;
}

} // namespace vantrel
