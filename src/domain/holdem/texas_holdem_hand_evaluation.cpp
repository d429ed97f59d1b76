/*
 * Finds the best five-card hand by packing its type and tie-break ranks into one integer.
 * strengthKey reduces the cards to one rank mask per suit and tests hand types from the strongest
 * down, returning at the first that fits. typeOfKey and ranksOfKey unpack that integer, and
 * evaluate, after checking its input, uses them to work out which five cards to report. The bit
 * layout is shared by key, rankCountOf and the two unpackers, so they must change together.
 */
#include "domain/holdem/texas_holdem_hand_evaluation.h"

#include "platform/errors.h"

#include <array>
#include <bit>

namespace vantrel {

int TexasHoldemHandEvaluation::compareTo(const TexasHoldemHandEvaluation &other) const
{
    if (type != other.type)
        return strengthOf(type) - strengthOf(other.type);
    const std::size_t shorter = std::min(ranks.size(), other.ranks.size());
    for (std::size_t i = 0; i < shorter; ++i) {
        if (ranks[i] != other.ranks[i])
            return ranks[i] - other.ranks[i];
    }
    // Matters only when one list is a prefix of the other; evaluate gives hands of one type lists
    // of equal length.
    return int(ranks.size()) - int(other.ranks.size());
}

namespace texas_holdem_evaluator {

namespace {

// Bit r of a rank mask stands for rank r (0 = two ... 12 = ace).
constexpr int straightHighOf(quint32 mask)
{
    // Shifted so that bit 0 is the ace played low and bit b has the value b + 1.
    const quint32 shifted = (mask << 1) | ((mask >> 12) & 1u);
    // Highest run first, so six in a row counts from its best end. Ace to five sets shifted bits 0
    // to 4, matches at top 4 and returns 5; ten to ace sets bits 9 to 13 and returns 14.
    for (int top = 13; top >= 4; --top) {
        const quint32 need = 0x1Fu << (top - 4);
        if ((shifted & need) == need)
            return top + 1;
    }
    // Zero can mean "no straight" because the lowest straight returns 5.
    return 0;
}

constexpr std::array<quint8, 8192> makeStraightTable()
{
    std::array<quint8, 8192> table{};
    for (quint32 mask = 0; mask < 8192; ++mask)
        table[mask] = quint8(straightHighOf(mask));
    return table;
}

// One entry for each 13-bit rank mask (2^13 = 8192), built at compile time so that a straight test
// is a single lookup.
constexpr std::array<quint8, 8192> straightHigh = makeStraightTable();

inline int topBit(quint32 mask)
{
    // The mask must not be 0: that would give bit -1.
    return 31 - std::countl_zero(mask);
}
inline int valueOf(int bit)
{
    return bit + 2;
}

inline quint32 key(TexasHoldemHandType type, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0)
{
    // Four bits hold any value up to 14, and the type sits above all ranks, so plain integer order
    // is hand order. Kings full of nines is type 6 with 13 and 9: 0x6D9000. Unused places stay 0.
    return (quint32(type) << 20) | (quint32(a) << 16) | (quint32(b) << 12) | (quint32(c) << 8) |
           (quint32(d) << 4) | quint32(e);
}

// The values of the `count` highest bits, most significant first.
inline void topValues(quint32 mask, int count, int *out)
{
    for (int i = 0; i < count; ++i) {
        // Clearing the bit found lets the next pass see the next lower rank, so the mask needs at
        // least count bits set.
        const int bit = topBit(mask);
        out[i] = valueOf(bit);
        mask &= ~(1u << bit);
    }
}

int rankCountOf(TexasHoldemHandType type)
{
    // These counts must equal the number of ranks strengthKey packs for each type, because
    // ranksOfKey reads exactly that many.
    switch (type) {
    case TexasHoldemHandType::royalFlush:
    case TexasHoldemHandType::straightFlush:
    case TexasHoldemHandType::straight:
        return 1;
    case TexasHoldemHandType::fourOfAKind:
    case TexasHoldemHandType::fullHouse:
        return 2;
    case TexasHoldemHandType::threeOfAKind:
    case TexasHoldemHandType::twoPair:
        return 3;
    case TexasHoldemHandType::onePair:
        return 4;
    case TexasHoldemHandType::flush:
    case TexasHoldemHandType::highCard:
        return 5;
    }
    return 5;
}

} // namespace

quint32 strengthKey(const quint8 *cardIndexes, int count)
{
    quint32 suits[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const quint32 card = cardIndexes[i];
        suits[card / 13] |= 1u << (card % 13);
    }
    quint32 ones = 0, twos = 0, threes = 0, fours = 0;
    int flushSuit = -1;
    for (int s = 0; s < 4; ++s) {
        const quint32 m = suits[s];
        // Each mask holds the ranks seen at least that many times. They are updated from fours
        // down to ones so that a card moves its rank up one step; in the opposite order a single
        // card would at once count as four.
        fours |= threes & m;
        threes |= twos & m;
        twos |= ones & m;
        ones |= m;
        // At most one suit can reach five among seven cards, so a single variable is enough.
        if (std::popcount(m) >= 5)
            flushSuit = s;
    }
    using T = TexasHoldemHandType;
    int v[5];
    if (flushSuit >= 0) {
        // Looks at the flush suit's ranks alone, since a straight across all suits need not share
        // its cards with the flush.
        const int high = straightHigh[suits[flushSuit]];
        if (high)
            return key(high == 14 ? T::royalFlush : T::straightFlush, high);
    }
    if (fours) {
        const int quad = topBit(fours);
        return key(T::fourOfAKind, valueOf(quad), valueOf(topBit(ones & ~(1u << quad))));
    }
    if (threes) {
        const int trips = topBit(threes);
        // twos also contains ranks held three times, so a second set of three serves as the pair:
        // K K K 9 9 9 2 becomes kings full of nines.
        const quint32 pairs = twos & ~(1u << trips);
        if (pairs)
            return key(T::fullHouse, valueOf(trips), valueOf(topBit(pairs)));
    }
    if (flushSuit >= 0) {
        topValues(suits[flushSuit], 5, v);
        return key(T::flush, v[0], v[1], v[2], v[3], v[4]);
    }
    if (const int high = straightHigh[ones])
        return key(T::straight, high);
    if (threes) {
        // No other rank is paired here, or the full house branch would have returned, so both
        // kickers are single cards.
        const int trips = topBit(threes);
        topValues(ones & ~(1u << trips), 2, v);
        return key(T::threeOfAKind, valueOf(trips), v[0], v[1]);
    }
    if (twos) {
        const int high = topBit(twos);
        const quint32 rest = twos & ~(1u << high);
        if (rest) {
            const int low = topBit(rest);
            // Only the two chosen pairs are removed, so a third pair can supply the kicker: A A K
            // K Q Q J gives 14, 13, 12.
            topValues(ones & ~((1u << high) | (1u << low)), 1, v);
            return key(T::twoPair, valueOf(high), valueOf(low), v[0]);
        }
        topValues(ones & ~(1u << high), 3, v);
        return key(T::onePair, valueOf(high), v[0], v[1], v[2]);
    }
    topValues(ones, 5, v);
    return key(T::highCard, v[0], v[1], v[2], v[3], v[4]);
}

TexasHoldemHandType typeOfKey(quint32 key)
{
    return TexasHoldemHandType(key >> 20);
}

std::vector<int> ranksOfKey(quint32 key)
{
    const int count = rankCountOf(typeOfKey(key));
    std::vector<int> ranks;
    ranks.reserve(std::size_t(count));
    // Shifts of 16, 12, 8, 4 and 0 match the places used by key: 0x6D9000 has two ranks and yields
    // 13, then 9.
    for (int i = 0; i < count; ++i)
        ranks.push_back(int((key >> (16 - 4 * i)) & 0xFu));
    return ranks;
}

TexasHoldemHandEvaluation evaluate(const TexasHoldemCards &cards)
{
    if (cards.size() < 5 || cards.size() > 7)
        throw ArgumentError(QStringLiteral("Evaluate requires 5 to 7 cards."));
    quint8 indexes[7];
    quint64 seen = 0;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const int index = cards[i].index();
        // 52 indexes fit in 64 bits. Duplicates must be refused here because strengthKey's masks
        // would silently merge them into one card.
        if (seen & (quint64(1) << index))
            throw ArgumentError(QStringLiteral("A hand cannot contain duplicate cards."));
        seen |= quint64(1) << index;
        indexes[i] = quint8(index);
    }
    const quint32 strength = strengthKey(indexes, int(cards.size()));
    TexasHoldemHandEvaluation evaluation;
    evaluation.type = typeOfKey(strength);
    evaluation.ranks = ranksOfKey(strength);

