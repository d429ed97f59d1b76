/*
 * Chains the hands of one table: stacks and the dealer position live between hands, while the
 * rules compute each new hand state, which replaces the stored one. startHand deals from the
 * stacks, applyIntent and foldPlayer move the hand on and record what changed, and
 * settleCurrentHand writes the final stacks back and sets where the next dealer search begins. A
 * hand that an action or fold completes is settled at once; one that stops at showdown waits for
 * settleCurrentHand or the next startHand. The feed starts over with each hand, the audit log
 * keeps growing.
 */
#include "application/holdem/texas_holdem_session_controller.h"

#include "platform/errors.h"

#include <algorithm>
#include <set>

namespace vantrel {

namespace {

// Callers name Key themselves: it cannot be deduced from a lambda, which only converts to the
// function pointer once the type is known.
template<typename Key>
bool allDistinct(const std::vector<TexasHoldemParticipant> &participants,
                 Key (*key)(const TexasHoldemParticipant &))
{
    std::set<Key> seen;
    for (const TexasHoldemParticipant &participant : participants) {
        if (!seen.insert(key(participant)).second)
            return false;
    }
    return true;
}

} // namespace

TexasHoldemSessionController::TexasHoldemSessionController(
    std::vector<TexasHoldemParticipant> participants, QHash<QString, qint64> startingStacks,
    qint64 smallBlind, qint64 bigBlind, int firstDealerIndex)
    : _participants(std::move(participants)), _stacks(std::move(startingStacks)),
      _smallBlind(smallBlind), _bigBlind(bigBlind), _nextDealerIndex(firstDealerIndex)
{
    // From here on a participant's index is its place in seat order, not its seat number: with
    // seats 2, 5 and 7, a dealer index of 1 means seat 5.
    std::stable_sort(_participants.begin(), _participants.end(),
                     [](const auto &a, const auto &b) { return a.seatIndex < b.seatIndex; });
    if (_participants.size() < 2 || _participants.size() > 10)
        throw ArgumentError(QStringLiteral("Texas Holdem sessions require 2 to 10 players."));
    if (!allDistinct<QString>(_participants, [](const auto &p) { return p.participantId; }))
        throw ArgumentError(QStringLiteral("Participant ids must be unique."));
    if (!allDistinct<QString>(_participants, [](const auto &p) { return p.playerId; }))
        throw ArgumentError(QStringLiteral("Player ids must be unique."));
    if (!allDistinct<int>(_participants, [](const auto &p) { return p.seatIndex; }))
        throw ArgumentError(QStringLiteral("Seat indexes must be unique."));
}

const TexasHoldemHandState &TexasHoldemSessionController::requireHand() const
{
    if (!_hand)
        throw StateError(QStringLiteral("Start a hand before reading or applying actions."));
    return *_hand;
}

// Reads the stacks between hands, which change at settlement and not with each bet, so a player
// all-in during a hand still counts as holding chips. A player without an entry counts as having
// none.
bool TexasHoldemSessionController::holdsChips(const TexasHoldemParticipant &participant) const
{
    return _stacks.value(participant.playerId, 0) > 0;
}

// Searches one full round from `start`, itself included, and wraps: with 4 participants and start
// 3, an empty seat 3 leads to index 0. The double modulo keeps a negative start in range, so -1
// becomes 3.
int TexasHoldemSessionController::nextActiveParticipantFrom(int start) const
{
    const int n = int(_participants.size());
    for (int i = 0; i < n; ++i) {
        const int index = ((start + i) % n + n) % n;
        if (holdsChips(_participants[std::size_t(index)]))
            return index;
    }
    throw StateError(QStringLiteral("Texas Holdem table is complete."));
}

int TexasHoldemSessionController::participantIndexOf(const QString &playerId) const
{
    for (int i = 0; i < int(_participants.size()); ++i) {
        if (_participants[std::size_t(i)].playerId == playerId)
            return i;
    }
    throw StateError(QStringLiteral("Unknown Texas Holdem player ") + playerId + u'.');
}

QStringList TexasHoldemSessionController::availablePlayerIds() const
{
    QStringList ids;
    for (const auto &participant : _participants) {
        if (holdsChips(participant))
            ids.append(participant.playerId);
    }
    return ids;
}

QStringList TexasHoldemSessionController::eliminatedPlayerIds() const
{
    QStringList ids;
    for (const auto &participant : _participants) {
        if (!holdsChips(participant))
            ids.append(participant.playerId);
    }
    return ids;
}

void TexasHoldemSessionController::appendFeed(TexasHoldemActionFeedEvent event)
{
    event.handNumber = _handNumber;
    _feed.append(event.copyWith(++_feedSequence));
}

void TexasHoldemSessionController::appendAudit(TexasHoldemAuditEvent event)
{
    event.handNumber = _handNumber;
    appendAuditEvent(std::move(event));
}

void TexasHoldemSessionController::appendAuditEvent(TexasHoldemAuditEvent event)
{
    _audit.append(event.copyWith(++_auditSequence));
}

TexasHoldemHandState TexasHoldemSessionController::startHand(std::optional<qint64> seed)
{
    // The stacks and the next dealer are only right once the last hand is settled, so this comes
    // before the players are picked.
    if (_hand && !_settlement &&
        (_hand->street == TexasHoldemStreet::showdown ||
         _hand->street == TexasHoldemStreet::handComplete))
        settleCurrentHand();

    std::vector<TexasHoldemPlayer> players;
    for (const auto &participant : _participants) {
        if (holdsChips(participant))
            players.push_back({participant.playerId, participant.name, participant.seatIndex});
    }
    if (players.size() < 2) {
        _tableComplete = true;
        if (!_hand)
            throw StateError(QStringLiteral("Texas Holdem table is complete."));
        return *_hand;
    }
    const TexasHoldemParticipant &dealer =
        _participants[std::size_t(nextActiveParticipantFrom(_nextDealerIndex))];
    // The rules want the dealer's place among the dealt players, not among the participants: if
    // the second of three is out of chips, participant 2 is player 1. The search always finds it,
    // as both lists take only those holding chips.
    const auto dealerPosition = std::find_if(
        players.begin(), players.end(), [&](const auto &p) { return p.id == dealer.playerId; });
    TexasHoldemHandState hand = TexasHoldemRules::startHand(
        players, int(dealerPosition - players.begin()), _smallBlind, _bigBlind, _stacks, seed);
    // The number, hand and feed are replaced only after the deal succeeded; blinds the rules
    // refuse leave the previous hand in place. The number goes up before the entries below, which
    // are stamped with it.
    ++_handNumber;
    _hand = std::move(hand);
    _settlement.reset();
    _tableComplete = false;
    _feedSequence = 0;
    _feed.clear();

    TexasHoldemActionFeedEvent started;
    started.type = TexasHoldemActionFeedEventType::handStarted;
    started.dealerPlayerId = dealer.playerId;
    started.smallBlind = _smallBlind;
    started.bigBlind = _bigBlind;
    appendFeed(started);
    // The audit entry tells the same and commits to the deck.
    TexasHoldemAuditEvent audit;
    // Copies just the facts both event kinds share; the type is a separate enumeration for each
    // and is set on its own.
    static_cast<TexasHoldemTableEventFacts &>(audit) = started;
    audit.type = TexasHoldemAuditEventType::handStarted;
    if (_hand->shuffleProof)
        audit.shuffleCommitment = _hand->shuffleProof->commitment;
    appendAudit(audit);
    return *_hand;
}

TexasHoldemSettlementResult TexasHoldemSessionController::settleCurrentHand()
{
    // Makes a second call harmless: the stacks are not written again and no entry is recorded
    // twice.
    if (_settlement)
        return *_settlement;
    const TexasHoldemHandState &hand = requireHand();
    TexasHoldemSettlementResult result = TexasHoldemRules::settleHand(hand);
    // Overwrites the stacks of the players in the result; participants who were not dealt in keep
    // theirs.
    for (const auto &[id, stack] : result.finalStacks)
        _stacks.insert(id, stack);
    const QString &dealerId = hand.seats[std::size_t(hand.dealerIndex)].player.id;
    // The hand's dealer index counts dealt seats only, so it is turned into a participant index
    // through the player id. With 3 participants and the last one dealing, (2 + 1) % 3 gives 0;
    // startHand then skips those without chips.
    _nextDealerIndex = (participantIndexOf(dealerId) + 1) % int(_participants.size());
    // Counted after the new stacks are in, so a player who lost everything in this hand is already
    // out.
    _tableComplete = availablePlayerIds().size() < 2;
    _settlement = result;

    QStringList winners;
    for (const auto &[id, amount] : result.winnings) {
        if (amount > 0)
            winners.append(id);
    }
    TexasHoldemTableEventFacts settled;
    settled.winnerPlayerIds = winners;
    record(TexasHoldemActionFeedEventType::handSettled, TexasHoldemAuditEventType::handSettled,
           settled);
    TexasHoldemAuditEvent revealed;
    revealed.type = TexasHoldemAuditEventType::shuffleProofRevealed;
    if (hand.shuffleProof)
        revealed.shuffleCommitment = hand.shuffleProof->commitment;
    appendAudit(revealed);
    // Comes last, so the end of the table follows the settlement that caused it in both logs.
    if (_tableComplete)
        record(TexasHoldemActionFeedEventType::tableComplete,
               TexasHoldemAuditEventType::tableComplete, {});
    return result;
}

void TexasHoldemSessionController::record(TexasHoldemActionFeedEventType feedType,
                                          TexasHoldemAuditEventType auditType,
                                          const TexasHoldemTableEventFacts &facts,
                                          const std::optional<QString> &playerName)
{
    TexasHoldemActionFeedEvent feed;
    static_cast<TexasHoldemTableEventFacts &>(feed) = facts;
    feed.type = feedType;
    feed.playerName = playerName;
    appendFeed(feed);
    TexasHoldemAuditEvent audit;
    static_cast<TexasHoldemTableEventFacts &>(audit) = facts;
    audit.type = auditType;
    appendAudit(audit);
}

void TexasHoldemSessionController::recordPlayerAction(const TexasHoldemSeatState &seat,
                                                      TexasHoldemActionType type, qint64 chipDelta,
                                                      std::optional<qint64> targetBet)
{
    TexasHoldemTableEventFacts facts;
    facts.playerId = seat.player.id;
    facts.actionType = type;
    facts.chipDelta = chipDelta;
    facts.targetBet = targetBet;
    record(TexasHoldemActionFeedEventType::playerAction, TexasHoldemAuditEventType::playerAction,
           facts, seat.player.name);
}

void TexasHoldemSessionController::recordStreetChange(TexasHoldemStreet before)
{
    if (_hand->street == before)
        return;
    TexasHoldemTableEventFacts facts;
    facts.street = _hand->street;
    // The pot the players contest: a bet nobody matched goes back to its
    // player, and so do levels nobody still in the hand reached.
    qint64 pot = _hand->potTotal();
    // With 300 in the pot and 100 of it an uncalled bet, 200 is told.
    if (const auto uncalled = TexasHoldemRules::uncalledBet(*_hand))
        pot -= uncalled->second;
    for (const auto &[player, chips] : TexasHoldemRules::returnedChips(*_hand))
        pot -= chips;
    facts.potTotal = pot;
    record(TexasHoldemActionFeedEventType::streetAdvanced,
           TexasHoldemAuditEventType::streetAdvanced, facts);
}

TexasHoldemHandState
TexasHoldemSessionController::applyIntent(const TexasHoldemActionIntent &intent)
{
    const TexasHoldemHandState &hand = requireHand();
    // All checks come before the hand is touched, and the rules return a new state, so a refused
    // action throws with nothing changed or recorded.
    if (!hand.currentTurnIndex)
        throw StateError(QStringLiteral("No player is currently acting."));
    const QString acting = hand.seats[std::size_t(*hand.currentTurnIndex)].player.id;
    if (acting != intent.playerId)
        throw StateError(QStringLiteral("It is ") + acting + QStringLiteral(" turn, not ") +
                         intent.playerId + u'.');
    const int seatIndex = *hand.currentTurnIndex;
    // Taken as values before the action: `hand` refers to the stored hand, which the assignment
    // below overwrites.
    const qint64 committedBefore = hand.seats[std::size_t(seatIndex)].committedChips;
    const qint64 betBefore = hand.seats[std::size_t(seatIndex)].currentBet;
    const TexasHoldemStreet streetBefore = hand.street;
    _hand = TexasHoldemRules::applyAction(hand, intent.toAction());
    const TexasHoldemSeatState &seat = _hand->seats[std::size_t(seatIndex)];
    const qint64 moved = seat.committedChips - committedBefore;
    // A call or an all-in is told, as a raise is, by the bet the seat stands
    // at in this round: what its chips on the table read, blind included.
    std::optional<qint64> standsAt = intent.targetBet;
    // A blind of 10 that calls a bet of 40 moves 30 and stands at 10 + 30 = 40. Other actions keep
    // the intent's target, if it has one.
    if (intent.type == TexasHoldemActionType::call || intent.type == TexasHoldemActionType::allIn)
        standsAt = betBefore + moved;
    recordPlayerAction(seat, intent.type, moved, standsAt);
    // Follows the action's own entry, so the logs read in order: action, new street, settlement.
    recordStreetChange(streetBefore);
    if (_hand->street == TexasHoldemStreet::handComplete)
        settleCurrentHand();
    return *_hand;
}

TexasHoldemHandState TexasHoldemSessionController::foldPlayer(const QString &playerId)
{
    const TexasHoldemHandState &hand = requireHand();
    const int seatIndex = hand.seatOf(playerId);
    // Someone not seated in this hand or already folded is no error, so a repeated fold leaves no
    // second entry.
    if (seatIndex < 0 || hand.seats[std::size_t(seatIndex)].hasFolded)
        return hand;
    TexasHoldemHandState folded = TexasHoldemRules::foldPlayer(hand, playerId);
    // The rules may hand back the same state; then no fold took place and none is recorded.
    if (folded == hand)
        return hand;
    const TexasHoldemStreet streetBefore = hand.street;
    _hand = std::move(folded);
    recordPlayerAction(_hand->seats[std::size_t(seatIndex)], TexasHoldemActionType::fold, 0,
                       std::nullopt);
    recordStreetChange(streetBefore);
    if (_hand->street == TexasHoldemStreet::handComplete)
        settleCurrentHand();
    return *_hand;
}

TexasHoldemTableSnapshot
TexasHoldemSessionController::snapshotFor(const std::optional<QString> &viewerPlayerId) const
{
    const TexasHoldemHandState &hand = requireHand();
    std::optional<TexasHoldemSettlementResult> settlement = _settlement;
    // Computed into a local copy, so stacks, dealer and logs stay as they are until the real
    // settlement. The eliminated players passed below therefore do not yet include anyone who
    // loses their last chips in this showdown.
    if (!settlement && hand.street == TexasHoldemStreet::showdown)
        settlement = TexasHoldemRules::settleHand(hand);
    return TexasHoldemTableSnapshot::fromHostState(_feed, eliminatedPlayerIds(), _handNumber,
                                                   settlement, hand, _tableComplete,
                                                   viewerPlayerId);
}

} // namespace vantrel
