// Setting a table up: the room, joining and leaving, seats, teams, readiness,
// the commit and reveal of the deal seed and the first deal.
#include "application/guandan/guandan_session_controller.h"

#include "domain/guandan/guandan_deal_seed_proof.h"
#include "domain/guandan/guandan_rules.h"

#include <algorithm>
#include <chrono>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

constexpr quint64 fnvOffset = 2166136261u;
constexpr quint64 fnvPrime = 16777619u;

// One FNV-1a step held to 31 bits, as every Guandan seed hash takes it.
quint64 fnvStep31(quint64 hash, quint64 value)
{
    return (((hash ^ value) * fnvPrime) & 0xFFFFFFFFu) & 0x7FFFFFFFu;
}

// Takes one step for each UTF-16 code unit, not for each UTF-8 byte. Another implementation must
// step the same way, or a room id with non-ASCII letters gives it a different seed.
quint32 fnv31(QStringView text, quint64 hash = fnvOffset)
{
    for (const QChar unit : text)
        hash = fnvStep31(hash, unit.unicode());
    return quint32(hash);
}

// Reads the system clock directly, so a clock set through setClock has no effect on generated room
// ids.
QString microsecondsNow()
{
    using namespace std::chrono;
    return QString::number(
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace

// Counts the stored summaries plus one: with two rounds summarized, the id starts with "round-3-".
// Commitments are bound to this id, so a change of level or summary count between commit and
// reveal makes the earlier nonce unusable.
QString GuandanSessionController::currentDealRoundId() const
{
    return u"round-"_s + QString::number(_table.roundSummaries.size() + 1) + u'-' +
           toWire(_table.levelRank);
}

quint32 GuandanSessionController::stableRoomSeed() const
{
    return fnv31(effectiveRoomId());
}

// The order of the steps is part of the result, because each one multiplies the running hash.
// Folding an event that lengthens the log changes an input, so take the seed at the same point of
// the log wherever it must agree.
quint32 GuandanSessionController::stableRoundSeed() const
{
    quint64 hash = fnv31(effectiveRoomId());
    hash = fnvStep31(hash, quint64(_table.lastSequence));
    hash = fnvStep31(hash, quint64(_table.levelRank));
    hash = fnvStep31(hash, quint64(_table.events.size()));
    return quint32(hash);
}

// Drops the log, participants, nonces and replay records, but keeps the role, the local ids and
// the outbound queue, so events already queued are not lost. The outbound mark is an index into
// the log and must return to zero with it; a stale one would skip the first events of the next
// room.
void GuandanSessionController::reset()
{
    _table = Table{};
    _notOutbound.clear();
    _outboundFrom = 0;
    publishState();
}

void GuandanSessionController::createLocalRoom(const GuandanRoomAssistSettings &settings,
                                               const GuandanParticipant &host,
                                               const std::optional<QString> &requestedRoomId,
                                               const QString &title)
{
    if (_role != GuandanParticipantRole::player)
        throw StateError(u"Only player sessions can create rooms."_s);
    const auto local = _localPlayerId ? _localPlayerId : _localViewerId;
    if (_table.roomId && local && _table.participants.contains(*local))
        throw StateError(u"Leave the current Guandan room before creating a new room."_s);
    // Must come before newEvent, which numbers the event from the table's last sequence. The level
    // written into the event is the fresh table's as well.
    reset();
    // A playing host without a seat gets south, and one who brings a seat keeps it. A host who
    // does not play is taken as passed.
    const GuandanParticipant seated =
        host.isPlayer() ? host.withSeat(host.seat.value_or(GuandanSeat::south)) : host;
    const QString requested = requestedRoomId.value_or(QString()).trimmed();
    auto event = newEvent<GuandanRoomCreatedEvent>(u"room"_s, std::nullopt, seated.id);
    // Replaces the room id that newEvent took from the table. A request of only spaces counts as
    // none and gets a generated id.
    event->roomId = requested.isEmpty() ? u"guandan-"_s + microsecondsNow() : requested;
    event->title = title;
    event->host = seated;
    event->levelRank = _table.levelRank;
    event->assistSettings = settings;
    applyLocalEvent(event);
}

// The role is checked before leaving, so a refused call does not first take the player out of the
// current room. Leaving has to come before createLocalRoom, which throws while the local player is
// still a participant.
void GuandanSessionController::leaveAndCreateLocalRoom(
    const GuandanRoomAssistSettings &settings, const GuandanParticipant &host,
    const std::optional<QString> &requestedRoomId, const QString &title)
{
    if (_role != GuandanParticipantRole::player)
        throw StateError(u"Only player sessions can create rooms."_s);
    if (_localPlayerId && _table.participants.contains(*_localPlayerId))
        leaveLocalParticipant(*_localPlayerId);
    createLocalRoom(settings, host, requestedRoomId, title);
}

// A participant already at the table is ignored without an error, even if another room id is
// given. Otherwise the given id replaces the one newEvent fills in from this table.
void GuandanSessionController::joinLocalParticipant(const GuandanParticipant &participant,
                                                    const QString &roomId)
{
    if (_table.participants.contains(participant.id))
        return;
    auto event = newEvent<GuandanPlayerJoinedEvent>(u"join-"_s + participant.id, std::nullopt,
                                                    participant.id);
    event->roomId = roomId;
    event->participant = participant;
    applyLocalEvent(event);
}

QString GuandanSessionController::discoveredJoinId(const QString &participantId) const
{
    // Each return after a leave gets its own id, the same on every device
    // that shares the log; the first join keeps the plain form.
    int leaves = 0;
    for (const auto &event : _table.events) {
        if (const auto *left = event->as<GuandanPlayerLeftEvent>())
            leaves += left->playerId == participantId;
    }
    // For participant p7 the first join is "peer-p7-joined"; after one logged leave the next is
    // "peer-p7-joined-1", after two "peer-p7-joined-2".
    QString id = u"peer-"_s + participantId + u"-joined"_s;
    if (leaves > 0)
        id += u'-' + QString::number(leaves);
    return id;
}

void GuandanSessionController::applyDiscoveredParticipant(const GuandanParticipant &participant)
{
    if (_table.participants.contains(participant.id))
        return;
    auto event = newEvent<GuandanPlayerJoinedEvent>(QString(), std::nullopt, participant.id);
    event->eventId = discoveredJoinId(participant.id);
    event->participant = participant;
    // Marked before the fold, so that the join is already held back if an outbound scope ends
    // while it is being folded.
    _notOutbound.insert(event->eventId);
    applyEvent(event);
    // Outside any outbound scope the mark moves past what was just logged. Inside one it must
    // stay, because earlier events of that scope are still waiting to go out; there the entry in
    // _notOutbound holds the join back.
    if (_outboundDepth == 0)
        _outboundFrom = _table.events.size();
}

void GuandanSessionController::leaveLocalParticipant(const QString &participantId)
{
    if (!_table.participants.contains(participantId))
        return;
    auto event =
        newEvent<GuandanPlayerLeftEvent>(u"leave-"_s + participantId, std::nullopt, participantId);
    event->playerId = participantId;
    applyLocalEvent(event);
}

// Player and viewer id change together. No event is folded here, so the state has to be published
// explicitly. An empty or unchanged id does nothing.
void GuandanSessionController::setLocalPlayerId(const QString &playerId)
{
    if (_role != GuandanParticipantRole::player)
        throw StateError(u"Only player sessions can be assigned a player id."_s);
    if (playerId.isEmpty() || playerId == _localPlayerId)
        return;
    _localPlayerId = playerId;
    _localViewerId = playerId;
    publishState();
}

// Seats can change only while the table is waiting or ready. Choosing the seat one already holds
// passes the check and still makes an event.
void GuandanSessionController::changeLocalSeat(GuandanSeat seat)
{
    const QString local = requireLocalPlayerId();
    const GuandanParticipant *participant = _table.participants.find(local);
    if (!participant || !participant->isPlayer())
        throw StateError(u"Join the room before choosing a seat."_s);
    if (_table.phase != GuandanGamePhase::waiting && _table.phase != GuandanGamePhase::ready)
        throw StateError(u"Seats are locked after the game starts."_s);
    const auto sitting = participantInSeat(seat);
    if (sitting && sitting->id != local)
        throw StateError(u"That seat is already occupied."_s);
    auto event = newEvent<GuandanSeatChangedEvent>(u"seat"_s, std::nullopt, local);
    event->playerId = local;
    event->seat = seat;
    applyLocalEvent(event);
}

// Partners sit opposite each other, captain north and teammate south, whatever seats they had
// before. The other two are sorted by id, so the order of joining does not matter: captain C with
// teammate A among A, B, C and D gives C north, B east, A south and D west.
QList<GuandanParticipant>
GuandanSessionController::arrangedTeamParticipants(const QString &captainId,
                                                   const QString &teammateId) const
{
    const QList<GuandanParticipant> all = players();
    if (all.size() != 4)
        throw StateError(u"Four players are required before choosing teams."_s);
    if (captainId == teammateId)
        throw StateError(u"A player cannot choose themself as teammate."_s);
    const auto find = [&](const QString &id) {
        return std::find_if(all.begin(), all.end(), [&](const auto &p) { return p.id == id; });
    };
    const auto captain = find(captainId);
    const auto teammate = find(teammateId);
    if (captain == all.end() || teammate == all.end())
        throw StateError(u"Selected teammate must be in this room."_s);
    QList<GuandanParticipant> others;
    for (const auto &player : all) {
        if (player.id != captainId && player.id != teammateId)
            others.append(player);
    }
    std::sort(others.begin(), others.end(),
              [](const auto &a, const auto &b) { return a.id < b.id; });
    return {captain->withSeat(GuandanSeat::north), others[0].withSeat(GuandanSeat::east),
            teammate->withSeat(GuandanSeat::south), others[1].withSeat(GuandanSeat::west)};
}

void GuandanSessionController::assignLocalTeammate(const QString &teammatePlayerId,
                                                   const std::optional<QString> &captainPlayerId)
{
    const QString captain = captainPlayerId ? *captainPlayerId : requireLocalPlayerId();
    const QList<GuandanParticipant> lineup = arrangedTeamParticipants(captain, teammatePlayerId);
    auto event = newEvent<GuandanTeamsAssignedEvent>(u"teams"_s, std::nullopt, captain);
    event->participants = lineup;
    applyLocalEvent(event);
}

// The choice is computed, not drawn: the same room, last sequence and player pick the same
// teammate. Sorting the candidates removes any dependence on the order of joining.
void GuandanSessionController::assignRandomLocalTeammate()
{
    const QString local = requireLocalPlayerId();
    QStringList candidates;
    for (const auto &player : players()) {
        if (player.id != local)
            candidates.append(player.id);
    }
    if (candidates.isEmpty())
        throw StateError(u"No teammate candidate is available."_s);
    std::sort(candidates.begin(), candidates.end());
    // Summed in 64 bits, since two 31-bit hashes can exceed a 32-bit int. For example 100 + 7 + 20
    // = 127, and 127 % 3 = 1 picks the second of three ids.
    const qint64 sum = qint64(stableRoomSeed()) + _table.lastSequence + qint64(fnv31(local));
    assignLocalTeammate(candidates[qsizetype(std::abs(sum) % candidates.size())], local);
}

// The order matters. The commitment is made before readiness is announced, and the reveal is tried
// last because it needs this player among the ready ones. Until all four are ready and committed,
// that last call does nothing.
void GuandanSessionController::markLocalReady()
{
    const QString local = requireLocalPlayerId();
    const GuandanParticipant *participant = _table.participants.find(local);
    if (!participant || !participant->seat)
        throw StateError(u"Choose a seat before getting ready."_s);
    commitLocalDealSeedIfNeeded();
    auto event = newEvent<GuandanPlayerReadyEvent>(u"ready"_s, std::nullopt, local);
    event->playerId = local;
    event->isReady = true;
    applyLocalEvent(event);
    maybeRevealLocalDealSeed();
}

// Makes one nonce for each round id and keeps it, because the reveal must show the very nonce the
// commitment was made from. A reset discards them all.
QString GuandanSessionController::localDealNonce(const QString &roundId)
{
    if (const QString *nonce = _table.localDealNonces.find(roundId))
        return *nonce;
    const QString nonce = GuandanDealSeedProof::randomNonce();
    _table.localDealNonces.insert(roundId, nonce);
    return nonce;
}

// An existing commitment stays, so getting ready a second time neither replaces it nor makes
// another event.
void GuandanSessionController::commitLocalDealSeedIfNeeded()
{
    const QString local = requireLocalPlayerId();
    if (_table.seedCommitmentsByPlayerId.contains(local))
        return;
    const QString roundId = currentDealRoundId();
    auto event = newEvent<GuandanDealSeedCommitEvent>(u"deal-seed-commit"_s, std::nullopt, local);
    event->playerId = local;
    event->roundId = roundId;
    // Ties the nonce to the player, room and round; if any of the three differs at the reveal, the
    // check against this commitment fails.
    event->commitment = GuandanDealSeedProof::commitmentFor(localDealNonce(roundId), local,
                                                            effectiveRoomId(), roundId);
    applyLocalEvent(event);
}

// Waits until every seated player has committed. A nonce shown earlier would let someone who has
// yet to commit choose their own with knowledge of it, and so influence the shared seed.
void GuandanSessionController::maybeRevealLocalDealSeed()
{
    if (!_localPlayerId || !_table.readyPlayerIds.contains(*_localPlayerId))
        return;
    const QString local = *_localPlayerId;
    if (!hasAllPlayersReady() || !hasCompleteLineup() ||
        _table.seedRevealsByPlayerId.contains(local))
        return;
    QSet<QString> seated;
    for (const auto &player : orderedPlayersBySeat()) {
        if (!_table.seedCommitmentsByPlayerId.contains(player.id))
            return;
        seated.insert(player.id);
    }
    if (seated.size() != 4)
        return;
    const QString roundId = currentDealRoundId();
    const QString *nonce = _table.localDealNonces.find(roundId);
    const QString *commitment = _table.seedCommitmentsByPlayerId.find(local);
    // If the level or the summary count has changed since the commit, the round id is a new one,
    // no nonce is stored under it and nothing is revealed.
    if (!nonce || !commitment ||
        !GuandanDealSeedProof::verifies(*commitment, *nonce, local, effectiveRoomId(), roundId))
        return;
    auto event = newEvent<GuandanDealSeedRevealEvent>(u"deal-seed-reveal"_s, std::nullopt, local);
    event->playerId = local;
    event->roundId = roundId;
    event->nonce = *nonce;
    applyLocalEvent(event);
}

// Robots join the seed exchange only once somebody has committed. Each call serves at most one
// robot and answers true, which makes maybeDealReadyRoom stop; the deal is left to a later pass
// that finds no robot without a commitment.
bool GuandanSessionController::commitRobotDealSeedsIfNeeded(const QList<GuandanParticipant> &bySeat)
{
    if (_table.seedCommitmentsByPlayerId.isEmpty())
        return false;
    for (const auto &player : bySeat) {
        if (!player.isRobot || _table.seedCommitmentsByPlayerId.contains(player.id))
            continue;
        const QString roundId = currentDealRoundId();
        const QString nonce = GuandanDealSeedProof::randomNonce();
        // The robot is passed as actor, so the event id carries its id instead of this device's
        // default.
        auto commit =
            newEvent<GuandanDealSeedCommitEvent>(u"deal-seed-commit"_s, player.id, player.id);
        commit->playerId = player.id;
        commit->roundId = roundId;
        commit->commitment =
            GuandanDealSeedProof::commitmentFor(nonce, player.id, effectiveRoomId(), roundId);
        applyLocalEvent(commit);
        // Created only after the commit is folded, because newEvent numbers from the last
        // sequence; building both events first would give them the same number.
        auto reveal =
            newEvent<GuandanDealSeedRevealEvent>(u"deal-seed-reveal"_s, player.id, player.id);
        reveal->playerId = player.id;
        reveal->roundId = roundId;
        reveal->nonce = nonce;
        applyLocalEvent(reveal);
        return true;
    }
    return false;
}

// All or nothing: one missing commitment or reveal, or one reveal that does not reproduce its
// commitment, gives no proof. The caller must pass the complete lineup, as only the listed players
// are checked.
std::optional<GuandanSessionController::DealSeedProof>
GuandanSessionController::dealSeedProofForPlayers(const QList<GuandanParticipant> &bySeat) const
{
    DealSeedProof proof;
    proof.roundId = currentDealRoundId();
    const QString roomId = effectiveRoomId();
    for (const auto &player : bySeat) {
        const QString *commitment = _table.seedCommitmentsByPlayerId.find(player.id);
        const QString *reveal = _table.seedRevealsByPlayerId.find(player.id);
        if (!commitment || !reveal ||
            GuandanDealSeedProof::commitmentFor(*reveal, player.id, roomId, proof.roundId) !=
                *commitment) {
            return std::nullopt;
        }
        proof.commitments.insert(player.id, *commitment);
        proof.reveals.insert(player.id, *reveal);
    }
    proof.seedHash = GuandanDealSeedProof::seedHashFor(proof.reveals, roomId, proof.roundId);
    proof.seed = GuandanDealSeedProof::seedFor(proof.reveals, roomId, proof.roundId);
    return proof;
}

// If this device has no local player id, every human with a commitment counts as remote.
bool GuandanSessionController::hasRemoteHumanDealSeedCommit(
    const QList<GuandanParticipant> &bySeat) const
{
    return std::any_of(bySeat.begin(), bySeat.end(), [&](const GuandanParticipant &player) {
        return !player.isRobot && player.id != _localPlayerId &&
               _table.seedCommitmentsByPlayerId.contains(player.id);
    });
}

GuandanHands GuandanSessionController::dealHandsForPlayers(const QList<GuandanParticipant> &bySeat,
                                                           quint64 derivedSeed) const
{
    QList<GuandanPlayer> rulesPlayers;
    // The cast goes through int, so both seat enums must keep the same numbering. A player without
    // a seat is passed as north.
    for (const auto &player : bySeat)
        rulesPlayers.append(
            {player.id, GuandanRulesSeat(int(player.seat.value_or(GuandanSeat::north)))});
    GuandanHands hands;
    for (const auto &[player, cards] :
         GuandanRules::dealForPlayers(rulesPlayers, _dealSeeds(derivedSeed))) {
        QList<GuandanCard> hand;
        hand.reserve(cards.size());
        for (const auto &card : cards)
            hand.append(fromRulesCard(card));
        hands.insert(player.id, hand);
    }
    return hands;
}

// Deals only on the device that hosts, and only while neither a dealer nor a turn is set, so a
// repeated call cannot deal the same round twice.
void GuandanSessionController::maybeDealReadyRoom()
{
    if (_table.phase != GuandanGamePhase::ready || _table.dealerPlayerId ||
        _table.currentTurnPlayerId || !hostsHere())
        return;
    const QList<GuandanParticipant> bySeat = orderedPlayersBySeat();
    if (bySeat.size() != 4 || !hasCompleteLineup())
        return;
    if (commitRobotDealSeedsIfNeeded(bySeat))
        return;
    const auto proof = dealSeedProofForPlayers(bySeat);
    // An incomplete proof holds the deal back only when a remote human has committed. With no
    // commitments, or only those of the local player and robots, the deal goes ahead from the room
    // seed.
    if (!_table.seedCommitmentsByPlayerId.isEmpty() && !proof &&
        hasRemoteHumanDealSeedCommit(bySeat))
        return;
    // The first seat leads; the host's device deals for it.
    const QString dealer = bySeat.front().id;
    auto deal = newEvent<GuandanDealEvent>(u"deal"_s, std::nullopt, _table.hostParticipantId);
    deal->dealerPlayerId = dealer;
    deal->currentTurnPlayerId = dealer;
    deal->handsByPlayerId = dealHandsForPlayers(bySeat, proof ? proof->seed : stableRoomSeed());
    // The counts are sent beside the hands because a viewer's copy shows only some of the hands;
    // the other players' cards are then known by number alone.
    for (const auto &[playerId, hand] : deal->handsByPlayerId)
        deal->handCountsByPlayerId.insert(playerId, int(hand.size()));
    deal->levelRank = _table.levelRank;
    // The proof fields are filled only when the seed came from the proof; a deal from the room
    // seed carries no commitments, reveals or hash.
    if (proof) {
        deal->roundId = proof->roundId;
        deal->seedCommitmentsByPlayerId = proof->commitments;
        deal->seedRevealsByPlayerId = proof->reveals;
        deal->seedHash = proof->seedHash;
    }
    applyEvent(deal);
}

// The owner is the local player and not a parameter, so this command cannot show anybody else's
// hand.
void GuandanSessionController::setLocalHandVisibleToViewer(bool visible,
                                                           const QString &viewerParticipantId)
{
    const QString local = requireLocalPlayerId();
    if (viewerParticipantId.isEmpty())
        throw StateError(u"Viewer participant id is required."_s);
    auto event = newEvent<GuandanHandVisibilityEvent>(u"hand-visibility"_s, std::nullopt, local);
    event->ownerPlayerId = local;
    event->viewerParticipantId = viewerParticipantId;
    event->isVisible = visible;
    applyLocalEvent(event);
}

void GuandanSessionController::changeLocalRoomSettings(const GuandanRoomAssistSettings &settings,
                                                       const std::optional<QString> &title)
{
    // The title is trimmed and cut to 24 UTF-16 units. A blank one counts as no title change, so a
    // field of only spaces leaves the old title standing.
    std::optional<QString> normalized;
    if (title) {
        const QString trimmed = title->trimmed();
        if (!trimmed.isEmpty())
            normalized = trimmed.left(24);
    }
    // Tested before the room check, so a call that changes nothing returns quietly even when there
    // is no room.
    if (settings == _table.assistSettings && (!normalized || *normalized == _table.title))
        return;
    if (!_table.roomId)
        throw StateError(u"Create or join a room before changing room settings."_s);
    // The sender falls back from the player id to the viewer id and then to the role's name, so
    // sessions without a player can change settings too.
    const QString sender =
        _localPlayerId ? *_localPlayerId : _localViewerId.value_or(toWire(_role));
    auto event =
        newEvent<GuandanRoomSettingsChangedEvent>(u"room-settings"_s, std::nullopt, sender);
    event->roomId = *_table.roomId;
    event->assistSettings = settings;
    event->title = normalized;
    applyLocalEvent(event);
}

// Trimming serves only the test for a blank id; the phrase id itself goes into the event as given.
void GuandanSessionController::playLocalBanterPhrase(const QString &phraseId)
{
    const QString local = requireLocalPlayerId();
    if (phraseId.trimmed().isEmpty())
        throw StateError(u"Banter phrase id is required."_s);
    auto event = newEvent<GuandanBanterEvent>(u"banter"_s, std::nullopt, local);
    event->playerId = local;
    event->phraseId = phraseId;
    applyLocalEvent(event);
}

} // namespace vantrel