    // The hand's value multiset is fixed by its type and ranks, so the first
    // combination by position that makes it takes, scanning in order, every
    // card whose value is still wanted.
    using T = TexasHoldemHandType;
    // Indexed directly by rank value 2..14. For every type the counts add up to five.
    int wanted[15] = {};
    const std::vector<int> &r = evaluation.ranks;
    std::optional<TexasHoldemSuit> suit;
    switch (evaluation.type) {
    case T::royalFlush:
    case T::straightFlush:
    case T::straight:
        for (int i = 0; i < 5; ++i) {
            const int value = r[0] - i;
            // In a five-high straight the last value is 1, which stands for the ace and is counted
            // under 14.
            ++wanted[value == 1 ? 14 : value];
        }
        break;
    case T::fourOfAKind:
        wanted[r[0]] += 4, ++wanted[r[1]];
        break;
    case T::fullHouse:
        wanted[r[0]] += 3, wanted[r[1]] += 2;
        break;
    case T::threeOfAKind:
        wanted[r[0]] += 3, ++wanted[r[1]], ++wanted[r[2]];
        break;
    case T::twoPair:
        wanted[r[0]] += 2, wanted[r[1]] += 2, ++wanted[r[2]];
        break;
    case T::onePair:
        wanted[r[0]] += 2, ++wanted[r[1]], ++wanted[r[2]], ++wanted[r[3]];
        break;
    case T::flush:
    case T::highCard:
        for (int value : r)
            ++wanted[value];
        break;
    }
    // Other types leave suit empty, so cards of any suit match. Here the suit must be fixed, or an
    // off-suit card of a wanted rank could take the place of the flush card.
    if (evaluation.type == T::royalFlush || evaluation.type == T::straightFlush ||
        evaluation.type == T::flush) {
        int perSuit[4] = {};
        for (const TexasHoldemCard &card : cards)
            ++perSuit[int(card.suit)];
        for (int s = 0; s < 4; ++s) {
            if (perSuit[s] >= 5)
                suit = TexasHoldemSuit(s);
        }
    }
    evaluation.cards.reserve(5);
    for (const TexasHoldemCard &card : cards) {
        if (evaluation.cards.size() == 5)
            break;
        int &want = wanted[rankValue(card.rank)];
        // Lowering the count leaves surplus cards out: in kings full of nines with three nines
        // present, the third nine finds 0 wanted and is skipped.
        if (want > 0 && (!suit || card.suit == *suit)) {
            --want;
            evaluation.cards.push_back(card);
        }
    }
    return evaluation;
}

} // namespace texas_holdem_evaluator

} // namespace vantrel
