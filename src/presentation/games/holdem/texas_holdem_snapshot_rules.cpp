/*
 * Derives from a host's snapshot what a viewer is shown. holdemHandFromSnapshot comes first, and
 * the other functions take the hand state it rebuilds, so the domain rules can judge legal raises
 * and rank hands on it. holdemSnapshotSummary needs the matching snapshot as well, because the
 * settlement and the end of the table are not carried into the state. Nothing is kept between
 * calls.
 */
#include "presentation/games/holdem/texas_holdem_snapshot_rules.h"

#include "domain/holdem/texas_holdem_rules.h"
#include "platform/errors.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QString handTypeName(TexasHoldemHandType type)
{
    // There is no default case, so compilers can warn when a hand type is added. A value outside
    // the enum falls out to the empty text.
    switch (type) {
    case TexasHoldemHandType::highCard:
        return u"High card"_s;
    case TexasHoldemHandType::onePair:
        return u"One pair"_s;
    case TexasHoldemHandType::twoPair:
        return u"Two pair"_s;
    case TexasHoldemHandType::threeOfAKind:
        return u"Three of a kind"_s;
    case TexasHoldemHandType::straight:
        return u"Straight"_s;
    case TexasHoldemHandType::flush:
        return u"Flush"_s;
    case TexasHoldemHandType::fullHouse:
        return u"Full house"_s;
    case TexasHoldemHandType::fourOfAKind:
        return u"Four of a kind"_s;
    case TexasHoldemHandType::straightFlush:
        return u"Straight flush"_s;
    case TexasHoldemHandType::royalFlush:
        return u"Royal flush"_s;
    }
    return {};
}

} // namespace

TexasHoldemHandState holdemHandFromSnapshot(const TexasHoldemTableSnapshot &snapshot)
{
    TexasHoldemHandState state;
    for (const TexasHoldemSeatSnapshot &seat : snapshot.seats) {
        TexasHoldemSeatState rebuilt;
        rebuilt.player = {seat.playerId, seat.name, int(seat.seatIndex)};
        rebuilt.stack = seat.stack;
        rebuilt.holeCards = seat.holeCards;
        rebuilt.currentBet = seat.currentBet;
        rebuilt.committedChips = seat.committedChips;
        rebuilt.hasFolded = seat.hasFolded;
        rebuilt.isAllIn = seat.isAllIn;
        rebuilt.hasActed = seat.hasActed;
        state.seats.push_back(std::move(rebuilt));
    }
    if (snapshot.currentTurnPlayerId) {
        // A turn player who has no seat in the snapshot leaves the turn index at its default.
        const int seat = state.seatOf(*snapshot.currentTurnPlayerId);
        if (seat >= 0)
            state.currentTurnIndex = seat;
    }
    state.communityCards = snapshot.communityCards;
    state.dealerIndex = int(snapshot.dealerIndex);
    state.smallBlind = snapshot.smallBlind;
    state.bigBlind = snapshot.bigBlind;
    state.currentBet = snapshot.currentBet;
    state.minRaise = snapshot.minRaise;
    state.street = snapshot.street;
    return state;
}

std::optional<TexasHoldemShowdownResult>
holdemShowdownFromSnapshotState(const TexasHoldemHandState &state)
{
    if (state.communityCards.size() < 5)
        return std::nullopt;
    // Folded seats may keep their cards hidden, but a single live seat with unknown cards makes
    // the ranking impossible.
    for (const auto &seat : state.seats) {
        if (!seat.hasFolded && seat.holeCards.size() != 2)
            return std::nullopt;
    }
    // A refusal by the rules becomes an empty result, so the summary goes without a hand name
    // instead of failing.
    try {
        return TexasHoldemRules::showdown(state);
    } catch (const StateError &) {
    } catch (const ArgumentError &) {
    }
    return std::nullopt;
}

// An unknown player's negative position is raised to 0. The result is therefore no proof of a
// seat, and with no seats at all it is not a valid index.
int holdemViewerSeat(const TexasHoldemHandState &state, const QString &localPlayerId)
{
    return std::max(0, state.seatOf(localPlayerId));
}

bool holdemIsViewerTurn(const TexasHoldemHandState &state, const QString &localPlayerId)
{
    const int seat = state.seatOf(localPlayerId);
    return seat >= 0 && state.currentTurnIndex == seat;
}

