/*
 * Recognises plays, compares them, deals the cards and settles rounds, all without stored state.
 * recognize counts the cards once into CardCounts, then tries the kinds in a fixed order and
 * returns the first that fits; that order decides how cards with several readings are named.
 * canPlayOver works on the combinations so made, using their type, size and primary rank. Both
 * deal functions check the seats and share one seeded shuffle, and settlement feeds its step count
 * into advanceLevel. Broken arguments raise GuandanArgumentError, while cards that form no play
 * give an empty optional.
 */
#include "domain/guandan/guandan_rules.h"

#include "domain/guandan/guandan_argument_error.h"

#include <algorithm>

namespace vantrel {

using namespace Qt::StringLiterals;

// The enumerator's value is the table index, unchecked, so the names must stay in the order of the
// enum; the same holds for patternName.
QString textForm(GuandanCombinationType type)
{
    static const std::array<QString, 10> names = {
        u"single"_s,       u"pair"_s,           u"triple"_s, u"fullHouse"_s,     u"straight"_s,
        u"pairStraight"_s, u"tripleStraight"_s, u"bomb"_s,   u"straightFlush"_s, u"jokerBomb"_s};
    return u"GuandanCombinationType."_s + names[size_t(type)];
}

QString patternName(GuandanCombinationType type)
{
    static const std::array<QString, 10> names = {
        u"single"_s,         u"pair"_s,          u"triple"_s,          u"full_house"_s,
        u"straight"_s,       u"pair_straight"_s, u"triple_straight"_s, u"bomb"_s,
        u"straight_flush"_s, u"joker_bomb"_s};
    return names[size_t(type)];
}

namespace {

// Rank values run from two upward with the jokers after ace, so loops that stop here leave the
// jokers out.
constexpr int aceIndex = int(GuandanRulesRank::ace);
constexpr int threeIndex = int(GuandanRulesRank::three);

// The cards of one play counted once: wild cards apart, the others by rank.
struct CardCounts
{
    int total = 0;
    int wild = 0;
    std::array<int, guandanRulesRankCount> byRank{};
    bool nonWildJoker = false;
    // Stays true when there are no cards but wild ones, since nothing contradicts it.
    bool oneSuit = true;
    std::optional<GuandanRulesSuit> suit;

    CardCounts(const QList<GuandanRulesCard> &cards, const GuandanRuleContext &context)
        : total(int(cards.size()))
    {
        for (const auto &card : cards) {
            // Wild cards are skipped before rank and suit are noted, so a wild card neither counts
            // for its printed rank nor breaks a single suit.
            if (context.isWild(card)) {
                ++wild;
                continue;
            }
            ++byRank[size_t(card.rank)];
            nonWildJoker = nonWildJoker || card.isJoker();
            if (!suit)
                suit = card.suit;
            else if (card.suit != suit)
                oneSuit = false;
        }
    }

