// The Guandan session screen on one device: robots filling the table, their
// delayed turns, the local turn's timeout and delegation on a fake clock,
// hints, and whole games played through the screen's own actions.
#include "guandan_session_fixture.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "presentation/games/guandan/guandan_session_hints.h"
#include "presentation/games/guandan/guandan_sound_mode_sheet.h"
#include "support/guandan_cards.h"

#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs the screen through a test fixture that supplies the screen, a fake clock, the list of
// sounds played and the table state. A typical test opens a table with robots, marks the local
// player ready, then moves by advancing the clock or calling an action, settling, and reading the
// state or the snapshot. The robots and the turn timeout depend on that clock, so a test decides
// how long each wait lasts. The last tests need no table: they exercise the accessory on its own,
// the text normalisers and the hub's factory.
TEST_F(GuandanSessionScreenTest, ThreeRobotsFillTheFreeSeatsReadyAndTeamUpWithTheLocalPlayer)
{
    openTableWithRobots(3);
    EXPECT_EQ(screen->surface(), GuandanGameSurface::phonePlayer);
    EXPECT_EQ(screen->createRoomSheet(), nullptr);
    EXPECT_EQ(screen->robotPlayerIds(),
              (QSet<QString>{u"player-1"_s, u"player-2"_s, u"player-4"_s}));
    const auto local = state().participantById(u"player-3"_s);
    // A fatal check, because the optional is dereferenced from here on.
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->isRobot);
    const QList<std::pair<QString, QString>> robots = {
        {u"player-1"_s, u"玩家1"_s},
        {u"player-2"_s, u"玩家2"_s},
        {u"player-4"_s, u"玩家4"_s},
    };
    // The set starts with the local seat and gains one seat per robot, so a size of 4 afterwards
    // means that no two participants share a seat.
    QSet<GuandanSeat> seats = {*local->seat};
    for (const auto &[id, name] : robots) {
        const auto robot = state().participantById(id);
        ASSERT_TRUE(robot) << id.toStdString();
        EXPECT_EQ(robot->displayName, name);
        EXPECT_TRUE(robot->isRobot);
        EXPECT_TRUE(state().readyPlayerIds.contains(id));
        seats.insert(*robot->seat);
    }
    EXPECT_EQ(seats.size(), 4);
    // The line-up: the first other player in seat order (north) became the
    // teammate, across the table from the local player.
    const auto teammate = state().participantById(u"player-1"_s);
    // Checked before the comparison, since two missing team ids would compare equal and pass for a
    // shared team.
    ASSERT_TRUE(local->teamId);
    EXPECT_EQ(teammate->teamId, local->teamId);
    // Partners sit two seats apart, counted round the table. The modulo closes the circle: a
    // teammate on seat value 3 faces (3 + 2) % 4 = 1.
    EXPECT_EQ((int(*teammate->seat) + 2) % 4, int(*local->seat));
    EXPECT_NE(state().participantById(u"player-2"_s)->teamId, local->teamId);
    EXPECT_EQ(roomActive, true);

    const GuandanGameSnapshot view = screen->snapshot();
    EXPECT_EQ(view.title, u"附近掼蛋"_s);
    ASSERT_EQ(view.players.size(), 4);
    for (const auto &hud : view.players) {
        const QString expected = hud.id == u"player-3"_s   ? u"我"_s
                                 : hud.id == u"player-1"_s ? u"队友"_s
                                                           : u"对手"_s;
        EXPECT_EQ(hud.seatLabel, expected) << hud.id.toStdString();
        EXPECT_EQ(hud.isRobot, hud.id != u"player-3"_s);
    }
}

