// A round in play: plays, passes, tributes and returns with their checks,
// the turn order, trick ends and the card bookkeeping the fold does.
#include "application/guandan/guandan_session_controller.h"

#include "domain/guandan/guandan_rules.h"

#include <algorithm>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Commands check a move, build an event and hand it to applyLocalEvent, while the fold helpers
// change _table for passes, tributes and returns. The checks never throw: they return an optional
// reason, empty when the move is allowed, and the commands turn a reason into a StateError. Hands
// may be known or unknown on this device, so the code works from the known hand, the public count,
// or neither. Tributes and returns are linked by two maps of pending targets, and the round stays
// in the tribute phase until both are empty.
const QString settledRound = u"Round actions wait until the next round is dealt."_s;
const QString notInHand = u"Selected cards are not in the local hand."_s;

// Deal and score events are left out, so isRoundActionAfterSettlement does not hold them back once
// a round is settled.
bool isRoundAction(GuandanGameEventType type)
{
    return type == GuandanGameEventType::play || type == GuandanGameEventType::pass ||
           type == GuandanGameEventType::tribute || type == GuandanGameEventType::cardReturn;
}

bool isSettled(GuandanGamePhase phase)
{
    return phase == GuandanGamePhase::scoring || phase == GuandanGamePhase::finished;
}

