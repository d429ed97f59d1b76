/*
 * Shows a Guandan game on one of three stacked surfaces (lobby, phone player, tablet table), with
 * a replay banner and a settlement overlay above them. Snapshots come in through apply, which
 * reconciles the local card selection and the local countdown with them; rebuild then pushes the
 * result to the current surface. Input from the surfaces comes back through one shared set of
 * actions, which either change local state and rebuild or go straight to the owner's callbacks.
 * The selection, the remaining seconds and the current surface live here, so a change to them
 * needs a rebuild to become visible.
 */
#include "presentation/games/guandan/guandan_game_screen.h"

#include "platform/async.h"
#include "presentation/games/guandan/guandan_lobby.h"
#include "presentation/games/guandan/guandan_phone_player.h"
#include "presentation/games/guandan/guandan_settlement_overlay.h"
#include "presentation/games/guandan/guandan_tablet_table.h"
#include "presentation/kit/dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Runs as a coroutine that waits at runDialog, so the parameters are taken by value: they live in
// the coroutine frame after the caller has returned.
QCoro::Task<void> askToLeave(QPointer<QWidget> context, bool closesTable,
                             std::function<void(bool)> answer)
{
    auto *dialog = new QDialog(context);
    dialog->setObjectName(u"guandan-leave-table-dialog"_s);
    dialog->setWindowTitle(u"退出牌局？"_s);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto *title = new QLabel(u"退出牌局？"_s, dialog);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::Black);
    title->setFont(font);
    column->addWidget(title);
    auto *text = new QLabel(
        closesTable ? u"你是房主，退出后当前牌桌会关闭，其他玩家也会离开。确定要退出吗？"_s
                    : u"退出后会离开当前掼蛋牌桌，确定要退出吗？"_s,
        dialog);
    text->setObjectName(u"guandan-leave-table-text"_s);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *stay = makePushButton(u"继续游戏"_s, IconKind::none, SceneButtonStyle::text, dialog);
    auto *leave = makePushButton(u"退出"_s, IconKind::none, SceneButtonStyle::filled, dialog);
    stay->setObjectName(u"guandan-leave-table-stay"_s);
    leave->setObjectName(u"guandan-leave-table-confirm"_s);
    QObject::connect(stay, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(leave, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(stay);
    buttons->addWidget(leave);
    column->addLayout(buttons);
    const int result = co_await runDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    // Only Accepted counts as leaving; staying, like every other result, answers false.
    answer(result == QDialog::Accepted);
}

} // namespace

