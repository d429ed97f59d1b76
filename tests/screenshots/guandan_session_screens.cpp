// The Guandan session screen on one device against three robots, through a
// round: the new-table and join-password sheets, the deal, a trick in play, a
// delegated turn, the tribute of the next round and the settlement; the room
// settings and group-call sheets, the round history with its replay banner, and banter.
#include "presentation/gamehub/game_window.h"
#include "presentation/games/guandan/guandan_banter_panel.h"
#include "presentation/games/guandan/guandan_history_sheet.h"
#include "presentation/games/guandan/guandan_join_password_sheet.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "screenshot_registry.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// The moments a picture can show. Each value picks a path through sessionAt(), and the two banter
// values also get their own ready step in sessionCase(). The deal has no branch of its own: it is
// the table as openRobotTable() leaves it.
enum class Stage
{
    sheet,
    joinPassword,
    soundMode,
    deal,
    play,
    delegated,
    tribute,
    settlement,
    roomSettings,
    groupCall,
    history,
    replayBanner,
    banterStrip,
    banterPicker
};

// Runs the event loop several times because handling one event can queue another, such as a layout
// request after a state change. It does not wait for time to pass, so a timer that is not yet due
// stays pending.
void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// One action of whoever the table waits for, as the robots would play it.
bool step(GuandanSessionController &table)
{
    // This is a reference into the controller, and the calls below change that state. Each branch
    // therefore returns right after its one action instead of going on with the loop over the
    // players.
    const auto &state = table.state();
    // Needs a local player, so the table must have been opened before the first step.
    const QString local = *state.localPlayerId;
    for (const auto &player : state.players()) {
        const auto hand = state.handsByPlayerId.valueOr(player.id, {});
        // Card returns and tributes are looked at before the turn, because after a new deal they
        // are owed by certain players whoever is on turn. One call settles one player's debt, and
        // the next call finds the next.
        if (state.pendingReturnTargetsByPlayerId.contains(player.id)) {
            if (player.id == local)
                table.returnLocalCard(*table.preferredReturnCard(hand));
            else
                table.returnCardForPlayer(*table.preferredReturnCard(hand), player.id);
            return true;
        }
        if (state.pendingTributeTargetsByPlayerId.contains(player.id)) {
            if (player.id == local)
                table.tributeLocalCard(*table.highestTributeCard(hand));
            else
                table.tributeCardForPlayer(*table.highestTributeCard(hand), player.id);
            return true;
        }
    }
    // False tells the callers' loops that nothing more can be done, for instance once the round
    // has gone to scoring; without it the loop that plays a whole round might not end.
    if (state.phase != GuandanGamePhase::playing || !state.currentTurnPlayerId)
        return false;
    const QString id = *state.currentTurnPlayerId;
    // No recommendation means a pass. The local player goes through separate calls from the
    // robots, both for playing and for passing.
    const auto cards = table.recommendedPlayCardsForPlayer(id);
    if (cards && id == local)
        table.playLocalCards(*cards);
    else if (cards)
        table.playCardsForPlayer(*cards, id);
    else if (id == local)
        table.passLocalTurn();
    else
        table.passTurnForPlayer(id);
    return true;
}

// A made-up call as seen by player-3. The peers are therefore the other three players, and each
// has a different status so that one picture shows active, connecting and invited side by side.
LanGroupCallSession sampleCall()
{
    LanGroupCallSession call;
    call.callId = u"call-1"_s;
    call.participantId = u"player-3"_s;
    call.participantName = u"小周"_s;
    const QList<std::tuple<QString, QString, QString, LanGroupCallPeerStatus>> peers = {
        {u"player-1"_s, u"老陈"_s, u"陈的平板"_s, LanGroupCallPeerStatus::active},
        {u"player-2"_s, u"阿梅"_s, u"Mei 的手机"_s, LanGroupCallPeerStatus::connecting},
        {u"player-4"_s, u"大刘"_s, u"刘的笔记本"_s, LanGroupCallPeerStatus::invited},
    };
    for (const auto &[id, name, device, status] : peers) {
        LanGroupCallPeer peer;
        peer.deviceId = u"device-"_s + id;
        peer.deviceName = device;
        peer.participantId = id;
        peer.participantName = name;
        peer.status = status;
        // Just the active peer is muted, so the picture has both the muted and the unmuted look.
        peer.isMuted = id == u"player-1"_s;
        call.peers.append(peer);
    }
    return call;
}

// A fixed room id: the same deal in every picture.
void openRobotTable(GuandanSessionGameScreen &screen)
{
    // Three robots and the local player fill the four seats, so the round can start as soon as the
    // local player is ready.
    GuandanRoomAssistSettings settings;
    settings.robotCount = 3;
    screen.createLocalRoom(u"周五晚上的掼蛋局"_s, settings, QString(), u"GD-4821"_s);
    // Work queued by creating the room is run before the player is marked ready, and the second
    // pass then lets the deal take effect.
    settle();
    screen.markLocalReadyIfJoined();
    settle();
}

