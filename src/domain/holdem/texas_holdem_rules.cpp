/*
 * Plays one hand from the shuffle to the payout, changing a copy of the hand state and returning
 * it. startHand deals and posts the blinds; applyAction then checks an action against
 * legalActions, moves the chips and hands over to advanceAfterAction, which ends the hand, passes
 * the turn or opens the next street. settleHand cuts the committed chips into pots and pays them
 * once the hand is at showdown or has one live player. Each seat carries two running amounts:
 * currentBet, cleared when betting opens on a new street, and committedChips, which grows through
 * the whole hand and feeds the pots.
 */
#include "domain/holdem/texas_holdem_rules.h"

#include "platform/errors.h"

#include <algorithm>
#include <set>

namespace vantrel {

namespace {

using Seats = std::vector<TexasHoldemSeatState>;
using Street = TexasHoldemStreet;
using ActionType = TexasHoldemActionType;

// With two seats the dealer posts the small blind and the other seat the big one; otherwise the
// two seats after the dealer post them, wrapping round the list. Four seats with dealer 3 give
// small blind 0 and big blind 1.
int smallBlindIndex(int n, int dealer)
{
    return n == 2 ? dealer : (dealer + 1) % n;
}
int bigBlindIndex(int n, int dealer)
{
    return n == 2 ? (dealer + 1) % n : (dealer + 2) % n;
}

// Tries `start` itself first and goes round the list once, so callers pass the seat after the one
// they are leaving. Empty when no seat can act.
std::optional<int> nextActorIndex(const Seats &seats, int start)
{
    const int n = int(seats.size());
    for (int i = 0; i < n; ++i) {
        const int index = (start + i) % n;
        if (seats[std::size_t(index)].canAct())
            return index;
    }
    return std::nullopt;
}

// Bets and blinds all move through here, which keeps stack, currentBet and committedChips in step.
// Blinds pass markActed as false: posting is no decision, so the big blind still gets its turn
// when everyone just calls.
void commitChips(TexasHoldemSeatState &seat, qint64 amount, bool markActed)
{
    if (amount < 0 || amount > seat.stack)
        throw ArgumentError(QStringLiteral("Cannot commit %1 chips.").arg(amount));
    // Compared before the stack shrinks; afterwards, 50 out of 100 would look like the whole
    // stack.
    seat.isAllIn = amount == seat.stack;
    seat.stack -= amount;
    seat.currentBet += amount;
    seat.committedChips += amount;
    if (markActed)
        seat.hasActed = true;
}

// A full raise reopens the betting, so every other seat that can act owes a new decision. The
// raiser keeps the hasActed set by commitChips, or the turn would come back to it even after
// everyone called.
void resetActionAfterRaise(Seats &seats, int raiser)
{
    for (int i = 0; i < int(seats.size()); ++i) {
        if (i != raiser && seats[std::size_t(i)].canAct())
            seats[std::size_t(i)].hasActed = false;
    }
}

// The front of the deck is its top card. The deck must not be empty here.
void burnCard(TexasHoldemHandState &state)
{
    state.deck.erase(state.deck.begin());
}

// One card is burned per call, not per card dealt: a flop takes four cards off the deck, the turn
// and the river two each.
void dealToBoard(TexasHoldemHandState &state, int count)
{
    burnCard(state);
    for (int i = 0; i < count; ++i) {
        state.communityCards.push_back(state.deck.front());
        state.deck.erase(state.deck.begin());
    }
}

// Deals what the board still lacks with the same burns as street-by-street play, so the final
// board does not depend on when the betting stopped. An empty board takes 4 + 2 + 2 = 8 cards, a
// full one none.
TexasHoldemHandState revealToShowdown(TexasHoldemHandState state)
{
    if (state.communityCards.empty())
        dealToBoard(state, 3);
    while (state.communityCards.size() < 5)
        dealToBoard(state, 1);
    state.street = Street::showdown;
    state.currentTurnIndex.reset();
    state.currentBet = 0;
    state.minRaise = state.bigBlind;
    return state;
}

int countWhere(const Seats &seats, bool (*predicate)(const TexasHoldemSeatState &))
{
    return int(std::count_if(seats.begin(), seats.end(), predicate));
}

TexasHoldemHandState advanceStreet(TexasHoldemHandState state)
{
    // With at most one seat able to act there is nobody left to bet against, so the remaining
    // streets are dealt without any turns.
    if (countWhere(state.seats, [](const TexasHoldemSeatState &s) { return s.canAct(); }) <= 1)
        return revealToShowdown(std::move(state));
    for (TexasHoldemSeatState &seat : state.seats) {
        seat.currentBet = 0;
        // Seats that cannot act count as done; each of the others must act at least once on the
        // new street, even if only to check.
        seat.hasActed = !seat.canAct();
    }
    switch (state.street) {
    case Street::preflop:
        dealToBoard(state, 3);
        state.street = Street::flop;
        break;
    case Street::flop:
        dealToBoard(state, 1);
        state.street = Street::turn;
        break;
    case Street::turn:
        dealToBoard(state, 1);
        state.street = Street::river;
        break;
    // After the river the board is already full, so nothing is dealt.
    default:
        state.street = Street::showdown;
        break;
    }
    // From the flop on, the first able seat after the dealer opens. With two seats that is the big
    // blind, the reverse of preflop.
    if (state.street == Street::showdown)
        state.currentTurnIndex.reset();
    else
        state.currentTurnIndex =
            nextActorIndex(state.seats, (state.dealerIndex + 1) % int(state.seats.size()));
    state.currentBet = 0;
    state.minRaise = state.bigBlind;
    return state;
}

TexasHoldemHandState advanceAfterAction(TexasHoldemHandState state, int actor)
{
    // Tested before anything else, so that a hand won by folds ends without dealing another card.
    if (countWhere(state.seats, [](const TexasHoldemSeatState &s) { return !s.hasFolded; }) == 1) {
        state.street = Street::handComplete;
        state.currentTurnIndex.reset();
        return state;
    }
    // A seat owes a decision if it has not acted since the street began or the last full raise, or
    // if its bet differs from the table's. The second test catches a short all-in, which lifts
    // currentBet without clearing hasActed.
    const bool someoneMustAct =
        std::any_of(state.seats.begin(), state.seats.end(), [&](const TexasHoldemSeatState &s) {
            return s.canAct() && (!s.hasActed || s.currentBet != state.currentBet);
        });
    if (!someoneMustAct)
        return advanceStreet(std::move(state));
    state.currentTurnIndex = nextActorIndex(state.seats, (actor + 1) % int(state.seats.size()));
    return state;
}

// Ids must be unique because seatOf and the payout maps look players up by id, and seat indexes
// because they decide who gets the odd chips.
void validatePlayers(const std::vector<TexasHoldemPlayer> &players)
{
    if (players.size() < 2 || players.size() > 10)
        throw ArgumentError(QStringLiteral("Texas Holdem supports 2 to 10 players."));
    std::set<QString> ids;
    std::set<int> seatIndexes;
    for (const TexasHoldemPlayer &player : players) {
        if (!ids.insert(player.id).second)
            throw ArgumentError(QStringLiteral("Player ids must be unique."));
    }
    for (const TexasHoldemPlayer &player : players) {
        if (!seatIndexes.insert(player.seatIndex).second)
            throw ArgumentError(QStringLiteral("Seat indexes must be unique."));
    }
}

struct PotsAndReturns
{
    std::vector<TexasHoldemPot> pots;
    InsertionOrderedMap<qint64> returned;
};

// Cuts the contributions into layers at each distinct amount; everyone who put in at least that
// amount pays the layer's height. Live 50, live 100 and folded 100 give levels 50 and 100: a pot
// of 3 * 50 = 150 for both live players, then one of 2 * 50 = 100 for the second alone. Live 60
// against folded 100 gives a pot of 120 and returns 40 to the folded player.
PotsAndReturns buildPotsAndReturns(const std::vector<TexasHoldemContribution> &contributions)
{
    std::vector<TexasHoldemContribution> kept;
    for (const auto &contribution : contributions) {
        // A contribution of nothing would otherwise form a level of its own, with a pot of 0
        // chips.
        if (contribution.amount > 0)
            kept.push_back(contribution);
    }
    std::vector<qint64> levels;
    for (const auto &contribution : kept)
        levels.push_back(contribution.amount);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());