TEST_F(GuandanSessionScreenTest, TwoRobotsLeaveOneSeatOpenAndNoRobotsFillNothing)
{
    // Two robots take the first free ids, player-1 and player-2, so player-4 stays open and the
    // table holds 2 + 1 = 3 participants.
    openTableWithRobots(2);
    EXPECT_EQ(screen->robotPlayerIds(), (QSet<QString>{u"player-1"_s, u"player-2"_s}));
    EXPECT_EQ(state().participants.size(), 3);

    screen->leaveLocalRoom();
    settle();
    EXPECT_EQ(screen->surface(), GuandanGameSurface::lobby);
    // The same screen opens another table next. If the robot setting outlived the room, the table
    // with no robots below could still be filled.
    EXPECT_FALSE(screen->robotsEnabled());
    EXPECT_EQ(roomActive, false);

    openTableWithRobots(0);
    EXPECT_TRUE(screen->robotPlayerIds().isEmpty());
    EXPECT_EQ(state().participants.size(), 1);
}

TEST_F(GuandanSessionScreenTest, RobotsWaitOneToThreeSecondsAndPlayEachTurnOnce)
{
    openTableWithRobots(3);
    // The robots are ready as soon as they sit down, so the local player is the last one the deal
    // waits for.
    screen->markLocalReadyIfJoined();
    settle();
    ASSERT_TRUE(state().phase == GuandanGamePhase::playing ||
                state().phase == GuandanGamePhase::tribute);
    // Holds the fake time at which the present turn began. Every branch of the loop has to renew
    // it after an action, or the next robot's wait would include the turn before it.
    QDateTime turnBegan = clock->now();
    for (int turn = 0; turn < 30; ++turn) {
        // The round may end before 30 turns are through; with no player on turn there is no wait
        // left to measure.
        if (state().phase != GuandanGamePhase::playing || !state().currentTurnPlayerId)
            break;
        // No robot plays for the local seat here, so the test must move for it. A player who leads
        // the trick cannot pass, hence the choice between passing and playing a hint.
        if (!screen->robotPlayerIds().contains(*state().currentTurnPlayerId)) {
            // The local turn: pass when allowed, else play the first hint.
            if (state().activeTrickLead &&
                state().activeTrickLead->playerId != *state().localPlayerId)
                screen->passLocalTurn();
            else
                screen->playCards(guandanHintCandidates(state(), *state().localPlayerId).first());
            settle();
            turnBegan = clock->now();
            continue;
        }
        // The robot's wait runs from the action that gave it the turn; the
        // clock moves in 50 ms steps, so that moment is known to a step.
        const qint64 sequence = state().lastSequence;
        // A new sequence number is the sign that the robot acted. If it never acts the loop stops
        // at 3100 ms, which is over the upper bound below, so a stuck robot fails the test and
        // does not hang it.
        while (state().lastSequence == sequence && turnBegan.msecsTo(clock->now()) < 3100) {
            clock->advance(50ms);
            settle();
        }
        const qint64 waited = turnBegan.msecsTo(clock->now());
        // The measured wait is a multiple of 50 ms. With one step of slack at each end, 950 is the
        // least value that passes and 3050 the greatest.
        EXPECT_GE(waited, 1000 - 50) << "a robot acted before 1000 ms";
        EXPECT_LE(waited, 3000 + 50) << "a robot waited past 3000 ms";
        turnBegan = clock->now();
    }
    // The delay is random, so many draws are checked against the range; both ends belong to it.
    for (int i = 0; i < 200; ++i) {
        const auto delay = GuandanTableRobot::randomDelay();
        EXPECT_GE(delay, 1000ms);
        EXPECT_LE(delay, 3000ms);
    }
}

