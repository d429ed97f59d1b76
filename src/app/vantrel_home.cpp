/*
 * Keeps the home's layers (dashboard, hub, game windows, chip, split divider, mini-app screen) in
 * step with a few state members. The open, close and presentation methods change that state first
 * and then call build(), which makes missing layers and drops unwanted ones and ends in place(),
 * which sets geometry, visibility and stacking. The hub's contents take a second path: snapshot
 * futures and room changes queue one updateHub(), which builds a new model from the last snapshot
 * and the running games. Questions put to the person run as coroutines that come back into
 * openGame() or exitGame() after a yes. Screens reach the home through the callbacks of
 * contextFor(), which stop working once their window is dropped.
 */
#include "app/vantrel_home.h"

#include "application/miniapps/mini_app_install_controller.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/logging.h"
#include "platform/owned_wait.h"
#include "platform/text_format.h"
#include "presentation/gamehub/game_home_screen.h"
#include "presentation/gamehub/game_home_strings.h"
#include "presentation/gamehub/game_invite_dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/miniapps/mini_app_runtime_screen.h"

#include <QLocale>
#include <QResizeEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Games other than Guandan fall back to their id as the title.
QString windowTitleOf(LanGame game)
{
    return game == LanGame::guandan ? u"掼蛋"_s : gameIdOf(game);
}

} // namespace

// A layer may be removed from inside its own button's handler: it goes once
// the handler has returned, or with the home if that comes first.
template<typename T> void VantrelHome::drop(QPointer<T> &layer)
{
    // An empty slot is accepted, so build() can drop the chip or the divider without testing for
    // it first.
    if (!layer)
        return;
    // Hidden at once, because deleteLater() leaves the widget alive until control is back in the
    // event loop.
    layer->hide();
    layer->deleteLater();
    // Entries Qt has deleted since the last drop are cleared here, so the list does not grow with
    // every layer that comes and goes.
    std::erase_if(_dropped, [](const QPointer<QWidget> &gone) { return !gone; });
    _dropped.emplace_back(layer.data());
    // The parameter is a reference to the home's own member: clearing it frees the slot, and a
    // replacement can be made in the same turn while the old widget still waits for its deletion.
    layer = nullptr;
}

// The rooms take their controller from _inputs, since the parameter has been moved from by then;
// _inputs must therefore stay declared before _rooms.
VantrelHome::VantrelHome(Inputs inputs, QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs)),
      _rooms(std::make_unique<GameHubRooms>(_inputs.controller))
{
    setObjectName(u"vantrel-home"_s);
    // Queued, not direct, so a burst of room changes ends in a single refresh of the hub.
    connect(_rooms.get(), &GameHubRooms::changed, this, &VantrelHome::scheduleHubUpdate);
    if (_inputs.gameHomeSnapshot)
        watchSnapshot(*_inputs.gameHomeSnapshot);
    build();
}

VantrelHome::~VantrelHome()
{
    // The layers go while the home is still whole: a game screen closes its
    // room as it goes and reports that here, which the base class's deletion
    // of children would deliver to a home already half gone. Layers dropped
    // this turn go too.
    while (!_dropped.empty()) {
        // Taken off the list before the delete, so the list may change while the layer's
        // destructor runs. A layer Qt has already deleted reads as null, and deleting null does
        // nothing.
        const QPointer<QWidget> layer = _dropped.back();
        _dropped.pop_back();
        delete layer.data();
    }
    // These windows do not go through dropWindow(), so their drop counters stay as they are and a
    // closing screen's last setRoomActive report still passes its check and reaches _games.
    for (QPointer<GameWindow> &window : _windows)
        delete window.data();
    delete _miniAppScreen.data();
    delete _hub.data();
    delete _chip.data();
    delete _divider.data();
}

// Takes the inputs of a later build and acts on the differences. Open game windows are not made
// again: they keep the context they were built with.
void VantrelHome::setInputs(Inputs inputs)
{
    // The old inputs are kept whole, because each step below compares a new value with the one it
    // replaces.
    Inputs old = std::exchange(_inputs, std::move(inputs));
    if (_inputs.controller != old.controller)
        _rooms->setController(_inputs.controller);
    // Presence is compared first. The dereference of the old future is reached only when both
    // sides agree and the new one is set, so the old one is set too.
    const bool snapshotChanged =
        bool(_inputs.gameHomeSnapshot) != bool(old.gameHomeSnapshot) ||
        (_inputs.gameHomeSnapshot && !_inputs.gameHomeSnapshot->isSameAs(*old.gameHomeSnapshot));
    if (snapshotChanged && _inputs.gameHomeSnapshot)
        watchSnapshot(*_inputs.gameHomeSnapshot);
    // Install states matter only while the hub is up; openGameHome() asks for them again when it
    // opens.
    if (_gameHomeVisible &&
        (snapshotChanged || _inputs.miniAppInstallController != old.miniAppInstallController))
        spawn(refreshMiniAppInstallStates(), u"mini-app states"_s);
    // Runs even when nothing above differed, since the hub's language comes from the controller's
    // settings and may have changed.
    scheduleHubUpdate();
}