    PotsAndReturns out;
    qint64 previous = 0;
    for (const qint64 level : levels) {
        TexasHoldemPot pot;
        std::vector<QString> contributors;
        for (const auto &contribution : kept) {
            if (contribution.amount < level)
                continue;
            contributors.push_back(contribution.playerId);
            if (!contribution.folded)
                pot.eligiblePlayerIds.append(contribution.playerId);
        }
        pot.amount = qint64(contributors.size()) * (level - previous);
        if (!pot.eligiblePlayerIds.isEmpty()) {
            out.pots.push_back(std::move(pot));
        } else {
            // Nobody still in the hand reached this level: each contributor
            // takes its own part of it back, so no chip leaves the table.
            for (const QString &id : contributors)
                out.returned.insert(id, out.returned.valueOr(id, 0) + level - previous);
        }
        previous = level;
    }
    return out;
}

// Folded seats are included: their chips still count towards the pots, though the seats can no
// longer win them.
std::vector<TexasHoldemContribution> contributionsOf(const TexasHoldemHandState &state)
{
    std::vector<TexasHoldemContribution> contributions;
    for (const TexasHoldemSeatState &seat : state.seats)
        contributions.push_back({seat.player.id, seat.committedChips, seat.hasFolded});
    return contributions;
}

} // namespace

