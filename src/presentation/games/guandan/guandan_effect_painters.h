// The Guandan table's ten drawings that have no art: landing particles, bomb
// flash, core and sparks, the straight flush's comet tails and glow, the
// joker face ornaments and the suit symbols. Each is an immutable value of
// its inputs that paints into the size it is given; two equal values paint
// the same picture (particles come from per-particle seeded generators), so a
// view repaints only when the value changes.
#pragma once

#include "presentation/games/guandan/guandan_effect_cues.h"

#include <QColor>
#include <QList>
#include <QSizeF>

class QPainter;

namespace vantrel::guandan_effects {

struct TrickParticlePainter
{
    qreal progress = 0;
    quint32 seed = 1;
    int count = 0;
    QList<QColor> colors;
    GuandanVisualEffectKind kind = GuandanVisualEffectKind::normal;

    void paint(QPainter &painter, QSizeF size) const;
    friend bool operator==(const TrickParticlePainter &, const TrickParticlePainter &) = default;
};

struct BombFlashPainter
{
    qreal progress = 0;
    GuandanVisualEffectKind kind = GuandanVisualEffectKind::bombFour;

    void paint(QPainter &painter, QSizeF size) const;
    friend bool operator==(const BombFlashPainter &, const BombFlashPainter &) = default;
};

struct BombCorePainter
{
    qreal progress = 0;
    quint32 seed = 1;
    GuandanVisualEffectKind kind = GuandanVisualEffectKind::bombFour;
    int cardCount = 4;

    void paint(QPainter &painter, QSizeF size) const;
    friend bool operator==(const BombCorePainter &, const BombCorePainter &) = default;
};

struct BombForegroundSparkPainter
{
    qreal progress = 0;
    quint32 seed = 1;
    GuandanVisualEffectKind kind = GuandanVisualEffectKind::bombFour;
    int cardCount = 4;

    void paint(QPainter &painter, QSizeF size) const;
    friend bool operator==(const BombForegroundSparkPainter &,
                           const BombForegroundSparkPainter &) = default;
};

struct StraightFlushFlightParticlePainter
{
    qreal progress = 0;
    qreal cardWidth = 0;
    int cardCount = 0;
    QSizeF areaSize;
    quint32 seed = 1;

    void paint(QPainter &painter, QSizeF size) const;
    friend bool operator==(const StraightFlushFlightParticlePainter &,
                           const StraightFlushFlightParticlePainter &) = default;
};

struct StraightFlushLandingGlowPainter
{
    qreal progress = 0;
    qreal cardWidth = 0;
    int cardCount = 0;
    quint32 seed = 1;

    void paint(QPainter &painter, QSizeF size) const;
    friend bool operator==(const StraightFlushLandingGlowPainter &,
                           const StraightFlushLandingGlowPainter &) = default;
};

// The colour roles of a joker face: red for the big joker, green for the small.
struct JokerColors
{
    QColor primary;
    QColor ink;
    QColor gold;
    QColor accent;
    QColor paper;
    QColor highlight;

    static JokerColors forJoker(bool big);
    friend bool operator==(const JokerColors &, const JokerColors &) = default;
};

struct JokerCardFacePainter
{
    JokerColors colors;
    bool isBigJoker = false;

    void paint(QPainter &painter, QSizeF size) const;
    friend bool operator==(const JokerCardFacePainter &, const JokerCardFacePainter &) = default;
};

struct JokerMedallionPainter
{
    JokerColors colors;
    bool isBigJoker = false;

    void paint(QPainter &painter, QSizeF size) const;
    friend bool operator==(const JokerMedallionPainter &, const JokerMedallionPainter &) = default;
};

struct JokerCrownPainter
{
    JokerColors colors;
    bool light = false;
    bool deepPoints = false;

    void paint(QPainter &painter, QSizeF size) const;
    friend bool operator==(const JokerCrownPainter &, const JokerCrownPainter &) = default;
};

struct SuitGlyphPainter
{
    GuandanSuit suit = GuandanSuit::spades;
    QColor color;

    void paint(QPainter &painter, QSizeF size) const;
    friend bool operator==(const SuitGlyphPainter &, const SuitGlyphPainter &) = default;
};

} // namespace vantrel::guandan_effects
