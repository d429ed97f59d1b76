// The Guandan table's effects as pure functions of an animation value: which
// layers of a landing show at a moment and how far along each is, where
// flying cards, badges and the tribute card are, how far the table shakes.
// The items only draw what these give, so every frame is reproducible.
#pragma once

#include "presentation/games/guandan/guandan_effect_cues.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vantrel::guandan_effects {

qreal easeOutCubic(qreal t);
qreal easeOutQuad(qreal t);
qreal easeInCubic(qreal t);
qreal easeInOutCubic(qreal t);
qreal easeOutBack(qreal t);
qreal clamp01(qreal t);

// The key word of a kind in item names and seeds: "normal", "bomb-four", ...
QString kindKey(GuandanVisualEffectKind kind);
bool isBombKind(GuandanVisualEffectKind kind);

// --- landing visual ------------------------------------------------------------

// How a landing is drawn. A four-card bomb, and a five-card bomb announced
// by a cue, strike as a missile aimed at a player; worked out from cards the
// five-card bomb bursts in the trick area instead.
struct TrickLandingVisual
{
    GuandanVisualEffectKind kind = GuandanVisualEffectKind::normal;
    QString title;
    QString semanticsLabel;
    bool usesMissileImpact = false;

    static TrickLandingVisual forKind(GuandanVisualEffectKind kind, bool fromCue);
    static TrickLandingVisual fromCue(const GuandanVisualEffectCue &cue);
    static TrickLandingVisual fromCards(const QList<GuandanCard> &cards);
    static TrickLandingVisual rankBombFromCards(const QList<GuandanCard> &cards);
    static TrickLandingVisual fromSnapshot(const GuandanGameSnapshot &snapshot);

    // Drawn over the whole stage with the missile strike.
    bool isTableWide() const;
    bool usesTableShake() const;
    int duration() const { return guandanEffectDuration(kind); }

    qreal impactRingScale() const;
    qreal rippleWidthScale() const;
    qreal burstAssetWidthScale() const;
    int particleCount() const;
    QList<QColor> particleColors() const;
    bool isHeavyEffect() const { return kind != GuandanVisualEffectKind::normal; }
    bool usesSurfaceDamage() const;
    bool usesMissileTrail() const;

    friend bool operator==(const TrickLandingVisual &, const TrickLandingVisual &) = default;
};

// --- seeds -------------------------------------------------------------------------

// FNV-1a over the UTF-16 units, kept to 31 bits, never 0.
quint32 stableSeed(const QString &text);
// The effect key, the kind key and every card id joined with "|".
QString landingSignature(const QString &effectKey, GuandanVisualEffectKind kind,
                         const QList<GuandanCard> &cards);

// A small deterministic generator: the same seed gives the same draws.
class SeededRandom
{
public:
    explicit SeededRandom(quint64 seed);
    // Uniform in [0, 1).
    qreal next();

private:
    quint64 _state;
};

// --- strike timeline ---------------------------------------------------------------

qreal missileFallProgress(qreal t);
qreal missileImpactProgress(qreal t);
qreal missileDebrisProgress(qreal t);
qreal missileCrackProgress(qreal t);
qreal missileCardsProgress(qreal t);
// The jolt of the impact: only between 36% and 50% of the effect, dying away.
QPointF missileImpactShake(qreal t, qreal strength);

struct MissileBody
{
    QString image;
    qreal width = 0; // in card widths
    QPointF start;   // in card widths from the landing point
    qreal turnStart = 0;
    qreal turnSweep = 0;
    qreal scaleStart = 0;
    qreal scaleEnd = 0;
};
MissileBody missileBodyFor(GuandanVisualEffectKind kind);
QString burstImageFor(GuandanVisualEffectKind kind);

// One image layer at a moment: hidden, or its opacity, scale, turn and offset
// from the landing point.
struct LayerState
{
    bool visible = false;
    qreal opacity = 0;
    qreal scale = 1;
    qreal turn = 0;
    QPointF offset;
};
LayerState missileBodyState(qreal fall, qreal unit, const MissileBody &body, QPointF start);
LayerState missileTrailState(qreal fall, qreal unit);
LayerState explosionCoreState(qreal impact);
LayerState burstAssetState(qreal progress);
LayerState tableCrackState(qreal crack);
LayerState debrisState(qreal debris);
LayerState impactRingState(qreal progress);
LayerState ribbonState(qreal progress);

// Everything a landing draws at controller value t; a layer it leaves out has
// no value. Progress values are those the layer's own drawing takes.
struct LandingFrame
{
    qreal eased = 0;
    bool missileMode = false;
    bool straightFlush = false;
    qreal impact = 0;
    qreal particleProgress = 0;
    qreal cardProgress = 0;
    bool impactStarted = false;
    QPointF shake;

    std::optional<qreal> particles;
    std::optional<qreal> bombFlash;
    std::optional<qreal> crack;
    std::optional<qreal> explosionCore;
    std::optional<qreal> debris;
    std::optional<qreal> missileTrail;
    std::optional<qreal> missileBody;
    std::optional<qreal> ripple;
    std::optional<qreal> ring;
    std::optional<qreal> bombCore;
    std::optional<qreal> burst;
    std::optional<qreal> landingTrail;
    std::optional<qreal> ribbon;
    std::optional<qreal> cardRow;
    std::optional<qreal> flyingCards;
    std::optional<qreal> sparks;
};
LandingFrame landingFrame(const TrickLandingVisual &visual, qreal t, qreal cardWidth);

