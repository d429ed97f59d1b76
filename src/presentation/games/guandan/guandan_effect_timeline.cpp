/*
 * Computes the geometry and timing of the table's effects as plain functions of a progress value,
 * without drawing or keeping time. A play is first classified into a TrickLandingVisual from a
 * cue, its cards or a snapshot; landingFrame then splits the overall progress into one progress
 * per layer, and the *State functions turn those into opacity, scale, turn and offset. Table-wide
 * strikes follow fixed windows of the overall progress, so changing one window shifts its order
 * against the others. Placement badges, tribute flights and the table shake have their own
 * functions, built on the same easing curves.
 */
#include "presentation/games/guandan/guandan_effect_timeline.h"

#include "presentation/games/guandan/guandan_table_rules.h"

#include <QSet>
#include <QtMath>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel::guandan_effects {

namespace {

using Kind = GuandanVisualEffectKind;
using guandan_table::clampTo;

const QString effectsDir = u"assets/images/guandan/effects/"_s;

// Maps the stretch of t from start to start + length onto 0..1 and holds the ends outside it. With
// start 0.36 and length 0.5, t = 0.61 gives 0.5. The length must not be zero.
qreal window(qreal t, qreal start, qreal length)
{
    return clamp01((t - start) / length);
}

// Below this a layer is gone: sin(pi) is not exactly 0 in floating point.
constexpr qreal invisible = 1e-6;

// A rise and fall that peaks at p = 0.5. The clamp keeps p slightly outside 0..1 from giving a
// negative opacity.
qreal pulse(qreal p)
{
    return clampTo(std::sin(M_PI * p), 0, 1);
}

// A set drops the order of the cards, so two hands compare equal however they are sorted.
QSet<QString> cardIds(const QList<GuandanCard> &cards)
{
    QSet<QString> ids;
    for (const GuandanCard &c : cards)
        ids.insert(c.id());
    return ids;
}

} // namespace

qreal clamp01(qreal t)
{
    return clampTo(t, 0, 1);
}

qreal easeOutCubic(qreal t)
{
    const qreal u = 1 - t;
    return 1 - u * u * u;
}

qreal easeOutQuad(qreal t)
{
    return 1 - (1 - t) * (1 - t);
}

qreal easeInCubic(qreal t)
{
    return t * t * t;
}

// Two cubic halves that meet at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
qreal easeInOutCubic(qreal t)
{
    if (t < 0.5)
        return 4 * t * t * t;
    const qreal u = -2 * t + 2;
    return 1 - u * u * u / 2;
}

