// The phone player surface: on a screen wider than tall the landscape table,
// otherwise the upright layout: top bar, the table at a glance (room chips
// and the four seat tiles), the notice with the countdown, the played-card
// counter, the last play, and the hand dock with its buttons.
#pragma once

#include "presentation/games/guandan/guandan_effect_cues.h"
#include "presentation/games/guandan/guandan_surface_actions.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;

namespace vantrel {

class GuandanHandView;
class GuandanLandscapeTable;
class GuandanPhoneSeatTile;
class GuandanCardStrip;
class GuandanPlayerSurfaceEffectView;
namespace guandan_chrome {
class AssetActionButton;
class Chip;
class NoticeStrip;
class PlayedCardCounter;
} // namespace guandan_chrome

class GuandanPhonePlayer : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanPhonePlayer(QWidget *parent = nullptr);
    ~GuandanPhonePlayer() override;

    void setActions(GuandanSurfaceActions actions);
    void setAccessories(const GuandanAccessories &accessories);
    void apply(const GuandanGameSnapshot &snapshot, const QSet<QString> &selected);
    // The fresh play and card exchange to animate over the table.
    void setCues(const std::optional<GuandanVisualEffectCue> &visual,
                 const std::optional<GuandanInteractionEffectCue> &interaction);
    // The effect layer over the upright table preview.
    GuandanPlayerSurfaceEffectView *uprightEffects() const { return _effects; }

    bool isLandscape() const { return _landscape; }
    GuandanLandscapeTable *landscapeTable() const { return _table; }
    // The band kept free under the upright top bar; hidden in landscape.
    QWidget *uprightTopBand() const { return _topBand; }
    GuandanHandView *uprightHand() const { return _hand; }
    QList<GuandanPhoneSeatTile *> seatTiles() const { return _tiles; }
    QStringList previewChips() const;
    // Each seat tile's status line as drawn, north, east, south, west.
    QStringList seatLines() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void chooseLayout();
    void applyUpright();

    GuandanSurfaceActions _actions;
    GuandanAccessories _accessories;
    GuandanGameSnapshot _snapshot;
    QSet<QString> _selected;
    std::optional<GuandanVisualEffectCue> _visualCue;
    std::optional<GuandanInteractionEffectCue> _interactionCue;
    bool _landscape = false;
    QPixmap _ground;

    QStackedLayout *_stack;
    GuandanLandscapeTable *_table;
    QWidget *_upright;
    QLabel *_title;
    QLabel *_subtitle;
    QWidget *_effectsButton;
    QWidget *_chipRow;
    QList<guandan_chrome::Chip *> _chips;
    QList<GuandanPhoneSeatTile *> _tiles;
    GuandanPlayerSurfaceEffectView *_effects;
    guandan_chrome::NoticeStrip *_notice;
    guandan_chrome::PlayedCardCounter *_counter;
    QWidget *_accessorySlot;
    GuandanCardStrip *_lastTrick;
    GuandanHandView *_hand;
    QWidget *_actionArea;
    QWidget *_handDock;
    QWidget *_topBand;
    QBoxLayout *_barRow;
    QBoxLayout *_bottomRow;
    guandan_chrome::Chip *_selectedCounter;
    guandan_chrome::AssetActionButton *_pass;
    guandan_chrome::AssetActionButton *_hint;
    guandan_chrome::AssetActionButton *_primary;
    guandan_chrome::AssetActionButton *_dockReady;
    guandan_chrome::AssetActionButton *_centerReady;
};

} // namespace vantrel