// Counts the chips of folded seats too, and those that settleHand will hand back.
qint64 TexasHoldemHandState::potTotal() const
{
    qint64 total = 0;
    for (const TexasHoldemSeatState &seat : seats)
        total += seat.committedChips;
    return total;
}

std::vector<TexasHoldemPot> TexasHoldemHandState::pots() const
{
    return TexasHoldemRules::buildPots(contributionsOf(*this));
}

// Takes a position in `seats`, which must be in range. The result is not capped at the seat's
// stack; applyAction does that when a short stack calls.
qint64 TexasHoldemHandState::callAmountFor(int seatIndex) const
{
    return std::max<qint64>(0, currentBet - seats[std::size_t(seatIndex)].currentBet);
}

// Gives the position in `seats`, not the player's seatIndex, or -1 for an unknown id.
int TexasHoldemHandState::seatOf(const QString &playerId) const
{
    for (int i = 0; i < int(seats.size()); ++i) {
        if (seats[std::size_t(i)].player.id == playerId)
            return i;
    }
    return -1;
}

TexasHoldemHandState TexasHoldemRules::startHand(const std::vector<TexasHoldemPlayer> &players,
                                                 int dealerIndex, qint64 smallBlind,
                                                 qint64 bigBlind,
                                                 const QHash<QString, qint64> &stacks,
                                                 std::optional<qint64> seed)
{
    if (smallBlind < 1 || smallBlind >= bigBlind)
        throw ArgumentError(
            QStringLiteral("Blinds must be positive and big blind must be higher."));
    validatePlayers(players);
    const int n = int(players.size());
    if (dealerIndex < 0 || dealerIndex >= n)
        throw ArgumentError(QStringLiteral("Dealer index is outside the player list."));

    const TexasHoldemCards deck = texas_holdem_shuffle::shuffledDeck({}, seed);
    TexasHoldemHandState state;
    // Built from the whole deck before any card is dealt, so the proof covers hole cards, board
    // and unused cards alike.
    state.shuffleProof = TexasHoldemShuffleProof::fromDeck(
        deck, seed ? std::optional<QString>(QStringLiteral("seed:") + QString::number(*seed))
                   : std::nullopt);
    for (int i = 0; i < n; ++i) {
        const TexasHoldemPlayer &player = players[std::size_t(i)];
        const auto stack = stacks.constFind(player.id);
        if (stack == stacks.constEnd() || *stack < 1)
            throw ArgumentError(QStringLiteral("Every player must have a positive stack."));
        TexasHoldemSeatState seat;
        seat.player = player;
        seat.stack = *stack;
        // One card each round the list, then a second. With three seats, seat 0 gets cards 0 and
        // 3, and the deck kept for the board starts at card 6.
        seat.holeCards = {deck[std::size_t(i)], deck[std::size_t(n + i)]};
        state.seats.push_back(std::move(seat));
    }
    state.deck.assign(deck.begin() + 2 * n, deck.end());
    state.dealerIndex = dealerIndex;
    state.smallBlind = smallBlind;
    state.bigBlind = bigBlind;

    TexasHoldemSeatState &small = state.seats[std::size_t(smallBlindIndex(n, dealerIndex))];
    // A stack shorter than its blind posts what it has and is all-in; commitChips would throw on
    // the full blind.
    commitChips(small, std::min(smallBlind, small.stack), false);
    const int big = bigBlindIndex(n, dealerIndex);
    TexasHoldemSeatState &bigSeat = state.seats[std::size_t(big)];
    commitChips(bigSeat, std::min(bigBlind, bigSeat.stack), false);

    for (const TexasHoldemSeatState &seat : state.seats)
        state.currentBet = std::max(state.currentBet, seat.currentBet);
    state.minRaise = bigBlind;
    state.street = Street::preflop;
    // The seat after the big blind opens, which with two seats is the dealer. When the blinds
    // leave nobody able to act, the hand goes straight to showdown.
    state.currentTurnIndex = nextActorIndex(state.seats, (big + 1) % n);
    if (!state.currentTurnIndex)
        return revealToShowdown(std::move(state));
    return state;
}