// The surface given here is both the current one and the last requested one, so a first apply with
// the same surface changes nothing.
GuandanGameScreen::GuandanGameScreen(const GuandanGameSnapshot &snapshot,
                                     GuandanGameSurface surface,
                                     GuandanGameScreenCallbacks callbacks,
                                     GuandanAccessories accessories, QWidget *parent)
    : QWidget(parent), _callbacks(std::move(callbacks)), _accessories(accessories),
      _snapshot(snapshot), _surface(surface), _requestedSurface(surface)
{
    setObjectName(u"guandan-game-screen"_s);
    // The default confirmation, used until setExitConfirmation replaces it. It returns at once;
    // the answer arrives later through the callback.
    _confirmExit = [](QWidget *context, bool closesTable, std::function<void(bool)> answer) {
        spawn(askToLeave(context, closesTable, std::move(answer)), u"guandan exit confirmation"_s);
    };
    _stack = new QStackedLayout(this);
    _lobby = new GuandanLobby(this);
    _phone = new GuandanPhonePlayer(this);
    _tablet = new GuandanTabletTable(this);
    _stack->addWidget(_lobby);
    _stack->addWidget(_phone);
    _stack->addWidget(_tablet);
    // A stacked layout takes its size hint from all its pages, hidden ones too. Ignored keeps a
    // large page from dictating the size of the whole screen.
    for (QWidget *surface : {static_cast<QWidget *>(_lobby), static_cast<QWidget *>(_phone),
                             static_cast<QWidget *>(_tablet)})
        surface->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The callbacks are copied into the actions here, once, so a later change to _callbacks would
    // not reach those copies.
    const GuandanSurfaceActions actions = surfaceActions();
    _lobby->setActions(actions);
    _lobby->setAccessory(accessories.lobby);
    _lobby->setTopRightCorner(accessories.topRightCorner);
    _phone->setActions(actions);
    _phone->setAccessories(accessories);
    _tablet->setActions(actions);
    _tablet->setTopRightCorner(accessories.topRightCorner);

    // The banner and the settlement are not pages of the stack: they are plain children, placed by
    // layoutOverlays.
    _banner = new GuandanReplayBanner(this);
    _banner->setOnClose([this] {
        if (_callbacks.onClearRoundReplay)
            _callbacks.onClearRoundReplay();
    });
    _banner->hide();
    _settlement = new GuandanSettlementOverlay(this);
    _settlement->setCallbacks(
        {_callbacks.onShowLatestRoundArchive, _callbacks.onStartNextRound, _callbacks.onEndGame});
    _settlement->hide();

    _countdown.setInterval(1000);
    connect(&_countdown, &QTimer::timeout, this, [this] {
        // A tick after the view is gone, or at 0, only ends the timer.
        if (!isVisible() || _remainingSeconds <= 0) {
            _countdown.stop();
            return;
        }
        // From 2 the first tick shows 1, the second shows 0 and stops the timer. The rebuild comes
        // after the stop so that the 0 is still drawn.
        _remainingSeconds = std::max(_remainingSeconds - 1, 0);
        if (_remainingSeconds == 0)
            _countdown.stop();
        rebuild();
    });

    for (const QString &id : snapshot.selectedCardIds)
        _selected.append(id);
    // Has to come before the first rebuild, which displays _remainingSeconds.
    resetCountdown(snapshot);
    rebuild();
}

GuandanGameScreen::~GuandanGameScreen()
{
    _countdown.stop();
}

void GuandanGameScreen::setExitConfirmation(ExitConfirmation confirmation)
{
    // leaveRoomForLobby calls this without a check, so it has to be callable.
    _confirmExit = std::move(confirmation);
}

void GuandanGameScreen::setEffectCues(const std::optional<GuandanVisualEffectCue> &visual,
                                      const std::optional<GuandanInteractionEffectCue> &interaction)
{
    // The lobby gets no cues. No rebuild is needed, as the phone and the tablet take them
    // directly.
    _visualCue = visual;
    _interactionCue = interaction;
    _phone->setCues(visual, interaction);
    _tablet->setCues(visual, interaction);
}

QList<Qt::ScreenOrientation> GuandanGameScreen::allowedOrientations() const
{
    if (_surface == GuandanGameSurface::lobby)
        return {Qt::PortraitOrientation, Qt::LandscapeOrientation, Qt::InvertedPortraitOrientation,
                Qt::InvertedLandscapeOrientation};
    return {Qt::LandscapeOrientation, Qt::InvertedLandscapeOrientation};
}

GuandanSurfaceActions GuandanGameScreen::surfaceActions()
{
    GuandanSurfaceActions a;
    a.leave = [this] { leaveRoomForLobby(); };
    a.setSurface = [this](GuandanGameSurface s) { setSurface(s); };
    a.toggleCard = [this](const GuandanCard &c) { toggleCard(c); };
    a.setCardSelected = [this](const GuandanCard &c, bool s) { setCardSelected(c, s); };
    a.markReady = _callbacks.onMarkReady;
    // Left empty when there is no play callback; the wrapper would otherwise look usable with
    // nothing behind it.
    if (_callbacks.onPlayCards)
        a.playSelected = [this] { playSelectedCards(); };
    a.pass = _callbacks.onPass;
    a.hint = _callbacks.onHint;
    a.changeSeat = _callbacks.onChangeSeat;
    a.openEffectsDebug = _callbacks.onOpenEffectsDebug;
    a.createRoom = _callbacks.onCreateRoom;
    a.joinRoom = _callbacks.onJoinLocalSeat;
    a.minimize = _callbacks.onMinimize;
    return a;
}

