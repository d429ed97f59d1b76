/*
 * Turns a Hold'em hand state, a table snapshot and the action feed into the amounts, card marks
 * and texts a table shows. A snapshot becomes a hand state through holdemStateFromSnapshot; an
 * award is then worked out from that state, and the shown stacks and pot follow from the award.
 * The awards and both result summaries pass their winnings through holdemWonChips, so a bet nobody
 * called is not counted as won. The functions keep no state between calls, and
 * holdemNameSeatsForViewer alone changes its arguments. It has to run before any names or lines
 * are built, because those take the name "You" to mean the viewer.
 */
#include "presentation/games/holdem/holdem_table_model.h"

#include "domain/holdem/texas_holdem_rules.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Matches by the card's own equality, so it does not matter where in the hand the card stands.
bool containsCard(const TexasHoldemCards &cards, const TexasHoldemCard &card)
{
    return std::find(cards.begin(), cards.end(), card) != cards.end();
}

// Splits what each player is paid into chips won and chips returned. With winnings of 160 for a
// player whose uncalled bet was 40, holdemWonChips leaves 120 as won and the difference of 40 goes
// to `returned`.
std::optional<HoldemTableAward> awardFrom(const QString &prefix, const TexasHoldemHandState &state,
                                          const InsertionOrderedMap<qint64> &winnings)
{
    HoldemTableAward award;
    QStringList parts;
    const InsertionOrderedMap<qint64> won = holdemWonChips(state, winnings);
    for (const auto &[playerId, amount] : won) {
        // A player whose whole payment was an uncalled bet is left at 0 here and must not appear
        // as a winner, neither in the award nor in its id.
        if (amount <= 0)
            continue;
        award.winnings.insert(playerId, amount);
        parts.append(playerId + u':' + QString::number(amount));
    }
    for (const auto &[playerId, amount] : TexasHoldemRules::returnedChips(state)) {
        if (amount > 0)
            award.returned.insert(playerId, amount);
    }
    // A bet nobody matched comes back to its player: not won.
    for (const auto &[playerId, amount] : winnings) {
        // What holdemWonChips took off is added to anything returnedChips already gave the same
        // player, so neither sum overwrites the other.
        const qint64 back = amount - won.valueOr(playerId, 0);
        if (back > 0)
            award.returned.insert(playerId, award.returned.valueOr(playerId, 0) + back);
    }
    // An award needs someone who won chips; returned chips alone do not make one.
    if (award.winnings.isEmpty())
        return std::nullopt;
    // The id is built from the hand's values, so asking again about an unchanged hand gives the
    // same id. A pot of 200 won by p1 and p2 ends in "-200-p1:120,p2:80". The parts follow the
    // order of the winnings, and returned chips are not part of it.
    award.id = prefix + toName(state.street) + u'-' + QString::number(state.potTotal()) + u'-' +
               parts.join(u',');
    return award;
}

QString nameOf(const TexasHoldemSeatState &seat)
{
    return seat.player.name.isEmpty() ? seat.player.id : seat.player.name;
}

// Each winner is listed with their own amount, in the order given; one without an entry in
// `winnings` reads +0. The pointers must refer to seats that outlive the call.
QString winnerLine(const std::vector<const TexasHoldemSeatState *> &winners,
                   const InsertionOrderedMap<qint64> &winnings)
{
    if (winners.empty())
        return u"Winner pending"_s;
    QStringList parts;
    for (const TexasHoldemSeatState *seat : winners) {
        // With several winners "split" is chosen before the name is looked at, so the viewer reads
        // "You split +120" and not "You win +120".
        const QString name = nameOf(*seat);
        // The viewer's own seat reads "You", in the second person.
        const QString verb = winners.size() > 1 ? u"split"_s
                             : name == u"You"_s ? u"win"_s
                                                : u"wins"_s;
        parts.append(name + u' ' + verb + u" +"_s +
                     QString::number(winnings.valueOr(seat->player.id, 0)));
    }
    return parts.join(u" / "_s);
}

