// The effect layers the Guandan table surfaces lay over their stage: the
// place badges flying to the finished players, and on the player's own
// surfaces (the upright phone table and the landscape table) the fresh play
// and the tribute or return card, placed as the local player sees the table.
#pragma once

#include "presentation/games/guandan/guandan_effect_timeline.h"

#include <QGraphicsView>
#include <QList>

class QGraphicsScene;

namespace vantrel {

class GuandanTrickLandingItem;
class GuandanInteractionFlightItem;
class GuandanPlacementBadgeItem;

// One badge per finished player and place, in a scene; a badge flies once
// and is kept while its player keeps that place.
class GuandanPlacementFlightLayer
{
public:
    GuandanPlacementFlightLayer(QGraphicsScene *scene,
                                guandan_effects::PlacementFlightSurface surface);
    void apply(const GuandanGameSnapshot &snapshot, const QRectF &area);
    const QList<GuandanPlacementBadgeItem *> &badges() const { return _badges; }

private:
    QGraphicsScene *_scene;
    guandan_effects::PlacementFlightSurface _surface;
    QList<GuandanPlacementBadgeItem *> _badges;
};

// The effect layer of the player's own surfaces: every fresh play is drawn
// table-wide (a four- or five-card bomb on the player it beats), the card in
// flight between the relative seats, and the place badges.
class GuandanPlayerSurfaceEffects
{
public:
    GuandanPlayerSurfaceEffects(QGraphicsScene *scene,
                                guandan_effects::PlacementFlightSurface surface, qreal z);
    void apply(const GuandanGameSnapshot &snapshot,
               const std::optional<GuandanVisualEffectCue> &visual,
               const std::optional<GuandanInteractionEffectCue> &interaction, const QRectF &area);
    // The unit of the layer: a card width that suits a table of that size.
    static qreal effectUnit(QSizeF area);

    GuandanTrickLandingItem *landing() const { return _landing; }
    GuandanInteractionFlightItem *interactionFlight() const { return _interaction; }
    const QList<GuandanPlacementBadgeItem *> &placementBadges() const { return _badges.badges(); }

private:
    GuandanTrickLandingItem *_landing;
    GuandanInteractionFlightItem *_interaction;
    GuandanPlacementFlightLayer _badges;
};

// The same layer as a transparent view over a widget that is no scene (the
// upright phone table), following its size and letting every touch through.
class GuandanPlayerSurfaceEffectView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GuandanPlayerSurfaceEffectView(QWidget *covered);
    void apply(const GuandanGameSnapshot &snapshot,
               const std::optional<GuandanVisualEffectCue> &visual,
               const std::optional<GuandanInteractionEffectCue> &interaction);
    const GuandanPlayerSurfaceEffects &effects() const { return *_effects; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layout();

    QGraphicsScene *_scene;
    std::unique_ptr<GuandanPlayerSurfaceEffects> _effects;
    GuandanGameSnapshot _snapshot;
    std::optional<GuandanVisualEffectCue> _visual;
    std::optional<GuandanInteractionEffectCue> _interaction;
};

} // namespace vantrel
