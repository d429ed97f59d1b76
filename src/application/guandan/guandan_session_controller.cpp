/*
 * Turns Guandan events into the table a session shows, and hands locally made events on for
 * sending. Peer events enter through applyPublicEvent, which cuts them to what this viewer may see
 * and checks them; local ones enter through applyLocalEvent. Both end in applyEvent, which logs
 * the event, folds it into _table and publishes a fresh state. A fold can lead to further events,
 * so an OutboundScope around each entry waits for the outermost one to end before the new part of
 * the log is queued. The queue is then sent from the event loop, never from inside a fold.
 */
#include "application/guandan/guandan_session_controller.h"

#include "domain/guandan/guandan_deal_seed_proof.h"
#include "domain/guandan/guandan_lineup.h"
#include "platform/logging.h"
#include "platform/secure_random.h"
#include "platform/text_format.h"

#include <QMetaObject>
#include <algorithm>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {
// Stands in for the room id while no event has brought one. It also enters the check of seed
// reveals, so devices must agree on it for their proofs to match.
const QString demoRoomId = u"guandan-demo-room"_s;
} // namespace

// Publishes what the outermost local or public fold appended once that fold
// ends, so nested folds send every event once and in log order.
class GuandanSessionController::OutboundScope
{
public:
    // Must be opened before the first append to the log; scopes may nest freely.
    explicit OutboundScope(GuandanSessionController &controller) : _controller(controller)
    {
        ++_controller._outboundDepth;
    }
    ~OutboundScope()
    {
        // Two nested scopes take the depth through 1, 2, 1, 0, and only the step to 0 queues.
        // Early returns and exceptions pass through here too, so the depth stays balanced.
        if (--_controller._outboundDepth == 0)
            _controller.queueOutbound(_controller._outboundFrom);
    }
    // A copy would lower the depth a second time for a single raise.
    OutboundScope(const OutboundScope &) = delete;
    OutboundScope &operator=(const OutboundScope &) = delete;

private:
    GuandanSessionController &_controller;
};

GuandanSessionController::DealSeedSource GuandanSessionController::secureDealSeeds()
{
    // Each call draws fresh bytes, so the same derived seed gives different results from call to
    // call.
    return [](quint64 derived) {
        const QByteArray bytes = secureRandomBytes(8);
        quint64 secret = 0;
        // Shifts the bytes in with the first one highest: 01 then 02 gives 0x0102. The cast to
        // quint8 matters where char is signed, since a byte of 0xFF would otherwise widen to -1
        // and set all the higher bits.
        for (const char byte : bytes)
            secret = (secret << 8) | quint8(byte);
        return derived ^ secret;
    };
}

// Passes the derived seed through unchanged, so equal inputs give an equal deal on every run.
GuandanSessionController::DealSeedSource GuandanSessionController::derivedDealSeeds()
{
    return [](quint64 derived) { return derived; };
}

GuandanSessionController::GuandanSessionController(std::optional<QString> localPlayerId,
                                                   GuandanParticipantRole role,
                                                   std::optional<QString> localViewerId,
                                                   QObject *parent)
    : QObject(parent), _role(role)
{
    // Registers the pointer type with Qt so that it can travel through queued signal connections;
    // the static makes this happen once per process.
    static const int registered = qRegisterMetaType<GuandanEventPtr>();
    Q_UNUSED(registered);
    // A player views the table as itself, so a separate viewer id is ignored. For the other roles
    // the player id is ignored and stays empty, which makes requireLocalPlayerId throw.
    if (role == GuandanParticipantRole::player) {
        _localPlayerId = std::move(localPlayerId);
        _localViewerId = _localPlayerId;
    } else {
        _localViewerId = std::move(localViewerId);
    }
    // Fills _state with the role and ids, so a reader finds a valid state before the first event.
    publishState();
}

void GuandanSessionController::dispose()
{
    // The flag makes queueOutbound discard what later folds append and stops a flush that is
    // already running. Folding itself still works afterwards.
    _disposed = true;
    _outboundQueue.clear();
    disconnect(this, &GuandanSessionController::changed, nullptr, nullptr);
    disconnect(this, &GuandanSessionController::outboundEvent, nullptr, nullptr);
}