    // The one rank the non-wild cards hold; the level rank when all are wild;
    // nothing for two or more ranks.
    std::optional<GuandanRulesRank> singleRank(const GuandanRuleContext &context) const
    {
        std::optional<GuandanRulesRank> found;
        for (int rank = 0; rank < guandanRulesRankCount; ++rank) {
            if (byRank[size_t(rank)] == 0)
                continue;
            // A second rank rules out a one-rank play.
            if (found)
                return std::nullopt;
            found = GuandanRulesRank(rank);
        }
        return found ? found : std::optional(context.levelRank);
    }
};

// Sizes below four must match exactly, but 4 means four or more: three sevens and two wild cards
// pass as a bomb of five with rank seven.
std::optional<GuandanRulesRank> oneRankTest(const CardCounts &counts, int size,
                                            const GuandanRuleContext &context)
{
    if (size < 4 ? counts.total != size : counts.total < 4)
        return std::nullopt;
    // With one rank, wild cards plus that rank are every card.
    return counts.singleRank(context);
}

// The top of the highest run of `groups` consecutive ranks within three..ace
// that the cards fill, `groupSize` cards a rank, wild cards filling the gaps.
std::optional<GuandanRulesRank> sequenceTest(const CardCounts &counts, int groupSize,
                                             int leastGroups)
{
    // The size alone fixes the number of groups: six cards are two groups of three or three groups
    // of two.
    if (counts.total % groupSize != 0)
        return std::nullopt;
    const int groups = counts.total / groupSize;
    // Three to ace gives at most twelve groups.
    if (groups < leastGroups || groups > aceIndex - threeIndex + 1)
        return std::nullopt;
    // Runs start at three, so a two that is not wild can have no place in one.
    if (counts.nonWildJoker || counts.byRank[size_t(GuandanRulesRank::two)] > 0)
        return std::nullopt;
    // Windows are tried from ace down, so the first fit is the highest. For 5, 6, 7, 8 and one
    // wild card, the window 5 to 9 lacks one card and returns nine; 4 to 8 is never reached.
    for (int top = aceIndex; top - groups + 1 >= threeIndex; --top) {
        const int bottom = top - groups + 1;
        int missing = 0;
        bool fits = true;
        for (int rank = threeIndex; rank <= aceIndex && fits; ++rank) {
            const int held = counts.byRank[size_t(rank)];
            const bool inside = rank >= bottom && rank <= top;
            // A card outside the window, or more cards of a rank than a group takes, cannot be
            // used, and a play must use all its cards.
            if (!inside)
                fits = held == 0;
            else if (held > groupSize)
                fits = false;
            else
                missing += groupSize - held;
        }
        if (fits && missing == counts.wild)
            return GuandanRulesRank(top);
    }
    return std::nullopt;
}

// The triple's rank of the reading with the highest triple.
std::optional<GuandanRulesRank> fullHouseTest(const CardCounts &counts)
{
    if (counts.nonWildJoker)
        return std::nullopt;
    // Going down from ace makes the wild cards favour the higher triple: 8, 8, K, K and one wild
    // card give kings over eights.
    for (int triple = aceIndex; triple >= 0; --triple) {
        const int tripleHeld = counts.byRank[size_t(triple)];
        if (tripleHeld > 3)
            continue;
        for (int pair = 0; pair <= aceIndex; ++pair) {
            if (pair == triple)
                continue;
            const int pairHeld = counts.byRank[size_t(pair)];
            if (pairHeld > 2)
                continue;
            if (tripleHeld + pairHeld + counts.wild != counts.total)
                continue; // another rank is held
            // The wild cards must complete the triple and the pair exactly, with none left over.
            if ((3 - tripleHeld) + (2 - pairHeld) == counts.wild)
                return GuandanRulesRank(triple);
        }
    }
    return std::nullopt;
}

// The sign gives the order. Sequence kinds compare by natural value and ignore the context; the
// others go through the context's own ranking.
int comparePrimary(const GuandanCombination &a, const GuandanCombination &b,
                   const GuandanRuleContext &context)
{
    if (isSequenceKind(a.type))
        return naturalValue(a.primaryRank) - naturalValue(b.primaryRank);
    return context.compareRanks(a.primaryRank, b.primaryRank);
}

QString seatsText(const QList<GuandanRulesSeat> &seats)
{
    static const std::array<QString, 4> names = {u"north"_s, u"east"_s, u"south"_s, u"west"_s};
    QStringList parts;
    for (const auto seat : seats)
        parts.append(u"GuandanRulesSeat."_s + names[size_t(seat)]);
    return u"["_s + parts.join(u", "_s) + u"]"_s;
}

void checkSeats(const QList<GuandanRulesSeat> &seats, const QString &name)
{
    if (seats.size() != 4)
        throw GuandanArgumentError(name, u"must contain all four seats"_s, seatsText(seats));
    for (qsizetype i = 0; i < seats.size(); ++i) {
        // indexOf finds the first position, so a difference marks a repeat: in north, east, north,
        // south the third entry is found at 0, not 2.
        if (seats.indexOf(seats[i]) != i) {
            throw GuandanArgumentError(name, u"must not contain duplicate seats"_s,
                                       seatsText(seats));
        }
    }
    for (const auto seat : guandanRulesSeats) {
        if (!seats.contains(seat)) {
            throw GuandanArgumentError(name, u"must contain north, east, south, and west"_s,
                                       seatsText(seats));
        }
    }
}

// xoshiro256** seeded through splitmix64: the project's own generator, so a
// seed deals the same cards whatever the standard library.
class DealGenerator
{
public:
    // The four words come from four different seed values through reversible steps, so they differ
    // and the state cannot be all zero, from which the generator would never leave. Changing a
    // constant changes the deal for existing seeds.
    explicit DealGenerator(quint64 seed)
    {
        for (auto &word : _state) {
            seed += 0x9E3779B97F4A7C15ULL;
            quint64 z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }

    quint64 next()
    {
        // The result and the shifted word are taken from the state before it changes; the updates
        // below build on each other, so their order matters.
        const quint64 result = rotl(_state[1] * 5, 7) * 9;
        const quint64 t = _state[1] << 17;
        _state[2] ^= _state[0];
        _state[3] ^= _state[1];
        _state[1] ^= _state[2];
        _state[0] ^= _state[3];
        _state[2] ^= t;
        _state[3] = rotl(_state[3], 45);
        return result;
    }

    // Uniform in [0, bound), without modulo bias.
    quint32 below(quint32 bound)
    {
        // This is 2^32 modulo bound, the number of low halves to reject; for 108 it is 76. The
        // bound must not be zero, which holds in the shuffle, where it is at least 2.
        const quint32 threshold = quint32(-bound) % bound;
        for (;;) {
            // The high half of the product is the draw, already below bound; the low half only
            // decides whether to draw again.
            const quint64 product = quint64(quint32(next() >> 32)) * bound;
            if (quint32(product) >= threshold)
                return quint32(product >> 32);
        }
    }

private:
    // k must lie between 1 and 63, as shifting by 64 is undefined; the callers pass 7 and 45.
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<quint64, 4> _state{};
};

} // namespace

std::optional<GuandanCombination> GuandanRules::recognize(const QList<GuandanRulesCard> &cards,
                                                          const GuandanRuleContext &context)
{
    if (cards.isEmpty())
        return std::nullopt;
    const auto made = [&](GuandanCombinationType type, GuandanRulesRank primary) {
        return std::optional(GuandanCombination{type, cards, primary});
    };
    // Must run before the joker check further down, which would turn these four cards away.
    if (cards.size() == 4) {
        int small = 0;
        int big = 0;
        for (const auto &card : cards) {
            small += card.rank == GuandanRulesRank::smallJoker;
            big += card.rank == GuandanRulesRank::bigJoker;
        }
        if (small == 2 && big == 2)
            return made(GuandanCombinationType::jokerBomb, GuandanRulesRank::bigJoker);
    }
    // A single card keeps its printed rank, even a wild card or a joker, so it is settled before
    // wild cards are counted apart.
    if (cards.size() == 1)
        return made(GuandanCombinationType::single, cards.front().rank);

    const CardCounts counts(cards, context);
    // From here on the rank tests need not deal with jokers that are not wild.
    if (counts.nonWildJoker)
        return std::nullopt;
    // Tried before the plain straight, which would accept the same cards under a weaker name.
    if (counts.total == 5 && counts.oneSuit) {
        if (const auto top = sequenceTest(counts, 1, 5))
            return made(GuandanCombinationType::straightFlush, *top);
    }
    // Comes before the full house, because three sevens and two wild cards could be read as either
    // and must be a bomb.
    if (const auto rank = oneRankTest(counts, 4, context))
        return made(GuandanCombinationType::bomb, *rank);
    if (counts.total == 5) {
        if (const auto triple = fullHouseTest(counts))
            return made(GuandanCombinationType::fullHouse, *triple);
    }
    // Comes before the pair straight: 5, 5, 6, 6 and two wild cards fill both shapes and are named
    // a triple straight with top six.
    if (const auto top = sequenceTest(counts, 3, 2))
        return made(GuandanCombinationType::tripleStraight, *top);
    if (const auto top = sequenceTest(counts, 2, 3))
        return made(GuandanCombinationType::pairStraight, *top);
    if (const auto top = sequenceTest(counts, 1, 5))
        return made(GuandanCombinationType::straight, *top);
    if (const auto rank = oneRankTest(counts, 3, context))
        return made(GuandanCombinationType::triple, *rank);
    if (const auto rank = oneRankTest(counts, 2, context))
        return made(GuandanCombinationType::pair, *rank);
    return std::nullopt;
}

bool GuandanRules::canPlayOver(const GuandanCombination &next, const GuandanCombination &current,
                               const GuandanRuleContext &context)
{
    using Type = GuandanCombinationType;
    if (next.type == Type::jokerBomb)
        return current.type != Type::jokerBomb;
    if (current.type == Type::jokerBomb)
        return false;
    // Between bombs size counts first and rank only at equal size, so five threes beat four aces.
    if (next.type == Type::bomb && current.type == Type::bomb) {
        if (next.cards.size() != current.cards.size())
            return next.cards.size() > current.cards.size();
        return context.compareRanks(next.primaryRank, current.primaryRank) > 0;
    }
    const bool nextStrong = next.type == Type::bomb || next.type == Type::straightFlush;
    const bool currentStrong = current.type == Type::bomb || current.type == Type::straightFlush;
    if (nextStrong && !currentStrong)
        return true;
    if (currentStrong && !isBombLike(next.type))
        return false;
    // Ordinary plays answer only their own kind at the same size, and an equal rank does not win.
    return next.type == current.type && next.cards.size() == current.cards.size() &&
           comparePrimary(next, current, context) > 0;
}

GuandanRules::SeatHands GuandanRules::dealForSeats(const QList<GuandanRulesSeat> &seats,
                                                   quint64 seed)
{
    checkSeats(seats, u"seats"_s);
    QList<GuandanRulesCard> deck = GuandanRulesCard::standardDecks();
    DealGenerator generator(seed);
    // Fisher-Yates from the end: the draw includes i itself, so a card may stay in place. Changing
    // the direction or the draws changes the deal for a given seed.
    for (qsizetype i = deck.size() - 1; i > 0; --i)
        std::swap(deck[i], deck[generator.below(quint32(i + 1))]);
    SeatHands hands;
    // Seats take slices in the given order, so the fourth gets cards 81 to 107 and the 108 cards
    // run out exactly. The same seed with another seat order moves the hands.
    for (qsizetype i = 0; i < seats.size(); ++i)
        hands.append({seats[i], deck.mid(27 * i, 27)});
    return hands;
}

GuandanRules::PlayerHands GuandanRules::dealForPlayers(const QList<GuandanPlayer> &players,
                                                       quint64 seed)
{
    QList<GuandanRulesSeat> seats;
    for (const auto &player : players)
        seats.append(player.seat);
    // Checked here as well so that an error names the caller's argument, players, and not seats.
    checkSeats(seats, u"players"_s);
    const SeatHands bySeat = dealForSeats(seats, seed);
    PlayerHands hands;
    // The deal keeps the order of the seats passed in, so index i belongs to the same player in
    // both lists.
    for (qsizetype i = 0; i < players.size(); ++i)
        hands.append({players[i], bySeat[i].second});
    return hands;
}

GuandanRoundSettlement GuandanRules::settleFinishedRound(const QList<GuandanRulesSeat> &finishOrder,
                                                         const GuandanRuleContext &context)
{
    if (finishOrder.size() != 4) {
        throw GuandanArgumentError(u"finishOrder"_s,
                                   u"must contain all four seats in finished order"_s,
                                   seatsText(finishOrder));
    }
    for (qsizetype i = 0; i < finishOrder.size(); ++i) {
        if (finishOrder.indexOf(finishOrder[i]) != i) {
            throw GuandanArgumentError(u"finishOrder"_s, u"must not contain duplicate seats"_s,
                                       seatsText(finishOrder));
        }
    }
    const GuandanTeam winner = teamOfSeat(finishOrder.front());
    // Place of the first finisher's partner, counted from 1; it stays 4 unless the partner is
    // found earlier.
    int partnerPlace = 4;
    for (qsizetype i = 1; i < 4; ++i) {
        if (teamOfSeat(finishOrder[i]) == winner) {
            partnerPlace = int(i) + 1;
            break;
        }
    }
    // Partner second gives 3 steps, third 2 and last 1: north, east, south, west has south third,
    // so north's team gains 2.
    const int steps = partnerPlace == 2 ? 3 : partnerPlace == 3 ? 2 : 1;
    // The last value looks at the level this round was played at, not the advanced one, so
    // reaching ace now does not set it.
    return {winner, steps, advanceLevel(context.levelRank, steps),
            context.levelRank == GuandanRulesRank::ace};
}

GuandanRulesRank GuandanRules::advanceLevel(GuandanRulesRank current, int steps)
{
    if (steps < 0)
        throw GuandanArgumentError(u"steps"_s, u"must not be negative"_s, QString::number(steps));
    if (isJokerRank(current)) {
        throw GuandanArgumentError(u"current"_s, u"must be a playable level rank"_s,
                                   shortLabel(current));
    }
    // Without the cap a king, 11, plus 3 steps would give 14, which is the big joker.
    return GuandanRulesRank(std::min(int(current) + steps, aceIndex));
}

} // namespace vantrel