TEST_F(GuandanSessionScreenTest, BanterDuringARobotsWaitDoesNotPutItsTurnOff)
{
    openTableWithRobots(3);
    screen->markLocalReadyIfJoined();
    settle();
    ASSERT_TRUE(runUntilLocalTurn());
    // Playing hands the turn to the next player, and with it begins the robot's wait that the
    // banter must not disturb.
    screen->playCards(guandanHintCandidates(state(), *state().localPlayerId).first());
    settle();
    // With nobody on turn this gives an empty id, which is no robot's, so the next check fails
    // before the loop can pass without testing anything.
    const QString robot = state().currentTurnPlayerId.value_or(QString());
    ASSERT_TRUE(screen->robotPlayerIds().contains(robot));

    // A banter line every 0.9 s: the robot still acts within its 1 to 3 s.
    for (int i = 0; i < 4 && state().currentTurnPlayerId == robot; ++i) {
        // The step of 900 ms lies below the shortest wait of 1000 ms. If each banter line started
        // the wait anew, the robot would never get to act; with the wait left alone it acts by
        // 3000 ms, within the four steps that make 3600 ms.
        clock->advance(900ms);
        screen->playBanterPhrase(u"slow_turtle"_s);
        settle();
    }
    EXPECT_NE(state().currentTurnPlayerId, robot) << "the robot still waits after 3.6 s";
}

TEST_F(GuandanSessionScreenTest, ALocalTurnTimesOutAfterTwentySecondsAndStaysDelegated)
{
    openTableWithRobots(3);
    screen->markLocalReadyIfJoined();
    settle();
    ASSERT_TRUE(runUntilLocalTurn());
    const qint64 sequence = state().lastSequence;

    // A banter line during the turn starts the twenty seconds anew.
    clock->advance(15s);
    screen->controller().playLocalBanterPhrase(u"hurry"_s);
    settle();
    // Thirty seconds have now gone by since the turn began but only fifteen since the banter line.
    // A limit counted from the start of the turn would have run out at twenty.
    clock->advance(15s);
    settle();
    EXPECT_TRUE(screen->delegatedPlayerIds().isEmpty());
    EXPECT_EQ(state().currentTurnPlayerId, state().localPlayerId);

    // These five seconds complete the twenty since the banter line, 15 + 5, so the timeout must
    // fire on the limit itself and not a step later.
    clock->advance(5s);
    settle();
    EXPECT_TRUE(screen->delegatedPlayerIds().contains(u"player-3"_s));
    // The banter line used up one sequence number of its own. Only a value above sequence + 1
    // shows that a card play or a pass followed it.
    EXPECT_GT(state().lastSequence, sequence + 1) << "the robot took the local turn at once";
    EXPECT_TRUE((*played).contains(u"timer_timeout.mp3"_s));
    EXPECT_TRUE((*played).contains(u"auto_play_on.mp3"_s));
    EXPECT_EQ(screen->snapshot().notice, u"机器人托管中，点击取消托管后由你接管"_s);
    // Being delegated is not the same as being a robot: the three robots hold their own seats and
    // keep the flag off, while the local player has it on.
    for (const auto &hud : screen->snapshot().players)
        EXPECT_EQ(hud.isDelegated, hud.id == u"player-3"_s);
    // isVisibleTo asks whether the panel would show if the screen did, so the check does not
    // depend on the screen's window being on display.
    EXPECT_TRUE(
        screen->findChild<QWidget *>(u"guandan-delegation-panel"_s)->isVisibleTo(screen.get()));

    // The robot keeps playing the local turns until the panel's button.
    ASSERT_TRUE(runUntilLocalTurn() || state().phase != GuandanGamePhase::playing);
    screen->cancelLocalDelegation();
    settle();
    EXPECT_TRUE(screen->delegatedPlayerIds().isEmpty());
    EXPECT_TRUE((*played).contains(u"auto_play_off.mp3"_s));
    EXPECT_FALSE(
        screen->findChild<QWidget *>(u"guandan-delegation-panel"_s)->isVisibleTo(screen.get()));

    // The switch turns it on again without a timeout.
    screen->toggleLocalDelegation();
    // Nothing settles between the call and the check, so the set of delegated players has to
    // change within the call itself.
    EXPECT_TRUE(screen->delegatedPlayerIds().contains(u"player-3"_s));
    screen->toggleLocalDelegation();
    EXPECT_TRUE(screen->delegatedPlayerIds().isEmpty());
}