void VantrelHome::setDashboard(QWidget *dashboard, std::function<void(int height)> keepFootBandFree)
{
    _dashboard = dashboard;
    _keepFootBandFree = std::move(keepFootBandFree);
    // Back to zero so that place() reports the band to the new dashboard if a chip is standing.
    // With no chip the band is zero as well and no call is made, so a dashboard has to start
    // without a band.
    _footBand = 0;
    if (dashboard) {
        // Changing the parent hides a widget in Qt, hence the show() below. It is lowered to lie
        // beneath layers that already exist.
        dashboard->setParent(this);
        dashboard->lower();
        dashboard->show();
    }
    build();
}

void VantrelHome::setInsets(ViewInsets insets)
{
    // Insets move layers but do not decide which ones exist, so placing is enough and nothing is
    // rebuilt.
    _insets = insets;
    place();
}

TransferLanguage VantrelHome::language() const
{
    // The settings' language, else the system's.
    const QString code =
        _inputs.controller ? _inputs.controller->settings().languageCode.trimmed() : QString();
    // A code of blanks was trimmed to nothing above and counts as not set.
    if (!code.isEmpty())
        return TransferLanguageCode::fromCode(code);
    // The system's name carries the territory too, as in en_US.
    return TransferLanguageCode::fromCode(QLocale::system().name());
}

// The hub ------------------------------------------------------------------

void VantrelHome::openGameHome()
{
    // Set before build(), which reads it to decide whether the hub exists. The hub is shown first
    // with the last known data; the refreshes that follow update it as they finish.
    _gameHomeVisible = true;
    _rooms->setHubVisible(true);
    build();
    spawn(refreshMiniAppInstallStates(), u"mini-app states"_s);
    _rooms->refreshAll();
}

void VantrelHome::closeGameHome()
{
    // build() drops the hub widget, but _lastSnapshot stays, so the next opening has contents
    // straight away.
    _gameHomeVisible = false;
    _rooms->setHubVisible(false);
    build();
}

void VantrelHome::refreshGameHome()
{
    if (_inputs.onRefreshGameHomeSnapshot)
        _inputs.onRefreshGameHomeSnapshot();
    _rooms->refreshAll();
}

void VantrelHome::watchSnapshot(SnapshotFuture future)
{
    // Recorded before the wait starts: awaitSnapshot() compares its own future with this one, and
    // a future that is already complete must find itself current.
    _watchedSnapshot = future;
    spawn(awaitSnapshot(std::move(future)), u"hub snapshot"_s);
}

// Several of these may be waiting at once, one for each future watched so far. Only the one whose
// future is still the watched one may change the hub, so a slow old snapshot cannot overwrite a
// newer one.
QCoro::Task<void> VantrelHome::awaitSnapshot(SnapshotFuture future)
{
    std::optional<GameHomeSnapshot> snapshot;
    try {
        // The wait gives an empty result if the home goes first, which is tested before any member
        // is read.
        auto waiting = whileAlive(&_lifetime, future);
        snapshot = co_await waiting;
    } catch (const std::exception &error) {
        // The failure of a replaced future is of no interest. For the current one the flag goes up
        // while _lastSnapshot keeps the previous good data, so the hub's model can carry both.
        if (_watchedSnapshot && _watchedSnapshot->isSameAs(future)) {
            qCWarning(lcVantrel).noquote() << "hub snapshot failed:" << errorText(error);
            _snapshotFailed = true;
            scheduleHubUpdate();
        }
        co_return;
    }
    // The home went away, or a newer future is watched.
    if (!snapshot || !_watchedSnapshot || !_watchedSnapshot->isSameAs(future))
        co_return;
    _lastSnapshot = std::move(snapshot);
    _snapshotFailed = false;
    scheduleHubUpdate();
}

// Gives a caller the snapshot of the present inputs without touching _lastSnapshot or the failure
// flag. No future, a failed one and a home that went away all come back as an empty value, so the
// caller cannot tell them apart.
QCoro::Task<std::optional<GameHomeSnapshot>> VantrelHome::currentSnapshot()
{
    if (!_inputs.gameHomeSnapshot)
        co_return std::nullopt;
    try {
        auto waiting = whileAlive(&_lifetime, *_inputs.gameHomeSnapshot);
        co_return co_await waiting;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// Lists the running games in hub order, at most one entry for each. The test is roomActive, not
// open: a Guandan window still on its start page has no table and is left out.
QList<RecentGameSessionSummary> VantrelHome::localSessions() const
{
    const GameHomeStrings strings(language());
    // Read once before the loop, so sessions without a recorded time share the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    QList<RecentGameSessionSummary> sessions;
    for (LanGame game : hubGameOrder) {
        const GameWindowState &s = _games[std::size_t(game)];
        if (!s.roomActive)
            continue;
        QString id, title;
        switch (game) {
        case LanGame::guandan:
            id = u"local-guandan"_s;
            title = u"掼蛋牌桌"_s;
            break;
        case LanGame::texasHoldem:
            id = u"local-texas-holdem"_s;
            title = u"德州牌桌"_s;
            break;
        case LanGame::colorClash:
            id = u"local-color-clash"_s;
            title = strings.colorClashTitle();
            break;
        case LanGame::drawingTelephone:
            id = u"local-drawing-telephone"_s;
            title = u"画画传话"_s;
            break;
        case LanGame::werewolf:
            id = u"local-werewolf"_s;
            title = strings.werewolfTitle();
            break;
        }
        sessions.append({id, gameIdOf(game), title, s.lastActiveAt.value_or(now)});
    }
    return sessions;
}

std::optional<GameHomeSnapshot> VantrelHome::displayedSnapshot() const
{
    if (!_lastSnapshot)
        return std::nullopt;
    // The merge is done anew for every showing and its result is not stored. _lastSnapshot stays
    // as it was loaded, so sessions and rooms that have ended do not pile up in it.
    return _rooms->merge(*_lastSnapshot, localSessions(),
                         GameHomeStrings(language()).colorClashTitle());
}

// Gathers all requests of one turn into a single update: the first sets the flag and starts a zero
// timer, later ones return early. With the home as its context, the timer dies with it.
void VantrelHome::scheduleHubUpdate()
{
    if (_hubUpdateQueued)
        return;
    _hubUpdateQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so a change that arises while the hub is being refreshed
        // queues another round.
        _hubUpdateQueued = false;
        updateHub();
    });
}

