// The one view the Guandan session screen puts on screen for a table. It is
// handed a fresh snapshot at every build and reports every user action
// through its callbacks; its own state is only which surface shows (lobby,
// phone player, tablet table), which hand cards are selected, and the turn
// countdown. It lays the replay banner and the round's settlement over the
// surface and asks before leaving a table.
#pragma once

#include "presentation/games/guandan/guandan_effect_cues.h"
#include "presentation/games/guandan/guandan_surface_actions.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QStackedLayout;

namespace vantrel {

class GuandanLobby;
class GuandanPhonePlayer;
class GuandanTabletTable;
class GuandanSettlementOverlay;
class GuandanReplayBanner;

struct GuandanGameScreenCallbacks
{
    std::function<void()> onCreateRoom;
    std::function<void(const GuandanLobbyRoom &)> onJoinLocalSeat;
    std::function<void()> onLeaveLocalRoom;
    // Whether leaving now closes the table for the others sitting at it
    // (this device hosts it); the leave question says so then.
    std::function<bool()> leaveClosesTable;
    std::function<void()> onMarkReady;
    std::function<void(const QList<GuandanCard> &)> onPlayCards;
    std::function<void()> onPass;
    std::function<void()> onHint;
    // The selection's card ids in the order they were chosen.
    std::function<void(const QStringList &)> onSelectedCardIdsChanged;
    std::function<void()> onCardSelectionSound;
    std::function<void(GuandanSeat)> onChangeSeat;
    std::function<void()> onOpenEffectsDebug;
    std::function<void()> onMinimize;
    std::function<void()> onShowLatestRoundArchive;
    std::function<void()> onStartNextRound;
    std::function<void()> onEndGame;
    std::function<void()> onClearRoundReplay;
};

class GuandanGameScreen : public QWidget
{
    Q_OBJECT

public:
    // Asks whether to leave the table and answers through the function; the
    // default shows the "退出牌局？" dialog. The flag says whether leaving
    // closes the table for the others.
    using ExitConfirmation = std::function<void(QWidget *, bool, std::function<void(bool)>)>;

    GuandanGameScreen(const GuandanGameSnapshot &snapshot, GuandanGameSurface surface,
                      GuandanGameScreenCallbacks callbacks, GuandanAccessories accessories = {},
                      QWidget *parent = nullptr);
    ~GuandanGameScreen() override;

    // A new build of the session screen.
    void apply(const GuandanGameSnapshot &snapshot, GuandanGameSurface surface);
    void setExitConfirmation(ExitConfirmation confirmation);
    // The newest play and card exchange the session screen wants animated,
    // handed over beside the snapshot; none once it clears them.
    void setEffectCues(const std::optional<GuandanVisualEffectCue> &visual,
                       const std::optional<GuandanInteractionEffectCue> &interaction);
    const std::optional<GuandanVisualEffectCue> &visualCue() const { return _visualCue; }
    const std::optional<GuandanInteractionEffectCue> &interactionCue() const
    {
        return _interactionCue;
    }

    GuandanGameSurface surface() const { return _surface; }
    QStringList selectedCardIds() const { return _selected; }
    int remainingSeconds() const { return _remainingSeconds; }
    bool isCountingDown() const { return _countdown.isActive(); }
    // The screen orientations the surface allows (all four for the lobby).
    QList<Qt::ScreenOrientation> allowedOrientations() const;

    GuandanLobby *lobby() const { return _lobby; }
    GuandanPhonePlayer *phonePlayer() const { return _phone; }
    GuandanTabletTable *tabletTable() const { return _tablet; }
    GuandanSettlementOverlay *settlementOverlay() const { return _settlement; }
    GuandanReplayBanner *replayBanner() const { return _banner; }

    // The actions the surfaces call (public for the effects preview and tests).
    void setSurface(GuandanGameSurface surface);
    void leaveRoomForLobby();
    void toggleCard(const GuandanCard &card);
    void setCardSelected(const GuandanCard &card, bool selected);
    void playSelectedCards();

Q_SIGNALS:
    // The person switched the surface here (the phone's "桌面" and back).
    void surfaceChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void layoutOverlays();
    void resetCountdown(const GuandanGameSnapshot &snapshot);
    void syncCountdown(const GuandanGameSnapshot &snapshot);
    void syncSelection(const GuandanGameSnapshot &old, const GuandanGameSnapshot &next);
    void selectionChanged();
    GuandanSurfaceActions surfaceActions();

    GuandanGameScreenCallbacks _callbacks;
    GuandanAccessories _accessories;
    GuandanGameSnapshot _snapshot;
    GuandanGameSurface _surface;
    GuandanGameSurface _requestedSurface;
    QStringList _selected;
    int _remainingSeconds = 0;
    QTimer _countdown;
    std::optional<QString> _countdownPlayerId;
    std::optional<int> _countdownSeconds;
    ExitConfirmation _confirmExit;
    std::optional<GuandanVisualEffectCue> _visualCue;
    std::optional<GuandanInteractionEffectCue> _interactionCue;

    QStackedLayout *_stack;
    GuandanLobby *_lobby;
    GuandanPhonePlayer *_phone;
    GuandanTabletTable *_tablet;
    GuandanSettlementOverlay *_settlement;
    GuandanReplayBanner *_banner;
};

} // namespace vantrel