// Runs past its goal before settling: the value peaks at about 1.1 near t = 0.58 and comes back to
// 1 at t = 1. Callers that need 0..1 must clamp the result.
qreal easeOutBack(qreal t)
{
    constexpr qreal c1 = 1.70158;
    constexpr qreal c3 = c1 + 1;
    const qreal u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

QString kindKey(GuandanVisualEffectKind kind)
{
    static const QString keys[] = {u"normal"_s,        u"bomb-four"_s,      u"bomb-five"_s,
                                   u"bomb-six-plus"_s, u"straight-flush"_s, u"joker-bomb"_s};
    // Indexed by the enum's integer value, so the table must keep the enum's order and gain an
    // entry with each new kind. The keys also feed landingSignature, so renaming one changes the
    // seeds derived from it.
    return keys[int(kind)];
}

// A straight flush is not counted here, which is why landingFrame handles it on a separate path.
bool isBombKind(GuandanVisualEffectKind kind)
{
    return kind == Kind::bombFour || kind == Kind::bombFive || kind == Kind::bombSixPlus ||
           kind == Kind::jokerBomb;
}

// --- landing visual ----------------------------------------------------------------

TrickLandingVisual TrickLandingVisual::forKind(GuandanVisualEffectKind kind, bool fromCue)
{
    // The trailing flag is where fromCue matters, and only for the five-card bomb: a four-card
    // bomb sets it either way, and the other kinds leave it false.
    switch (kind) {
    case Kind::bombFour:
        return {kind, u"四炸冲击"_s, u"牌桌特效：四炸冲击"_s, true};
    case Kind::bombFive:
        return {kind, u"五炸烈焰"_s, u"牌桌特效：五炸烈焰"_s, fromCue};
    case Kind::bombSixPlus:
        return {kind, u"六炸重爆"_s, u"牌桌特效：六炸及以上重爆"_s, false};
    case Kind::straightFlush:
        return {kind, u"同花顺飞牌"_s, u"牌桌特效：同花顺飞牌"_s, false};
    case Kind::jokerBomb:
        return {kind, u"王炸陨石轰炸"_s, u"牌桌特效：王炸陨石轰炸"_s, false};
    case Kind::normal:
        break;
    }
    return {Kind::normal, u"落桌"_s, u"牌桌特效：出牌落桌"_s, false};
}

TrickLandingVisual TrickLandingVisual::fromCue(const GuandanVisualEffectCue &cue)
{
    return forKind(cue.kind, true);
}

// The first test that matches wins, and cards that match none of them get the plain landing.
TrickLandingVisual TrickLandingVisual::fromCards(const QList<GuandanCard> &cards)
{
    if (isJokerBomb(cards))
        return forKind(Kind::jokerBomb, false);
    if (isRankBomb(cards))
        return rankBombFromCards(cards);
    if (isStraightFlush(cards))
        return forKind(Kind::straightFlush, false);
    return forKind(Kind::normal, false);
}

// Only the number of cards is looked at, so the caller must already know that this is a bomb. Any
// count below five, even an empty list, falls to the four-card kind.
TrickLandingVisual TrickLandingVisual::rankBombFromCards(const QList<GuandanCard> &cards)
{
    if (cards.size() >= 6)
        return forKind(Kind::bombSixPlus, false);
    return forKind(cards.size() == 5 ? Kind::bombFive : Kind::bombFour, false);
}

// The action label outranks the cards. Only when it names none of the three patterns are the cards
// themselves classified; a label that says bomb still needs the card count to pick the size.
TrickLandingVisual TrickLandingVisual::fromSnapshot(const GuandanGameSnapshot &snapshot)
{
    const QString label = snapshot.lastTrickActionLabel();
    if (label.contains(u"王炸"_s))
        return forKind(Kind::jokerBomb, false);
    if (label.contains(u"同花顺"_s))
        return forKind(Kind::straightFlush, false);
    if (label.contains(u"炸弹"_s))
        return rankBombFromCards(snapshot.lastTrickCards);
    return fromCards(snapshot.lastTrickCards);
}

bool TrickLandingVisual::isTableWide() const
{
    return usesMissileImpact || kind == Kind::bombSixPlus || kind == Kind::jokerBomb;
}

// Four- and five-card bombs that strike as a missile leave the table still; without the missile
// they shake it, as the larger bombs do.
bool TrickLandingVisual::usesTableShake() const
{
    if (!isBombKind(kind))
        return false;
    return !(usesMissileImpact && (kind == Kind::bombFour || kind == Kind::bombFive));
}

// In this and the next three functions a four- or five-card bomb gets smaller figures when it
// strikes as a missile, for example a ring scale of 2.3 instead of 3.8.
qreal TrickLandingVisual::impactRingScale() const
{
    switch (kind) {
    case Kind::bombFour:
        return usesMissileImpact ? 2.3 : 3.8;
    case Kind::bombFive:
        return usesMissileImpact ? 2.65 : 4.45;
    case Kind::bombSixPlus:
        return 5.1;
    case Kind::jokerBomb:
        return 5.45;
    default:
        return 3.8;
    }
}

qreal TrickLandingVisual::rippleWidthScale() const
{
    switch (kind) {
    case Kind::bombFour:
        return usesMissileImpact ? 2.8 : 4.7;
    case Kind::bombFive:
        return usesMissileImpact ? 3.15 : 5.35;
    case Kind::bombSixPlus:
        return 5.8;
    case Kind::straightFlush:
        return 5.2;
    case Kind::jokerBomb:
        return 6.1;
    case Kind::normal:
        break;
    }
    return 4.6;
}

qreal TrickLandingVisual::burstAssetWidthScale() const
{
    switch (kind) {
    case Kind::bombFour:
        return usesMissileImpact ? 2.6 : 4.8;
    case Kind::bombFive:
        return usesMissileImpact ? 3.0 : 5.25;
    case Kind::bombSixPlus:
        return 5.75;
    case Kind::jokerBomb:
        return 7.25;
    default:
        return 4.8;
    }
}

int TrickLandingVisual::particleCount() const
{
    switch (kind) {
    case Kind::bombFour:
        return usesMissileImpact ? 22 : 42;
    case Kind::bombFive:
        return usesMissileImpact ? 28 : 52;
    case Kind::bombSixPlus:
        return 64;
    case Kind::straightFlush:
        return 38;
    case Kind::jokerBomb:
        return 72;
    case Kind::normal:
        break;
    }
    return 14;
}

// The values are ARGB with alpha in the top byte, hence fromRgba, which keeps the alpha that
// QColor's QRgb constructor would drop. Five-card and larger rank bombs share the list at the end.
QList<QColor> TrickLandingVisual::particleColors() const
{
    const auto argb = [](std::initializer_list<QRgb> values) {
        QList<QColor> colors;
        for (QRgb v : values)
            colors.append(QColor::fromRgba(v));
        return colors;
    };
    switch (kind) {
    case Kind::normal:
        return argb({0x88FFF6D2, 0x88B9F4D4, 0x66FFFFFF});
    case Kind::straightFlush:
        return argb({0xBBF1C453, 0xAA7DD3FC, 0xAA86EFAC, 0xAAF0ABFC});
    case Kind::jokerBomb:
        return argb({0xFFFFF3A3, 0xCCFFFFFF, 0xFFFF5F35, 0xAA84CCFF});
    case Kind::bombFour:
        return argb({0xEEFFF0A8, 0xEEF4A340, 0xDDFF6B2E, 0xAAFFFFFF});
    case Kind::bombFive:
    case Kind::bombSixPlus:
        break;
    }
    return argb({0xFFFFF0A8, 0xFFFFC247, 0xFFFF6B2E, 0xFFFF2A1F, 0xDFFFFFFF});
}

// Cracks and debris belong to the heavy strikes. The first test shuts out missile fours and fives,
// and the second admits the six-card and joker bombs without needing the missile flag.
bool TrickLandingVisual::usesSurfaceDamage() const
{
    if (usesMissileImpact && kind != Kind::bombFour && kind != Kind::bombFive)
        return true;
    return kind == Kind::bombSixPlus || kind == Kind::jokerBomb;
}

// Follows from the damage rule, less the joker bomb, whose falling body is drawn without a trail.
bool TrickLandingVisual::usesMissileTrail() const
{
    return usesSurfaceDamage() && kind != Kind::jokerBomb;
}

// --- seeds ---------------------------------------------------------------------------

quint32 stableSeed(const QString &text)
{
    // An FNV-1a style hash over UTF-16 units, cut to 31 bits after each step. Unlike qHash it
    // takes no per-process seed, so equal text gives equal particles in every run. Unsigned
    // overflow in the multiplication wraps and is relied on.
    quint32 h = 2166136261u;
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
        h &= 0x7FFFFFFFu;
    }
    h &= 0x7FFFFFFFu;
    // Zero is replaced, so a seed is at least 1.
    return h == 0 ? 1 : h;
}

