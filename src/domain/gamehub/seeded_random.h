// A small deterministic generator for seeded deals and shuffles: the same seed
// gives the same sequence on every compiler and library (the standard
// library's distributions and std::shuffle do not promise that).
#pragma once

#include <QtGlobal>

#include <utility>

namespace vantrel {

class SeededRandom
{
public:
    explicit SeededRandom(qint64 seed) : _state(quint64(seed)) {}

    // SplitMix64.
    quint64 next()
    {
        quint64 z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, bound) without modulo bias; bound > 0.
    quint64 below(quint64 bound)
    {
        const quint64 limit = ~quint64(0) - (~quint64(0) % bound);
        quint64 value = next();
        while (value >= limit)
            value = next();
        return value % bound;
    }

    // Fisher-Yates over any random-access container.
    template<typename List> void shuffle(List &list)
    {
        for (qsizetype i = qsizetype(list.size()) - 1; i > 0; --i) {
            const auto j = qsizetype(below(quint64(i) + 1));
            std::swap(list[i], list[j]);
        }
    }

private:
    quint64 _state;
};

} // namespace vantrel