// The hand line of a result panel; `fallback` when no evaluation tells it.
QString handLine(bool eliminated, bool tableComplete, const TexasHoldemHandEvaluation *own,
                 const TexasHoldemHandEvaluation *firstWinner, const QString &fallback)
{
    // The order of these checks is the priority: a finished table hides everything else, and an
    // eliminated viewer reads as spectating even when an evaluation exists for their seat. The
    // viewer's own hand comes before the winner's.
    if (tableComplete)
        return u"Table complete"_s;
    if (eliminated)
        return u"Spectating until rebuy"_s;
    if (own)
        return u"Your hand: "_s + holdemHandTypeLabel(own->type);
    if (!firstWinner)
        return fallback;
    return u"Winning hand: "_s + holdemHandTypeLabel(firstWinner->type);
}

// "You win" when the viewer won, else the table's or the viewer's state.
QString resultLabel(bool won, qint64 amount, bool tableComplete, bool eliminated,
                    const QString &fallback)
{
    // Winning is checked first, so the player who wins the table's last hand still sees the amount
    // and not "Table complete".
    if (won)
        return u"You win "_s + QString::number(amount);
    if (tableComplete)
        return u"Table complete"_s;
    return eliminated ? u"Out of chips"_s : fallback;
}

} // namespace

// Takes the uncalled bet out of its player's winnings. Paid 160 with 40 uncalled gives 120.
InsertionOrderedMap<qint64> holdemWonChips(const TexasHoldemHandState &state,
                                           const InsertionOrderedMap<qint64> &winnings)
{
    InsertionOrderedMap<qint64> won = winnings;
    if (const auto uncalled = TexasHoldemRules::uncalledBet(state)) {
        const qint64 paid = won.valueOr(uncalled->first, 0);
        // The deduction is capped at what was paid, so the result never drops below zero through
        // it: paid 30 with 40 uncalled gives 0. A player who had no entry gets one of 0, which is
        // why callers test for amounts above 0 and not for presence.
        won.insert(uncalled->first, paid - std::min(std::max<qint64>(paid, 0), uncalled->second));
    }
    return won;
}

// Counts won chips without the returned ones; paidTo covers both for a single player.
qint64 HoldemTableAward::totalWinnings() const
{
    qint64 total = 0;
    for (const auto &entry : winnings)
        total += entry.second;
    return total;
}

// Everything that goes back to the player's stack, such as 120 won and 40 returned making 160.
qint64 HoldemTableAward::paidTo(const QString &playerId) const
{
    return winnings.valueOr(playerId, 0) + returned.valueOr(playerId, 0);
}

// Use the same award here as in holdemShownPot. That one empties the pot as soon as an award
// exists, while this one adds the chips to the stacks, so mixing the two would show chips twice or
// not at all.
qint64 holdemShownStack(const TexasHoldemSeatState &seat,
                        const std::optional<HoldemTableAward> &award)
{
    return seat.stack + (award ? award->paidTo(seat.player.id) : 0);
}

qint64 holdemShownPot(const TexasHoldemHandState &state,
                      const std::optional<HoldemTableAward> &award)
{
    return award ? 0 : state.potTotal();
}

// A settlement that came with the snapshot is used as it stands; otherwise the hand is settled
// here, but not before showdown or completion. The differing prefixes keep ids from the two
// sources apart.
std::optional<HoldemTableAward>
holdemTableAwardForState(const TexasHoldemHandState &state,
                         const std::optional<TexasHoldemSnapshotSettlement> &settlement)
{
    if (settlement)
        return awardFrom(u"snapshot-"_s, state, settlement->winningsByPlayerId);
    if (state.street != TexasHoldemStreet::showdown &&
        state.street != TexasHoldemStreet::handComplete)
        return std::nullopt;
    try {
        return awardFrom(u"state-"_s, state, TexasHoldemRules::settleHand(state).winnings);
    } catch (const VantrelError &) {
        // A hand that cannot be settled shows no award.
        return std::nullopt;
    }
}