// The card ids are joined in the order given, so the same cards in another order give another
// signature.
QString landingSignature(const QString &effectKey, GuandanVisualEffectKind kind,
                         const QList<GuandanCard> &cards)
{
    QStringList parts{effectKey, kindKey(kind)};
    for (const GuandanCard &c : cards)
        parts.append(c.id());
    return parts.join(u'|');
}

SeededRandom::SeededRandom(quint64 seed) : _state(seed) {}

qreal SeededRandom::next()
{
    // splitmix64: every seed, 0 included, gives a well-mixed sequence.
    quint64 z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // can be 0 but stays below 1.
    return qreal(z >> 11) * (1.0 / 9007199254740992.0);
}

// --- strike timeline -------------------------------------------------------------------

qreal missileFallProgress(qreal t)
{
    return clamp01(t / 0.34);
}

qreal missileImpactProgress(qreal t)
{
    // Impact starts at 0.36, just after the fall has ended at 0.34. Debris follows at 0.38, cracks
    // at 0.41 and the cards at 0.56, so the played cards appear while the blast is still running
    // until 0.86.
    return window(t, 0.36, 0.5);
}

qreal missileDebrisProgress(qreal t)
{
    return window(t, 0.38, 0.4);
}

qreal missileCrackProgress(qreal t)
{
    return window(t, 0.41, 0.45);
}

qreal missileCardsProgress(qreal t)
{
    return easeOutCubic(window(t, 0.56, 0.32));
}

// A shake that dies out between t = 0.36 and t = 0.5. The factor 1 - u brings it to rest without a
// jump, and the two axes swing at different rates, so the motion does not run along one line.
QPointF missileImpactShake(qreal t, qreal strength)
{
    const qreal u = window(t, 0.36, 0.14);
    // The cosine is 1 at u = 0, so without this exit the table would already be pushed down before
    // the impact.
    if (u <= 0 || u >= 1)
        return {};
    const qreal a = strength * 0.11 * (1 - u);
    return {std::sin(16 * M_PI * u) * a, std::cos(13 * M_PI * u) * a * 0.62};
}

// The values are filled in by position, so a change to the order of MissileBody's fields has to be
// carried through each case. The six-card bomb uses the default entry.
MissileBody missileBodyFor(GuandanVisualEffectKind kind)
{
    switch (kind) {
    case Kind::bombFour:
        return {effectsDir + u"bomb_four_projectile_premium_v1.webp"_s,
                1.72,
                {-3.25, 1.2},
                0.08,
                -0.05,
                0.72,
                0.76};
    case Kind::bombFive:
        return {effectsDir + u"bomb_five_projectile_premium_v1.webp"_s,
                2.05,
                {-3.25, 1.2},
                0.08,
                -0.05,
                0.72,
                0.76};
    case Kind::jokerBomb:
        return {effectsDir + u"joker_meteor_projectile_premium_v1.webp"_s,
                4.3,
                {-2, -4.5},
                0,
                -0.08,
                0.42,
                0.72};
    default:
        return {effectsDir + u"bomb_missile_drop_premium_v1.webp"_s,
                2.0,
                {-1.45, -4.1},
                -0.47,
                0.1,
                0.46,
                0.64};
    }
}