// Builds the screen and drives it to the wanted moment. The sound, password and new-table stages
// return early, since they need no robot table; the others open one and go on from there. The
// returned screen belongs to the caller.
QWidget *sessionAt(Stage stage)
{
    GuandanSessionScreenServices services;
    // Together with the fixed room id this makes the cards repeatable, and with them the plays
    // that step() recommends.
    services.dealSeeds = GuandanSessionController::derivedDealSeeds();
    // The services go into the constructor, so the call has to be in place before the screen is
    // made. Other stages run without one.
    if (stage == Stage::groupCall) {
        services.groupCall =
            GuandanGroupCallAccess{[] { return std::optional(sampleCall()); }, {}, {}};
    }
    // Robots never act on their own here: the pictures show fixed moments.
    services.robotTurnDelay = [] { return std::chrono::hours(1); };
    auto *screen = new GuandanSessionGameScreen({}, services);
    if (stage == Stage::soundMode) {
        screen->createLocalRoom(u"周五晚上的掼蛋局"_s);
        // The mode is set before the picker opens, so that it opens on a choice other than one
        // left by default.
        screen->setSoundMuteMode(GuandanSoundMuteMode::voice);
        screen->showSoundMuteModePicker();
        return screen;
    }
    if (stage == Stage::joinPassword) {
        // The screen is the sheet's parent and so also deletes it.
        auto *sheet = new GuandanJoinPasswordSheet(u"周五晚上的掼蛋局 · 客厅那桌"_s, screen);
        sheet->field()->setText(u"8421"_s);
        sheet->show();
        return screen;
    }
    if (stage == Stage::sheet) {
        // The settings are shown first, as the next line works on the sheet that this opens.
        screen->showCreateRoomSettings();
        screen->createRoomSheet()->setRobotCount(3);
        return screen;
    }
    openRobotTable(*screen);
    auto &table = screen->controller();
    // Six actions are one and a half rounds of the four seats, enough to have cards on the table.
    // The loop ends sooner if no step is possible.
    if (stage == Stage::play || stage == Stage::delegated) {
        for (int i = 0; i < 6 && step(table); ++i)
            settle();
    }
    // Delegation comes after the six actions. With the delay of an hour above, the robot that
    // takes over does not play on before the picture.
    if (stage == Stage::delegated)
        screen->toggleLocalDelegation();
    if (stage == Stage::roomSettings) {
        GuandanParticipant spectator;
        spectator.id = u"spectator-tv"_s;
        spectator.displayName = u"客厅电视"_s;
        spectator.role = GuandanParticipantRole::spectator;
        // The watcher joins before being allowed to see the local hand, as the permission refers
        // to the watcher's id. Both are done before the sheet opens, so it can show them.
        table.applyDiscoveredParticipant(spectator);
        table.setLocalHandVisibleToViewer(true, spectator.id);
        settle();
        screen->showRoomSettings();
        return screen;
    }
    if (stage == Stage::groupCall) {
        settle();
        screen->showGroupCallStatus();
        return screen;
    }
    // The table is all that is prepared here. Scrolling to the strip and opening the picker depend
    // on the final size and follow in sessionCase().
    if (stage == Stage::banterStrip || stage == Stage::banterPicker) {
        for (int i = 0; i < 6 && step(table); ++i)
            settle();
        return screen;
    }
    const bool afterRound = stage == Stage::history || stage == Stage::replayBanner;
    if (stage == Stage::settlement || stage == Stage::tribute || afterRound) {
        // Plays the whole round, with the local player's part taken by step() too. Either scoring
        // or a step that can do nothing ends the loop.
        while (table.state().phase != GuandanGamePhase::scoring && step(table))
            settle();
    }
    if (stage == Stage::tribute) {
        // Tribute belongs to the start of a following round, so the first round has to be finished
        // before this call.
        screen->startNextRoundFromSettlement();
        settle();
    }
    if (afterRound) {
        screen->showLatestRoundArchive();
        if (stage == Stage::replayBanner) {
            // Moves the replay five moves on and sets it running, then closes the sheet, which
            // would otherwise cover the table and its banner.
            for (int i = 0; i < 5; ++i)
                screen->roundReplay().step(1);
            screen->roundReplay().setAutoPlaying(true);
            screen->historySheet()->close();
        } else {
            // The sheet stays open here, so it is refreshed after the three moves to show where
            // the replay now stands.
            for (int i = 0; i < 3; ++i)
                screen->roundReplay().step(1);
            screen->historySheet()->refresh();
        }
    }
    settle();
    return screen;
}