std::vector<TexasHoldemActionType> TexasHoldemRules::legalActions(const TexasHoldemHandState &state)
{
    if (!state.currentTurnIndex || state.street == Street::handComplete)
        return {};
    const int index = *state.currentTurnIndex;
    const TexasHoldemSeatState &seat = state.seats[std::size_t(index)];
    if (!seat.canAct())
        return {};
    const qint64 call = state.callAmountFor(index);
    std::vector<TexasHoldemActionType> actions{ActionType::fold};
    if (call == 0)
        actions.push_back(ActionType::check);
    else
        actions.push_back(ActionType::call);
    // A raise needs a seat that has not acted since the last full raise, and chips for the full
    // minimum. At a bet of 20 with minRaise 20, a seat with 10 in and 25 behind reaches 35, short
    // of 40, so it may go all-in but not raise.
    if (seat.stack > call && !seat.hasActed &&
        seat.stack + seat.currentBet >= state.currentBet + state.minRaise)
        actions.push_back(ActionType::raise);
    actions.push_back(ActionType::allIn);
    return actions;
}

// Looks at the kind of action only; applyAction checks the size of a raise itself.
bool TexasHoldemRules::isLegal(const TexasHoldemHandState &state, TexasHoldemActionType type)
{
    const auto actions = legalActions(state);
    return std::find(actions.begin(), actions.end(), type) != actions.end();
}

TexasHoldemHandState TexasHoldemRules::applyAction(const TexasHoldemHandState &state,
                                                   const TexasHoldemAction &action)
{
    if (!state.currentTurnIndex)
        throw StateError(QStringLiteral("No player is currently acting."));
    if (!isLegal(state, action.type))
        throw StateError(QStringLiteral("Action ") + toName(action.type) +
                         QStringLiteral(" is not legal now."));
    const int actor = *state.currentTurnIndex;
    // Changes go to the copy, so `state` keeps the bet and minimum raise from before the action
    // for the comparisons below.
    TexasHoldemHandState next = state;
    TexasHoldemSeatState &seat = next.seats[std::size_t(actor)];
    switch (action.type) {
    case ActionType::fold:
        seat.hasFolded = true;
        seat.hasActed = true;
        break;
    case ActionType::check:
        if (state.callAmountFor(actor) != 0)
            throw StateError(QStringLiteral("Cannot check while facing a bet."));
        seat.hasActed = true;
        break;
    case ActionType::call:
        // A stack smaller than the call goes in whole, a call for less that leaves the seat
        // all-in.
        commitChips(seat, std::min(seat.stack, state.callAmountFor(actor)), true);
        break;
    case ActionType::raise: {
        if (!action.targetBet)
            throw ArgumentError(QStringLiteral("Raise requires a targetBet."));
        // The target is the seat's total bet on this street, not the chips added. From a bet of
        // 20, a target of 60 costs a seat with 10 already in 50 chips and sets minRaise to 40, so
        // the next raise must reach 100.
        const qint64 target = *action.targetBet;
        if (target <= state.currentBet)
            throw ArgumentError(QStringLiteral("Raise target must exceed current bet."));
        if (target - state.currentBet < state.minRaise)
            throw ArgumentError(QStringLiteral("Raise must be at least the minimum raise."));
        if (target - seat.currentBet > seat.stack)
            throw ArgumentError(QStringLiteral("Raise target exceeds player stack."));
        commitChips(seat, target - seat.currentBet, true);
        resetActionAfterRaise(next.seats, actor);
        next.minRaise = target - state.currentBet;
        next.currentBet = target;
        break;
    }
    case ActionType::allIn: {
        const qint64 bet = seat.currentBet + seat.stack;
        commitChips(seat, seat.stack, true);
        // An all-in at or below the current bet is just a call. Above it, only a full raise
        // reopens the betting: at a bet of 20 with minRaise 20, an all-in to 30 makes the others
        // match 30 but leaves hasActed and minRaise alone, so seats that had already acted are not
        // offered a raise.
        if (bet > state.currentBet) {
            const qint64 raise = bet - state.currentBet;
            if (raise >= state.minRaise) {
                resetActionAfterRaise(next.seats, actor);
                next.minRaise = raise;
            }
            next.currentBet = bet;
        }
        break;
    }
    }
    return advanceAfterAction(std::move(next), actor);
}