// Events in ----------------------------------------------------------------

bool GuandanSessionController::applyPublicEvent(const GuandanEventPtr &event)
{
    if (!event)
        return false;
    // Opened before any check, so events that follow from this fold are queued when the method
    // returns.
    OutboundScope scope(*this);
    const auto viewerPlayerId =
        _role == GuandanParticipantRole::player ? _localPlayerId : std::optional<QString>();
    // The cut comes first, so the checks, the log and the fold all work on the same reduced event.
    const GuandanEventPtr cut = publicEventForViewer(event, _localViewerId, viewerPlayerId);
    // Repeats are normal on this path, so they end here without a diagnostic line.
    if (dropsSilently(*cut))
        return false;
    // A refused event does not enter eventIds. A play that arrives before its deal is refused now
    // and can still be accepted when it is sent again after the deal.
    if (const auto reason = peerEventRefusal(*cut)) {
        // Room frames carry the whole log again and again: one line per event.
        if (!_table.refusalsLogged.contains(cut->eventId)) {
            _table.refusalsLogged.insert(cut->eventId);
            // Sender and event ids are written as fingerprints, so the log does not show them in
            // full.
            qCInfo(lcVantrel).noquote()
                << "Guandan event refused type=" << toWire(cut->type()) << "reason=" << *reason
                << "sender=" << diagnosticFingerprint(cut->senderId)
                << "event=" << diagnosticFingerprint(cut->eventId);
        }
        return false;
    }
    // Must be set before the fold, so that the event is not sent out again. Events the fold itself
    // appends carry other ids and do go out.
    _notOutbound.insert(cut->eventId);
    return applyEvent(cut);
}

GuandanEventPtr
GuandanSessionController::publicEventForViewer(const GuandanEventPtr &event,
                                               const std::optional<QString> &viewerParticipantId,
                                               const std::optional<QString> &viewerPlayerId) const
{
    GuandanEventViewer viewer;
    viewer.participantId = viewerParticipantId;
    // A given player id wins. Otherwise the viewer counts as a player only if the table lists it
    // as one.
    viewer.playerId = viewerPlayerId ? viewerPlayerId : playerIdForViewer(viewerParticipantId);
    viewer.visiblePlayerIds = visibleHandPlayerIdsForViewer(viewerParticipantId);
    return event->publicFor(viewer);
}

// Skips the viewer cut and the peer checks. The id is not put into _notOutbound, so the event is
// sent once the outermost scope ends.
bool GuandanSessionController::applyLocalEvent(const GuandanEventPtr &event)
{
    OutboundScope scope(*this);
    return applyEvent(event);
}

// Covers events already folded and those that would no longer count, such as a second score for a
// round. Both entry paths rely on it.
bool GuandanSessionController::dropsSilently(const GuandanGameEvent &event) const
{
    return _table.eventIds.contains(event.eventId) || isDuplicateRoundScore(event) ||
           isRoundActionAfterSettlement(event) || isSameTeamTributeExchange(event);
}

bool GuandanSessionController::applyEvent(const GuandanEventPtr &event)
{
    // applyPublicEvent has asked this already; local events are tested only here.
    if (dropsSilently(*event))
        return false;
    // The event is logged before it is folded, so anything the fold appends stands behind its
    // cause in the log and goes out in that order.
    _table.events.append(event);
    _table.eventIds.insert(event->eventId);
    _table.replayKeys.insert(replayKey(*event));
    // Peer events can arrive out of order: after 7, a late 5 leaves the value at 7.
    _table.lastSequence = std::max(_table.lastSequence, event->sequence);
    // An event without a room id keeps the room already known.
    if (!event->roomId.isEmpty())
        _table.roomId = event->roomId;
    foldEvent(*event);
    publishState();
    return true;
}

// The fold ---------------------------------------------------------------