// Sorts the cards of the evaluated hand by where they came from. If it uses one hole card and four
// board cards, the lists hold one and four, each in the order dealt to the seat or the board.
HoldemWinningHandCards holdemWinningHandCards(const TexasHoldemCards &board,
                                              const TexasHoldemHandEvaluation &evaluation,
                                              const TexasHoldemSeatState &seat)
{
    HoldemWinningHandCards cards;
    cards.playerId = seat.player.id;
    for (const TexasHoldemCard &card : seat.holeCards) {
        if (containsCard(evaluation.cards, card))
            cards.holeCards.push_back(card);
    }
    for (const TexasHoldemCard &card : board) {
        if (containsCard(evaluation.cards, card))
            cards.boardCards.push_back(card);
    }
    return cards;
}

// Picks the first winner in seat order, so a split pot marks one player's hand. If that winner has
// no evaluation, the result is empty and later winners are not tried.
std::optional<HoldemWinningHandCards>
holdemWinningHandCardsFromShowdown(const std::optional<TexasHoldemShowdownResult> &showdown,
                                   const TexasHoldemHandState &state)
{
    if (!showdown)
        return std::nullopt;
    for (const TexasHoldemSeatState &seat : state.seats) {
        if (!showdown->winnerIds.contains(seat.player.id))
            continue;
        const TexasHoldemHandEvaluation *evaluation = showdown->evaluations.find(seat.player.id);
        if (!evaluation)
            return std::nullopt;
        return holdemWinningHandCards(state.communityCards, *evaluation, seat);
    }
    return std::nullopt;
}

// Gives positions in `communityCards`, in rising order: if the first, third and fourth cards
// belong to the winning hand, the result is 0, 2, 3. Without winning cards it is empty.
std::vector<int> holdemWinningBoardCardIndexes(const std::optional<HoldemWinningHandCards> &cards,
                                               const TexasHoldemCards &communityCards)
{
    std::vector<int> indexes;
    if (!cards)
        return indexes;
    for (int i = 0; i < int(communityCards.size()); ++i) {
        if (containsCard(cards->boardCards, communityCards[std::size_t(i)]))
            indexes.push_back(i);
    }
    return indexes;
}

// Compares player ids first, so seats other than the one the cards were taken from get no marks.
std::vector<int> holdemWinningHoleCardIndexes(const std::optional<HoldemWinningHandCards> &cards,
                                              const TexasHoldemSeatState &seat)
{
    std::vector<int> indexes;
    if (!cards || seat.player.id != cards->playerId)
        return indexes;
    for (int i = 0; i < int(seat.holeCards.size()); ++i) {
        if (containsCard(cards->holeCards, seat.holeCards[std::size_t(i)]))
            indexes.push_back(i);
    }
    return indexes;
}

// Joins neighbouring pots unless an all-in player separates them. Take 150 for A, B and C, then 80
// for B and C: if A is all in, the result is 150 and 80; if A is not, nothing needs a side pot and
// it is a single 230.
std::vector<qint64> holdemPotSegments(const TexasHoldemHandState &state)
{
    std::vector<qint64> segments;
    QStringList below;
    for (const TexasHoldemPot &pot : state.pots()) {
        if (pot.amount <= 0)
            continue;
        bool allInLeft = false;
        for (const QString &id : below) {
            // seatOf can give a negative index for an id with no seat, so the sign is checked
            // before the seat is read.
            const int seat = state.seatOf(id);
            allInLeft = allInLeft || (!pot.eligiblePlayerIds.contains(id) && seat >= 0 &&
                                      state.seats[std::size_t(seat)].isAllIn);
        }
        if (segments.empty() || allInLeft)
            segments.push_back(pot.amount);
        else
            segments.back() += pot.amount;
        // Set after a merge too, so the next pot is compared with the one directly beneath it and
        // not with the start of the segment. Pots skipped as empty do not count.
        below = pot.eligiblePlayerIds;
    }
    return segments;
}

// With two seats the dealer posts the small blind; otherwise it is the next seat, wrapping round:
// dealer 5 of 6 gives seat 0. An empty table gives 0, which also avoids a remainder by zero.
int holdemSmallBlindIndex(const TexasHoldemHandState &state)
{
    const int n = int(state.seats.size());
    if (n == 2)
        return state.dealerIndex;
    return n > 0 ? (state.dealerIndex + 1) % n : 0;
}