// Card i of a landed row at card progress g: its turn, and the row's scale and lift.
qreal landedCardTurn(int index, int count, qreal g);

// --- straight-flush flight ---------------------------------------------------------

QPointF straightFlushCardOffset(int index, QSizeF size, qreal cardWidth, qreal centre, qreal t);
struct FlyingCardState
{
    qreal progress = 0;
    qreal opacity = 0;
    qreal scale = 1;
    qreal turn = 0;
    QPointF centre; // offset of the card's centre from the layer's centre
    qreal trailOpacity = 0;
};
FlyingCardState flyingCardState(int index, int count, qreal t, qreal unit, QSizeF size);
struct TitleState
{
    qreal opacity = 0;
    qreal scale = 1;
    QRectF box;
};
TitleState straightFlushTitleState(qreal t, qreal unit, QSizeF size);

// --- table-wide overlay ------------------------------------------------------------

QPointF playerTargetedMissileStartOffsetScale(QPointF from, QPointF to, qreal unit);
QPointF tableOffsetForTrickTarget(const GuandanGameSnapshot &snapshot, const QString &playerId,
                                  const QList<GuandanCard> &cards, QSizeF size, bool playerSurface);
// Where a landing goes in an overlay: the whole area, or for a bomb aimed at
// a player a box at its seat with the missile starting from the player who
// played it.
struct TrickPlacement
{
    bool targeted = false;
    QRectF box;
    std::optional<QPointF> missileStart;
};
TrickPlacement tableWideTrickPlacement(const GuandanGameSnapshot &snapshot,
                                       const TrickLandingVisual &visual,
                                       const QList<GuandanCard> &cards, qreal unit,
                                       const std::optional<GuandanVisualEffectCue> &cue,
                                       QSizeF size, bool playerSurface);

// --- table shake ---------------------------------------------------------------------

qreal shakeFactor(GuandanVisualEffectKind kind);
int tableShakeDuration(const std::optional<TrickLandingVisual> &visual);
QPointF tableShakeOffset(const TrickLandingVisual &visual, qreal t, qreal strength);

// --- placement flights -------------------------------------------------------------

enum class PlacementFlightSurface
{
    phonePreview,
    landscapePlayer,
    tabletTable
};
inline constexpr int placementFlightDuration = 900;
inline constexpr int placementFlightStagger = 130;

QPointF quadraticPoint(QPointF p0, QPointF p1, QPointF p2, qreal e);
QPointF placementFlightControlPoint(QPointF start, QPointF target, int place);
struct PlacementBadge
{
    QString image;
    QString label;
};
PlacementBadge placementBadgeFor(std::optional<int> place);
// The text a badge carries for assistive technologies: name, place, purpose.
QString placementBadgeLabel(const GuandanPlayerHud &player);
int placementFlightDelay(std::optional<int> place);
struct BadgeFrame
{
    QPointF centre;
    qreal opacity = 0;
    qreal scale = 1;
    qreal turn = 0;
};
BadgeFrame placementBadgeFrame(qreal t, QPointF start, QPointF target, std::optional<int> place);

QPointF clampedStagePoint(QPointF point, QSizeF size);
GuandanSeat fallbackSeatForPlayer(const GuandanGameSnapshot &snapshot,
                                  const GuandanPlayerHud &player);
int phoneSeatIndex(const GuandanGameSnapshot &snapshot, const GuandanPlayerHud &player);
QPointF tabletPlacementTarget(const GuandanGameSnapshot &snapshot, const GuandanPlayerHud &player,
                              QSizeF size);
QPointF landscapePlacementTarget(const GuandanGameSnapshot &snapshot,
                                 const GuandanPlayerHud &player, QSizeF size);
QPointF phonePreviewPlacementTarget(const GuandanGameSnapshot &snapshot,
                                    const GuandanPlayerHud &player, QSizeF size);
struct PlacementFlight
{
    GuandanPlayerHud player;
    QString key;
    QPointF start;
    QPointF target;
    qreal size = 0;
};
// One flight per finished player, first place first; none on an empty layer.
QList<PlacementFlight> placementFlights(const GuandanGameSnapshot &snapshot,
                                        PlacementFlightSurface surface, QSizeF size);

// --- tribute and return flight -----------------------------------------------------

inline constexpr int interactionFlightDuration = 1280;
QColor interactionColor(GuandanInteractionEffectKind kind);
QString interactionWord(GuandanInteractionEffectKind kind);
QString interactionBadgeText(GuandanInteractionEffectKind kind);
QString interactionLabel(GuandanInteractionEffectKind kind);
struct InteractionFrame
{
    qreal eased = 0;
    QPointF from;
    QPointF to;
    QPointF point;
    qreal scale = 1;
    qreal turn = 0;
    qreal opacity = 0;
    QPointF topLeft; // of the badge-and-card column
};
InteractionFrame interactionFrame(const GuandanGameSnapshot &snapshot,
                                  const GuandanInteractionEffectCue &cue, qreal t, qreal cardWidth,
                                  QSizeF size, bool useRelativePlayerPositions);
// The control point of the tribute path's curve.
QPointF interactionPathControl(QPointF from, QPointF to, QSizeF size);

} // namespace vantrel::guandan_effects