void GuandanGameScreen::apply(const GuandanGameSnapshot &snapshot, GuandanGameSurface surface)
{
    // A surface chosen here lasts until the session screen asks for another.
    if (surface != _requestedSurface) {
        // If the session asked for the tablet and the player moved to the lobby, another apply
        // with the tablet keeps the lobby, while one with the phone switches to it.
        _requestedSurface = surface;
        _surface = surface;
    }
    if (!(snapshot == _snapshot)) {
        // The old snapshot is kept because syncSelection compares its room and local player with
        // the new ones. An equal snapshot skips this block, so selection and countdown run on
        // undisturbed.
        const GuandanGameSnapshot old = _snapshot;
        _snapshot = snapshot;
        syncSelection(old, snapshot);
        syncCountdown(snapshot);
    }
    rebuild();
}

void GuandanGameScreen::setSurface(GuandanGameSurface surface)
{
    // Compared before the assignment, and signalled after the rebuild, so listeners find the new
    // surface in place. apply changes the surface without this signal.
    const bool changed = surface != _surface;
    _surface = surface;
    rebuild();
    if (changed)
        Q_EMIT surfaceChanged();
}

void GuandanGameScreen::leaveRoomForLobby()
{
    // The answer may come after the screen is gone, and onLeaveLocalRoom may itself destroy it,
    // hence the check on both sides of that call. An answer that arrives while the screen is
    // hidden is dropped.
    QPointer<GuandanGameScreen> self = this;
    const bool closesTable = _callbacks.leaveClosesTable && _callbacks.leaveClosesTable();
    _confirmExit(this, closesTable, [self](bool leave) {
        if (!self || !leave || !self->isVisible())
            return;
        if (self->_callbacks.onLeaveLocalRoom)
            self->_callbacks.onLeaveLocalRoom();
        if (self)
            self->setSurface(GuandanGameSurface::lobby);
    });
}

void GuandanGameScreen::resetCountdown(const GuandanGameSnapshot &snapshot)
{
    _countdown.stop();
    const auto turn = snapshot.currentTurnPlayer();
    _countdownPlayerId = turn ? std::optional<QString>(turn->id) : std::nullopt;
    // Keeps the value as received, for syncCountdown to compare; the displayed value is clamped.
    // With -1 this stores -1, shows 0 and starts no timer.
    _countdownSeconds = snapshot.remainingSeconds;
    _remainingSeconds = std::max(snapshot.remainingSeconds, 0);
    if (turn && _remainingSeconds > 0)
        _countdown.start();
}

void GuandanGameScreen::syncCountdown(const GuandanGameSnapshot &snapshot)
{
    const auto turn = snapshot.currentTurnPlayer();
    const std::optional<QString> id = turn ? std::optional<QString>(turn->id) : std::nullopt;
    // Compares with what the last snapshot said, not with the local count. If 20 seconds were
    // received and 15 remain here, another 20 for the same player leaves 15 running, while 18
    // restarts from 18.
    if (id == _countdownPlayerId && snapshot.remainingSeconds == _countdownSeconds)
        return;
    resetCountdown(snapshot);
}

void GuandanGameScreen::syncSelection(const GuandanGameSnapshot &old,
                                      const GuandanGameSnapshot &next)
{
    QSet<QString> handIds;
    for (const GuandanCard &card : next.hand)
        handIds.insert(card.id());
    const bool sameTable = old.roomId == next.roomId && old.localPlayerId == next.localPlayerId;
    // At the same table, a snapshot without a selection does not clear the local one; it only
    // drops cards that have left the hand.
    if (sameTable && next.selectedCardIds.isEmpty()) {
        // An empty hand (between deals, or not shown yet) keeps the selection.
        if (handIds.isEmpty() && !_selected.isEmpty())
            return;
        _selected.removeIf([&](const QString &id) { return !handIds.contains(id); });
        return;
    }
    _selected.clear();
    // A hint or another table: the snapshot's selection, in hand order.
    for (const GuandanCard &card : next.hand) {
        // Ids that are not in the hand are ignored, and a repeated id is added once. Another table
        // with no selection therefore ends with an empty one.
        if (next.selectedCardIds.contains(card.id()) && !_selected.contains(card.id()))
            _selected.append(card.id());
    }
}