TEST_F(GuandanSessionScreenTest, HintPressesStepThroughThePlaysThatBeatTheTableAndWrap)
{
    openTableWithRobots(3);
    screen->markLocalReadyIfJoined();
    settle();
    ASSERT_TRUE(runUntilLocalTurn());
    // Taken once for the whole test. A hint only selects cards and plays none, so the state and
    // this order stay the same through all the presses.
    const auto candidates = guandanHintCandidates(state(), u"player-3"_s);
    // With a single candidate, stepping on and wrapping round would look the same.
    ASSERT_GE(candidates.size(), 2);
    // The ids keep the order of the cards, so the comparison covers the order of the selection as
    // well as its content.
    const auto ids = [](const QList<GuandanCard> &cards) {
        QStringList list;
        for (const auto &card : cards)
            list.append(card.id());
        return list;
    };
    for (const auto &candidate : candidates) {
        screen->showLocalHint();
        EXPECT_EQ(screen->selectedCardIds(), ids(candidate));
        EXPECT_EQ(screen->snapshot().selectedCardIds.size(), candidate.size());
    }
    // One press more than there are candidates: the last one is selected, so the step goes round
    // to the first.
    screen->showLocalHint();
    EXPECT_EQ(screen->selectedCardIds(), ids(candidates.first()));
    // A selection that matches nothing starts from the first again.
    screen->setSelectedCardIds({u"no-such-card"_s});
    screen->showLocalHint();
    EXPECT_EQ(screen->selectedCardIds(), ids(candidates.first()));
    EXPECT_TRUE((*played).contains(u"hint_show.mp3"_s));
}

TEST_F(GuandanSessionScreenTest, RefusedActionsPlayTheirSoundAndShowTheirMessage)
{
    openTableWithRobots(3);
    // The local player is not ready, so no round is running. An empty selection is still reported
    // as such, with a sound of its own, before the question whether a play is allowed.
    screen->playCards({});
    EXPECT_EQ((*played).last(), u"empty_selection.mp3"_s);
    screen->passLocalTurn();
    EXPECT_EQ((*played).last(), u"cannot_beat.mp3"_s);
    EXPECT_EQ(screen->message(), u"暂时不能过牌"_s);
    // A single card is a well-formed play, so the refusal here comes from the state of the table
    // and not from the shape of the cards.
    screen->playCards({gdCard(u"H3")});
    EXPECT_EQ((*played).last(), u"invalid_play.mp3"_s);
    EXPECT_EQ(screen->message(), u"这组牌暂时不能出"_s);
    // A table that needs a password is not opened without one.
    GuandanRoomDraft draft;
    draft.requiresPassword = true;
    // Blanks alone count as no password. A test for an empty string without trimming would let
    // this draft through.
    draft.password = u"   "_s;
    screen->confirmCreateRoom(draft);
    EXPECT_EQ(screen->message(), u"请先设置房间密码"_s);
}

