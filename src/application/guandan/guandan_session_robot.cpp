// What a robot, or a player whose turn timed out, plays: a few candidate
// groups from the hand, kept when the rules allow them on the table, scored
// by a fixed heuristic; the lowest score wins.
#include "application/guandan/guandan_session_controller.h"

#include "domain/guandan/guandan_rules.h"

#include <algorithm>
#include <map>

namespace vantrel {

namespace {

using Candidate = QList<GuandanCard>;

// Sorting the ids makes the key independent of card order, so the same cards picked by two of the
// searches below count as one candidate.
QString candidateKey(const Candidate &cards)
{
    QStringList ids;
    ids.reserve(cards.size());
    for (const auto &card : cards)
        ids.append(card.id());
    std::sort(ids.begin(), ids.end());
    return ids.join(u'|');
}

// Drops empty and repeated groups but keeps the order in which they were added. That order
// matters, because on equal scores the final loop keeps the earlier candidate.
class CandidateList
{
public:
    void add(const Candidate &cards)
    {
        if (cards.isEmpty())
            return;
        const QString key = candidateKey(cards);
        if (_keys.contains(key))
            return;
        _keys.insert(key);
        _candidates.append(cards);
    }
    const QList<Candidate> &candidates() const { return _candidates; }

private:
    QSet<QString> _keys;
    QList<Candidate> _candidates;
};

// Sequences compare by natural rank, where the level rank gets no lift; other shapes compare by
// the power that the current level gives their rank.
int combinationPower(const GuandanCombination &combination, const GuandanRuleContext &context)
{
    if (isSequenceKind(combination.type))
        return naturalValue(combination.primaryRank);
    return context.rankPower(combination.primaryRank);
}

} // namespace

// Reads the table without changing it. An unknown or empty hand gives the same empty answer as a
// pass, so the caller cannot tell the two apart.
std::optional<QList<GuandanCard>>
GuandanSessionController::recommendedPlayCardsForPlayer(const QString &playerId) const
{
    const QList<GuandanCard> hand = _table.handsByPlayerId.valueOr(playerId, {});
    if (hand.isEmpty())
        return std::nullopt;
    const GuandanRuleContext context = ruleContextFor(_table.levelRank);

    // Rank groups in hand order, weakest rank first.
    std::map<int, QList<GuandanCard>> byPower;
    // Straights run on natural values, so their search needs a second grouping, without jokers.
    std::map<int, QList<GuandanCard>> byNatural;
    for (const auto &card : hand) {
        byPower[context.rankPower(toRulesRank(card.rank))].append(card);
        if (!card.isJoker())
            byNatural[naturalValue(toRulesRank(card.rank))].append(card);
    }
    CandidateList list;
    for (const auto &[power, group] : byPower)
        list.add(group.mid(0, 1));
    for (const auto &[power, group] : byPower) {
        if (group.size() >= 2)
            list.add(group.mid(0, 2));
    }
    for (const auto &[power, group] : byPower) {
        if (group.size() >= 3)
            list.add(group.mid(0, 3));
    }
    // Each triple is joined only to the weakest pair of another rank: 444, 55 and 99 give 44455,
    // never 44499. The pair may be taken out of a larger group.
    for (const auto &[power, triple] : byPower) {
        if (triple.size() < 3)
            continue;
        for (const auto &[otherPower, pair] : byPower) {
            if (otherPower != power && pair.size() >= 2) {
                list.add(triple.mid(0, 3) + pair.mid(0, 2));
                break;
            }
        }
    }
    // The starts run from three to ten, the last one ending at the ace. A gap leaves fewer than
    // five cards, and the run is discarded.
    for (int low = naturalValue(GuandanRulesRank::three);
         low + 4 <= naturalValue(GuandanRulesRank::ace); ++low) {
        Candidate straight;
        for (int value = low; value < low + 5; ++value) {
            const auto group = byNatural.find(value);
            if (group == byNatural.end())
                break;
            straight.append(group->second.front());
        }
        if (straight.size() == 5)
            list.add(straight);
    }
    for (const auto &[power, group] : byPower) {
        if (group.size() >= 4)
            list.add(group.mid(0, 4));
    }
    // The whole hand is offered too, so a shape not built above can still finish the round;
    // recognize rejects it when it is no legal shape.
    list.add(hand);

    const auto &lead = _table.activeTrickLead;
    const bool othersTrick = lead && lead->playerId != playerId;
    const bool teammateHolds = othersTrick && knownSameTeam(playerId, lead->playerId);
    // An open table, the player's own trick and an unrecognized lead all leave this empty, and
    // then no candidate has to beat anything.
    const auto table =
        othersTrick ? GuandanRules::recognize(toRulesCards(lead->cards), context) : std::nullopt;
    const bool following = table.has_value();
    // When leading, 100 a card makes size outweigh rank: a single of power 5 scores 105, a pair of
    // power 3 scores 203.
    const int perCard = teammateHolds ? 20 : following ? 10 : 100;

    const auto dangerousOpponent = [&] {
        for (const auto &player : players()) {
            if (!knownSameTeam(playerId, player.id) && handCountForPlayer(player.id) < 6)
                return true;
        }
        return false;
    };
    // Decides when to overtake a teammate: only with the same shape and size, and freely only if
    // that empties the hand. With no opponent under six cards, a single of power 8 may be covered
    // by 10, but not by 11.
    const auto helpfulCover = [&](const GuandanCombination &play) {
        if (!table || isBombLike(play.type) || play.type != table->type ||
            play.cards.size() != table->cards.size())
            return false;
        if (play.cards.size() == hand.size())
            return true;
        if (handCountForPlayer(lead->playerId) <= 3)
            return false;
        const int own = combinationPower(play, context);
        const int onTable = combinationPower(*table, context);
        if (own - onTable >= 4)
            return false;
        if (!dangerousOpponent()) {
            if (play.type == GuandanCombinationType::single)
                return onTable <= 8 && own <= 10;
            if (play.type == GuandanCombinationType::pair)
                return onTable <= 9 && own <= 11;
            return false;
        }
        return play.cards.size() <= 2;
    };

    std::optional<Candidate> best;
    int bestScore = 0;
    for (const auto &candidate : list.candidates()) {
        const auto play = GuandanRules::recognize(toRulesCards(candidate), context);
        if (!play)
            continue;
        if (table && !GuandanRules::canPlayOver(*play, *table, context))
            continue;
        if (teammateHolds && !helpfulCover(*play))
            continue;
        int score = context.rankPower(play->primaryRank) + int(candidate.size()) * perCard;
        // The surcharge puts a bomb behind ordinary plays that pass the checks: power 3 with four
        // cards scores 10043 when following, a single of power 9 scores 19. A bomb that empties
        // the hand is exempt.
        if (isBombLike(play->type) && candidate.size() < hand.size())
            score += 10000;
        if (!best || score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

} // namespace vantrel