void VantrelHome::updateHub()
{
    // Nothing is lost by skipping: build() calls this itself when it makes the hub, and the model
    // is put together from current state each time.
    if (!_hub)
        return;
    GameHomeScreen::Model model;
    model.language = language();
    model.snapshot = displayedSnapshot();
    model.failed = _snapshotFailed;
    model.installStatusLabels = miniAppInstallStatusLabels(model.language);
    _hub->apply(model);
}

// Opening and closing games -------------------------------------------------

void VantrelHome::openGamePackage(const GamePackageManifest &package)
{
    // Every open path applies the hub's own runnable test.
    if (_lastSnapshot && !_lastSnapshot->isRunnable(package))
        return;
    // The format is tested before the id, so a package in this format opens as a mini app whatever
    // its id is.
    if (package.packageFormat == GamePackageFormat::vrma) {
        spawn(openMiniAppPackage(package), u"open mini app"_s);
        return;
    }
    // Built-in games are recognised by id, then the activity suite preview. An id that fits
    // neither opens nothing.
    if (const auto game = lanGameForId(package.id))
        openGame(*game);
    else if (package.id == activitySuitePreviewId())
        openActivitySuitePreview();
}

void VantrelHome::resumeGameHomeSession(const RecentGameSessionSummary &session)
{
    if (const auto game = lanGameForId(session.gameId))
        resumeGame(*game);
}

void VantrelHome::joinGameHomeRoom(const NearbyGameRoomSummary &room)
{
    const auto game = lanGameForId(room.gameId);
    if (!game)
        return;
    // A room that is no longer listed opens nothing.
    const std::optional<ListedGameRoom> found =
        _rooms->listedRoom(*game, room.roomId, room.hostDeviceId);
    if (!found)
        return;
    OpenOptions options;
    // The room as its host announced it: the join must carry its token.
    options.joinRoom = GameRoomLaunch{found->roomId, found->hostDeviceId,
                                      found->joinSecret.value_or(QString()), found->roomToken};
    // The variant comes from the listed room as well, so the joining screen plays by the host's
    // choice.
    options.variant = found->variant;
    // Color Clash and Werewolf joined from the hub's list return to it.
    options.returnToGameHome = *game == LanGame::colorClash || *game == LanGame::werewolf;
    openGame(*game, options);
}

// The common way into a game, for new rooms, joins and most resumes. It first settles whether a
// screen that is already open must go, asking if others would be affected, then records the
// options and lets build() do the rest. With confirmed set it skips the questions.
void VantrelHome::openGame(LanGame game, OpenOptions options)
{
    TransferAppController *controller = _inputs.controller;
    // These games look for nearby devices as they open, but only on a controller that is starting
    // or started.
    if ((game == LanGame::guandan || game == LanGame::drawingTelephone ||
         game == LanGame::werewolf) &&
        controller && (controller->isStarting() || controller->isStarted()))
        spawn(controller->refreshNearbyDevices(), u"nearby refresh"_s);
    GameWindowState &s = state(game);
    // A new room for an open game starts its screen anew; a Guandan or Texas
    // Hold'em table is left only after its confirmation.
    if (s.open && _windows[std::size_t(game)] &&
        ((options.joinRoom && options.joinRoom != s.joinRoom) ||
         (options.hostRoom && options.hostRoom != s.hostRoom))) {
        if (((game == LanGame::texasHoldem && exitConfirmationFor(game)) ||
             isGuandanTableRunning()) &&
            !options.confirmed) {
            // Nothing has been changed so far, so a refusal leaves the running game as it was. A
            // yes calls openGame() again with confirmed set.
            spawn(confirmAndReopen(game, options), u"reopen game"_s);
            return;
        }
        // A room other devices sit in is closed only once its host agreed.
        auto *hosted = dynamic_cast<HostedRoomScreen *>(_windows[std::size_t(game)]->screen());
        if (hosted && hosted->hostsOtherDevices() && !options.confirmed) {
            spawn(askHostAndReopen(game, options), u"reopen game"_s);
            return;
        }
        // An open game asked for its own room, or for no room, does not get here and keeps its
        // screen. For example, a window that joined room A is replaced when room B is asked for,
        // but not when A is asked for again.
        dropWindow(game);
        // The table went with its screen; the new screen reports its own.
        s.roomActive = false;
    }
    _gameHomeVisible = false;
    _rooms->setHubVisible(false);
    s.open = true;
    s.visible = true;
    // The options are recorded even if the screen is kept. contextFor() reads them when a window
    // is made, so they do not affect one that already stands.
    s.joinRoom = options.joinRoom;
    s.hostRoom = options.hostRoom;
    s.hostRoomTitle = options.hostRoomTitle;
    s.variant = options.variant;
    s.returnToGameHome = options.returnToGameHome;
    s.lastActiveAt = QDateTime::currentDateTime();
    // A floating or split presentation from before is not carried into a newly opened game.
    if (game == LanGame::guandan)
        _guandan.mode = GuandanMode::fullscreen;
    // Guandan and Texas Hold'em report their rooms themselves.
    if (game != LanGame::guandan && game != LanGame::texasHoldem)
        s.roomActive = true;
    build();
}