void GuandanSessionController::foldEvent(const GuandanGameEvent &event)
{
    using Type = GuandanGameEventType;
    switch (event.type()) {
    case Type::roomCreated: {
        const auto &created = *event.as<GuandanRoomCreatedEvent>();
        _table.title = created.title;
        _table.levelRank = created.levelRank;
        _table.assistSettings = created.assistSettings;
        // The host is entered here and needs no join event of its own.
        _table.participants.insert(created.host.id, created.host);
        _table.hostParticipantId = created.host.id;
        _table.phase = GuandanGamePhase::waiting;
        break;
    }
    case Type::playerJoined: {
        const auto &participant = event.as<GuandanPlayerJoinedEvent>()->participant;
        _table.participants.insert(participant.id, participant);
        break;
    }
    case Type::playerLeft:
        removePlayer(event.as<GuandanPlayerLeftEvent>()->playerId);
        break;
    case Type::seatChanged:
        applySeatChanged(*event.as<GuandanSeatChangedEvent>());
        break;
    case Type::teamsAssigned:
        foldTeamsAssigned(*event.as<GuandanTeamsAssignedEvent>());
        break;
    case Type::playerReady:
        foldPlayerReady(*event.as<GuandanPlayerReadyEvent>());
        break;
    case Type::dealSeedCommit:
        foldDealSeedCommit(*event.as<GuandanDealSeedCommitEvent>());
        break;
    case Type::dealSeedReveal:
        foldDealSeedReveal(*event.as<GuandanDealSeedRevealEvent>());
        break;
    case Type::roomSettingsChanged: {
        const auto &settings = *event.as<GuandanRoomSettingsChangedEvent>();
        // A missing or blank title keeps the old one, while the assist settings are replaced each
        // time.
        if (settings.title && !settings.title->trimmed().isEmpty())
            _table.title = settings.title->trimmed();
        _table.assistSettings = settings.assistSettings;
        break;
    }
    case Type::handVisibility:
        foldHandVisibility(*event.as<GuandanHandVisibilityEvent>());
        break;
    case Type::deal:
        foldDeal(*event.as<GuandanDealEvent>());
        break;
    case Type::play:
        foldPlay(*event.as<GuandanPlayEvent>());
        break;
    case Type::pass:
        applyPassEvent(*event.as<GuandanPassEvent>());
        break;
    case Type::tribute:
        foldTribute(*event.as<GuandanTributeEvent>());
        break;
    case Type::cardReturn:
        foldReturn(*event.as<GuandanReturnEvent>());
        break;
    // Banter changes no table field; it only stands in the log and is sent from there.
    case Type::banter:
        break;
    case Type::score:
        foldScore(*event.as<GuandanScoreEvent>());
        break;
    case Type::snapshot:
        foldSnapshot(*event.as<GuandanSnapshotEvent>());
        break;
    }
}

void GuandanSessionController::foldTeamsAssigned(const GuandanTeamsAssignedEvent &event)
{
    for (const auto &participant : event.participants) {
        if (participant.isPlayer())
            _table.participants.insert(participant.id, participant);
    }
    // The team list can arrive after the ready events, so the step to ready is tried here as well
    // as in foldPlayerReady.
    if (hasAllPlayersReady() && hasCompleteLineup()) {
        _table.phase = GuandanGamePhase::ready;
        maybeRevealLocalDealSeed();
        maybeDealReadyRoom();
    }
}

void GuandanSessionController::foldPlayerReady(const GuandanPlayerReadyEvent &event)
{
    // The list holds each player at most once, so a repeated ready event changes nothing.
    if (!event.isReady)
        _table.readyPlayerIds.removeAll(event.playerId);
    else if (!_table.readyPlayerIds.contains(event.playerId))
        _table.readyPlayerIds.append(event.playerId);
    maybeRevealLocalDealSeed();
    if (players().size() == 4 && hasAllPlayersReady() && hasCompleteLineup()) {
        _table.phase = GuandanGamePhase::ready;
        maybeDealReadyRoom();
    }
}

