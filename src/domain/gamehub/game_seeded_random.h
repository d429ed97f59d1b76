// The seeded generator behind reproducible deals: the same seed gives the same
// sequence on every device and with every compiler, since the draw and the
// bounded step are our own (standard distributions differ between libraries).
#pragma once

#include <QtGlobal>
#include <utility>

namespace vantrel {

class GameSeededRandom
{
public:
    explicit GameSeededRandom(quint64 seed) : _state(seed) {}

    // SplitMix64.
    quint64 next();
    // A uniform value in [0, bound) by rejection; 0 for a bound of 0 or 1.
    quint32 below(quint32 bound);

private:
    quint64 _state;
};

// Fisher–Yates from the last position down to the second, each step drawing a
// position among the entries not yet fixed through `draw(bound)`.
template<typename List, typename Draw> void fisherYatesShuffle(List &list, Draw &&draw)
{
    for (qsizetype i = qsizetype(list.size()) - 1; i >= 1; --i) {
        const qsizetype j = qsizetype(draw(quint32(i + 1)));
        if (j != i)
            std::swap(list[i], list[j]);
    }
}

} // namespace vantrel