QString burstImageFor(GuandanVisualEffectKind kind)
{
    switch (kind) {
    case Kind::bombFour:
        return effectsDir + u"bomb_four_burst_premium_v1.webp"_s;
    case Kind::bombFive:
        return effectsDir + u"bomb_five_burst_premium_v1.webp"_s;
    case Kind::bombSixPlus:
        return effectsDir + u"bomb_six_plus_burst_premium_v1.webp"_s;
    case Kind::jokerBomb:
        return effectsDir + u"joker_meteor_mushroom_premium_v1.webp"_s;
    default:
        // Kinds without a burst picture get an empty name; landingFrame sets a burst for bombs
        // only.
        return {};
    }
}

LayerState missileBodyState(qreal fall, qreal unit, const MissileBody &body, QPointF start)
{
    const qreal e = easeInCubic(clamp01(fall));
    LayerState s;
    s.visible = fall < 1;
    s.opacity = s.visible ? 1 : 0;
    s.scale = body.scaleStart + e * (body.scaleEnd - body.scaleStart);
    s.turn = body.turnStart + body.turnSweep * e;
    s.offset = (1 - e) * unit * start;
    return s;
}

LayerState missileTrailState(qreal fall, qreal unit)
{
    const qreal e = easeInCubic(clamp01(fall));
    // Negative, so the trail begins up and to the left, at -1.95 and -4.9 units, and ends 0.2
    // units above the point of impact. The turn stays fixed, unlike the body's.
    const qreal k = -(1 - e) * unit;
    LayerState s;
    s.visible = fall < 1;
    s.opacity = s.visible ? clamp01(0.35 + 0.55 * fall) : 0;
    s.turn = -0.47;
    s.offset = {1.95 * k, 4.7 * k - 0.2 * unit};
    return s;
}

// Fades in and out with a peak opacity of 0.9 at half impact, while the scale grows from 0.46 to
// 1.12. Progress at or below zero returns the default state.
LayerState explosionCoreState(qreal impact)
{
    LayerState s;
    if (impact <= 0)
        return s;
    s.opacity = clamp01(0.9 * pulse(impact));
    s.visible = s.opacity > invisible;
    s.scale = 0.46 + 0.66 * easeOutCubic(clamp01(impact));
    return s;
}

LayerState burstAssetState(qreal progress)
{
    LayerState s;
    if (progress <= 0)
        return s;
    s.opacity = clampTo(0.84 * std::sin(M_PI * progress), 0, 0.84);
    s.visible = s.opacity > invisible;
    s.scale = 0.58 + 0.58 * easeOutCubic(clamp01(progress));
    return s;
}

// Once begun, a crack stays: the opacity climbs from 0.1 to 0.44 and does not fade here. The back
// easing lets the scale reach about 1.04 before it settles at 1.
LayerState tableCrackState(qreal crack)
{
    LayerState s;
    if (crack <= 0)
        return s;
    s.visible = true;
    s.opacity = clampTo(0.1 + 0.34 * crack, 0, 0.44);
    s.scale = 0.64 + 0.36 * easeOutBack(clamp01(crack));
    return s;
}

// The opacity cap of 0.86 holds until debris is about 0.26; after that the layer fades to 0.46 and
// does not vanish by itself.
LayerState debrisState(qreal debris)
{
    LayerState s;
    if (debris <= 0)
        return s;
    s.visible = true;
    s.opacity = clampTo(1 - 0.54 * debris, 0, 0.86);
    s.scale = 0.55 + 0.65 * easeOutCubic(clamp01(debris));
    return s;
}

// There is no early exit at zero: the ring is at its strongest, 0.42, in the first frame and fades
// evenly while it grows.
LayerState impactRingState(qreal progress)
{
    LayerState s;
    const qreal p = clamp01(progress);
    s.opacity = 0.42 * (1 - p);
    s.visible = s.opacity > invisible;
    s.scale = 0.48 + 0.72 * progress;
    return s;
}

LayerState ribbonState(qreal progress)
{
    LayerState s;
    s.opacity = clamp01(progress);
    s.visible = s.opacity > 0;
    s.offset = {0, (1 - progress) * 8};
    return s;
}