// The table in its full-window game window, mid-round with the local turns
// on the robot: the window's controls, the table's buttons and the notice
// over one table.
QWidget *sessionInWindow(const ScreenshotContext &context)
{
    // The real screen for this window only: other cases show the window of
    // a game without one.
    const GameScreenFactory before = gameScreenFactory(u"guandan"_s);
    // The registration is shared by all cases. The real screen is in place just while the window
    // is constructed, and the factory saved before is put back right after.
    registerGuandanGameScreen();
    GameScreenContext screenContext;
    screenContext.windowControlsAtTopRight = true;
    auto *window = new GameWindow(u"guandan"_s, screenContext);
    registerGameScreen(u"guandan"_s, before);
    GameWindow::Actions actions;
    actions.minimize = [] {};
    actions.backToChat = [] {};
    actions.exitGame = [] {};
    // The flag is true for the 420 wide case and false for 800 and 1280.
    window->present(GameWindow::Presentation::fullWindow, context.width < 700, actions, u"掼蛋"_s);
    auto *screen = qobject_cast<GuandanSessionGameScreen *>(window->screen());
    // The cast gives null if the window holds some other screen. The window is then returned as it
    // is, without a table.
    if (!screen)
        return window;
    openRobotTable(*screen);
    for (int i = 0; i < 6 && step(screen->controller()); ++i)
        settle();
    // The local turns go to the robot after the six actions, which step() made for every seat.
    screen->toggleLocalDelegation();
    settle();
    return window;
}

// Most stages are finished when build returns. The two banter stages replace ready, because what
// they show depends on the size the widget has by then.
ScreenshotCase sessionCase(const QString &name, QList<int> widths, int height, Stage stage)
{
    ScreenshotCase c;
    c.name = name;
    c.widths = std::move(widths);
    c.height = height;
    c.languageNeutral = true;
    c.build = [stage](const ScreenshotContext &) { return sessionAt(stage); };
    c.ready = [](QWidget *) { return true; };
    if (stage == Stage::banterStrip) {
        // The strip sits at the end of the phone's scrolling column.
        c.ready = [](QWidget *widget) {
            auto *strip = widget->findChild<QWidget *>(u"guandan-banter-voice-strip"_s);
            for (auto *area : widget->findChildren<QScrollArea *>()) {
                // Scrolls just the areas that contain the strip, and leaves all alone if there is
                // no strip.
                if (strip && area->widget() && area->widget()->isAncestorOf(strip))
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            }
            return true;
        };
    }
    if (stage == Stage::banterPicker) {
        // The picker covers the window it is shown in, once that has its size.
        c.ready = [](QWidget *widget) {
            // A later call finds the picker already there and does not open a second one over it.
            if (!widget->findChild<GuandanBanterPhrasePicker *>()) {
                auto *picker = showGuandanBanterPhrasePicker(widget, {});
                picker->scrollToCategory(GuandanBanterCategory::bomb);
                // The picture shows where the entry and the scroll end.
                for (auto *animation : picker->findChildren<QAbstractAnimation *>())
                    animation->setCurrentTime(animation->totalDuration());
            }
            return true;
        };
    }
    return c;
}

QList<ScreenshotCase> sessionCases()
{
    // The window cases are written out by position instead of through sessionCase(), because
    // sessionInWindow() needs the context for its width and has no stage. Their three sizes cover
    // a wide, a small and an upright window.
    return {
        sessionCase(u"guandan-session-new-table"_s, {390, 1280}, 800, Stage::sheet),
        sessionCase(u"guandan-session-join-password"_s, {390, 1280}, 800, Stage::joinPassword),
        sessionCase(u"guandan-session-sound-mode"_s, {390}, 844, Stage::soundMode),
        sessionCase(u"guandan-session-deal"_s, {1280}, 720, Stage::deal),
        sessionCase(u"guandan-session-play"_s, {390, 1280}, 720, Stage::play),
        sessionCase(u"guandan-session-delegated"_s, {390, 1280}, 720, Stage::delegated),
        sessionCase(u"guandan-session-tribute"_s, {1280}, 720, Stage::tribute),
        sessionCase(u"guandan-session-settlement"_s, {1280}, 720, Stage::settlement),
        sessionCase(u"guandan-session-room-settings"_s, {390, 1280}, 844, Stage::roomSettings),
        sessionCase(u"guandan-session-group-call"_s, {390}, 844, Stage::groupCall),
        sessionCase(u"guandan-session-history"_s, {390, 1280}, 844, Stage::history),
        sessionCase(u"guandan-session-replay-banner"_s, {1280}, 720, Stage::replayBanner),
        sessionCase(u"guandan-session-banter-strip"_s, {390}, 844, Stage::banterStrip),
        sessionCase(u"guandan-session-banter-picker"_s, {390, 1280}, 800, Stage::banterPicker),
        {u"guandan-session-window"_s, {1280}, 720, sessionInWindow, {}, true},
        {u"guandan-session-window-small"_s, {800}, 600, sessionInWindow, {}, true},
        {u"guandan-session-window-upright"_s, {420}, 800, sessionInWindow, {}, true},
    };
}

} // namespace

// Both kinds of case, session and window, are registered together through the one list.
VANTREL_SCREENSHOTS(sessionCases);

} // namespace vantrel::screenshots