TexasHoldemHandState TexasHoldemRules::foldPlayer(const TexasHoldemHandState &state,
                                                  const QString &playerId)
{
    // Once the hand is at showdown or over, a fold changes nothing and the player keeps its claim
    // on the pots.
    if (state.street == Street::showdown || state.street == Street::handComplete)
        return state;
    const int index = state.seatOf(playerId);
    if (index < 0)
        throw StateError(QStringLiteral("Unknown Texas Holdem player ") + playerId + u'.');
    // In turn, it is an ordinary fold, and applyAction then moves the turn or the street on.
    if (state.currentTurnIndex == index)
        return applyAction(state, {ActionType::fold, std::nullopt});
    if (state.seats[std::size_t(index)].hasFolded)
        return state;
    // Out of turn, the seat to act keeps its turn. Only the end of the hand is checked here; a
    // change of street waits for that seat's action.
    TexasHoldemHandState next = state;
    next.seats[std::size_t(index)].hasFolded = true;
    next.seats[std::size_t(index)].hasActed = true;
    if (countWhere(next.seats, [](const TexasHoldemSeatState &s) { return !s.hasFolded; }) <= 1) {
        next.street = Street::handComplete;
        next.currentTurnIndex.reset();
    }
    return next;
}

TexasHoldemHandEvaluation TexasHoldemRules::evaluate(const TexasHoldemCards &cards)
{
    return texas_holdem_evaluator::evaluate(cards);
}

std::vector<TexasHoldemPot>
TexasHoldemRules::buildPots(const std::vector<TexasHoldemContribution> &contributions)
{
    return buildPotsAndReturns(contributions).pots;
}

// Evaluates each live seat's two hole cards together with the five on the board. winnerIds
// compares all live hands at once and ignores side pots, so settleHand works out the winners of
// each pot separately.
TexasHoldemShowdownResult TexasHoldemRules::showdown(const TexasHoldemHandState &state)
{
    if (state.communityCards.size() < 5)
        throw StateError(QStringLiteral("Showdown requires all five community cards."));
    TexasHoldemShowdownResult result;
    // Points into result.evaluations, so the map is filled completely before the comparison
    // starts.
    const TexasHoldemHandEvaluation *best = nullptr;
    for (const TexasHoldemSeatState &seat : state.seats) {
        if (seat.hasFolded)
            continue;
        TexasHoldemCards cards = seat.holeCards;
        cards.insert(cards.end(), state.communityCards.begin(), state.communityCards.end());
        result.evaluations.insert(seat.player.id, evaluate(cards));
    }
    if (result.evaluations.isEmpty())
        throw StateError(QStringLiteral("No live players at showdown."));
    for (const auto &[id, evaluation] : result.evaluations) {
        if (!best || evaluation.compareTo(*best) > 0)
            best = &evaluation;
    }
    for (const auto &[id, evaluation] : result.evaluations) {
        if (evaluation.compareTo(*best) == 0)
            result.winnerIds.append(id);
    }
    return result;
}