void GuandanGameScreen::toggleCard(const GuandanCard &card)
{
    const QString id = card.id();
    // removeOne returns false when the id was not selected, and only then is it added.
    if (!_selected.removeOne(id))
        _selected.append(id);
    selectionChanged();
}

void GuandanGameScreen::setCardSelected(const GuandanCard &card, bool selected)
{
    const QString id = card.id();
    // Setting a card to the state it already has causes no rebuild, sound or callback.
    if (_selected.contains(id) == selected)
        return;
    if (selected)
        _selected.append(id);
    else
        _selected.removeOne(id);
    selectionChanged();
}

void GuandanGameScreen::selectionChanged()
{
    rebuild();
    if (_callbacks.onCardSelectionSound)
        _callbacks.onCardSelectionSound();
    if (_callbacks.onSelectedCardIdsChanged)
        _callbacks.onSelectedCardIdsChanged(_selected);
}

void GuandanGameScreen::playSelectedCards()
{
    if (!_callbacks.onPlayCards)
        return;
    // Walks the hand rather than the selection, so the cards go out in hand order: with a hand of
    // 3, 5, 9 and a selection made as 9, 3, the list is 3, 9. With nothing selected the callback
    // still gets an empty list.
    QList<GuandanCard> cards;
    for (const GuandanCard &card : _snapshot.hand) {
        if (_selected.contains(card.id()))
            cards.append(card);
    }
    // The selection stays until the next snapshots clear it.
    _callbacks.onPlayCards(cards);
}

void GuandanGameScreen::rebuild()
{
    // The surfaces see the locally counted seconds, while _snapshot stays as received, so apply
    // can compare the next snapshot with it.
    const GuandanGameSnapshot shown = _snapshot.copyWith(_remainingSeconds);
    const QSet<QString> selected(_selected.begin(), _selected.end());
    switch (_surface) {
    case GuandanGameSurface::lobby:
        _stack->setCurrentWidget(_lobby);
        _lobby->apply(shown);
        break;
    case GuandanGameSurface::phonePlayer:
        _stack->setCurrentWidget(_phone);
        _phone->apply(shown, selected);
        break;
    case GuandanGameSurface::tabletTable:
        _stack->setCurrentWidget(_tablet);
        _tablet->apply(shown);
        break;
    }
    // The lobby never shows the settlement, but the replay banner appears on any surface.
    const bool settlement = _surface != GuandanGameSurface::lobby && shown.settlement;
    _settlement->setVisible(settlement);
    if (settlement)
        _settlement->apply(*shown.settlement);
    _banner->setVisible(shown.replayCue.has_value());
    if (shown.replayCue)
        _banner->apply(*shown.replayCue);
    // Comes after the banner's content is applied, because the layout reads the banner's current
    // height.
    layoutOverlays();
    update();
}

void GuandanGameScreen::layoutOverlays()
{
    _settlement->setGeometry(rect());
    // Leaves at least 12 pixels on each side: a width of 400 gives a banner of 376 at x 12, a
    // width of 800 gives 620 at x 90.
    const int bannerWidth = std::min(width() - 24, 620);
    _banner->setGeometry((width() - bannerWidth) / 2, 12, bannerWidth, _banner->height());
    // The banner below the settlement, both over the surface.
    _banner->raise();
    _settlement->raise();
}

void GuandanGameScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void GuandanGameScreen::paintEvent(QPaintEvent *)
{
    // The background depends on the surface, so rebuild ends with update() to repaint it after a
    // switch.
    QPainter painter(this);
    painter.fillRect(rect(), _surface == GuandanGameSurface::lobby ? QColor::fromRgba(0xFFFFFBF1)
                                                                   : QColor::fromRgba(0xFF103C32));
}

} // namespace vantrel
