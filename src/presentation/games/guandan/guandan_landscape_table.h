// The landscape table of the phone player: a graphics scene over the felt
// with the four seats as the local player sees them (partner at the top,
// opponents left and right, the local seat at the bottom left) and the cards
// each last played, and around it the status rail, the played-card counter,
// the turn buttons, the fanned hand, the thin dock and the big ready button.
#pragma once

#include "presentation/games/guandan/guandan_effect_cues.h"
#include "presentation/games/guandan/guandan_surface_actions.h"

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QPointer>

class QGraphicsScene;
class QFrame;

namespace vantrel {

class GuandanHandView;
class GuandanLandscapeSeatItem;
class GuandanPlayerSurfaceEffects;
class GuandanTrickLandingItem;
namespace guandan_chrome {
class AssetActionButton;
class Chip;
class PlayedCardCounter;
class TeamLevelScoreboard;
} // namespace guandan_chrome

class GuandanLandscapeTable : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GuandanLandscapeTable(QWidget *parent = nullptr);
    ~GuandanLandscapeTable() override;

    void setActions(GuandanSurfaceActions actions) { _actions = std::move(actions); }
    void setAccessories(const GuandanAccessories &accessories);
    void apply(const GuandanGameSnapshot &snapshot, const QSet<QString> &selected);
    // The fresh play and card exchange to animate over the stage.
    void setCues(const std::optional<GuandanVisualEffectCue> &visual,
                 const std::optional<GuandanInteractionEffectCue> &interaction);
    const GuandanPlayerSurfaceEffects &effects() const { return *_effects; }
    // The landed plays beside the seats: partner, left, right, -, local.
    GuandanTrickLandingItem *playedNearSeat(int spot) const { return _played[spot]; }
    // Upright and back starts with the counter hidden again.
    void resetCounter();

    bool counterRevealed() const { return _counterRevealed; }
    GuandanHandView *hand() const { return _hand; }
    QWidget *turnActions() const { return _turnActions; }
    QWidget *centeredReadyButton() const;
    QWidget *counter() const;
    QGraphicsScene *tableScene() const { return _scene; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void layoutAll();
    void layoutStage();
    void placeRail();
    void layoutChrome();
    void placeCards(GuandanTrickLandingItem *item, const QList<GuandanCard> &cards, QRectF box,
                    qreal cardWidth, bool alignEnd);
    void layoutEffects();

    GuandanSurfaceActions _actions;
    GuandanAccessories _accessories;
    GuandanGameSnapshot _snapshot;
    QSet<QString> _selected;
    bool _counterRevealed = false;
    QPixmap _felt;

    QGraphicsScene *_scene;
    GuandanLandscapeSeatItem *_seats[4];
    GuandanTrickLandingItem *_played[5];
    std::unique_ptr<GuandanPlayerSurfaceEffects> _effects;
    std::optional<GuandanVisualEffectCue> _visualCue;
    std::optional<GuandanInteractionEffectCue> _interactionCue;
    QGraphicsObject *_tags[4];

    QFrame *_rail;
    guandan_chrome::TeamLevelScoreboard *_scoreboard;
    guandan_chrome::Chip *_hostChip;
    QWidget *_revealButton;
    guandan_chrome::PlayedCardCounter *_counter;
    QWidget *_turnActions;
    guandan_chrome::AssetActionButton *_pass;
    guandan_chrome::AssetActionButton *_hint;
    guandan_chrome::AssetActionButton *_primary;
    GuandanHandView *_hand;
    QWidget *_dock;
    guandan_chrome::Chip *_dockCounter;
    guandan_chrome::AssetActionButton *_ready;
};

} // namespace vantrel