void GuandanSessionController::foldDealSeedCommit(const GuandanDealSeedCommitEvent &event)
{
    // A commitment for another round, with another algorithm or without content is not stored, but
    // the two steps below still run.
    if (event.roundId == currentDealRoundId() &&
        event.algorithm == QString::fromLatin1(guandanDealSeedAlgorithm) &&
        !event.commitment.isEmpty()) {
        _table.seedCommitmentsByPlayerId.insert(event.playerId, event.commitment);
    }
    maybeRevealLocalDealSeed();
    maybeDealReadyRoom();
}

void GuandanSessionController::foldDealSeedReveal(const GuandanDealSeedRevealEvent &event)
{
    // A reveal counts only against a commitment already stored for that player.
    const QString *commitment = _table.seedCommitmentsByPlayerId.find(event.playerId);
    if (event.roundId == currentDealRoundId() &&
        event.algorithm == QString::fromLatin1(guandanDealSeedAlgorithm) && commitment &&
        GuandanDealSeedProof::verifies(*commitment, event.nonce, event.playerId, effectiveRoomId(),
                                       event.roundId)) {
        _table.seedRevealsByPlayerId.insert(event.playerId, event.nonce);
    }
    maybeDealReadyRoom();
}

void GuandanSessionController::foldHandVisibility(const GuandanHandVisibilityEvent &event)
{
    if (event.ownerPlayerId.isEmpty() || event.viewerParticipantId.isEmpty())
        return;
    // Works on a copy of the viewer's list and writes it back below; a viewer without an entry
    // starts with an empty list.
    QStringList owners = _table.handVisibilityByViewerId.valueOr(event.viewerParticipantId, {});
    if (!event.isVisible)
        owners.removeAll(event.ownerPlayerId);
    else if (!owners.contains(event.ownerPlayerId))
        owners.append(event.ownerPlayerId);
    // An entry is removed with its last owner, so the map never keeps an empty list from here.
    // removePlayer follows the same rule.
    if (owners.isEmpty())
        _table.handVisibilityByViewerId.remove(event.viewerParticipantId);
    else
        _table.handVisibilityByViewerId.insert(event.viewerParticipantId, owners);
}

void GuandanSessionController::foldDeal(const GuandanDealEvent &event)
{
    // A provisional phase: it becomes tribute further down when the deal leaves cards to be handed
    // over.
    _table.phase = GuandanGamePhase::playing;
    _table.dealerPlayerId = event.dealerPlayerId;
    _table.currentTurnPlayerId = event.currentTurnPlayerId;
    _table.levelRank = event.levelRank;
    _table.handsByPlayerId = event.handsByPlayerId;
    // Counts sent with the deal take priority, because the hands known on this device may not
    // include every player's. Without them each count is the size of the hand given.
    if (!event.handCountsByPlayerId.isEmpty()) {
        _table.handCountsByPlayerId = event.handCountsByPlayerId;
    } else {
        _table.handCountsByPlayerId.clear();
        for (const auto &[playerId, hand] : event.handsByPlayerId)
            _table.handCountsByPlayerId.insert(playerId, int(hand.size()));
    }
    _table.finishedPlayerIds.clear();
    _table.activeTrickLead.reset();
    _table.consecutivePassCount = 0;
    // Commitments, reveals and local nonces belong to the round just dealt; the next round has to
    // collect its own.
    _table.seedCommitmentsByPlayerId.clear();
    _table.seedRevealsByPlayerId.clear();
    _table.localDealNonces.clear();
    _table.pendingTributeTargetsByPlayerId = tributeTargetsFromDeal(event);
    _table.pendingReturnTargetsByPlayerId.clear();
    if (!_table.pendingTributeTargetsByPlayerId.isEmpty())
        _table.phase = GuandanGamePhase::tribute;
    _table.playedTurns.clear();
}

