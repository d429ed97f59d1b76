/*
 * Steps a 64-bit state and mixes it into reproducible draws, which below() reduces to a range
 * without favouring small results.
 */
#include "domain/gamehub/game_seeded_random.h"

#include <limits>

namespace vantrel {

quint64 GameSeededRandom::next()
{
    quint64 z = (_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

quint32 GameSeededRandom::below(quint32 bound)
{
    if (bound <= 1)
        return 0;
    constexpr quint64 span = quint64(std::numeric_limits<quint32>::max()) + 1;
    // For a bound of 10 the limit is 4294967290, and the six values from there up are redrawn.
    const quint64 limit = span - span % bound;
    for (;;) {
        const quint64 value = next() >> 32;
        if (value < limit)
            return quint32(value % bound);
    }
}

} // namespace vantrel
