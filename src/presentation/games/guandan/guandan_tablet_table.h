// The tablet table display: the device lying in the middle as the shared
// table. A HUD bar (back, levels, title, room facts, effects and phone
// buttons) over a graphics stage with the four seats at their compass places
// around a centre pot showing the phase, the trick and the notice.
#pragma once

#include "presentation/games/guandan/guandan_effect_cues.h"
#include "presentation/games/guandan/guandan_surface_actions.h"

#include <QGraphicsView>
#include <memory>

class QBoxLayout;
class QGraphicsScene;
class QLabel;

namespace vantrel {

class ElidedLabel;

class GuandanCardItem;
class GuandanTabletSeatItem;
class GuandanPotItem;
class GuandanTrickLandingItem;
class GuandanInteractionFlightItem;
class GuandanPlacementBadgeItem;
class GuandanTableShake;
class GuandanPlacementFlightLayer;
namespace guandan_chrome {
class Chip;
class PlayedCardCounter;
class TeamLevelScoreboard;
} // namespace guandan_chrome

// The stage alone: seats and pot on the felt.
class GuandanTabletStage : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GuandanTabletStage(QWidget *parent = nullptr);
    ~GuandanTabletStage() override;
    void apply(const GuandanGameSnapshot &snapshot);
    GuandanTabletSeatItem *seat(GuandanSeat seat) const { return _seats[int(seat)]; }
    GuandanPotItem *pot() const { return _pot; }
    // The newest play and card exchange to animate; none once they are cleared.
    void setCues(const std::optional<GuandanVisualEffectCue> &visual,
                 const std::optional<GuandanInteractionEffectCue> &interaction);
    GuandanTrickLandingItem *landing() const { return _landing; }
    GuandanInteractionFlightItem *interactionFlight() const { return _interaction; }
    QList<GuandanPlacementBadgeItem *> placementBadges() const;
    GuandanTableShake *shake() const { return _shake; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutStage();
    void layoutEffects(qreal cardWidth, const QRectF &trickArea);
    void moveTable(QPointF offset);

    GuandanGameSnapshot _snapshot;
    std::optional<GuandanVisualEffectCue> _visualCue;
    std::optional<GuandanInteractionEffectCue> _interactionCue;
    QGraphicsScene *_scene;
    GuandanTabletSeatItem *_seats[4];
    GuandanPotItem *_pot;
    QList<GuandanCardItem *> _trick;
    GuandanTrickLandingItem *_landing;
    GuandanInteractionFlightItem *_interaction;
    std::unique_ptr<GuandanPlacementFlightLayer> _placements;
    GuandanTableShake *_shake;
};

class GuandanTabletTable : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanTabletTable(QWidget *parent = nullptr);
    ~GuandanTabletTable() override;

    void setActions(GuandanSurfaceActions actions);
    // The bar's buttons end before the window's controls in the corner.
    void setTopRightCorner(int width);
    void apply(const GuandanGameSnapshot &snapshot);
    GuandanTabletStage *stage() const { return _stage; }
    void setCues(const std::optional<GuandanVisualEffectCue> &visual,
                 const std::optional<GuandanInteractionEffectCue> &interaction);
    QStringList barChips() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitBarChips(const QList<std::pair<QWidget *, bool>> &wanted);

    QBoxLayout *_barRow = nullptr;
    GuandanSurfaceActions _actions;
    GuandanGameSnapshot _snapshot;
    QPixmap _felt;
    guandan_chrome::TeamLevelScoreboard *_scoreboard;
    ElidedLabel *_title;
    guandan_chrome::Chip *_room;
    guandan_chrome::Chip *_host;
    guandan_chrome::Chip *_level;
    guandan_chrome::Chip *_phase;
    QWidget *_effects;
    GuandanTabletStage *_stage;
    guandan_chrome::PlayedCardCounter *_counter;
};

} // namespace vantrel