void GuandanSessionController::foldPlay(const GuandanPlayEvent &event)
{
    // The first play closes the card exchange, so returns still open are dropped.
    _table.pendingReturnTargetsByPlayerId.clear();
    _table.phase = GuandanGamePhase::playing;
    const GuandanPlayedTurn turn{event.playerId, event.cards, event.pattern, event.sequence};
    _table.playedTurns.append(turn);
    _table.activeTrickLead = turn;
    _table.consecutivePassCount = 0;
    removeCardsFromKnownHand(event.playerId, event.cards);
    // Without a known count nothing is subtracted, and the player is not marked as finished by
    // this play.
    if (const int *count = _table.handCountsByPlayerId.find(event.playerId)) {
        // Two cards from a count of 5 leave 3; two from 2 leave 0 and put the player on the finish
        // list. The lower bound keeps a count that was too small from going negative.
        const int left = std::max(0, *count - int(event.cards.size()));
        _table.handCountsByPlayerId.insert(event.playerId, left);
        if (left == 0)
            rememberFinishedPlayer(event.playerId);
    }
    // Comes after the finish is recorded, so the choice of the next turn and the settlement below
    // both see the new finisher.
    _table.currentTurnPlayerId = nextTurnPlayerIdAfter(event.playerId, event.nextPlayerId);
    maybeSettleFinishedRound();
}

void GuandanSessionController::foldScore(const GuandanScoreEvent &event)
{
    _table.phase = GuandanGamePhase::scoring;
    // The level is moved on to that of the next round as soon as the score is folded.
    _table.levelRank = event.nextLevelRank;
    _table.teamScores = event.teamScores;
    if (event.roundSummary)
        rememberRoundSummary(*event.roundSummary);
    if (event.roundArchive)
        rememberRoundArchive(*event.roundArchive);
}

void GuandanSessionController::foldSnapshot(const GuandanSnapshotEvent &event)
{
    // Only the host sends the whole table.
    _table.hostParticipantId = event.senderId;
    // The table fields are replaced, not merged. The event log, the known ids and the replay keys
    // stay, so events folded before the snapshot are still recognised.
    _table.title = event.title;
    _table.phase = event.phase;
    _table.levelRank = event.levelRank;
    _table.assistSettings = event.assistSettings;
    _table.dealerPlayerId = event.dealerPlayerId;
    _table.currentTurnPlayerId = event.currentTurnPlayerId;
    _table.activeTrickLead = event.activeTrickLead;
    _table.consecutivePassCount = event.consecutivePassCount;
    // Cleared first, because inserting alone would keep participants the host no longer lists.
    _table.participants.clear();
    for (const auto &participant : event.participants)
        _table.participants.insert(participant.id, participant);
    _table.readyPlayerIds = event.readyPlayerIds;
    _table.handsByPlayerId = event.handsByPlayerId;
    _table.handCountsByPlayerId = event.handCountsByPlayerId;
    _table.playedTurns = event.playedTurns;
    _table.teamScores = event.teamScores;
    _table.pendingReturnTargetsByPlayerId = event.pendingReturnTargetsByPlayerId;
    _table.handVisibilityByViewerId = event.handVisibilityByViewerId;
    _table.roundArchives = event.roundArchives;
    // The finish list is rebuilt from the hand counts, where 0 means the player is out.
    _table.finishedPlayerIds.clear();
    for (const auto &[playerId, count] : event.handCountsByPlayerId) {
        if (count == 0)
            _table.finishedPlayerIds.append(playerId);
    }
    _table.pendingTributeTargetsByPlayerId = tributeTargetsFromSnapshot(event);
    // Summaries are taken from the archives, so both lists match in length and order.
    _table.roundSummaries.clear();
    for (const auto &archive : event.roundArchives)
        _table.roundSummaries.append(archive.summary);
}