// Each card must match a different card of the hand.
bool handHolds(const QList<GuandanCard> &hand, const QList<GuandanCard> &cards)
{
    // One flag for each hand position: if a card is asked for twice and the hand has one copy, the
    // first request marks it used and the second finds nothing.
    QList<bool> used(hand.size(), false);
    for (const auto &card : cards) {
        bool found = false;
        for (qsizetype i = 0; i < hand.size() && !found; ++i) {
            if (!used[i] && hand[i] == card) {
                used[i] = true;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    // Reached at once for an empty list, so the callers must deal with an empty selection
    // themselves.
    return true;
}

// Two (2) to ten (10) and no joker: the level rank and wild hearts count by
// their natural rank here.
bool canReturnOrdinarily(const GuandanCard &card)
{
    // This compares the enum's numeric values, not rankPower, so the order of the ranks in
    // GuandanRank decides the result.
    return !card.isJoker() && int(card.rank) <= int(GuandanRank::ten);
}

} // namespace

// Commands -----------------------------------------------------------------

template<typename Event>
void GuandanSessionController::exchangeCard(const GuandanCard &card, const QString &playerId,
                                            const std::optional<QString> &receiver)
{
    // Tributes and returns share this path; the event type supplies the kind to check, the id
    // prefix and the reason.
    if (const auto refusal =
            cardExchangeRefusal(Event::eventType, card, playerId, receiver, CheckFor::command))
        throw StateError(*refusal);
    // "tribute" or "return": the kind word and the reason.
    const QString word = Event::defaultReason();
    auto event = newEvent<Event>(word, playerId, playerId);
    event->fromPlayerId = playerId;
    // The refusal check has already turned away a missing receiver, so this dereference depends on
    // that check running first.
    event->toPlayerId = *receiver;
    event->card = card;
    event->reason = word;
    applyLocalEvent(event);
}

void GuandanSessionController::playCardsForPlayer(const QList<GuandanCard> &cards,
                                                  const QString &playerId)
{
    // An empty selection is ignored without an error, even when it is not the player's turn.
    if (cards.isEmpty())
        return;
    std::optional<GuandanCombination> combination;
    // The check also hands back the combination it recognized. It is filled whenever there is no
    // refusal, which is what lets the lines below dereference it.
    if (const auto refusal = playRefusal(playerId, cards, CheckFor::command, &combination))
        throw StateError(*refusal);
    // Worked out before the event is applied, so the player's own count still includes the cards
    // being played.
    const auto next = nextTurnPlayerIdAfter(playerId);
    auto event = newEvent<GuandanPlayEvent>(u"play"_s, playerId, playerId);
    event->playerId = playerId;
    event->cards = cards;
    event->pattern = patternName(combination->type);
    event->primaryRank = fromRulesRank(combination->primaryRank);
    event->nextPlayerId = next;
    applyLocalEvent(event);
}

void GuandanSessionController::playLocalCards(const QList<GuandanCard> &cards)
{
    playCardsForPlayer(cards, requireLocalPlayerId());
}

void GuandanSessionController::passTurnForPlayer(const QString &playerId)
{
    if (const auto refusal = passRefusal(playerId))
        throw StateError(*refusal);
    auto event = newEvent<GuandanPassEvent>(u"pass"_s, playerId, playerId);
    event->playerId = playerId;
    // This is only a proposal: when the pass is the third in a row, applyPassEvent ignores it and
    // looks to the trick leader instead.
    event->nextPlayerId = nextTurnPlayerIdAfter(playerId);
    applyLocalEvent(event);
}

void GuandanSessionController::passLocalTurn()
{
    passTurnForPlayer(requireLocalPlayerId());
}

void GuandanSessionController::tributeCardForPlayer(const GuandanCard &card,
                                                    const QString &playerId,
                                                    const std::optional<QString> &toPlayerId)
{
    // A receiver named by the caller wins over the default. If neither exists, the empty optional
    // travels on and cardExchangeRefusal supplies the reason.
    exchangeCard<GuandanTributeEvent>(card, playerId,
                                      toPlayerId ? toPlayerId : defaultTributeTargetFor(playerId));
}

void GuandanSessionController::tributeLocalCard(const GuandanCard &card)
{
    tributeCardForPlayer(card, requireLocalPlayerId());
}

void GuandanSessionController::returnCardForPlayer(const GuandanCard &card, const QString &playerId,
                                                   const std::optional<QString> &toPlayerId)
{
    std::optional<QString> receiver = toPlayerId;
    // Only a recorded debt can fill in the receiver. Unlike a tribute there is no further
    // fallback, so a player who owes no return must name someone or be refused.
    if (const QString *owed = _table.pendingReturnTargetsByPlayerId.find(playerId);
        !receiver && owed)
        receiver = *owed;
    exchangeCard<GuandanReturnEvent>(card, playerId, receiver);
}

void GuandanSessionController::returnLocalCard(const GuandanCard &card)
{
    returnCardForPlayer(card, requireLocalPlayerId());
}

// Checks shared by the commands and by events from peers --------------------

std::optional<QString> GuandanSessionController::handRefusal(const QString &playerId,
                                                             const QList<GuandanCard> &cards,
                                                             CheckFor check) const
{
    // A known hand settles the question card by card, whichever kind of check is running. Only
    // without one does it matter whether a command or a peer's event is being checked.
    const QList<GuandanCard> *hand = _table.handsByPlayerId.find(playerId);
    if (hand)
        return handHolds(*hand, cards) ? std::nullopt : std::optional(notInHand);
    if (check == CheckFor::command)
        return u"Local hand is not available for this player."_s;
    // Another device's hand is unknown here; its count is public.
    const int *count = _table.handCountsByPlayerId.find(playerId);
    // A count of 3 refuses 4 cards but lets 3 through.
    if (count && *count < cards.size())
        return notInHand;
    // With no hand and a sufficient or missing count, nothing speaks against the cards, so the
    // event is let through.
    return std::nullopt;
}

std::optional<QString>
GuandanSessionController::playRefusal(const QString &playerId, const QList<GuandanCard> &cards,
                                      CheckFor check,
                                      std::optional<GuandanCombination> *recognized) const
{
    // The tests run from phase to turn, hand, pattern and strength, so the first one that fails
    // decides which reason the player sees.
    if (isSettled(_table.phase))
        return settledRound;
    // When no turn is set, any player may act.
    if (_table.currentTurnPlayerId && *_table.currentTurnPlayerId != playerId)
        return u"It is not this player turn."_s;
    if (const auto refusal = handRefusal(playerId, cards, check))
        return refusal;
    const GuandanRuleContext context = ruleContextFor(_table.levelRank);
    const auto combination = GuandanRules::recognize(toRulesCards(cards), context);
    if (!combination)
        return u"Selected cards do not form a supported Guandan play."_s;
    const auto &lead = _table.activeTrickLead;
    // A player whose own play still leads the trick need not beat it; any recognized combination
    // will do.
    if (lead && lead->playerId != playerId) {
        const auto table = GuandanRules::recognize(toRulesCards(lead->cards), context);
        if (table && !GuandanRules::canPlayOver(*combination, *table, context))
            return u"Selected cards cannot beat the current table play."_s;
    }
    // Written only on success, and only if the caller asked for it; after a refusal the caller's
    // optional is unchanged.
    if (recognized)
        *recognized = combination;
    return std::nullopt;
}

std::optional<QString> GuandanSessionController::passRefusal(const QString &playerId) const
{
    if (isSettled(_table.phase))
        return settledRound;
    if (_table.currentTurnPlayerId && *_table.currentTurnPlayerId != playerId)
        return u"It is not this player turn."_s;
    // A pass needs somebody else's play to pass on. With no lead, or with the player's own lead on
    // the table, the player has to play cards instead.
    if (!_table.activeTrickLead)
        return u"Cannot pass before a table play is active."_s;
    if (_table.activeTrickLead->playerId == playerId)
        return u"Trick leader must start the next table play."_s;
    return std::nullopt;
}

std::optional<QString> GuandanSessionController::cardExchangeRefusal(
    GuandanGameEventType kind, const GuandanCard &card, const QString &playerId,
    const std::optional<QString> &toPlayerId, CheckFor check) const
{
    struct Texts
    {
        QString wrongCard, noTarget, teammate;
    };
    static const Texts tribute = {u"Tribute card must be the highest eligible card."_s,
                                  u"No valid tribute target is available."_s,
                                  u"Cannot tribute to a teammate."_s};
    static const Texts giveBack = {u"Return card must be rank 10 or lower when available."_s,
                                   u"No valid return target is available."_s,
                                   u"Cannot return tribute to a teammate."_s};
    // Every kind other than tribute is handled as a return, so callers should pass only those two
    // kinds.
    const bool paying = kind == GuandanGameEventType::tribute;
    const Texts &texts = paying ? tribute : giveBack;
    if (isSettled(_table.phase))
        return settledRound;
    if (const auto refusal = handRefusal(playerId, {card}, check))
        return refusal;
    const bool allowed =
        paying ? isRequiredTributeCard(playerId, card) : isValidReturnCard(playerId, card);
    // Both card checks answer false when the hand is unknown, so their result counts only for a
    // recorded hand. Without this condition, every exchange by a player whose hand is hidden here
    // would be refused.
    if (_table.handsByPlayerId.contains(playerId) && !allowed)
        return texts.wrongCard;
    if (!toPlayerId || toPlayerId->isEmpty() || *toPlayerId == playerId)
        return texts.noTarget;
    // This refuses only when both teams are known and equal; a player whose team cannot be
    // determined passes the test.
    if (knownSameTeam(playerId, *toPlayerId))
        return texts.teammate;
    return std::nullopt;
}

// Turns --------------------------------------------------------------------

QList<GuandanParticipant> GuandanSessionController::turnOrderedPlayers() const
{
    return inSeatOrder(players());
}

// The finished list decides first, then the recorded count, then the known hand. A player with
// none of these is presumed to be still in play, so missing data does not make the turn skip a
// seat.
bool GuandanSessionController::playerCanReceiveTurn(const QString &playerId) const
{
    if (_table.finishedPlayerIds.contains(playerId))
        return false;
    if (const int *count = _table.handCountsByPlayerId.find(playerId))
        return *count >= 1;
    if (const auto *hand = _table.handsByPlayerId.find(playerId))
        return !hand->isEmpty();
    return true;
}

std::optional<QString>
GuandanSessionController::nextTurnPlayerIdAfter(const QString &playerId,
                                                const std::optional<QString> &suggested) const
{
    // A suggested player, such as the one carried by an event, is kept only if that player can
    // still take a turn; otherwise the seats are searched.
    if (suggested && playerCanReceiveTurn(*suggested))
        return suggested;
    const QList<GuandanParticipant> ordered = turnOrderedPlayers();
    if (ordered.isEmpty())
        return std::nullopt;
    // An id that is not seated leaves this at -1, so the first step of the search lands on index
    // 0.
    qsizetype at = -1;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (ordered[i].id == playerId) {
            at = i;
            break;
        }
    }
    // The search goes once round the table and tries the starting player last: with four players
    // and a start at index 2, it tries 3, 0, 1 and then 2.
    for (qsizetype step = 1; step <= ordered.size(); ++step) {
        const QString &candidate = ordered[(at + step) % ordered.size()].id;
        if (playerCanReceiveTurn(candidate))
            return candidate;
    }
    return std::nullopt;
}

void GuandanSessionController::applyPassEvent(const GuandanPassEvent &event)
{
    auto &lead = _table.activeTrickLead;
    // Without a lead there is no trick to end, so the pass just moves the turn on and clears the
    // count.
    if (!lead) {
        _table.consecutivePassCount = 0;
        _table.currentTurnPlayerId = nextTurnPlayerIdAfter(event.playerId, event.nextPlayerId);
        return;
    }
    // A pass by the leader moves the turn but does not count towards ending the trick.
    if (event.playerId != lead->playerId)
        ++_table.consecutivePassCount;
    // The third counted pass ends the trick. The leader opens the next one, or, if already out of
    // cards, the next player after the leader who can still act.
    if (_table.consecutivePassCount >= 3) {
        const QString leader = lead->playerId;
        _table.currentTurnPlayerId =
            playerCanReceiveTurn(leader) ? std::optional(leader) : nextTurnPlayerIdAfter(leader);
        // With the lead gone, the next player may open with any recognized combination, and
        // passRefusal turns down a pass until then.
        lead.reset();
        _table.consecutivePassCount = 0;
        return;
    }
    _table.currentTurnPlayerId = nextTurnPlayerIdAfter(event.playerId, event.nextPlayerId);
}

// Cards moving -------------------------------------------------------------

void GuandanSessionController::removeCardsFromKnownHand(const QString &playerId,
                                                        const QList<GuandanCard> &cards)
{
    // Only the hand is changed here; the public count is left to the caller. An unknown hand stays
    // unknown.
    const QList<GuandanCard> *hand = _table.handsByPlayerId.find(playerId);
    if (!hand || hand->isEmpty() || cards.isEmpty())
        return;
    QList<GuandanCard> rest = *hand;
    for (const auto &card : cards) {
        // Each listed card removes one matching copy, so a hand with two equal cards keeps the
        // other. A card that is not there is skipped.
        const qsizetype at = rest.indexOf(card);
        if (at >= 0)
            rest.removeAt(at);
    }
    _table.handsByPlayerId.insert(playerId, rest);
}

void GuandanSessionController::transferKnownCard(const GuandanCard &card, const QString &from,
                                                 const QString &to)
{
    removeCardsFromKnownHand(from, {card});
    // The receiver's hand grows only if it is already recorded; creating one here would make a
    // hidden hand look like a hand of a single card.
    if (const QList<GuandanCard> *hand = _table.handsByPlayerId.find(to)) {
        QList<GuandanCard> grown = *hand;
        grown.append(card);
        _table.handsByPlayerId.insert(to, grown);
    }
    // Counts change on both sides even when the hands are hidden: 27 and 27 become 26 and 28. An
    // unrecorded count is taken as 0, and the giver's never drops below that.
    _table.handCountsByPlayerId.insert(
        from, std::max(0, _table.handCountsByPlayerId.valueOr(from, {}) - 1));
    _table.handCountsByPlayerId.insert(to, _table.handCountsByPlayerId.valueOr(to, {}) + 1);
}

void GuandanSessionController::rememberFinishedPlayer(const QString &playerId)
{
    // The position in this list is the finishing place, so a repeated report must not add the
    // player again; the first one keeps its place.
    if (!_table.finishedPlayerIds.contains(playerId))
        _table.finishedPlayerIds.append(playerId);
}

void GuandanSessionController::foldTribute(const GuandanTributeEvent &event)
{
    _table.phase = GuandanGamePhase::tribute;
    // Tells a deal without open tributes from one whose plan this event does not match. In the
    // first case the tribute still creates a return debt; in the second the card moves but no
    // return is recorded.
    const bool noneOpen = _table.pendingTributeTargetsByPlayerId.isEmpty();
    if (const QString *owed = _table.pendingTributeTargetsByPlayerId.find(event.fromPlayerId);
        owed && *owed == event.toPlayerId) {
        _table.pendingTributeTargetsByPlayerId.remove(event.fromPlayerId);
        // The debt is turned round: the receiver of the tribute becomes the key, because that
        // player now owes a card to the payer.
        _table.pendingReturnTargetsByPlayerId.insert(event.toPlayerId, event.fromPlayerId);
    } else if (noneOpen) {
        _table.pendingReturnTargetsByPlayerId.insert(event.toPlayerId, event.fromPlayerId);
    }
    transferKnownCard(event.card, event.fromPlayerId, event.toPlayerId);
}

void GuandanSessionController::foldReturn(const GuandanReturnEvent &event)
{
    if (const QString *owed = _table.pendingReturnTargetsByPlayerId.find(event.fromPlayerId);
        owed && *owed == event.toPlayerId) {
        // Only a return to the recorded creditor clears the debt; the card is moved below either
        // way.
        _table.pendingReturnTargetsByPlayerId.remove(event.fromPlayerId);
    }
    transferKnownCard(event.card, event.fromPlayerId, event.toPlayerId);
    // The debt must be cleared before this test. With two tributes in a round, the first return
    // leaves one debt open and the phase stays tribute; the second return starts play.
    _table.phase =
        hasPendingTributeOrReturn() ? GuandanGamePhase::tribute : GuandanGamePhase::playing;
}

bool GuandanSessionController::hasPendingTributeOrReturn() const
{
    return !_table.pendingTributeTargetsByPlayerId.isEmpty() ||
           !_table.pendingReturnTargetsByPlayerId.isEmpty();
}

namespace {

// A filled map wins over the single pair of ids, which is used only when both halves are present;
// half a pair gives no target.
GuandanTextMap tributeTargets(const GuandanTextMap &targets, const std::optional<QString> &from,
                              const std::optional<QString> &to)
{
    if (!targets.isEmpty())
        return targets;
    if (from && to)
        return {{*from, *to}};
    return {};
}

} // namespace

GuandanTextMap GuandanSessionController::tributeTargetsFromDeal(const GuandanDealEvent &deal) const
{
    return tributeTargets(deal.tributeTargetsByPlayerId, deal.tributeFromPlayerId,
                          deal.tributeToPlayerId);
}

GuandanTextMap
GuandanSessionController::tributeTargetsFromSnapshot(const GuandanSnapshotEvent &snapshot) const
{
    return tributeTargets(snapshot.pendingTributeTargetsByPlayerId,
                          snapshot.pendingTributeFromPlayerId, snapshot.pendingTributeToPlayerId);
}

// The fold's refusal tests -------------------------------------------------

bool GuandanSessionController::isSameTeamTributeExchange(const GuandanGameEvent &event) const
{
    if (const auto *tribute = event.as<GuandanTributeEvent>())
        return knownSameTeam(tribute->fromPlayerId, tribute->toPlayerId);
    if (const auto *cardReturn = event.as<GuandanReturnEvent>())
        return knownSameTeam(cardReturn->fromPlayerId, cardReturn->toPlayerId);
    return false;
}

bool GuandanSessionController::isRoundActionAfterSettlement(const GuandanGameEvent &event) const
{
    return isRoundAction(event.type()) && isSettled(_table.phase);
}

// A score that carries no round number is not treated as a duplicate, since there is nothing to
// compare.
bool GuandanSessionController::isDuplicateRoundScore(const GuandanGameEvent &event) const
{
    const auto *score = event.as<GuandanScoreEvent>();
    if (!score)
        return false;
    const auto round = score->roundNumber();
    return round && std::any_of(_table.roundSummaries.begin(), _table.roundSummaries.end(),
                                [&](const auto &summary) { return summary.roundNumber == *round; });
}

// Teams, seats and cards ---------------------------------------------------

std::optional<GuandanParticipant>
GuandanSessionController::participantByPlayerId(const QString &playerId) const
{
    // Seats come from the position in this fixed list, not from the table's records: "player-3" is
    // at index 2 and gets guandanSeats[2]. Any other id gives no participant.
    static const QStringList defaults = {u"player-1"_s, u"player-2"_s, u"player-3"_s,
                                         u"player-4"_s};
    const qsizetype at = defaults.indexOf(playerId);
    if (at < 0)
        return std::nullopt;
    GuandanParticipant participant;
    participant.id = playerId;
    participant.displayName = playerId;
    participant.seat = guandanSeats[size_t(at)];
    return participant;
}

std::optional<QString> GuandanSessionController::teamIdForPlayerId(const QString &playerId) const
{
    // A recorded team comes first, then the team of the recorded seat, and last the seat that the
    // default ids imply.
    const GuandanParticipant *participant = _table.participants.find(playerId);
    if (participant && participant->teamId)
        return participant->teamId;
    std::optional<GuandanSeat> seat = participant ? participant->seat : std::nullopt;
    if (!seat) {
        if (const auto fallback = participantByPlayerId(playerId))
            seat = fallback->seat;
    }
    return seat ? std::optional(teamIdForSeat(*seat)) : std::nullopt;
}

bool GuandanSessionController::knownSameTeam(const QString &a, const QString &b) const
{
    const auto team = teamIdForPlayerId(a);
    // Testing the first team for a value keeps two players of unknown team from comparing as
    // equal.
    return team && team == teamIdForPlayerId(b);
}

// An unknown player counts as 0 cards here, whereas playerCanReceiveTurn presumes such a player
// can still act.
int GuandanSessionController::handCountForPlayer(const QString &playerId) const
{
    if (const int *count = _table.handCountsByPlayerId.find(playerId))
        return *count;
    if (const auto *hand = _table.handsByPlayerId.find(playerId))
        return int(hand->size());
    return 0;
}

// The power comes from the context of the current level rank, so compare values only while that
// level stays the same.
int GuandanSessionController::rankPower(const GuandanCard &card) const
{
    return ruleContextFor(_table.levelRank).rankPower(toRulesRank(card.rank));
}

std::optional<GuandanCard>
GuandanSessionController::highestTributeCard(const QList<GuandanCard> &hand) const
{
    const GuandanRuleContext context = ruleContextFor(_table.levelRank);
    std::optional<GuandanCard> best;
    for (const auto &card : hand) {
        // Wild cards are exempt from tribute, so a hand that is empty or all wild yields no card.
        if (context.isWild(toRulesCard(card)))
            continue;
        if (!best || rankPower(card) > rankPower(*best))
            best = card;
    }
    return best;
}

bool GuandanSessionController::isRequiredTributeCard(const QString &playerId,
                                                     const GuandanCard &card) const
{
    const QList<GuandanCard> hand = _table.handsByPlayerId.valueOr(playerId, {});
    if (hand.isEmpty() || ruleContextFor(_table.levelRank).isWild(toRulesCard(card)))
        return false;
    const auto highest = highestTributeCard(hand);
    // Power is compared rather than the exact card, so any card that ties with the highest may be
    // chosen, whatever its suit. Whether the player holds it is tested earlier, in handRefusal.
    return highest && rankPower(card) == rankPower(*highest);
}

std::optional<QString>
GuandanSessionController::defaultTributeTargetFor(const QString &playerId) const
{
    // The planned target comes first, then the dealer, the player to move and the first other
    // player in turn order. Teams are not looked at here; cardExchangeRefusal does that
    // afterwards.
    if (const QString *target = _table.pendingTributeTargetsByPlayerId.find(playerId))
        return *target;
    if (_table.dealerPlayerId && *_table.dealerPlayerId != playerId)
        return _table.dealerPlayerId;
    if (_table.currentTurnPlayerId && *_table.currentTurnPlayerId != playerId)
        return _table.currentTurnPlayerId;
    for (const auto &player : turnOrderedPlayers()) {
        if (player.id != playerId)
            return player.id;
    }
    return std::nullopt;
}

std::optional<GuandanCard>
GuandanSessionController::lowestCard(const QList<GuandanCard> &hand) const
{
    std::optional<GuandanCard> lowest;
    for (const auto &card : hand) {
        // Wild cards take part here, unlike in highestTributeCard, and the first of several
        // equally low cards is kept.
        if (!lowest || rankPower(card) < rankPower(*lowest))
            lowest = card;
    }
    return lowest;
}

bool GuandanSessionController::isValidReturnCard(const QString &playerId,
                                                 const GuandanCard &card) const
{
    const QList<GuandanCard> hand = _table.handsByPlayerId.valueOr(playerId, {});
    if (hand.isEmpty())
        return false;
    // A single card from two to ten in the hand makes that range compulsory: holding a 9 and a
    // king, the player may return the 9 but not the king.
    if (std::any_of(hand.begin(), hand.end(), canReturnOrdinarily))
        return canReturnOrdinarily(card);
    // Without such a card, only one as weak as the weakest in the hand will do. The dereference
    // relies on the empty hand having been turned away above.
    return rankPower(card) == rankPower(*lowestCard(hand));
}

std::optional<GuandanCard>
GuandanSessionController::preferredReturnCard(const QList<GuandanCard> &hand) const
{
    QList<GuandanCard> ordinary;
    for (const auto &card : hand) {
        if (canReturnOrdinarily(card))
            ordinary.append(card);
    }
    // Eligibility goes by natural rank, but the choice among eligible cards goes by rankPower. The
    // result also satisfies isValidReturnCard for the same hand; an empty hand gives no card.
    return lowestCard(ordinary.isEmpty() ? hand : ordinary);
}

} // namespace vantrel