TEST_F(GuandanSessionScreenTest, AGameAgainstThreeRobotsPlaysToFinishedThroughTheScreen)
{
    openTableWithRobots(3);
    screen->markLocalReadyIfJoined();
    settle();
    // With the local seat delegated too, robots play all four hands and advancing the clock is
    // enough to move a round along.
    screen->toggleLocalDelegation();
    int settlements = 0;
    // The cap keeps a game that stops advancing from looping without end; the check of the phase
    // after the loop then reports it.
    for (int step = 0; step < 60000 && state().phase != GuandanGamePhase::finished; ++step) {
        // A round in scoring waits for the settlement's own button. The loop reads the settlement
        // first, because starting the next round takes the table out of this phase.
        if (state().phase == GuandanGamePhase::scoring) {
            const auto settlement = screen->snapshot().settlement;
            ASSERT_TRUE(settlement);
            EXPECT_EQ(settlement->roundNumber, state().latestRoundSummary()->roundNumber);
            EXPECT_EQ(settlement->placements.size(), 4);
            ++settlements;
            screen->startNextRoundFromSettlement();
        }
        // Three seconds is the longest a robot waits, so one step is enough for whichever robot
        // has the turn.
        clock->advance(3s);
        settle();
        // The table shows the state as it is now.
        const GuandanGameSnapshot view = screen->snapshot();
        EXPECT_EQ(view.phaseLabel, guandanPhaseLabel(state().phase));
        EXPECT_EQ(view.hand, state().localHand());
        // Adds up the cards left in the four hands and, after them, the cards of the turns played.
        int cards = 0;
        for (const auto &player : view.players) {
            EXPECT_EQ(player.cardsLeft, state().handCountFor(player.id));
            EXPECT_EQ(player.isCurrentTurn, state().currentTurnPlayerId == player.id);
            cards += player.cardsLeft;
        }
        for (const auto &turn : state().playedTurns)
            cards += int(turn.cards.size());
        // Two decks of 54 make 108 cards. During play a card leaves a hand only by going into a
        // played turn, so the sum must not change. The check is fatal, so a lost card stops the
        // test at once and is not reported again on each later step.
        if (state().phase == GuandanGamePhase::playing) {
            ASSERT_EQ(cards, 108);
        }
    }
    ASSERT_EQ(state().phase, GuandanGamePhase::finished);
    // Shows that the settlement checks inside the loop really ran at least once.
    EXPECT_GT(settlements, 0);
    const auto view = screen->snapshot();
    EXPECT_EQ(view.phaseLabel, u"已结束"_s);
    ASSERT_TRUE(view.settlement);
    // The settlement remains on the view in the finished phase, now marked as the final one.
    EXPECT_TRUE(view.settlement->isFinalRound);

    screen->endGameFromSettlement();
    settle();
    EXPECT_EQ(screen->surface(), GuandanGameSurface::lobby);
    EXPECT_EQ(roomActive, false);
}

TEST_F(GuandanSessionScreenTest, TheAccessoryFollowsTheWindowShapeAndDrivesDelegationAndVoice)
{
    // A widget that does not exist counts as not visible. The negative checks therefore hold both
    // for a hidden part and for one that was never built.
    const auto visible = [this](const char *key) {
        auto *widget = screen->findChild<QWidget *>(QString::fromLatin1(key));
        return widget && widget->isVisibleTo(screen->gameAccessory());
    };
    // Landscape: the row of floating buttons, no voice panel.
    openTableWithRobots(3);
    EXPECT_TRUE(visible("guandan-robot-delegation-button"));
    EXPECT_FALSE(visible("guandan-voice-pack-panel"));
    EXPECT_FALSE(visible("guandan-team-choice-panel"));
    // The pointer is kept over both clicks, so the button has to survive the updates that its own
    // click sets off.
    auto *delegation = screen->findChild<QPushButton *>(u"guandan-robot-delegation-button"_s);
    delegation->click();
    EXPECT_TRUE(screen->delegatedPlayerIds().contains(u"player-3"_s));
    // The tip names what the next press will do, not the present state: while the robot plays it
    // offers to cancel.
    EXPECT_EQ(delegation->toolTip(), u"取消机器人托管"_s);
    delegation->click();
    EXPECT_TRUE(screen->delegatedPlayerIds().isEmpty());
    EXPECT_EQ(delegation->toolTip(), u"机器人托管"_s);

    // Now taller than wide, which swaps the floating buttons for the voice panel on the same
    // accessory.
    screen->resize(390, 844);
    settle();
    EXPECT_FALSE(visible("guandan-robot-delegation-button"));
    EXPECT_TRUE(visible("guandan-voice-pack-panel"));
    screen->findChild<QPushButton *>(u"guandan-voice-pack-sunny_youth"_s)->click();
    EXPECT_EQ(screen->selectedVoicePack(), GuandanVoicePack::sunnyYouth);
    EXPECT_EQ((*played).last(), u"rank_ace.mp3"_s);
    // The chosen pack again plays its preview again.
    screen->findChild<QPushButton *>(u"guandan-voice-pack-sunny_youth"_s)->click();
    EXPECT_EQ((*played).count(u"rank_ace.mp3"_s), 2);
    // A click on a checked button can uncheck it; the chosen pack has to stay marked after the
    // second press.
    EXPECT_TRUE(screen->findChild<QPushButton *>(u"guandan-voice-pack-sunny_youth"_s)->isChecked());

    // A teammate the table cannot take is refused with its message.
    screen->assignTeammate(u"nobody"_s);
    EXPECT_EQ(screen->message(), u"暂时不能选择队友"_s);
}