// The pots and the returned chips together equal what the seats committed, so the final stacks add
// up to the stacks the hand began with.
TexasHoldemSettlementResult TexasHoldemRules::settleHand(const TexasHoldemHandState &state)
{
    QStringList live;
    for (const TexasHoldemSeatState &seat : state.seats) {
        if (!seat.hasFolded)
            live.append(seat.player.id);
    }
    if (live.isEmpty())
        throw StateError(QStringLiteral("Cannot settle a hand with no live players."));
    TexasHoldemSettlementResult result;
    if (state.street == Street::showdown)
        result.showdown = showdown(state);
    else if (live.size() != 1)
        throw StateError(QStringLiteral("Settlement requires showdown or one live player."));

    // Gives every seat an entry, in seat order, before any pot is paid.
    for (const TexasHoldemSeatState &seat : state.seats)
        result.winnings.insert(seat.player.id, 0);
    const PotsAndReturns pots = buildPotsAndReturns(contributionsOf(state));
    for (const TexasHoldemPot &pot : pots.pots) {
        std::vector<const TexasHoldemSeatState *> winners;
        if (result.showdown) {
            // The best hand is sought among this pot's eligible players only. An all-in player
            // with the best hand overall may win the main pot while a weaker hand takes a side pot
            // it had no part in.
            const TexasHoldemHandEvaluation *best = nullptr;
            for (const QString &id : pot.eligiblePlayerIds) {
                const TexasHoldemHandEvaluation *evaluation = result.showdown->evaluations.find(id);
                if (evaluation && (!best || evaluation->compareTo(*best) > 0))
                    best = evaluation;
            }
            for (const QString &id : pot.eligiblePlayerIds) {
                const TexasHoldemHandEvaluation *evaluation = result.showdown->evaluations.find(id);
                if (evaluation && best && evaluation->compareTo(*best) == 0)
                    winners.push_back(&state.seats[std::size_t(state.seatOf(id))]);
            }
        } else {
            for (const TexasHoldemSeatState &seat : state.seats) {
                if (!seat.hasFolded && pot.eligiblePlayerIds.contains(seat.player.id))
                    winners.push_back(&seat);
            }
        }
        if (winners.empty())
            throw StateError(QStringLiteral("Cannot settle a pot with no eligible winners."));
        // Sorted by the player's seatIndex, which need not follow the list order, because the loop
        // below gives the odd chips to the first winners.
        std::stable_sort(winners.begin(), winners.end(), [](const auto *a, const auto *b) {
            return a->player.seatIndex < b->player.seatIndex;
        });
        const qint64 count = qint64(winners.size());
        // A pot of 101 for two winners gives a share of 50 and 1 odd chip, so the lower seat gets
        // 51 and the other 50.
        const qint64 share = pot.amount / count;
        const qint64 odd = pot.amount % count;
        TexasHoldemPotAward award;
        for (qint64 i = 0; i < count; ++i) {
            const QString &id = winners[std::size_t(i)]->player.id;
            const qint64 amount = share + (i < odd ? 1 : 0);
            award.shares.insert(id, amount);
            result.winnings.insert(id, result.winnings.valueOr(id, 0) + amount);
        }
        result.potAwards.push_back(std::move(award));
    }
    result.returnedChips = pots.returned;
    for (const TexasHoldemSeatState &seat : state.seats) {
        const QString &id = seat.player.id;
        // seat.stack is already without the committed chips, so winnings and returns are added to
        // it in full.
        result.finalStacks.insert(id, seat.stack + result.winnings.valueOr(id, 0) +
                                          pots.returned.valueOr(id, 0));
    }
    return result;
}

InsertionOrderedMap<qint64> TexasHoldemRules::returnedChips(const TexasHoldemHandState &state)
{
    return buildPotsAndReturns(contributionsOf(state)).returned;
}

// Finds the largest contribution and the runner-up in one pass. With 40, 100 and 60 the top ends
// at 100 and second at 60, so 40 chips were not matched. These chips are also part of a pot, and
// settleHand counts them in winnings.
std::optional<std::pair<QString, qint64>>
TexasHoldemRules::uncalledBet(const TexasHoldemHandState &state)
{
    const TexasHoldemSeatState *top = nullptr;
    qint64 second = 0;
    for (const TexasHoldemSeatState &seat : state.seats) {
        if (!top || seat.committedChips > top->committedChips) {
            if (top)
                second = std::max(second, top->committedChips);
            top = &seat;
        } else {
            // A seat that ties the top lands here and makes second equal to it, which leaves
            // nothing uncalled.
            second = std::max(second, seat.committedChips);
        }
    }
    if (!top || top->hasFolded || top->committedChips <= second)
        return std::nullopt;
    return std::pair{top->player.id, top->committedChips - second};
}

TexasHoldemCards
TexasHoldemRules::shuffledDeckForEntropy(const TexasHoldemEntropyContributions &contributions)
{
    return texas_holdem_shuffle::shuffledDeckForEntropy(contributions);
}

} // namespace vantrel
