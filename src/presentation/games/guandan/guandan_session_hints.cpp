/*
 * Turns a hand into an ordered list of plays to suggest. The grouping step cuts the hand into
 * patterned groups by printed rank and suit, without looking at the level rank. The candidate step
 * then gives each group to the rules, drops those that are unrecognised or too weak, sorts the
 * rest and removes repeats. Nothing is stored between calls, so the same state and player give the
 * same list.
 */
#include "presentation/games/guandan/guandan_session_hints.h"

#include "domain/guandan/guandan_rules.h"

#include <algorithm>

namespace vantrel {

namespace {

using Group = QList<GuandanCard>;

int rankHintValue(GuandanRank rank)
{
    return int(rank) + 2;
}

// Rank first, then the suit's wire text, then the deck index, which tells two copies of one card
// apart. This fixes which cards mid() takes when a group holds more than needed.
bool hintCardLess(const GuandanCard &a, const GuandanCard &b)
{
    if (rankHintValue(a.rank) != rankHintValue(b.rank))
        return rankHintValue(a.rank) < rankHintValue(b.rank);
    const QString suitA = toWire(a.suit), suitB = toWire(b.suit);
    if (suitA != suitB)
        return suitA < suitB;
    return a.deckIndex < b.deckIndex;
}

// Cards by rank, groups in order of the rank's first appearance, each sorted.
QList<std::pair<GuandanRank, Group>> rankGroups(const QList<GuandanCard> &cards)
{
    QList<std::pair<GuandanRank, Group>> groups;
    for (const auto &card : cards) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto &g) { return g.first == card.rank; });
        if (it == groups.end())
            groups.append({card.rank, {card}});
        else
            it->second.append(card);
    }
    for (auto &group : groups)
        std::sort(group.second.begin(), group.second.end(), hintCardLess);
    return groups;
}

// Appends each run of neighbouring ranks, width cards per rank, from minimumLength ranks upwards.
// With width 1 and minimum 5, the ranks 3 to 8 give 3-7, 3-8 and 4-8. Whether a long run is a
// legal play is left to the rules.
void appendRuns(QList<Group> &out, const QList<std::pair<GuandanRank, Group>> &groups, int width,
                int minimumLength)
{
    // The two and the jokers are absent and the ace stands last, so no run wraps round or starts
    // with a low ace.
    static const QList<GuandanRank> natural = {
        GuandanRank::three, GuandanRank::four,  GuandanRank::five, GuandanRank::six,
        GuandanRank::seven, GuandanRank::eight, GuandanRank::nine, GuandanRank::ten,
        GuandanRank::jack,  GuandanRank::queen, GuandanRank::king, GuandanRank::ace};
    const auto groupOf = [&](GuandanRank rank) -> Group {
        for (const auto &group : groups) {
            if (group.first == rank)
                return group.second;
        }
        return {};
    };
    for (qsizetype start = 0; start < natural.size(); ++start) {
        Group run;
        int length = 0;
        for (qsizetype at = start; at < natural.size(); ++at) {
            const Group group = groupOf(natural[at]);
            // A rank missing from the hand gives an empty group, which ends the run here as well.
            if (group.size() < width)
                break;
            run.append(group.mid(0, width));
            if (++length >= minimumLength)
                out.append(run);
        }
    }
}

} // namespace

QList<Group> guandanHintCardGroups(const QList<GuandanCard> &hand)
{
    QList<Group> groups;
    for (const auto &card : hand)
        groups.append({card});
    const auto byRank = rankGroups(hand);
    for (const auto &[rank, group] : byRank) {
        // Singles were added above, so this starts at pairs: four sevens give a pair, a triple and
        // a four, each from the front of the sorted group.
        for (qsizetype length = 2; length <= group.size(); ++length)
            groups.append(group.mid(0, length));
    }
    for (const auto &[tripleRank, triple] : byRank) {
        if (triple.size() < 3)
            continue;
        // Each triple meets each other rank with two cards or more. Three ranks of three cards
        // give 3 x 2 = 6 groups.
        for (const auto &[pairRank, pair] : byRank) {
            if (pair.size() >= 2 && pairRank != tripleRank)
                groups.append(triple.mid(0, 3) + pair.mid(0, 2));
        }
    }
    // Five or more single ranks, three or more pairs, two or more triples in a row.
    appendRuns(groups, byRank, 1, 5);
    appendRuns(groups, byRank, 2, 3);
    appendRuns(groups, byRank, 3, 2);
    // Straight flushes: runs within each suit, suits in order of first appearance.
    QList<GuandanSuit> suits;
    for (const auto &card : hand) {
        if (!card.isJoker() && !suits.contains(card.suit))
            suits.append(card.suit);
    }
    // A run found here may already stand among the plain runs; guandanHintCandidates removes such
    // repeats.
    for (GuandanSuit suit : suits) {
        QList<GuandanCard> ofSuit;
        for (const auto &card : hand) {
            if (card.suit == suit)
                ofSuit.append(card);
        }
        appendRuns(groups, rankGroups(ofSuit), 1, 5);
    }
    Group jokers;
    for (const auto &card : hand) {
        if (card.isJoker())
            jokers.append(card);
    }
    std::sort(jokers.begin(), jokers.end(), hintCardLess);
    // Just the full set of four counts as a group; smaller joker sets of one rank came from the
    // rank groups.
    if (jokers.size() == 4)
        groups.append(jokers);
    return groups;
}

QList<Group> guandanHintCandidates(const GuandanSessionState &state, const QString &playerId)
{
    // An unknown player is treated like one with an empty hand and gets no hints.
    const Group hand = state.handsByPlayerId.valueOr(playerId, {});
    if (hand.isEmpty())
        return {};
    const GuandanRuleContext context = ruleContextFor(state.levelRank);
    std::optional<GuandanCombination> table;
    // The player's own lead needs no beating, so table stays empty and each recognised group is
    // kept.
    if (state.activeTrickLead && state.activeTrickLead->playerId != playerId)
        table = GuandanRules::recognize(toRulesCards(state.activeTrickLead->cards), context);
    struct Candidate
    {
        Group cards;
        GuandanCombination combination;
    };
    QList<Candidate> kept;
    for (const auto &group : guandanHintCardGroups(hand)) {
        const auto combination = GuandanRules::recognize(toRulesCards(group), context);
        if (!combination)
            continue;
        if (table && !GuandanRules::canPlayOver(*combination, *table, context))
            continue;
        kept.append({group, *combination});
    }
    // Type order first, then fewer cards, then the lower power under the current level rank. Ties
    // keep their building order because the sort is stable.
    std::stable_sort(kept.begin(), kept.end(), [&](const Candidate &a, const Candidate &b) {
        if (a.combination.type != b.combination.type)
            return int(a.combination.type) < int(b.combination.type);
        if (a.cards.size() != b.cards.size())
            return a.cards.size() < b.cards.size();
        return context.rankPower(a.combination.primaryRank) <
               context.rankPower(b.combination.primaryRank);
    });
    QSet<QString> keys;
    QList<Group> result;
    for (const auto &candidate : kept) {
        QStringList ids;
        for (const auto &card : candidate.cards)
            ids.append(card.id());
        // Sorting the ids makes the key independent of card order, so the same cards built by two
        // patterns appear once, at the earlier place.
        ids.sort();
        const QString key = ids.join(u'|');
        if (keys.contains(key))
            continue;
        keys.insert(key);
        result.append(candidate.cards);
    }
    return result;
}

} // namespace vantrel
