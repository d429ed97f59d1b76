// The Hold'em table as one viewer sees it. `HoldemTable` is a graphics scene
// over a pre-rendered table surface: one item per seat, board card, bet
// stack, pot and chip effect, so only what moves repaints. `HoldemTableView`
// stacks the top bar, the table, the action feed strip and the action panel,
// keeps the raise target the viewer chose, and hands every press to its
// owner as a rules action. Neither changes the game: they draw what they are
// given.
#pragma once

#include "domain/holdem/texas_holdem_action_feed_event.h"
#include "domain/holdem/texas_holdem_hand_state.h"
#include "domain/holdem/texas_holdem_settlement.h"
#include "domain/holdem/texas_holdem_table_snapshot.h"
#include "presentation/games/holdem/holdem_raise_rules.h"
#include "presentation/games/holdem/holdem_table_art.h"
#include "presentation/games/holdem/holdem_table_layout.h"
#include "presentation/games/holdem/holdem_table_model.h"

#include <QGraphicsView>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QGraphicsObject;
class QGraphicsScene;
class QHBoxLayout;
class QLabel;
class QTimer;
class QVariantAnimation;

namespace vantrel {

class HoldemActionPanel;
class HoldemBoardCardItem;
class HoldemSeatItem;
struct HoldemSeatLook;

struct HoldemTableModel
{
    TexasHoldemHandState state;
    // The settlement a received snapshot carries.
    std::optional<TexasHoldemSnapshotSettlement> settlement;
    QString localPlayerId;
    // Only once the hand has reached the showdown; marks the winners.
    std::optional<TexasHoldemShowdownResult> showdown;
    std::optional<HoldemWinningHandCards> winningHandCards;
    std::optional<HoldemChipFlight> chipFlight;
    // Seats the robot plays while their devices are away.
    QStringList awayPlayerIds;
};

class HoldemTable : public QGraphicsView
{
    Q_OBJECT

public:
    static constexpr int chipFlightMs = 520;
    static constexpr int awardMs = 1600;
    static constexpr int markerMs = 180;
    static constexpr int spotlightMs = 240;

    explicit HoldemTable(QWidget *parent = nullptr);
    ~HoldemTable() override;

    void apply(const HoldemTableModel &model);
    const HoldemTableLayout &layout() const { return _layout; }
    // The layout is made for the view's size divided by this.
    qreal tableScale() const { return _scale; }
    const std::optional<HoldemTableModel> &model() const { return _model; }
    const std::optional<HoldemTableAward> &award() const { return _award; }
    // The seats drawn as markers, in seat order.
    const std::vector<int> &displayedSeatIndexes() const { return _displayed; }

    // The part with that element key ("texas-holdem-seat-3",
    // "texas-holdem-community-card-0", ...) or null when it is not there.
    QGraphicsObject *part(const QString &key) const;
    // Keys of every visible part, for tests and screenshots.
    QStringList visibleKeys() const;
    // Ends every running move at once.
    void finishAnimations();
    bool isAnimating() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void rebuild(bool sizeChanged);
    void rebuildSeats();
    void rebuildBoard();
    void rebuildBets();
    void rebuildFlight();
    void rebuildLocalTray();
    void registerPart(QGraphicsObject *item, const QString &key);
    // Paints, a little at a time while the table is idle, the pictures its
    // next frames may need for the first time at this layout.
    void prepareArt(qreal devicePixelRatio);
    QString artKey(qreal devicePixelRatio) const;
    void queueArt();
    void prepareSomeArt();
    void registerSeatParts(HoldemSeatItem *item, const HoldemSeatLook &look);
    void dropParts(const QString &prefix);

    QGraphicsScene *_scene;
    std::optional<HoldemTableModel> _model;
    std::optional<HoldemTableAward> _award;
    HoldemTableLayout _layout;
    std::vector<int> _displayed;
    QHash<QString, QPointer<QGraphicsObject>> _parts;
    std::vector<HoldemSeatItem *> _seats;
    std::vector<HoldemBoardCardItem *> _board;
    QGraphicsObject *_pot = nullptr;
    QGraphicsObject *_tray = nullptr;
    QGraphicsObject *_dealerHost = nullptr;
    QList<QGraphicsObject *> _bets;
    QList<QGraphicsObject *> _awardChips;
    QGraphicsObject *_flight = nullptr;
    QVariantAnimation *_flightRun;
    QVariantAnimation *_awardRun;
    QTimer *_prepareSoon;
    std::optional<qint64> _flightId;
    QString _awardId;
    holdem_art::TableSurface _surface;
    bool _artToPrepare = false;
    QString _preparedFor;
    std::vector<std::function<void()>> _preparing;
    bool _sliceQueued = false;
    QSize _surfaceSize;
    qreal _surfaceDpr = 0;
    // How much smaller than its view the table is drawn.
    qreal _scale = 1;
};

// The last three feed entries, oldest first, one English line each.
class HoldemActionFeedStrip : public QWidget
{
    Q_OBJECT

public:
    explicit HoldemActionFeedStrip(QWidget *parent = nullptr);