TEST_F(GuandanSessionScreenTest, TheSoundModeSheetRemakesTheSoundsForTheChosenMode)
{
    // The button exists from the start and is merely hidden in the lobby, so this pointer serves
    // for the whole test.
    auto *mute = screen->findChild<QPushButton *>(u"guandan-sound-mute-button"_s);
    EXPECT_FALSE(mute->isVisibleTo(screen.get())) << "no sound button in the lobby";
    openTableWithRobots(3);
    ASSERT_TRUE(mute->isVisibleTo(screen.get()));
    EXPECT_EQ(mute->toolTip(), u"声音设置"_s);
    // The base for the later counts: choosing "all" makes it 2, choosing "voice" makes it 3, and
    // choosing "voice" again leaves it at 3.
    EXPECT_EQ(soundsMade, 1);

    // The tile is looked up on every call because the click on the button opens the sheet anew.
    // The lambda returns nothing, as ASSERT_NE requires, and a failed check leaves the lambda
    // only, not the test.
    const auto choose = [this, mute](const QString &mode) {
        mute->click();
        auto *tile = screen->findChild<QPushButton *>(u"guandan-sound-mute-mode-"_s + mode);
        ASSERT_NE(tile, nullptr);
        tile->click();
        settle();
    };
    choose(u"all"_s);
    EXPECT_EQ(screen->soundMuteMode(), GuandanSoundMuteMode::all);
    EXPECT_EQ(mute->toolTip(), u"已全禁音"_s);
    EXPECT_EQ(soundsMade, 2);
    // Every later sound obeys the mode: the toggle sound itself is silent.
    EXPECT_FALSE(played->contains(u"ui_toggle.mp3"_s));
    screen->playCards({});
    EXPECT_FALSE(played->contains(u"empty_selection.mp3"_s));

    choose(u"voice"_s);
    EXPECT_EQ(mute->toolTip(), u"已静音人声"_s);
    // The toggle sound goes out under the mode just chosen. "Voice" silences the voices and lets
    // this effect through.
    EXPECT_EQ(played->last(), u"ui_toggle.mp3"_s);
    // The current mode again changes nothing.
    choose(u"voice"_s);
    EXPECT_EQ(soundsMade, 3);
    // One in all: none under "all", one for the first "voice", none for choosing it again.
    EXPECT_EQ(played->count(u"ui_toggle.mp3"_s), 1);
    // The sheet closes on the repeated choice as well, although that choice changed nothing.
    EXPECT_EQ(screen->findChild<GuandanSoundModeSheet *>(), nullptr);
}