// The seat after the small blind: dealer 5 of 6 gives seat 1, and with two seats it is the one
// that is not the dealer. It must stay in step with holdemSmallBlindIndex.
int holdemBigBlindIndex(const TexasHoldemHandState &state)
{
    const int n = int(state.seats.size());
    if (n <= 0)
        return 0;
    return n == 2 ? (state.dealerIndex + 1) % n : (state.dealerIndex + 2) % n;
}

// A seat can hold more than one role: with two seats the dealer gets both D and SB.
QStringList holdemSeatRoleLabels(const TexasHoldemHandState &state, int index)
{
    QStringList labels;
    // With a single seat both blind indexes wrap to 0, so that seat would carry every role without
    // this check.
    if (state.seats.size() < 2)
        return labels;
    if (index == state.dealerIndex)
        labels.append(u"D"_s);
    if (index == holdemSmallBlindIndex(state))
        labels.append(u"SB"_s);
    if (index == holdemBigBlindIndex(state))
        labels.append(u"BB"_s);
    return labels;
}

QString holdemStreetLabel(TexasHoldemStreet street)
{
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a street added later. A value outside the enum falls through to the empty string.
    switch (street) {
    case TexasHoldemStreet::preflop:
        return u"Preflop"_s;
    case TexasHoldemStreet::flop:
        return u"Flop"_s;
    case TexasHoldemStreet::turn:
        return u"Turn"_s;
    case TexasHoldemStreet::river:
        return u"River"_s;
    case TexasHoldemStreet::showdown:
        return u"Showdown"_s;
    case TexasHoldemStreet::handComplete:
        return u"Complete"_s;
    }
    return {};
}