void VantrelHome::minimizeGame(LanGame game)
{
    GameWindowState &s = state(game);
    // A late request for a game that has already been left is ignored.
    if (!s.open)
        return;
    // Guandan's chip and Hold'em's "Continue table" stand for a running
    // table; without one there is nothing to come back to, so hiding is
    // leaving, as the window's own exit does.
    if ((game == LanGame::guandan || game == LanGame::texasHoldem) && !s.roomActive) {
        exitGame(game);
        return;
    }
    // Only visible changes. The game stays open, so build() keeps its window and the play in it
    // alive, and for Guandan puts up the chip.
    s.visible = false;
    s.lastActiveAt = QDateTime::currentDateTime();
    build();
}

void VantrelHome::resumeGame(LanGame game)
{
    GameWindowState &s = state(game);
    switch (game) {
    case LanGame::werewolf:
        // An open Werewolf game is simply brought back, with its recorded rooms left alone. One
        // that is not open goes on to openGame() below.
        if (s.open) {
            _gameHomeVisible = false;
            _rooms->setHubVisible(false);
            s.visible = true;
            s.roomActive = true;
            s.lastActiveAt = QDateTime::currentDateTime();
            build();
            return;
        }
        break;
    case LanGame::guandan:
    case LanGame::texasHoldem:
    case LanGame::colorClash:
    case LanGame::drawingTelephone:
        break;
    }
    // Reopened without a room: a running screen stays the same.
    OpenOptions options;
    // The game's own rooms are handed back to openGame(), which finds them equal to the recorded
    // ones and therefore keeps the running screen instead of replacing it.
    options.hostRoom = s.hostRoom;
    options.hostRoomTitle = s.hostRoomTitle;
    options.variant = s.variant;
    options.joinRoom = s.joinRoom;
    openGame(game, options);
}

// Asks only where leaving would cost something: a running Guandan table, a seat at another's
// Hold'em table, or a hosted Hold'em table with other devices at it. Other exits happen at once.
void VantrelHome::requestExitGame(LanGame game)
{
    if ((game == LanGame::texasHoldem && exitConfirmationFor(game)) ||
        (game == LanGame::guandan && isGuandanTableRunning()))
        spawn(confirmAndExit(game), u"exit game"_s);
    else
        exitGame(game);
}

// Says which question fits the game, and for Hold'em also whether one is needed. For Guandan the
// answer is the same with or without a table, so callers must test isGuandanTableRunning()
// themselves.
std::optional<GameExitConfirmation> VantrelHome::exitConfirmationFor(LanGame game) const
{
    if (game == LanGame::guandan)
        return GameExitConfirmation::guandan;
    if (game != LanGame::texasHoldem)
        return std::nullopt;
    // A seat at another's table is known from the flag the screen reports, so this case is decided
    // without looking at the window.
    if (_games[std::size_t(game)].seatedAtOtherTable)
        return GameExitConfirmation::texasHoldemSeat;
    // Leaving a table nobody else sits at closes nothing of others'.
    const GameWindow *window = _windows[std::size_t(game)];
    // A missing window and a screen that hosts no room both end as null here and need no question.
    const auto *hosted =
        window ? dynamic_cast<const HostedRoomScreen *>(window->screen()) : nullptr;
    if (hosted && hosted->hostsOtherDevices())
        return GameExitConfirmation::texasHoldem;
    return std::nullopt;
}

QCoro::Task<bool> VantrelHome::confirmExit(LanGame game)
{
    // A confirmation function that has been set takes the place of the dialog.
    if (_confirmExit) {
        auto asking = _confirmExit(game);
        co_return co_await asking;
    }
    // The fallback covers a game for which exitConfirmationFor() has no question of its own, so
    // the dialog always gets a kind.
    auto asking = confirmGameExit(
        this, exitConfirmationFor(game).value_or(GameExitConfirmation::texasHoldem));
    co_return co_await asking;
}

QCoro::Task<void> VantrelHome::confirmAndExit(LanGame game)
{
    // The home may be deleted while the question stands, so after the wait members are reached
    // only through this guarded pointer.
    const QPointer<VantrelHome> self(this);
    auto asking = confirmExit(game);
    const bool confirmed = co_await asking;
    if (confirmed && self)
        self->exitGame(game);
}

QCoro::Task<void> VantrelHome::confirmAndReopen(LanGame game, OpenOptions options)
{
    const QPointer<VantrelHome> self(this);
    auto asking = confirmExit(game);
    const bool confirmed = co_await asking;
    if (!confirmed || !self)
        co_return;
    // openGame() runs its whole comparison again, because the game may have been closed or changed
    // while the question stood; the flag only keeps it from asking twice.
    options.confirmed = true;
    self->openGame(game, options);
}