// Removes the id from the lineup, hands, exchanges and visibility, so that no later step waits for
// someone who has left. Played turns and archives are kept.
void GuandanSessionController::removePlayer(const QString &playerId)
{
    if (playerId.isEmpty())
        return;
    _table.participants.remove(playerId);
    _table.readyPlayerIds.removeAll(playerId);
    _table.handsByPlayerId.remove(playerId);
    _table.handCountsByPlayerId.remove(playerId);
    _table.finishedPlayerIds.removeAll(playerId);
    // Matches the player as giver or as receiver, so an exchange ends when either side leaves.
    const auto involves = [&](const auto &entry) {
        return entry.first == playerId || entry.second == playerId;
    };
    _table.pendingTributeTargetsByPlayerId.removeIf(involves);
    _table.pendingReturnTargetsByPlayerId.removeIf(involves);
    _table.handVisibilityByViewerId.remove(playerId);
    // Builds a new map instead of changing the one being walked. A viewer whose only visible owner
    // has left gets no entry.
    GuandanHandVisibility visibility;
    for (const auto &[viewer, owners] : _table.handVisibilityByViewerId) {
        QStringList left = owners;
        left.removeAll(playerId);
        if (!left.isEmpty())
            visibility.insert(viewer, left);
    }
    _table.handVisibilityByViewerId = visibility;
    if (_table.dealerPlayerId == playerId)
        _table.dealerPlayerId.reset();
    if (_table.currentTurnPlayerId == playerId)
        _table.currentTurnPlayerId.reset();
    // With its leader gone the trick has nothing left to beat, so the passes counted against it
    // are reset too.
    if (_table.activeTrickLead && _table.activeTrickLead->playerId == playerId) {
        _table.activeTrickLead.reset();
        _table.consecutivePassCount = 0;
    }
    // Going from four players to three reopens the lineup, but only before the deal; in later
    // phases the phase is left alone.
    if (players().size() < 4 &&
        (_table.phase == GuandanGamePhase::ready || _table.phase == GuandanGamePhase::dealing)) {
        _table.phase = GuandanGamePhase::waiting;
    }
}

void GuandanSessionController::applySeatChanged(const GuandanSeatChangedEvent &event)
{
    const GuandanParticipant *participant = _table.participants.find(event.playerId);
    if (!participant || !participant->isPlayer())
        return;
    // Outside the lineup phases the event stays in the log without effect.
    if (_table.phase != GuandanGamePhase::waiting && _table.phase != GuandanGamePhase::ready)
        return;
    const auto sitting = participantInSeat(event.seat);
    // A seat held by another player is not taken over; choosing one's own seat again goes through.
    if (sitting && sitting->id != event.playerId)
        return;
    _table.participants.insert(event.playerId, participant->withSeat(event.seat));
    // A new seat changes the lineup, so the player has to declare readiness again and a ready
    // table goes back to waiting.
    _table.readyPlayerIds.removeAll(event.playerId);
    if (_table.phase == GuandanGamePhase::ready)
        _table.phase = GuandanGamePhase::waiting;
}

// Publishing ---------------------------------------------------------------

void GuandanSessionController::publishState()
{
    GuandanSessionState state;
    // Copies all shared table fields through the base class, so a field added to
    // GuandanTableFields reaches the state without a line here.
    static_cast<GuandanTableFields &>(state) = _table;
    state.role = _role;
    state.localPlayerId = _localPlayerId;
    state.localViewerId = _localViewerId;
    state.participants.reserve(_table.participants.size());
    for (const auto &entry : _table.participants)
        state.participants.append(entry.second);
    if (_localPlayerId) {
        if (const QString *target = _table.pendingTributeTargetsByPlayerId.find(*_localPlayerId))
            state.localPendingTributeTargetId = *target;
        if (const QString *target = _table.pendingReturnTargetsByPlayerId.find(*_localPlayerId))
            state.localPendingReturnTargetId = *target;
    }
    // Stored before the signal, so a slot that reads the state sees the new one.
    _state = std::move(state);
    Q_EMIT changed();
}

// The argument is the log index of the first event not yet considered. With 10 events and a start
// of 8, entries 8 and 9 are looked at and the next start becomes 10.
void GuandanSessionController::queueOutbound(qsizetype from)
{
    const GuandanEventLog &log = _table.events;
    for (qsizetype i = from; i < log.size(); ++i) {
        if (!_notOutbound.contains(log[i]->eventId))
            _outboundQueue.append(log[i]);
    }
    _outboundFrom = log.size();
    if (_disposed) {
        _outboundQueue.clear();
        return;
    }
    // One scheduled flush takes everything queued until it runs, so a second one is not needed.
    if (_outboundQueue.isEmpty() || _flushScheduled)
        return;
    _flushScheduled = true;
    // The queued call runs from the event loop, so receivers are not called in the middle of a
    // fold or command.
    QMetaObject::invokeMethod(this, &GuandanSessionController::flushOutbound, Qt::QueuedConnection);
}