QString holdemHandTypeLabel(TexasHoldemHandType type)
{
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

// Maps an id to a number from 1 to 6, the same each time. The first run of digits counts from one,
// so "p3" gives 3 and "p7" wraps to 1. An id without digits uses the sum of its UTF-16 units: "ab"
// is 97 + 98 = 195, remainder 3, so 4.
int holdemAvatarNumberForPlayerId(const QString &playerId)
{
    qint64 value = 0;
    bool haveNumber = false;
    qsizetype start = 0;
    while (start < playerId.size() && !(playerId[start] >= u'0' && playerId[start] <= u'9'))
        ++start;
    if (start < playerId.size()) {
        qsizetype end = start;
        while (end < playerId.size() && playerId[end] >= u'0' && playerId[end] <= u'9')
            ++end;
        bool ok = false;
        const qint64 n = playerId.mid(start, end - start).toLongLong(&ok);
        // A run of digits too long for 64 bits fails to convert, and the id then falls back to the
        // sum of its characters.
        if (ok) {
            value = n - 1;
            haveNumber = true;
        }
    }
    if (!haveNumber) {
        for (const QChar unit : playerId)
            value += unit.unicode();
    }
    // The number 0 becomes -1 above, and a negative remainder would leave the range; with the
    // absolute value "p0" gives 2.
    return int(std::llabs(value) % 6) + 1;
}

// The path writes the leading 0 itself, which works because the number has one digit.
QString holdemAvatarAssetForPlayerId(const QString &playerId)
{
    return u"assets/images/texas_holdem/avatars/avatar_player_0%1_v1.webp"_s.arg(
        holdemAvatarNumberForPlayerId(playerId));
}

// The name falls back from the player's name to their id and then to "Player"; empty strings count
// as missing.
QString holdemPlayerActionFeedLine(const TexasHoldemActionFeedEvent &event)
{
    QString name = u"Player"_s;
    if (event.playerName && !event.playerName->isEmpty())
        name = *event.playerName;
    else if (event.playerId && !event.playerId->isEmpty())
        name = *event.playerId;
    // Every amount is the bet the seat stands at, as its chips read; a feed
    // that carries only the chips moved tells those.
    const QString amount =
        QString::number(event.targetBet ? *event.targetBet : event.chipDelta.value_or(0));
    if (!event.actionType)
        return name;
    // The viewer's own seat reads "You", in the second person.
    const bool you = name == u"You"_s;
    // The literals carry their own spaces, since the name and the amount are joined to them
    // directly.
    const auto verb = [you](const char *own, const char *other) {
        return QString::fromLatin1(you ? own : other);
    };
    switch (*event.actionType) {
    case TexasHoldemActionType::fold:
        return name + verb(" fold", " folds");
    case TexasHoldemActionType::check:
        return name + verb(" check", " checks");
    case TexasHoldemActionType::call:
        return name + verb(" call ", " calls ") + amount;
    case TexasHoldemActionType::raise:
        return name + verb(" raise to ", " raises to ") + amount;
    case TexasHoldemActionType::allIn:
        return name + verb(" go all-in ", " all-in ") + amount;
    }
    return name;
}

// An id missing from the map is shown as the id itself.
QString holdemWinnerNames(const QStringList &winnerPlayerIds,
                          const QHash<QString, QString> &namesById)
{
    if (winnerPlayerIds.isEmpty())
        return u"winner"_s;
    QStringList names;
    for (const QString &id : winnerPlayerIds)
        names.append(namesById.value(id, id));
    return names.join(u" / "_s);
}

QString holdemActionFeedLine(const TexasHoldemActionFeedEvent &event,
                             const QHash<QString, QString> &namesById)
{
    // Chained arg calls fill the lowest marker left, so hand number, small blind and big blind
    // must stay in this order. A blind the event does not carry reads 0.
    switch (event.type) {
    case TexasHoldemActionFeedEventType::handStarted:
        return u"Hand %1 | Blinds %2/%3"_s.arg(event.handNumber)
            .arg(event.smallBlind.value_or(0))
            .arg(event.bigBlind.value_or(0));
    case TexasHoldemActionFeedEventType::playerAction:
        return holdemPlayerActionFeedLine(event);
    case TexasHoldemActionFeedEventType::streetAdvanced: {
        const QString pot = u"Pot "_s + QString::number(event.potTotal.value_or(0));
        // A malformed entry without a street still reads as its pot.
        return event.street ? holdemStreetLabel(*event.street) + u" | "_s + pot : pot;
    }
    case TexasHoldemActionFeedEventType::handSettled:
        return u"Pot awarded to "_s + holdemWinnerNames(event.winnerPlayerIds, namesById);
    case TexasHoldemActionFeedEventType::tableComplete:
        return u"Table complete"_s;
    }
    return {};
}

// Keeps the last three events in their order: from five, those at positions 2 to 4.
QList<TexasHoldemActionFeedEvent>
holdemShownFeedEvents(const QList<TexasHoldemActionFeedEvent> &events)
{
    return events.size() <= 3 ? events : events.mid(events.size() - 3);
}

QHash<QString, QString> holdemPlayerNamesById(const TexasHoldemHandState &state)
{
    QHash<QString, QString> names;
    for (const TexasHoldemSeatState &seat : state.seats)
        names.insert(seat.player.id, seat.player.name);
    return names;
}

// The name "You" is plain data that the line builders read as the viewer, so on another player's
// seat it would address the wrong person. Such names become "Host" in both the seats and the feed.
// An event without a player id is compared as an empty id, so its "You" changes too unless the
// viewer's id is empty.
void holdemNameSeatsForViewer(TexasHoldemHandState &state, QList<TexasHoldemActionFeedEvent> &feed,
                              const QString &viewerId)
{
    const auto rename = [&viewerId](const QString &playerId, QString &name) {
        if (playerId != viewerId && name == u"You"_s)
            name = u"Host"_s;
    };
    for (TexasHoldemSeatState &seat : state.seats)
        rename(seat.player.id, seat.player.name);
    for (TexasHoldemActionFeedEvent &event : feed) {
        if (event.playerName)
            rename(event.playerId.value_or(QString()), *event.playerName);
    }
}

// Seats keep the snapshot's order, because the dealer and turn indexes are positions in that list.
TexasHoldemHandState holdemStateFromSnapshot(const TexasHoldemTableSnapshot &snapshot)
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
        state.seats.push_back(rebuilt);
    }
    // Runs after the seats are filled in, since seatOf searches them. With no turn player, or one
    // who has no seat, the index keeps its default.
    if (snapshot.currentTurnPlayerId) {
        const int turn = state.seatOf(*snapshot.currentTurnPlayerId);
        if (turn >= 0)
            state.currentTurnIndex = turn;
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

// The last text is the one handLine gives an eliminated viewer, so both ways of reporting it read
// alike.
HoldemResultSummary holdemOutOfChipsSummary()
{
    return {u"Out of chips"_s, u"You are spectating"_s, u"Spectating until rebuy"_s};
}

// The winners come from the showdown's ids and the amounts from settling the hand, so a failed
// settlement still names the winners, with +0. `seat` is the one the panel speaks to as "you".
HoldemResultSummary holdemSummaryFromShowdown(bool eliminated, const TexasHoldemSeatState &seat,
                                              const TexasHoldemShowdownResult &showdown,
                                              const TexasHoldemHandState &hand, bool tableComplete)
{
    InsertionOrderedMap<qint64> winnings;
    try {
        winnings = holdemWonChips(hand, TexasHoldemRules::settleHand(hand).winnings);
    } catch (const VantrelError &) {
        // Amounts stay 0; the winners still show.
    }
    std::vector<const TexasHoldemSeatState *> winners;
    for (const TexasHoldemSeatState &s : hand.seats) {
        if (showdown.winnerIds.contains(s.player.id))
            winners.push_back(&s);
    }
    HoldemResultSummary summary;
    summary.label =
        resultLabel(showdown.winnerIds.contains(seat.player.id),
                    winnings.valueOr(seat.player.id, 0), tableComplete, eliminated, u"Showdown"_s);
    summary.winnerLine = winnerLine(winners, winnings);
    const TexasHoldemHandEvaluation *own = showdown.evaluations.find(seat.player.id);
    const TexasHoldemHandEvaluation *first =
        winners.empty() ? nullptr : showdown.evaluations.find(winners.front()->player.id);
    summary.handLine = handLine(eliminated, tableComplete, own, first, u"Hand: --"_s);
    return summary;
}

// Here the amounts decide who won, after the uncalled bet is taken out. A player paid 40 that was
// all uncalled ends at 0 and is not listed as a winner.
HoldemResultSummary holdemSummaryFromSettlement(bool eliminated, const TexasHoldemSeatState &seat,
                                                const TexasHoldemSettlementResult &settlement,
                                                const TexasHoldemHandState &hand,
                                                bool tableComplete)
{
    const InsertionOrderedMap<qint64> winnings = holdemWonChips(hand, settlement.winnings);
    std::vector<const TexasHoldemSeatState *> winners;
    for (const TexasHoldemSeatState &s : hand.seats) {
        if (winnings.valueOr(s.player.id, 0) > 0)
            winners.push_back(&s);
    }
    HoldemResultSummary summary;
    const qint64 won = winnings.valueOr(seat.player.id, 0);
    summary.label = resultLabel(won >= 1, won, tableComplete, eliminated, u"Hand complete"_s);
    summary.winnerLine = winnerLine(winners, winnings);
    const TexasHoldemShowdownResult *showdown =
        settlement.showdown ? &*settlement.showdown : nullptr;
    const TexasHoldemHandEvaluation *own =
        showdown ? showdown->evaluations.find(seat.player.id) : nullptr;
    // A hand settled without a showdown has no evaluations, so both pointers stay null and the
    // fallback text is used, unless the table is complete or the viewer is eliminated.
    const TexasHoldemHandEvaluation *first =
        showdown && !winners.empty() ? showdown->evaluations.find(winners.front()->player.id)
                                     : nullptr;
    summary.handLine = handLine(eliminated, tableComplete, own, first, u"Winner takes the pot"_s);
    return summary;
}

} // namespace vantrel