// Must start while the window exists and its screen is a HostedRoomScreen, as openGame() has just
// checked; neither is tested again before the question.
QCoro::Task<void> VantrelHome::askHostAndReopen(LanGame game, OpenOptions options)
{
    const QPointer<VantrelHome> self(this);
    // A copy of the guarded pointer, not a reference to the slot: comparing the two afterwards
    // shows whether the window was replaced.
    const QPointer<GameWindow> window = _windows[std::size_t(game)];
    auto *hosted = dynamic_cast<HostedRoomScreen *>(window->screen());
    auto asking = hosted->confirmClosingRoom();
    const bool confirmed = co_await asking;
    // The same screen still stands for the game: it was not replaced meanwhile.
    if (!confirmed || !self || !window || self->_windows[std::size_t(game)] != window)
        co_return;
    options.confirmed = true;
    self->openGame(game, options);
}

void VantrelHome::exitGame(LanGame game)
{
    GameWindowState &s = state(game);
    // Read before the state is reset below, which would lose both the wish to return and the time
    // of last activity.
    const bool backToHub =
        s.returnToGameHome && (game == LanGame::colorClash || game == LanGame::werewolf);
    const std::optional<QDateTime> lastActive = s.lastActiveAt;
    // Forgets rooms, variant, visibility and table in one step; build() then finds the game closed
    // and drops its window.
    s = GameWindowState();
    switch (game) {
    case LanGame::guandan:
        // The split ratio and the last activity outlive the session.
        s.lastActiveAt = lastActive;
        // The empty members discard the stored window and chip geometry, so the next session
        // starts from the default places.
        _guandan = GuandanWindow{GuandanMode::fullscreen, {}, {}, {}, _guandan.splitRatio};
        break;
    case LanGame::texasHoldem:
        // Hold'em counts the moment of leaving as its last activity, where the other games keep
        // the time they had.
        s.lastActiveAt = QDateTime::currentDateTime();
        break;
    case LanGame::colorClash:
    case LanGame::werewolf:
    case LanGame::drawingTelephone:
        s.lastActiveAt = lastActive;
        if (backToHub) {
            _gameHomeVisible = true;
            _rooms->setHubVisible(true);
        }
        break;
    }
    build();
    // Comes after build(), so the hub is already up when the refreshed rooms of the game just left
    // arrive.
    if (backToHub)
        spawn(_rooms->refresh(game), u"hub room refresh"_s);
}

bool VantrelHome::isGuandanTableRunning() const
{
    // The screen reports whether the local player sits at a table (or is
    // joining one).
    return _games[std::size_t(LanGame::guandan)].roomActive;
}

void VantrelHome::setRoomActive(LanGame game, bool active)
{
    GameWindowState &s = state(game);
    // A repeated report changes nothing, so it does not move the time of last activity either.
    if (s.roomActive == active)
        return;
    s.roomActive = active;
    s.lastActiveAt = QDateTime::currentDateTime();
    // Only the hub's list depends on this, so no layers are rebuilt. The update is queued because
    // a report can come from a screen in the middle of being destroyed.
    scheduleHubUpdate();
}

// Guandan's presentations ---------------------------------------------------

void VantrelHome::showFullscreenGuandan()
{
    _guandan.mode = GuandanMode::fullscreen;
    state(LanGame::guandan).visible = true;
    build();
}

void VantrelHome::showFloatingGuandan()
{
    _guandan.mode = GuandanMode::floating;
    state(LanGame::guandan).visible = true;
    build();
}

void VantrelHome::showSplitGuandan()
{
    _guandan.mode = GuandanMode::split;
    // Each new split starts in the middle, whatever ratio an earlier drag had left.
    _guandan.splitRatio = 0.5;
    state(LanGame::guandan).visible = true;
    build();
}

bool VantrelHome::isSplitRowShown() const
{
    const GameWindowState &g = _games[std::size_t(LanGame::guandan)];
    // On a compact width the mode remains split but the row is not shown, so widening the window
    // again brings the row back.
    return g.open && g.visible && !isCompact() && _guandan.mode == GuandanMode::split;
}

void VantrelHome::moveFloatingGuandan(QPointF step)
{
    // Until place() has shown the floating window once and stored its default geometry, there is
    // nothing to add the step to.
    if (!_guandan.floatingOffset || !_guandan.floatingSize)
        return;
    // At least one pixel each way, so the geometry helpers do not get an empty view.
    const QSizeF view(std::max(width(), 1), std::max(height(), 1));
    _guandan.floatingOffset =
        clampedOffset(*_guandan.floatingOffset + step, *_guandan.floatingSize, view, _insets);
    place();
}

void VantrelHome::resizeFloatingGuandan(QPointF step)
{
    if (!_guandan.floatingOffset || !_guandan.floatingSize)
        return;
    const QSizeF view(std::max(width(), 1), std::max(height(), 1));
    // The size is limited first and the offset then fitted to it, so a window enlarged near an
    // edge is pulled back by the second step.
    const QSizeF size = clampedWindowSize(QSizeF(_guandan.floatingSize->width() + step.x(),
                                                 _guandan.floatingSize->height() + step.y()),
                                          view, _insets);
    _guandan.floatingSize = size;
    _guandan.floatingOffset = clampedOffset(*_guandan.floatingOffset, size, view, _insets);
    place();
}