void GuandanSessionController::flushOutbound()
{
    // Cleared before the signals, so events queued by a slot can schedule a flush of their own.
    _flushScheduled = false;
    // Takes the whole queue out first; slots may add to _outboundQueue without disturbing this
    // loop.
    const QList<GuandanEventPtr> events = std::exchange(_outboundQueue, {});
    for (const auto &event : events) {
        // A slot can dispose of the controller midway, and the remaining events are then not sent.
        if (_disposed)
            return;
        Q_EMIT outboundEvent(event);
    }
}

// Identity, numbering and lineup -------------------------------------------------

QDateTime GuandanSessionController::now() const
{
    return _clock ? _clock() : QDateTime::currentDateTime();
}

QString GuandanSessionController::effectiveRoomId() const
{
    return _table.roomId.value_or(demoRoomId);
}

QString GuandanSessionController::actorOrDefault(const std::optional<QString> &actor) const
{
    if (actor)
        return *actor;
    // A session without a player id acts under the wire name of its role.
    return _localPlayerId.value_or(toWire(_role));
}

QList<GuandanParticipant> GuandanSessionController::players() const
{
    QList<GuandanParticipant> players;
    for (const auto &entry : _table.participants) {
        if (entry.second.isPlayer())
            players.append(entry.second);
    }
    return players;
}

QList<GuandanParticipant> GuandanSessionController::orderedPlayersBySeat() const
{
    QList<GuandanParticipant> seated = turnOrderedPlayers();
    // Players without a seat are left out; the others keep their turn order.
    seated.removeIf([](const GuandanParticipant &player) { return !player.seat; });
    return seated;
}

std::optional<GuandanParticipant>
GuandanSessionController::participantInSeat(GuandanSeat seat) const
{
    for (const auto &entry : _table.participants) {
        // A seat given to a non-player does not count as taken.
        if (entry.second.isPlayer() && entry.second.seat == seat)
            return entry.second;
    }
    return std::nullopt;
}

bool GuandanSessionController::hasCompleteLineup() const
{
    return guandanLineupIsComplete(players());
}

bool GuandanSessionController::hostsHere() const
{
    // A host need not be a player, so the other roles are compared by viewer id. With no host
    // known the answer is false.
    const auto &local = _role == GuandanParticipantRole::player ? _localPlayerId : _localViewerId;
    return local && !_table.hostParticipantId.isEmpty() && *local == _table.hostParticipantId;
}

bool GuandanSessionController::hasAllPlayersReady() const
{
    QSet<QString> ids;
    for (const auto &player : players())
        ids.insert(player.id);
    // Exactly four distinct players are needed, so three ready players, or five, do not count as a
    // full table.
    if (ids.size() != 4)
        return false;
    return std::all_of(ids.begin(), ids.end(),
                       [&](const QString &id) { return _table.readyPlayerIds.contains(id); });
}

// The reference points into the controller and must not outlive it or a change of the id.
const QString &GuandanSessionController::requireLocalPlayerId() const
{
    if (!_localPlayerId)
        throw StateError(u"Only player sessions can perform player actions."_s);
    return *_localPlayerId;
}

std::optional<QString>
GuandanSessionController::playerIdForViewer(const std::optional<QString> &viewerId) const
{
    if (!viewerId)
        return std::nullopt;
    // An id the table does not know gives no player, just like a known non-player.
    const GuandanParticipant *participant = _table.participants.find(*viewerId);
    if (participant && participant->isPlayer())
        return *viewerId;
    return std::nullopt;
}

QStringList GuandanSessionController::visibleHandPlayerIdsForViewer(
    const std::optional<QString> &viewerId) const
{
    if (!viewerId)
        return {};
    // A viewer with no entry sees no additional hands.
    return _table.handVisibilityByViewerId.valueOr(*viewerId, {});
}

} // namespace vantrel