std::optional<HoldemRaiseBounds> holdemSnapshotRaiseBounds(const TexasHoldemHandState &state,
                                                           const QString &localPlayerId)
{
    if (!holdemIsViewerTurn(state, localPlayerId) ||
        !TexasHoldemRules::isLegal(state, TexasHoldemActionType::raise))
        return std::nullopt;
    const auto &seat = state.seats.at(std::size_t(state.seatOf(localPlayerId)));
    // Both ends are total bets, not chips to add. With a current bet of 100, a minimum raise of 50
    // and a viewer who has bet 20 and holds 500, the range is 150 to 520. With only 100 left the
    // highest is 120, below 150, and there is no range.
    const HoldemRaiseBounds bounds{state.currentBet + state.minRaise, seat.currentBet + seat.stack};
    if (bounds.highest < bounds.lowest)
        return std::nullopt;
    return bounds;
}

qint64 holdemSnapshotRaiseTarget(const TexasHoldemHandState &state, const QString &localPlayerId,
                                 std::optional<qint64> selected)
{
    // Without a range the plain minimum, 150 for a bet of 100 and a raise of 50, is still returned
    // as a number to show. It does not mean that a raise is possible.
    const auto bounds = holdemSnapshotRaiseBounds(state, localPlayerId);
    if (!bounds)
        return state.currentBet + state.minRaise;
    return holdemSnapRaiseTarget(selected.value_or(bounds->lowest), *bounds, state.bigBlind);
}

HoldemSettlementSummary holdemSnapshotSummary(const TexasHoldemTableSnapshot &snapshot,
                                              const TexasHoldemHandState &state,
                                              const QString &localPlayerId)
{
    HoldemSettlementSummary summary;
    // A missing settlement is read as an empty one, which leads to "Hand complete" and "Winner
    // pending" below.
    const TexasHoldemSnapshotSettlement settlement =
        snapshot.settlement.value_or(TexasHoldemSnapshotSettlement{});
    // The conditional yields a temporary whose life the reference extends, so an empty seat list
    // gives a default seat and at() is not reached.
    const auto &viewer = state.seats.empty()
                             ? TexasHoldemSeatState{}
                             : state.seats.at(std::size_t(holdemViewerSeat(state, localPlayerId)));
    const qint64 won = settlement.winningsByPlayerId.valueOr(viewer.player.id, 0);
    summary.label = won >= 1 ? u"You win "_s + QString::number(won) : u"Hand complete"_s;
    QStringList winners;
    std::optional<int> firstWinner;
    // Winners are listed in seat order, not in the settlement's: two winners of 120 read "Ann +120
    // / Ben +120". The first of them also supplies the hand name and the highlighted cards.
    for (int i = 0; i < int(state.seats.size()); ++i) {
        const auto &seat = state.seats.at(std::size_t(i));
        if (!settlement.winnerPlayerIds.contains(seat.player.id))
            continue;
        if (!firstWinner)
            firstWinner = i;
        winners << seat.player.name + u" +"_s +
                       QString::number(settlement.winningsByPlayerId.valueOr(seat.player.id, 0));
    }
    summary.winnerLine = winners.isEmpty() ? u"Winner pending"_s : winners.join(u" / "_s);
    std::optional<TexasHoldemHandEvaluation> evaluation;
    if (firstWinner) {
        if (const auto showdown = holdemShowdownFromSnapshotState(state)) {
            const auto &winner = state.seats.at(std::size_t(*firstWinner));
            evaluation = showdown->evaluations.value(winner.player.id);
        }
    }
    // The end of the table outranks the hand name. A hand won with three board cards has no
    // evaluation and shows the waiting text.
    if (snapshot.tableComplete)
        summary.handLine = u"Table complete"_s;
    else if (!evaluation)
        summary.handLine = u"Waiting for host to start next hand"_s;
    else
        summary.handLine = u"Winning hand: "_s + handTypeName(evaluation->type);
    if (firstWinner && evaluation) {
        const auto &winner = state.seats.at(std::size_t(*firstWinner));
        HoldemWinningCards cards;
        cards.playerId = winner.player.id;
        // Splits the winning five by where each card lies. When the board alone makes the best
        // hand, the hole cards stay empty and all five are board cards.
        const auto inFive = [&](const TexasHoldemCard &card) {
            return std::find(evaluation->cards.begin(), evaluation->cards.end(), card) !=
                   evaluation->cards.end();
        };
        std::copy_if(winner.holeCards.begin(), winner.holeCards.end(),
                     std::back_inserter(cards.holeCards), inFive);
        std::copy_if(state.communityCards.begin(), state.communityCards.end(),
                     std::back_inserter(cards.boardCards), inFive);
        summary.winningCards = cards;
    }
    return summary;
}

} // namespace vantrel