void VantrelHome::moveMinimizedGuandan(QPointF step)
{
    const QSizeF view(std::max(width(), 1), std::max(height(), 1));
    const bool compact = isCompact();
    // The first drag starts from the default corner. Storing the result marks the chip as moved,
    // and place() stops treating it as one that follows its corner.
    const QPointF from =
        _guandan.minimizedOffset.value_or(defaultMinimizedChipOffset(compact, view, _insets));
    _guandan.minimizedOffset =
        clampedOffset(from + step, minimizedChipSize(compact), view, _insets);
    place();
}

void VantrelHome::dragSplitDivider(qreal step)
{
    const qreal row = std::max(width(), 1);
    const qreal dashboard = splitDashboardWidth(row, _guandan.splitRatio);
    // The dragged width goes to a ratio, through splitDashboardWidth() and back to a ratio, so
    // what is stored belongs to a width the row would really show and the next drag starts from
    // there.
    _guandan.splitRatio =
        splitRatioFor(row, splitDashboardWidth(row, splitRatioFor(row, dashboard + step)));
    place();
}

// Layers --------------------------------------------------------------------

GameScreenContext VantrelHome::contextFor(LanGame game)
{
    const GameWindowState &s = state(game);
    const QPointer<VantrelHome> self(this);
    // A dropped window still closes its room as it goes; by then another
    // window may stand for the game, so its calls reach nothing.
    const auto current = [self, game, dropped = _windowsDropped[std::size_t(game)]] {
        // The counter tells windows of the same game apart. A window made at count 2 captures 2;
        // dropWindow() raises the count to 3, so its callbacks now do nothing, while its successor
        // captures 3 and works.
        return self && self->_windowsDropped[std::size_t(game)] == dropped;
    };
    GameScreenContext context;
    context.controller = _inputs.controller;
    context.language = language();
    context.joinRoom = s.joinRoom;
    context.hostRoom = s.hostRoom;
    context.hostRoomTitle = s.hostRoomTitle;
    context.variant = s.variant;
    // Checks twice: when the screen asks, and again when the timer fires, since the window may
    // have been dropped in between.
    const auto later = [self, current](std::function<void(VantrelHome &)> action) {
        if (!current())
            return;
        // The screen asking is removed by what it asks for: act after its handler.
        QTimer::singleShot(0, self, [self, current, action] {
            if (current())
                action(*self);
        });
    };
    // Texas Hold'em's table leaves by hiding the window; its start page,
    // with no table to come back to, by leaving it.
    if (game == LanGame::texasHoldem)
        context.requestClose = [later] {
            // minimizeGame() itself turns into an exit when no table is running, so both cases can
            // use this one call.
            later([](VantrelHome &h) { h.minimizeGame(LanGame::texasHoldem); });
        };
    else
        context.requestClose = [later, game] {
            later([game](VantrelHome &h) { h.exitGame(game); });
        };
    // The other games get no minimize callback.
    if (game == LanGame::guandan || game == LanGame::texasHoldem || game == LanGame::werewolf)
        context.minimize = [later, game] {
            later([game](VantrelHome &h) { h.minimizeGame(game); });
        };
    if (game == LanGame::guandan || game == LanGame::texasHoldem ||
        game == LanGame::drawingTelephone) {
        // Called directly, without the timer, because it only records state and removes no layer.
        // Color Clash and Werewolf do not get it: openGame() marks their rooms active itself.
        context.setRoomActive = [self, current, game](bool active) {
            if (current())
                self->setRoomActive(game, active);
        };
    }
    // presentGuandan gives the window its controls in the top right corner.
    context.windowControlsAtTopRight = game == LanGame::guandan;
    if (game == LanGame::texasHoldem) {
        // ensureWindow gives the window its exit in the top left corner.
        context.windowExitAtTopLeft = true;
        // Decides between the two Hold'em questions in exitConfirmationFor().
        context.setSeatedAtOtherTable = [self, current, game](bool seated) {
            if (current())
                self->state(game).seatedAtOtherTable = seated;
        };
    }
    context.setChipText = [](const QString &) {};
    return context;
}

void VantrelHome::ensureWindow(LanGame game)
{
    QPointer<GameWindow> &window = _windows[std::size_t(game)];
    // A standing window is kept with the context it was made with; to give a game a new room, its
    // window must be dropped first.
    if (window)
        return;
    window = new GameWindow(gameIdOf(game), contextFor(game), this);
    if (game == LanGame::texasHoldem) {
        window->setObjectName(u"texas-holdem-fullscreen-window"_s);
        // Goes through the request, not straight to exitGame(), so the question is put when one is
        // needed.
        window->setCornerExit([this] { requestExitGame(LanGame::texasHoldem); });
    } else if (game == LanGame::werewolf) {
        window->setObjectName(u"werewolf-game-window"_s);
    }
    if (window->isPlaceholder() && game != LanGame::texasHoldem && game != LanGame::guandan) {
        // A game without its screen still leaves through its window.
        window->setCornerExit([this, game] { exitGame(game); });
    }
}

void VantrelHome::dropWindow(LanGame game)
{
    if (!_windows[std::size_t(game)])
        return;
    // Raised before the drop, so whatever the window still reports while it is hidden or deleted
    // is already turned away.
    ++_windowsDropped[std::size_t(game)];
    drop(_windows[std::size_t(game)]);
}