    void apply(const QList<TexasHoldemActionFeedEvent> &events,
               const QHash<QString, QString> &namesById);
    QStringList lines() const { return _lines; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList _lines;
    QStringList _keys;
};

// The pill in the middle of the top bar: the room's name, cut to fit, and
// how many of its seats people hold.
class HoldemRoomPill : public QWidget
{
    Q_OBJECT

public:
    explicit HoldemRoomPill(QWidget *parent = nullptr);

    void apply(const HoldemRoomLabel &room);
    // The words as they read, name uncut.
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The room's name; the program's own default name in the viewer's words.
    QString shownName() const;

    HoldemRoomLabel _room;
};

// Back, the room pill, sound and the reset-hand button; the street and pot
// are present as invisible tokens. An owner may place its own strip (a
// seated device's status and leave button) beside the pill, so the screen
// keeps a single bar.
class HoldemTopBar : public QWidget
{
    Q_OBJECT

public:
    explicit HoldemTopBar(QWidget *parent = nullptr);

    void apply(const QString &title, qint64 potTotal, std::function<void()> onResetHand);
    // Without an action the back button is hidden and its place kept.
    void setOnBack(std::function<void()> onBack);
    // No room hides the pill.
    void setRoom(const std::optional<HoldemRoomLabel> &room);
    // Takes the widget into the bar (null takes nothing); the owner moves it
    // out again by reparenting it. It sits in the row while the row has room
    // for `wantedWidth` of it, else on a line of its own under the row.
    void setAccessory(QWidget *widget, std::function<int()> wantedWidth);
    // Places the accessory again, as its wanted width changed.
    void placeAccessory();
    QStringList hiddenTokens() const { return _tokens; }
    QWidget *backButton() const { return _back; }
    QWidget *resetButton() const { return _reset; }
    HoldemRoomPill *roomPill() const { return _pill; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList _tokens;
    std::function<void()> _onResetHand;
    std::function<void()> _onBack;
    QWidget *_back;
    HoldemRoomPill *_pill;
    QWidget *_reset;
    QLabel *_hidden;
    QHBoxLayout *_row;
    QHBoxLayout *_under;
    QPointer<QWidget> _accessory;
    std::function<int()> _accessoryWidth;
};

struct HoldemTableViewModel
{
    HoldemTableModel table;
    // Identifies the hand: a chosen raise target is forgotten when the hand,
    // the street or the player to act changes.
    qint64 handNumber = 0;
    // The owner's own settlement of the shown hand (the host's table).
    std::optional<TexasHoldemSettlementResult> settlement;
    // Result texts a snapshot screen worded; shown without a local summary.
    std::optional<HoldemResultSummary> snapshotSummary;
    // The host's table words a showdown itself; a joined device shows the
    // snapshot's summary instead and gives the panel no showdown.
    bool showdownInPanel = true;
    bool tableComplete = false;
    bool viewerEliminated = false;
    QList<TexasHoldemActionFeedEvent> actionFeed;
    bool showActionFeed = true;
    // Whether the result panels offer the next-hand (or request) button.
    bool offerNextHand = false;
    bool offerResetHand = false;
};

struct HoldemTableViewCallbacks
{
    // Fold, check, call, raise (with the target bet) or all-in of the viewer.
    std::function<void(const TexasHoldemAction &)> onAction;
    std::function<void()> onNextHand;
    std::function<void()> onResetHand;
    // The top bar's back button; without it the button is not shown.
    std::function<void()> onBack;
};

class HoldemTableView : public QWidget
{
    Q_OBJECT

public:
    explicit HoldemTableView(QWidget *parent = nullptr);

    void setCallbacks(HoldemTableViewCallbacks callbacks);
    void apply(const HoldemTableViewModel &model);
    // The table of a viewer snapshot, as a joined device shows it.
    void setSnapshot(const TexasHoldemTableSnapshot &snapshot, const QString &localPlayerId,
                     const QStringList &awayPlayerIds = {});
    static HoldemTableViewModel modelForSnapshot(const TexasHoldemTableSnapshot &snapshot,
                                                 const QString &localPlayerId);

    // The viewer's seat index, -1 without one.
    int viewerSeatIndex() const;
    std::optional<HoldemRaiseBounds> raiseBounds() const;
    // What a raise would go to now.
    qint64 raiseTarget() const;

    HoldemTopBar *topBar() const { return _topBar; }
    HoldemTable *table() const { return _table; }
    HoldemActionFeedStrip *feedStrip() const { return _feed; }
    HoldemActionPanel *actionPanel() const { return _panel; }

private:
    void applyPanel();
    void setRaiseTarget(qint64 value);
    void act(TexasHoldemActionType type);

    HoldemTableViewCallbacks _callbacks;
    std::optional<HoldemTableViewModel> _model;
    std::optional<qint64> _chosenRaiseTarget;
    HoldemTopBar *_topBar;
    HoldemTable *_table;
    HoldemActionFeedStrip *_feed;
    HoldemActionPanel *_panel;
};

} // namespace vantrel
