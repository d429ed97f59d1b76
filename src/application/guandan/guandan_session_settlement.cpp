// The end of a round (placing, settling, scoring) and the deal of the next
// one with its tribute plan.
#include "application/guandan/guandan_session_controller.h"

#include "domain/guandan/guandan_rules.h"

#include <algorithm>

namespace vantrel {

using namespace Qt::StringLiterals;

// Decides when a round is over, completes the finishing order, scores the round and deals the
// next. Settlement builds a score event with a summary and an archive and writes it and its
// results straight into _table, while the new deal goes through applyLocalEvent. The deal depends
// on what settlement leaves behind: the scoring or finished phase, four finishing places and the
// new level rank. Its tribute plan is drawn from those places and from the freshly dealt hands.
std::optional<QStringList> GuandanSessionController::settledFinishOrderIfRoundComplete() const
{
    QStringList ids;
    for (const auto &player : players())
        ids.append(player.id);
    if (ids.size() != 4)
        return std::nullopt;
    QStringList out;
    // Finished ids that are not among the current players are dropped; the others keep their
    // order.
    for (const auto &id : _table.finishedPlayerIds) {
        if (ids.contains(id))
            out.append(id);
    }
    if (out.size() < 2)
        return std::nullopt;
    QHash<QString, int> outByTeam;
    for (const auto &id : out) {
        const auto team = teamIdForPlayerId(id);
        // One finished player of unknown team is enough to leave the round open, as the count by
        // team could not be relied on.
        if (!team)
            return std::nullopt;
        ++outByTeam[*team];
    }
    // The round ends once two players of one team are out. If they take the first two places it
    // ends there; if the places go A, B, A, it ends with the third.
    if (std::none_of(outByTeam.begin(), outByTeam.end(), [](int count) { return count >= 2; }))
        return std::nullopt;
    QStringList rest;
    for (const auto &id : ids) {
        if (!out.contains(id))
            rest.append(id);
    }
    // Players still holding cards are placed by fewest cards, then by seat: one with 5 cards comes
    // before one with 9.
    std::stable_sort(rest.begin(), rest.end(), [&](const QString &a, const QString &b) {
        const int cardsA = handCountForPlayer(a);
        const int cardsB = handCountForPlayer(b);
        if (cardsA != cardsB)
            return cardsA < cardsB;
        return seatOrderForPlayer(a) < seatOrderForPlayer(b);
    });
    return out + rest;
}

void GuandanSessionController::maybeSettleFinishedRound()
{
    // Settlement itself moves the phase on, so a second call stops here and the round is not
    // scored twice.
    if (_table.phase == GuandanGamePhase::scoring || _table.phase == GuandanGamePhase::finished)
        return;
    const auto order = settledFinishOrderIfRoundComplete();
    if (!order)
        return;
    // Every seat first: a round that cannot be settled stays as it was.
    QList<GuandanRulesSeat> seats;
    for (const auto &id : *order) {
        const GuandanParticipant *participant = _table.participants.find(id);
        if (!participant || !participant->seat)
            return;
        seats.append(GuandanRulesSeat(int(*participant->seat)));
    }
    // This is the first change to _table. Every early return lies above it, so a round is never
    // left half settled.
    _table.finishedPlayerIds = *order;
    const GuandanRoundSettlement settlement =
        GuandanRules::settleFinishedRound(seats, ruleContextFor(_table.levelRank));
    const QString winner =
        settlement.winningTeam == GuandanTeam::northSouth ? u"team-a"_s : u"team-b"_s;
    const QString loser = winner == u"team-a"_s ? u"team-b"_s : u"team-a"_s;
    GuandanCounts scores;
    scores.insert(loser, _table.teamScores.valueOr(loser, {}));
    // Only the winner's total moves: with 4 and 2 points and 3 upgrade steps, the totals become 7
    // and 2.
    scores.insert(winner, _table.teamScores.valueOr(winner, {}) + settlement.upgradeSteps);
    const QDateTime endedAt = now();

    GuandanRoundSummary summary;
    // Numbers follow from the summaries kept so far: with two of them, this is round 3.
    summary.roundNumber = int(_table.roundSummaries.size()) + 1;
    // This is the level the round was played at, so it must be read before _table.levelRank takes
    // the next one below.
    summary.levelRank = _table.levelRank;
    summary.nextLevelRank = fromRulesRank(settlement.nextLevelRank);
    summary.teamScores = scores;
    summary.finishedPlayerIds = *order;
    summary.upgradeSteps = settlement.upgradeSteps;
    // If the log holds no deal, the round is given its end time as its start.
    summary.startedAt = currentRoundStartedAt().value_or(endedAt);
    summary.endedAt = endedAt;
    summary.winningTeamId = winner;

    GuandanRoundArchive archive;
    archive.summary = summary;
    for (const auto &entry : _table.participants)
        archive.participants.append(entry.second);
    archive.entries = currentRoundHistoryEntries();

    auto score = newEvent<GuandanScoreEvent>(u"score"_s, std::nullopt, order->front());
    score->createdAt = endedAt;
    score->teamScores = scores;
    score->winningTeamId = winner;
    score->nextLevelRank = summary.nextLevelRank;
    score->roundSummary = summary;
    score->roundArchive = archive;
    // The score does not pass through applyLocalEvent, so the log, the id set, the replay keys and
    // the last sequence have to be brought up to date together here.
    _table.events.append(score);
    _table.eventIds.insert(score->eventId);
    _table.replayKeys.insert(replayKey(*score));
    _table.lastSequence = score->sequence;

    _table.phase =
        settlement.completesGame ? GuandanGamePhase::finished : GuandanGamePhase::scoring;
    _table.currentTurnPlayerId.reset();
    _table.activeTrickLead.reset();
    _table.consecutivePassCount = 0;
    _table.levelRank = summary.nextLevelRank;
    _table.teamScores = scores;
    rememberRoundSummary(summary);
    rememberRoundArchive(archive);
}

QList<GuandanRoundHistoryEntry> GuandanSessionController::currentRoundHistoryEntries() const
{
    QList<GuandanRoundHistoryEntry> entries;
    for (const auto &event : _table.events) {
        // Each deal empties the list, so only the entries after the latest deal remain; the deal
        // itself gets no entry.
        if (event->type() == GuandanGameEventType::deal) {
            entries.clear();
            continue;
        }
        GuandanRoundHistoryEntry entry;
        entry.eventId = event->eventId;
        entry.eventType = event->type();
        entry.sequence = event->sequence;
        entry.createdAt = event->createdAt;
        if (const auto *play = event->as<GuandanPlayEvent>()) {
            entry.playerId = play->playerId;
            entry.cards = play->cards;
            entry.pattern = play->pattern;
            entry.primaryRank = play->primaryRank;
            entry.nextPlayerId = play->nextPlayerId;
        } else if (const auto *pass = event->as<GuandanPassEvent>()) {
            entry.playerId = pass->playerId;
            entry.nextPlayerId = pass->nextPlayerId;
        } else if (const auto *tribute = event->as<GuandanTributeEvent>()) {
            entry.fromPlayerId = tribute->fromPlayerId;
            entry.toPlayerId = tribute->toPlayerId;
            entry.cards = {tribute->card};
            entry.reason = tribute->reason;
        } else if (const auto *cardReturn = event->as<GuandanReturnEvent>()) {
            entry.fromPlayerId = cardReturn->fromPlayerId;
            entry.toPlayerId = cardReturn->toPlayerId;
            entry.cards = {cardReturn->card};
            entry.reason = cardReturn->reason;
        } else {
            continue;
        }
        entries.append(entry);
    }
    return entries;
}

std::optional<QDateTime> GuandanSessionController::currentRoundStartedAt() const
{
    // Searching from the end finds the latest deal, not that of an earlier round.
    for (qsizetype i = _table.events.size() - 1; i >= 0; --i) {
        if (_table.events[i]->type() == GuandanGameEventType::deal)
            return _table.events[i]->createdAt;
    }
    return std::nullopt;
}

void GuandanSessionController::rememberRoundSummary(const GuandanRoundSummary &summary)
{
    for (auto &kept : _table.roundSummaries) {
        // There is one summary for each round number; a later one replaces the earlier in place,
        // so the order of the list stays the same.
        if (kept.roundNumber == summary.roundNumber) {
            kept = summary;
            return;
        }
    }
    _table.roundSummaries.append(summary);
}

void GuandanSessionController::rememberRoundArchive(const GuandanRoundArchive &archive)
{
    bool replaced = false;
    for (auto &kept : _table.roundArchives) {
        if (kept.summary.roundNumber == archive.summary.roundNumber) {
            kept = archive;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        _table.roundArchives.append(archive);
    // Keeps the summaries in step with the archives. Repeating this for a summary already stored
    // only overwrites it.
    rememberRoundSummary(archive.summary);
}

void GuandanSessionController::startNextRound()
{
    if (_table.phase != GuandanGamePhase::scoring && _table.phase != GuandanGamePhase::finished)
        throw StateError(u"Next round can only start after scoring."_s);
    if (_table.finishedPlayerIds.size() != 4)
        throw StateError(u"Finished order is required to start the next round."_s);
    if (!hostsHere())
        throw StateError(u"Only the table's host deals."_s);
    const QList<GuandanParticipant> bySeat = orderedPlayersBySeat();
    if (bySeat.size() != 4)
        throw StateError(u"Four seated players are required."_s);
    const QString first = _table.finishedPlayerIds.front();
    // The winner of the last round deals if still at the table; otherwise the first player by seat
    // does.
    const QString dealer = _table.participants.contains(first) ? first : bySeat.front().id;
    const GuandanHands hands = dealHandsForPlayers(bySeat, stableRoundSeed());
    // The plan needs the new hands, because big jokers can cancel the tribute and the payers'
    // highest cards decide who pays whom.
    const TributePlan plan = nextRoundTributePlan(hands);

    auto deal = newEvent<GuandanDealEvent>(u"deal-next"_s, std::nullopt, _table.hostParticipantId);
    deal->dealerPlayerId = dealer;
    deal->currentTurnPlayerId = plan.leadPlayerId.value_or(dealer);
    deal->handsByPlayerId = hands;
    for (const auto &[playerId, hand] : hands)
        deal->handCountsByPlayerId.insert(playerId, int(hand.size()));
    deal->levelRank = _table.levelRank;
    // The single pair of ids can name only one tribute, so it gets the first; the map below
    // carries them all, and tributeTargetsFromDeal prefers it.
    if (!plan.targets.isEmpty()) {
        deal->tributeFromPlayerId = plan.targets.first().first;
        deal->tributeToPlayerId = plan.targets.first().second;
    }
    deal->tributeTargetsByPlayerId = plan.targets;
    applyLocalEvent(deal);
}

GuandanSessionController::TributePlan
GuandanSessionController::nextRoundTributePlan(const GuandanHands &hands) const
{
    const QStringList &order = _table.finishedPlayerIds;
    if (order.size() < 4)
        return {};
    const QString &first = order[0];
    const QString &second = order[1];
    const QString &fourth = order[3];
    // When one team takes the first two places, both opponents pay; otherwise only the player in
    // fourth place can owe a tribute.
    if (knownSameTeam(first, second)) {
        QStringList payers;
        for (const auto &payer : {order[2], order[3]}) {
            if (!knownSameTeam(first, payer))
                payers.append(payer);
        }
        if (payers.size() == 2 && !hasAntiTributeCards(hands, payers)) {
            const auto highest = [&](const QString &payer) {
                const auto card = highestTributeCard(hands.valueOr(payer, {}));
                // A payer with no eligible card gets -1 and so ranks behind any payer whose card
                // has a power of 0 or more.
                return card ? rankPower(*card) : -1;
            };
            std::stable_sort(payers.begin(), payers.end(), [&](const QString &a, const QString &b) {
                if (highest(a) != highest(b))
                    return highest(a) > highest(b);
                return seatOrderForPlayer(a) < seatOrderForPlayer(b);
            });
            // The payer with the stronger card pays the first finisher and leads the round: with
            // powers 12 and 9, the 12 goes to first place and the 9 to second. Equal powers are
            // settled by seat.
            return {{{payers[0], first}, {payers[1], second}}, payers[0]};
        }
    } else if (!knownSameTeam(first, fourth) && !hasAntiTributeCards(hands, {fourth})) {
        return {{{fourth, first}}, fourth};
    }
    // Reached when the last player is the winner's partner, when jokers cancel the tribute, or
    // when two opposing payers cannot be found; the first finisher then leads.
    return {{}, first};
}

bool GuandanSessionController::hasAntiTributeCards(const GuandanHands &hands,
                                                   const QStringList &payers) const
{
    // Jokers are added up over all payers, so one in each of two hands cancels the tribute just as
    // two in one hand do. A single payer needs both.
    int bigJokers = 0;
    for (const auto &payer : payers) {
        for (const auto &card : hands.valueOr(payer, {}))
            bigJokers += card.rank == GuandanRank::bigJoker;
    }
    return bigJokers >= 2;
}

int GuandanSessionController::seatOrderForPlayer(const QString &playerId) const
{
    const GuandanParticipant *participant = _table.participants.find(playerId);
    if (participant && participant->seat)
        return seatOrder(participant->seat);
    // The seat implied by the default ids stands in when none is recorded; any other id passes an
    // empty seat to seatOrder.
    const auto fallback = participantByPlayerId(playerId);
    return seatOrder(fallback ? fallback->seat : std::nullopt);
}

} // namespace vantrel