// Three paths share this function: table-wide strikes, the straight flush and ordinary landings.
// Each fills in only the layers it needs and leaves the others at their defaults. In a strike at t
// = 0.61 the fall is over, impact is 0.5, particle progress 0.875 and card progress about 0.4.
LandingFrame landingFrame(const TrickLandingVisual &visual, qreal t, qreal cardWidth)
{
    LandingFrame f;
    const Kind kind = visual.kind;
    const bool bomb = isBombKind(kind);
    f.eased = easeOutCubic(t);
    f.missileMode = visual.isTableWide();
    f.straightFlush = kind == Kind::straightFlush;
    // Must come first: the particle progress, the start flag, the core, the flash and the burst
    // are all taken from impact. An ordinary bomb uses raw t, because its burst needs even time to
    // rise and fall.
    if (f.missileMode)
        f.impact = missileImpactProgress(t);
    else
        f.impact = bomb ? t : f.eased;
    if (f.missileMode)
        f.particleProgress = easeOutCubic(f.impact);
    else
        f.particleProgress = visual.isHeavyEffect() ? easeOutCubic(t) : easeOutQuad(t);
    f.cardProgress = f.missileMode ? missileCardsProgress(t) : f.eased;
    f.impactStarted = !f.missileMode || f.impact > 0;
    if (f.missileMode)
        f.shake = missileImpactShake(t, cardWidth);

    if (!f.missileMode && !f.straightFlush)
        f.particles = f.particleProgress;
    if (bomb && !f.missileMode)
        f.bombFlash = f.impact;
    // Only a strike has a falling body and a core; the flash, ring, burst and sparks of an
    // ordinary bomb are left unset for it.
    if (f.missileMode) {
        if (visual.usesSurfaceDamage()) {
            f.crack = missileCrackProgress(t);
            f.debris = missileDebrisProgress(t);
        }
        f.explosionCore = f.impact;
        if (visual.usesMissileTrail())
            f.missileTrail = missileFallProgress(t);
        f.missileBody = missileFallProgress(t);
    }
    if (f.impactStarted && !f.missileMode && !f.straightFlush)
        f.ripple = f.eased;
    if (bomb && !f.missileMode) {
        f.ring = f.eased;
        f.bombCore = f.impact;
        f.burst = f.impact;
        f.sparks = t;
    }
    if (kind == Kind::normal)
        f.landingTrail = f.eased;
    if (!f.straightFlush)
        f.ribbon = f.missileMode ? f.cardProgress : f.eased;
    // A straight flush gets raw t, since flyingCardState staggers and eases each card itself.
    // Other plays show one row that moves as a whole.
    if (f.straightFlush)
        f.flyingCards = t;
    else
        f.cardRow = f.cardProgress;
    return f;
}

qreal landedCardTurn(int index, int count, qreal g)
{
    return (index - count / 2.0) * 0.035 * g;
}

// --- straight-flush flight ---------------------------------------------------------------

QPointF straightFlushCardOffset(int index, QSizeF size, qreal cardWidth, qreal centre, qreal t)
{
    const qreal d = index - centre;
    const QPointF rest(0.84 * d * cardWidth, (0.045 * std::abs(d) - 0.04) * cardWidth);
    const QPointF start(-0.62 * size.width() + 0.18 * index * cardWidth,
                        -0.36 * size.height() + 0.18 * d * cardWidth);
    return start + (rest - start) * t;
}

FlyingCardState flyingCardState(int index, int count, qreal t, qreal unit, QSizeF size)
{
    const qreal c = (count - 1) / 2.0;
    FlyingCardState s;
    // Each card leaves 0.07 after the one before it and flies for 0.72. The fifth card, index 4,
    // starts at 0.28 and so arrives exactly at t = 1; a longer row would not finish in time.
    s.progress = clamp01((t - 0.07 * index) / 0.72);
    const qreal e = easeOutCubic(s.progress);
    // The bounce uses only the last 28 percent of the card's own flight. It is zero at both ends
    // of that stretch, so the card rests precisely on its place.
    const qreal settle = clamp01((s.progress - 0.72) / 0.28);
    const qreal bounce = std::sin(M_PI * settle) * (1 - settle);
    s.centre = straightFlushCardOffset(index, size, unit, c, e) - QPointF(0, 0.08 * unit * bounce);
    s.opacity = clamp01(s.progress / 0.16);
    s.scale = 0.72 + 0.28 * e + 0.045 * bounce;
    const qreal from = 0.08 * index - 0.48;
    // Blends from the launch tilt to the tilt of the resting fan: the first of five cards goes
    // from -0.48 to -0.11.
    s.turn = from + (0.055 * (index - c) - from) * e;
    s.trailOpacity = std::max<qreal>(0, 0.16 * (1 - s.progress));
    return s;
}

// The title appears between t = 0.42 and t = 0.76, dropping the last 0.16 units into place. Its
// box is centred across the area and sits above the middle.
TitleState straightFlushTitleState(qreal t, qreal unit, QSizeF size)
{
    const qreal a = window(t, 0.42, 0.34);
    TitleState s;
    s.opacity = clamp01(easeOutCubic(a));
    s.scale = 0.84 + 0.16 * clampTo(easeOutBack(a), 0, 1.16);
    const qreal w = 4.2 * unit;
    const qreal top = size.height() / 2 - 1.34 * unit - (1 - a) * 0.16 * unit;
    s.box = QRectF((size.width() - w) / 2, top, w, 0.7 * unit);
    return s;
}

// --- table-wide overlay ----------------------------------------------------------------

QPointF playerTargetedMissileStartOffsetScale(QPointF from, QPointF to, qreal unit)
{
    // Guards the division. The result is in card units from target to actor, and the clamp
    // shortens long throws: 600 to the left at a unit of 80 would be -7.5 and becomes -5.2.
    if (unit <= 0)
        return {};
    return {clampTo((from.x() - to.x()) / unit, -5.2, 5.2),
            clampTo((from.y() - to.y()) / unit, -4.2, 4.2)};
}