// Runs at every build and gives the window its presentation and a fresh set of actions. Each wide
// presentation offers the ways into the other two.
void VantrelHome::presentGuandan(bool compact)
{
    GameWindow *window = _windows[std::size_t(LanGame::guandan)];
    if (!window)
        return;
    GameWindow::Actions actions;
    actions.minimize = [this] { minimizeGame(LanGame::guandan); };
    actions.backToChat = actions.minimize;
    actions.exitGame = [this] { requestExitGame(LanGame::guandan); };
    const bool minimized = !state(LanGame::guandan).visible;
    GameWindow::Presentation presentation = GameWindow::Presentation::fullWindow;
    // On a compact width the game fills the window whatever the mode says. The mode is left
    // untouched for when there is room again.
    if (!compact) {
        // A minimized split game has no row to sit in, so it is presented as a floating window,
        // which place() then keeps hidden.
        if (_guandan.mode == GuandanMode::floating ||
            (_guandan.mode == GuandanMode::split && minimized)) {
            presentation = GameWindow::Presentation::floating;
            actions.toFullWindow = [this] { showFullscreenGuandan(); };
            actions.split = [this] { showSplitGuandan(); };
            actions.move = [this](QPointF step) { moveFloatingGuandan(step); };
            actions.resize = [this](QPointF step) { resizeFloatingGuandan(step); };
        } else if (_guandan.mode == GuandanMode::split) {
            presentation = GameWindow::Presentation::splitPane;
            actions.toFloating = [this] { showFloatingGuandan(); };
            actions.toFullWindow = [this] { showFullscreenGuandan(); };
        } else {
            actions.leaveFullWindow = [this] { showFloatingGuandan(); };
            actions.split = [this] { showSplitGuandan(); };
        }
    }
    window->present(presentation, compact, std::move(actions), windowTitleOf(LanGame::guandan));
}

// Brings the layers into line with the state and may be called at any time: layers that still fit
// are kept, so running games are not disturbed.
void VantrelHome::build()
{
    const bool split = isSplitRowShown();
    const bool compact = isCompact();
    // The wish to see the hub survives a split row; the hub is made once the row has gone.
    if (_gameHomeVisible && !split) {
        if (!_hub) {
            GameHomeScreen::Callbacks callbacks;
            callbacks.onClose = [this] { closeGameHome(); };
            callbacks.onOpenPackage = [this](const GamePackageManifest &p) { openGamePackage(p); };
            callbacks.onJoinRoom = [this](const NearbyGameRoomSummary &r) { joinGameHomeRoom(r); };
            callbacks.onResumeSession = [this](const RecentGameSessionSummary &s) {
                resumeGameHomeSession(s);
            };
            callbacks.onRefresh = [this] { refreshGameHome(); };
            _hub = new GameHomeScreen(std::move(callbacks), this);
        }
        // Filled directly, not through the queue, so a new hub is not shown empty first.
        updateHub();
        _hub->show();
    } else if (_hub) {
        // The hub holds nothing worth keeping.
        drop(_hub);
    }
    for (LanGame game : hubGameOrder) {
        const GameWindowState &s = state(game);
        if (!s.open) {
            dropWindow(game);
            continue;
        }
        ensureWindow(game);
    }
    // Has to follow the loop, which makes or drops the window it works on.
    presentGuandan(compact);
    const GameWindowState &guandan = state(LanGame::guandan);
    const bool chip = guandan.open && !guandan.visible;
    // A chip is built for one width class and remembers it in this property. When the class
    // changes, a new chip takes its place.
    if (chip && (!_chip || _chip->property("compact").toBool() != compact)) {
        drop(_chip);
        _chip = new MinimizedGameChip(
            windowTitleOf(LanGame::guandan), compact, [this] { resumeGuandanWindow(); },
            [this](QPointF step) { moveMinimizedGuandan(step); }, this);
        _chip->setProperty("compact", compact);
    } else if (!chip) {
        drop(_chip);
    }
    if (_activeMiniAppPackage && !_miniAppScreen) {
        // An invitation opens the app straight into its room, as this device.
        std::optional<MiniAppRoomLaunchIntent> intent;
        const auto &identity =
            _inputs.controller ? _inputs.controller->identity() : std::optional<DeviceIdentity>();
        // Without a device identity the app opens on its own, with no room to join.
        if (_activeMiniAppRoom && identity) {
            const QString secret = _activeMiniAppRoom->secret;
            intent = MiniAppRoomLaunchIntent{
                MiniAppRoomLaunchIntentKind::join, _activeMiniAppRoom->roomId, identity->id,
                secret.isEmpty() ? std::nullopt : std::optional<QString>(secret)};
        }
        _miniAppScreen = new MiniAppRuntimeScreen(
            *_activeMiniAppPackage,
            [this] { QTimer::singleShot(0, this, [this] { closeMiniAppPackage(); }); },
            _inputs.controller ? _inputs.controller->roomServerUrl() : QString(), intent, {}, {},
            this);
    } else if (!_activeMiniAppPackage) {
        drop(_miniAppScreen);
    }
    // The divider lives exactly as long as the split row is shown.
    if (split && !_divider)
        _divider = new SplitDivider([this](qreal step) { dragSplitDivider(step); }, this);
    else if (!split)
        drop(_divider);
    // Comes last, since new layers have no geometry or stacking order until they are placed.
    place();
}