TEST(GuandanSessionAccessory, TheTeamChoiceListsTheCandidatesAndNothingShowsWithoutAPlayer)
{
    // The actions below capture these two by reference. They are declared before the accessory so
    // that they outlive it.
    QStringList chosen;
    int randoms = 0;
    GuandanSessionAccessoryActions actions;
    actions.assignTeammate = [&](const QString &id) { chosen.append(id); };
    actions.assignRandomTeammate = [&] { ++randoms; };
    GuandanSessionAccessory accessory(actions);
    GuandanSessionAccessoryModel model;
    model.hasLocalPlayer = true;
    model.teammateCandidates = {{u"player-1"_s, u"玩家1"_s}, {u"player-2"_s, u"玩家2"_s}};
    accessory.apply(model);
    auto *panel = accessory.findChild<QWidget *>(u"guandan-team-choice-panel"_s);
    EXPECT_TRUE(panel->isVisibleTo(&accessory));
    accessory.findChild<QPushButton *>(u"guandan-teammate-player-2"_s)->click();
    accessory.findChild<QPushButton *>(u"guandan-random-teammate-button"_s)->click();
    EXPECT_EQ(chosen, QStringList{u"player-2"_s});
    EXPECT_EQ(randoms, 1);

    model.teammateCandidates.clear();
    accessory.apply(model);
    EXPECT_FALSE(panel->isVisibleTo(&accessory));
    // Looked up straight after apply, with no turn of the event loop between, so the old button
    // must already be gone and not merely be due for deletion.
    EXPECT_EQ(accessory.findChild<QPushButton *>(u"guandan-teammate-player-2"_s), nullptr);
    model.hasLocalPlayer = false;
    // Both layout flags are set to show that neither matters: without a local player the accessory
    // takes up no height.
    model.landscape = model.narrow = true;
    accessory.apply(model);
    EXPECT_EQ(accessory.sizeHint().height(), 0);
}

TEST(GuandanSessionScreenTexts, TitlesPasswordsAndSpectatorIdsAreNormalised)
{
    // A title is cut at 24 characters, a password at 32. A title of blanks falls back to the
    // default room name, and blanks around a title are dropped.
    EXPECT_EQ(GuandanSessionGameScreen::normalizeRoomTitle(QString(30, u'桌')), QString(24, u'桌'));
    EXPECT_EQ(GuandanSessionGameScreen::normalizeRoomTitle(u"   "_s), u"附近掼蛋"_s);
    EXPECT_EQ(GuandanSessionGameScreen::normalizeRoomTitle(u" 小桌 "_s), u"小桌"_s);
    EXPECT_EQ(GuandanSessionGameScreen::normalizeRoomPassword(QString(40, u'x')),
              QString(32, u'x'));
    // A run of characters that are not allowed becomes one hyphen, so "#$" gives "-" and "###"
    // does too, which leaves two hyphens after the prefix. Repeated hyphens shrink in the same
    // way, and an empty device id gives "local".
    const QList<std::pair<QString, QString>> ids = {
        {u"Ab#$c"_s, u"spectator-Ab-c"_s},
        {u"###"_s, u"spectator--"_s},
        {u""_s, u"spectator-local"_s},
        {u"a--b"_s, u"spectator-a-b"_s},
    };
    for (const auto &[device, id] : ids)
        EXPECT_EQ(GuandanSessionGameScreen::spectatorParticipantId(device), id)
            << device.toStdString();
}

TEST(GuandanSessionScreenHub, TheHubOpensTheSessionScreenForGuandan)
{
    // Has to come before the lookup, which finds the factory by the game's id.
    registerGuandanGameScreen();
    const auto factory = gameScreenFactory(u"guandan"_s);
    ASSERT_TRUE(factory);
    // The screen is made without a parent, so this pointer owns it and deletes it at the end of
    // the test.
    std::unique_ptr<QWidget> widget(factory(GameScreenContext{}, nullptr));
    auto *screen = qobject_cast<GuandanSessionGameScreen *>(widget.get());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->surface(), GuandanGameSurface::lobby);
    // The local player's id is set before any table is opened.
    EXPECT_EQ(screen->controller().state().localPlayerId, u"player-3"_s);
}

} // namespace