QPointF tableOffsetForTrickTarget(const GuandanGameSnapshot &snapshot, const QString &playerId,
                                  const QList<GuandanCard> &cards, QSizeF size, bool playerSurface)
{
    const auto indexOf = [&](const QString &id) {
        return playerSurface ? relativePlayerSurfaceIndex(snapshot, id)
                             : tableSurfaceIndexForPlayer(snapshot, id);
    };
    int index = indexOf(playerId);
    // If the id has no seat index, the player whose cards are the same set as the given ones is
    // used instead. The search ends at the first match even if that player has no id, and the
    // index then stays negative.
    if (index < 0 && !cards.isEmpty()) {
        const QSet<QString> ids = cardIds(cards);
        for (const GuandanPlayerHud &p : snapshot.players) {
            if (cardIds(p.cards) == ids) {
                if (!p.id.isEmpty())
                    index = indexOf(p.id);
                break;
            }
        }
    }
    return tableOffsetForPlayerIndex(index, size);
}

TrickPlacement tableWideTrickPlacement(const GuandanGameSnapshot &snapshot,
                                       const TrickLandingVisual &visual,
                                       const QList<GuandanCard> &cards, qreal unit,
                                       const std::optional<GuandanVisualEffectCue> &cue,
                                       QSizeF size, bool playerSurface)
{
    TrickPlacement placement;
    // The default is the whole area. Only a missile four or five whose cue names a target gets a
    // smaller box around that seat.
    placement.box = QRectF(QPointF(), size);
    const bool aimed = visual.usesMissileImpact &&
                       (visual.kind == Kind::bombFour || visual.kind == Kind::bombFive) && cue &&
                       cue->targetPlayerId;
    if (!aimed)
        return placement;
    const QPointF target =
        tableOffsetForTrickTarget(snapshot, *cue->targetPlayerId, cards, size, playerSurface);
    const QPointF actor = tableOffsetForPlayer(snapshot, cue->playerId, size, playerSurface);
    placement.targeted = true;
    placement.missileStart = playerTargetedMissileStartOffsetScale(actor, target, unit);
    // With a unit of 60 the width must lie between 252 and 348: four cards need 272 and fit, while
    // a row needing more than 348 is capped.
    const qreal width =
        clampTo(std::max<qreal>(cards.size() * (unit + 8), 1), 4.2 * unit, 5.8 * unit);
    const qreal height = 3.15 * unit;
    // The inner max keeps the upper bound from dropping below the lower one when the area is
    // narrower than the box. The next clamp does the same for the height.
    const qreal left =
        clampTo(target.x() - width / 2, 0.25 * unit, std::max(0.25 * unit, size.width() - width));
    const qreal top =
        clampTo(target.y() - height / 2, 0.2 * unit, std::max(0.2 * unit, size.height() - height));
    placement.box = QRectF(left, top, width, height);
    return placement;
}

// --- table shake ---------------------------------------------------------------------------

qreal shakeFactor(GuandanVisualEffectKind kind)
{
    switch (kind) {
    case Kind::bombFour:
        return 0.14;
    case Kind::bombFive:
        return 0.2;
    case Kind::bombSixPlus:
        return 0.7;
    case Kind::jokerBomb:
        return 0.82;
    default:
        return 0;
    }
}

int tableShakeDuration(const std::optional<TrickLandingVisual> &visual)
{
    return visual ? visual->duration() : 0;
}

// Reuses the strike's shake, so the table moves only between t = 0.36 and t = 0.5, scaled by kind.
// Kinds with a factor of 0 give no offset.
QPointF tableShakeOffset(const TrickLandingVisual &visual, qreal t, qreal strength)
{
    return missileImpactShake(t, strength) * shakeFactor(visual.kind);
}

// --- placement flights ---------------------------------------------------------------------

QPointF quadraticPoint(QPointF p0, QPointF p1, QPointF p2, qreal e)
{
    const qreal u = 1 - e;
    return u * u * p0 + 2 * u * e * p1 + e * e * p2;
}

// Lies above the higher of the two ends, since y grows downward. Each later place adds 8, from 84
// for the first to 108 for the fourth, which keeps the arcs apart.
QPointF placementFlightControlPoint(QPointF start, QPointF target, int place)
{
    return {(start.x() + target.x()) / 2, std::min(start.y(), target.y()) - (8.0 * place + 76)};
}

PlacementBadge placementBadgeFor(std::optional<int> place)
{
    const QString dir = u"assets/images/guandan/ui/"_s;
    // A missing place, or one outside 1 to 3, gets the last-place badge.
    switch (place.value_or(4)) {
    case 1:
        return {dir + u"placement_head_tour_crown_gold_premium_v1.png"_s, u"头游"_s};
    case 2:
        return {dir + u"placement_second_crown_silver_premium_v1.png"_s, u"二游"_s};
    case 3:
        return {dir + u"placement_third_hat_felt_premium_v1.png"_s, u"三游"_s};
    default:
        return {dir + u"placement_last_straw_hat_premium_v1.png"_s, u"末游"_s};
    }
}