void VantrelHome::resumeGuandanWindow()
{
    GameWindowState &s = state(LanGame::guandan);
    if (!s.open)
        return;
    // The mode is not touched, so the game comes back floating, split or full as it was when
    // minimized.
    s.visible = true;
    build();
}

// Sets geometry, visibility and order of the layers that exist. Each visible layer is raised in
// turn, so the order of the calls is the stacking order: dashboard, hub, Guandan, the other games,
// mini app, chip.
void VantrelHome::place()
{
    const QSizeF view(std::max(width(), 1), std::max(height(), 1));
    const QRect all = rect();
    const bool split = isSplitRowShown();
    // The narrow chip stands above the bottom navigation: the dashboard's
    // cards end above it, so nothing lies under the chip.
    const int footBand = _chip && !split ? int(minimizedChipBand(isCompact())) : 0;
    // The dashboard is told only when the height changes, as this runs at every step of a resize
    // or drag.
    if (footBand != _footBand && _keepFootBandFree) {
        _footBand = footBand;
        _keepFootBandFree(footBand);
    }
    const auto show = [](QWidget *widget, bool visible, const QRect &geometry) {
        if (!widget)
            return;
        widget->setGeometry(geometry);
        widget->setVisible(visible);
        if (visible)
            widget->raise();
    };
    if (split) {
        const int dashboard = int(splitDashboardWidth(view.width(), _guandan.splitRatio));
        const qreal ratio = splitRatioFor(view.width(), dashboard);
        // Cutting the width to whole pixels shifts the ratio slightly. Shifts up to 0.001 are
        // ignored, so repeated placing does not make the divider creep; a larger difference is
        // taken over as the real ratio.
        if (std::abs(ratio - _guandan.splitRatio) > 0.001)
            _guandan.splitRatio = ratio;
        show(_dashboard, true, QRect(0, 0, dashboard, height()));
        show(_divider, true, QRect(dashboard, 0, int(splitDividerWidth), height()));
        // The game gets what remains: with the dashboard 500 wide in a row of 1200, that is 700
        // less the divider's width.
        const int left = dashboard + int(splitDividerWidth);
        show(_windows[std::size_t(LanGame::guandan)], true,
             QRect(left, 0, width() - left, height()));
        // Everything else stays alive, hidden, until the stack returns.
        for (QWidget *widget :
             {static_cast<QWidget *>(_windows[std::size_t(LanGame::texasHoldem)]),
              static_cast<QWidget *>(_windows[std::size_t(LanGame::colorClash)]),
              static_cast<QWidget *>(_windows[std::size_t(LanGame::drawingTelephone)]),
              static_cast<QWidget *>(_windows[std::size_t(LanGame::werewolf)]),
              _miniAppScreen.data(), static_cast<QWidget *>(_chip)}) {
            if (widget)
                widget->hide();
        }
        // The hub needs no hiding here, because build() drops it while the split row is shown.
        return;
    }
    show(_dashboard, true, all);
    show(_hub, true, all);
    if (GameWindow *guandan = _windows[std::size_t(LanGame::guandan)]) {
        const bool visible = state(LanGame::guandan).visible;
        if (guandan->presentation() == GameWindow::Presentation::floating) {
            const QSizeF size = clampedWindowSize(
                _guandan.floatingSize.value_or(defaultFloatingWindowSize(view)), view, _insets);
            const QPointF offset = clampedOffset(
                _guandan.floatingOffset.value_or(defaultFloatingWindowOffset(size, view, _insets)),
                size, view, _insets);
            // The first showing stores the defaults; a smaller view pulls it in.
            _guandan.floatingSize = size;
            // Stored even while the window is hidden, so moving and resizing have a base. A place
            // pulled in by a smaller view is kept when the view grows again.
            _guandan.floatingOffset = offset;
            show(guandan, visible, QRectF(offset, size).toRect());
        } else {
            show(guandan, visible, all);
        }
    }
    for (LanGame game :
         {LanGame::texasHoldem, LanGame::colorClash, LanGame::drawingTelephone, LanGame::werewolf})
        show(_windows[std::size_t(game)], state(game).visible, all);
    // Placed after the games, so an open mini app covers them.
    show(_miniAppScreen, true, all);
    if (_chip) {
        const bool compact = isCompact();
        const QSizeF size = minimizedChipSize(compact);
        const QPointF offset = clampedOffset(
            _guandan.minimizedOffset.value_or(defaultMinimizedChipOffset(compact, view, _insets)),
            size, view, _insets);
        // A chip the person moved keeps its place (pulled inside a smaller
        // view); an unmoved one follows its free corner as the window resizes.
        if (_guandan.minimizedOffset)
            _guandan.minimizedOffset = offset;
        // The Game Center lists the running table among its own, with its
        // way back; the chip would only lie over its header and cards.
        show(_chip, !_hub, QRectF(offset, size).toRect());
    }
}

void VantrelHome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Crossing the compact limit changes which layers and presentations are wanted, so it needs a
    // full build. The first resize, whose old width is negative, is treated the same way; any
    // other only moves things.
    if (isCompactHomeWidth(event->oldSize().width()) != isCompact() || event->oldSize().width() < 0)
        build();
    else
        place();
}

void VantrelHome::showMessage(const QString &text)
{
    showSnackBar(this, text);
}

} // namespace vantrel