QString placementBadgeLabel(const GuandanPlayerHud &player)
{
    return player.name + placementBadgeFor(player.place).label + u"头饰飞向头像"_s;
}

int placementFlightDelay(std::optional<int> place)
{
    // Here a missing place counts as first and waits for nothing, unlike the badge lookup. Third
    // place waits two staggers, and the max keeps a place of zero from giving a negative delay.
    return std::max(place.value_or(1) - 1, 0) * placementFlightStagger;
}

BadgeFrame placementBadgeFrame(qreal t, QPointF start, QPointF target, std::optional<int> place)
{
    const qreal e = easeOutCubic(t);
    BadgeFrame f;
    f.centre = quadraticPoint(start, placementFlightControlPoint(start, target, place.value_or(4)),
                              target, e);
    // Hidden until its own time starts, so a badge waiting for its delay does not show at the
    // centre. It fades over the last 16 percent.
    if (t <= 0)
        f.opacity = 0;
    else if (t <= 0.84)
        f.opacity = 1;
    else
        f.opacity = clamp01(1 - (t - 0.84) / 0.16);
    f.scale = 0.72 + 0.22 * pulse(t);
    f.turn = 0.08 * std::sin(2 * M_PI * t);
    return f;
}

QPointF clampedStagePoint(QPointF point, QSizeF size)
{
    // Keeps a margin of 12 on each side. For a stage under 24 wide or high, the max holds the
    // upper bound at 12, so the clamp range stays valid.
    return {clampTo(point.x(), 12, std::max<qreal>(size.width() - 12, 12)),
            clampTo(point.y(), 12, std::max<qreal>(size.height() - 12, 12))};
}

namespace {

int listIndexOrPlace(const GuandanGameSnapshot &snapshot, const GuandanPlayerHud &player)
{
    for (qsizetype i = 0; i < snapshot.players.size(); ++i) {
        if (snapshot.players[i].id == player.id)
            return int(i);
    }
    // For a player not in the list the place stands in for the index, and no place means index 0.
    return player.place.value_or(1) - 1;
}

} // namespace

GuandanSeat fallbackSeatForPlayer(const GuandanGameSnapshot &snapshot,
                                  const GuandanPlayerHud &player)
{
    switch (listIndexOrPlace(snapshot, player)) {
    case 0:
        return GuandanSeat::north;
    case 1:
        return GuandanSeat::east;
    case 2:
        return GuandanSeat::south;
    default:
        return GuandanSeat::west;
    }
}

int phoneSeatIndex(const GuandanGameSnapshot &snapshot, const GuandanPlayerHud &player)
{
    const int index = player.seat ? int(*player.seat) : listIndexOrPlace(snapshot, player);
    // The preview has four tiles, so an index from a longer list or a place of zero is pulled into
    // 0..3.
    return std::clamp(index, 0, 3);
}

QPointF tabletPlacementTarget(const GuandanGameSnapshot &snapshot, const GuandanPlayerHud &player,
                              QSizeF size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPointF corner;
    switch (player.seat.value_or(fallbackSeatForPlayer(snapshot, player))) {
    case GuandanSeat::north:
        corner = {(w - clampTo(0.3 * w, 280, 390)) / 2, clampTo(0.045 * h, 18, 38)};
        break;
    case GuandanSeat::east:
        corner = {w - clampTo(0.2 * w, 216, 272), (h - 92) / 2};
        break;
    case GuandanSeat::south:
        corner = {(w - clampTo(0.31 * w, 290, 410)) / 2, h - clampTo(0.045 * h, 18, 42) - 92};
        break;
    case GuandanSeat::west:
        corner = {0, (h - 92) / 2};
        break;
    }
    // The switch yields the corner of the seat's area, and the badge aims slightly inside it. At
    // 1000 by 700 the north corner is at 350, 31.5 and the target at 390, 33.5.
    return clampedStagePoint(corner + QPointF(40, 2), size);
}

QPointF landscapePlacementTarget(const GuandanGameSnapshot &snapshot,
                                 const GuandanPlayerHud &player, QSizeF size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const guandan_table::RelativeSeats seats = guandan_table::relativeSeats(snapshot);
    const qreal a = clampTo(0.24 * w, 168, 194);
    const qreal b = clampTo(0.38 * h, 84, 132);
    // The lower left corner is the default, so it serves the viewer's own seat and anyone who is
    // not partner, left or right.
    QPointF corner(12, h - 78);
    if (player.id == seats.partner.id)
        corner = {(w - a) / 2, 34};
    else if (player.id == seats.left.id)
        corner = {8, b};
    else if (player.id == seats.right.id)
        corner = {w - 8 - 156, b};
    return clampedStagePoint(corner + QPointF(35, 5), size);
}

QPointF phonePreviewPlacementTarget(const GuandanGameSnapshot &snapshot,
                                    const GuandanPlayerHud &player, QSizeF size)
{
    const int i = phoneSeatIndex(snapshot, player);
    const qreal top = clampTo(0.38 * size.height(), 72, 108);
    const qreal tile = (size.width() - 28 - 10) / 2;
    const qreal x = (i % 2) * (tile + 10) + 14 + 17;
    // The integer division picks the row and the remainder above picks the column of a two-by-two
    // grid. At a width of 360 a tile is 161 wide, so index 3 lands at x = 202, one row down.
    const qreal y = top + (i / 2) * (tile / 2.8 + 10) + 5;
    return clampedStagePoint({x, y}, size);
}

QList<PlacementFlight> placementFlights(const GuandanGameSnapshot &snapshot,
                                        PlacementFlightSurface surface, QSizeF size)
{
    QList<GuandanPlayerHud> finished;
    for (const GuandanPlayerHud &p : snapshot.players) {
        // This filter is what lets the sort and the key below read the place without checking it.
        // Tied places keep the snapshot's order, as the sort is stable.
        if (p.place.value_or(0) > 0)
            finished.append(p);
    }
    std::stable_sort(finished.begin(), finished.end(),
                     [](const auto &a, const auto &b) { return *a.place < *b.place; });
    QList<PlacementFlight> flights;
    if (finished.isEmpty() || size.width() <= 0 || size.height() <= 0)
        return flights;
    const qreal w = size.width();
    const QPointF start(w / 2, size.height() / 2);
    for (const GuandanPlayerHud &p : finished) {
        PlacementFlight f{p, u"guandan-placement-flight-%1-%2"_s.arg(p.id).arg(*p.place), start};
        switch (surface) {
        case PlacementFlightSurface::tabletTable:
            f.size = clampTo(0.052 * w, 42, 58);
            f.target = tabletPlacementTarget(snapshot, p, size);
            break;
        case PlacementFlightSurface::landscapePlayer:
            f.size = clampTo(0.055 * w, 34, 48);
            f.target = landscapePlacementTarget(snapshot, p, size);
            break;
        case PlacementFlightSurface::phonePreview:
            f.size = clampTo(0.09 * w, 32, 42);
            f.target = phonePreviewPlacementTarget(snapshot, p, size);
            break;
        }
        flights.append(f);
    }
    return flights;
}

// --- tribute and return flight ---------------------------------------------------------------

QColor interactionColor(GuandanInteractionEffectKind kind)
{
    // This helper and the three below it treat any kind other than tribute as a return.
    return QColor::fromRgba(kind == GuandanInteractionEffectKind::tribute ? 0xFFF1C453
                                                                          : 0xFF2CB67D);
}

QString interactionWord(GuandanInteractionEffectKind kind)
{
    return kind == GuandanInteractionEffectKind::tribute ? u"tribute"_s : u"return"_s;
}

QString interactionBadgeText(GuandanInteractionEffectKind kind)
{
    return kind == GuandanInteractionEffectKind::tribute ? u"进贡"_s : u"还贡"_s;
}

QString interactionLabel(GuandanInteractionEffectKind kind)
{
    return kind == GuandanInteractionEffectKind::tribute ? u"牌桌互动：进贡飞牌"_s
                                                         : u"牌桌互动：还贡飞牌"_s;
}

// The point moves straight between the two seats, and only topLeft carries the lift. Halfway, the
// card is 0.16 of the height higher, at scale 1.04 and without tilt. Opacity follows raw t and the
// rest eased t, so the card fades at both ends.
InteractionFrame interactionFrame(const GuandanGameSnapshot &snapshot,
                                  const GuandanInteractionEffectCue &cue, qreal t, qreal cardWidth,
                                  QSizeF size, bool useRelativePlayerPositions)
{
    InteractionFrame f;
    f.eased = easeInOutCubic(t);
    const qreal arc = std::sin(M_PI * f.eased);
    f.from = tableOffsetForPlayer(snapshot, cue.fromPlayerId, size, useRelativePlayerPositions);
    f.to = tableOffsetForPlayer(snapshot, cue.toPlayerId, size, useRelativePlayerPositions);
    f.point = f.from + (f.to - f.from) * f.eased;
    f.scale = 0.86 + 0.18 * arc;
    f.turn = (f.eased - 0.5) * 0.22;
    f.opacity = pulse(t);
    f.topLeft = {f.point.x() - 0.5 * cardWidth,
                 f.point.y() - 0.72 * cardWidth - 0.16 * size.height() * arc};
    return f;
}

QPointF interactionPathControl(QPointF from, QPointF to, QSizeF size)
{
    return {(from.x() + to.x()) / 2, std::min(from.y(), to.y()) - 0.18 * size.height()};
}

} // namespace vantrel::guandan_effects
