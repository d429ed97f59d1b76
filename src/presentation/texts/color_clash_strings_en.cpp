/*
 * Supplies the English wording for a card game's screens: menus, rules, LAN status, table, hand
 * and results. The first call fills one table field by field, and later calls hand back that same
 * read-only object. Texts that depend on the game hold numbered markers such as %1, which have to
 * be replaced before display. The Spanish and French functions fill the same fields in the same
 * order, so a field or marker changed here has to be matched there.
 */
#include "presentation/texts/color_clash_text_table.h"

namespace vantrel {

// The reference points at a function-local static, so it stays usable until static objects are
// destroyed at exit. The table is const, so markers have to be filled in a separate string.
const ColorClashTextTable &colorClashTextsEnglish()
{
    // The lambda runs at once and its result initializes the static, which allows plain
    // assignments while building yet leaves the finished table const. Concurrent first calls wait
    // for a single initialization. Fields are set by name, so one added to the table type and
    // forgotten here still compiles and simply keeps its default state.
    static const ColorClashTextTable table = [] {
        ColorClashTextTable t;
        t.title = u"Color Clash";
        t.subtitle = u"Fast local shedding cards · bot practice and LAN rooms";
        t.homeSubtitle = u"Choose how to play before the table starts.";
        t.createLanRoom = u"Create LAN room";
        t.createLanRoomSubtitle =
            u"Open a table friends on the same network can discover and join.";
        t.practiceWithBots = u"Practice with bots";
        t.practiceWithBotsSubtitle = u"Start instantly on this device. No room is advertised.";
        t.howToPlay = u"How to play";
        t.settings = u"Settings";
        t.leaveRoom = u"Leave room";
        t.hostingRoom = u"LAN room open · %1";
        t.joinedRoom = u"Joined %1 · host %2";
        // Four values in a fixed meaning: 3, 7, 500 and the word "on" give "3 bots · 7 cards ·
        // target 500 · penalties on". The lower-case on and off below fit the last slot.
        t.settingsSummary = u"%1 bots · %2 cards · target %3 · penalties %4";
        t.on = u"on";
        t.off = u"off";
        t.bots = u"Bots";
        t.cardsEach = u"Cards each";
        t.matchTarget = u"Target score";
        t.targetScore = u"Target %1";
        t.drawPenalties = u"Draw penalties";
        t.drawPenaltiesHint = u"Draw 2 and Prism +4 make the next player draw cards.";
        t.cancel = u"Cancel";
        t.applyNewRound = u"Apply new round";
        t.rulesGoalTitle = u"Goal";
        // The compiler joins adjacent literals with nothing in between, so the space before the
        // closing quote matters: without it the text would read "stillheld".
        t.rulesGoalBody = u"Empty your hand first. The winner collects points from cards still "
                          u"held by everyone else; reach the target score to win the match.";
        t.rulesMatchTitle = u"Match";
        t.rulesMatchBody = u"Play a card that matches the active color, number, or action. Prism "
                           u"cards can be played anytime and choose the next color.";
        t.rulesActionsTitle = u"Actions";
        // These card names repeat the values of skip, reverse, drawTwo and prismDrawFour below.
        // Nothing links them, so renaming a card means editing both places.
        t.rulesActionsBody =
            u"Bypass jumps over the next player. Turn Tide flips direction. Pull +2 and Prism +4 "
            u"make the next player draw and lose that turn when penalties are enabled.";
        t.rulesTurnTitle = u"Turn flow";
        t.rulesTurnBody = u"If you cannot play, draw to end your action. Pass also ends your "
                          u"action. Watch last-card warnings and the recent moves strip.";
        t.rulesScoringTitle = u"Scoring";
        // The 20 and 50 are plain digits, not markers, so they have to be kept in step with the
        // game's scoring by hand. By these rules, rivals left with a 7, a Bypass and a Prism give
        // the winner 7 + 20 + 50 = 77.
        t.rulesScoringBody = u"Numbers score their value, action cards score 20, Prism cards score "
                             u"50, and round wins add to your match total.";
        t.rulesLanTitle = u"LAN tables";
        t.rulesLanBody = u"Each device sees its own language. LAN snapshots share public counts "
                         u"and actions, not opponents’ hidden cards.";
        t.lanJoining = u"Joining %1...";
        t.lanJoined = u"Joined %1.";
        t.lanTableFull = u"Room is full.";
        t.lanInvalidRoom = u"Room has changed.";
        t.lanInviteRequired = u"Invite link is no longer valid.";
        t.lanCouldNotJoin = u"Could not join the room.";
        t.lanSeatHeldElsewhere =
            u"This device already has a seat at this table, in another running copy of Vantrel. "
            u"Play from that copy, or close it and join again.";
        t.lanRoomClosed = u"Room closed.";
        t.lanHostUnavailable = u"Room is offline.";
        t.lanHostGone = u"The host has gone; this table is closed.";
        t.playerAway = u"%1 (away)";
        t.playerAwayHint = u"Away: a robot plays this seat until the player is back.";
        t.lanSelfAway = u"A robot is playing this turn for you.";
        t.lanActionPending = u"Move sent, waiting for confirmation.";
        t.lanActionDuplicate = u"Waiting for previous move confirmation.";
        t.lanActionRetrying = u"No confirmation, retrying move.";
        t.lanActionRecovering = u"Syncing room after timeout.";
        t.lanActionTimedOut = u"Move confirmation timed out. Try again.";
        t.lanActionRejected = u"Move was not accepted.";
        t.lanRematchPending = u"Rematch requested, waiting for host.";
        t.lanRematchTimedOut = u"Rematch confirmation timed out. Try again.";
        t.retry = u"Retry";
        t.red = u"Red";
        t.blue = u"Blue";
        t.green = u"Green";
        t.yellow = u"Yellow";
        t.skip = u"Bypass";
        t.reverse = u"Turn Tide";
        t.drawTwo = u"Pull +2";
        t.prism = u"Prism";
        t.prismDrawFour = u"Prism +4";
        t.activeColor = u"Active color";
        t.activeColorAccessibilityLabel = u"Active color: %1";
        t.choosePrism = u"Prism color";
        t.prismColorSelected = u"%1 prism color selected";
        t.prismColorChoose = u"Choose %1 prism color";
        t.drawPile = u"Draw pile";
        // The count is written out here because the noun is singular, so this form fits exactly
        // one card. The Many form takes the number as %1 and reads correctly for 0 or for 2 and
        // up. The cardsLeft and hand pairs follow the same split.
        t.drawPileOne = u"Draw pile, 1 card remaining";
        t.drawPileMany = u"Draw pile, %1 cards remaining";
        t.discard = u"Discard";
        t.discardTopAccessibilityLabel = u"Top discard: %1";
        t.turn = u"Turn";
        t.clockwise = u"Clockwise";
        t.counterClockwise = u"Counter-clockwise";
        t.noticeYourMove = u"Your move.";
        t.noticeWaiting = u"Waiting...";
        t.noticeInvalidPlay = u"That card does not match.";
        t.noticeNotYourTurn = u"Wait for your turn.";
        t.noticeCardNotInHand = u"That card is no longer in your hand.";
        t.noticeChoseColor = u"Prism color changed.";
        t.noticeDrewCard = u"You drew a card.";
        t.noticePassed = u"You passed.";
        t.noticeBotPlayed = u"%1 played.";
        t.noticeBotDrew = u"%1 drew and passed.";
        t.noticeRoundWon = u"%1 emptied their hand.";
        t.you = u"You";
        t.robotForYou = u"Robot for you";
        // If the result is to stand as a player's name inside another text, fill this %1 first.
        // Inserted unfilled, it would be confused with the outer text's own markers.
        t.robotForPlayer = u"Robot for %1";
        t.moveHistory = u"Recent moves";
        t.movePlayed = u"%1 played %2";
        t.movePlayedSkip = u"%1 played %2; %3 skipped";
        // %3 is the player who draws and %4 the number of cards: "Ana played Pull +2; Ben drew 2".
        t.movePlayedDrawPenalty = u"%1 played %2; %3 drew %4";
        t.movePlayedReverse = u"%1 played %2; direction %3";
        t.moveDrew = u"%1 drew";
        t.movePassed = u"%1 passed";
        t.moveWon = u"%1 went out";
        t.roleYou = u"you";
        t.roleBot = u"bot";
        t.rolePlayer = u"player";
        t.currentTurn = u"current turn";
        t.waitingTurn = u"waiting";
        t.cardsLeftOne = u"1 card left";
        t.cardsLeftMany = u"%1 cards left";
        t.totalScore = u"Total %1";
        t.matchLeader = u"Match leader";
        t.lastCardWarningFor = u"Last card: %1";
        t.scoreProgress = u"%1: %2 / %3 points";
        t.quickReactions = u"Reactions";
        t.reactionNice = u"Nice!";
        t.reactionOops = u"Oops!";
        t.reactionLastCard = u"Last card!";
        t.draw = u"Draw";
        t.pass = u"Pass";
        t.actionWaitingHost = u"%1 unavailable while waiting for host confirmation.";
        t.actionAvailableConfirm =
            u"%1 available. A playable card exists, so confirmation opens first.";
        t.actionAvailable = u"%1 available.";
        t.actionUnavailable = u"%1 unavailable. Wait for %2.";
        t.rematch = u"Next round";
        t.newMatch = u"New match";
        t.restartShortNext = u"Next";
        t.restartShortNew = u"New";
        t.restartHintNext = u"Start the next round.";
        t.restartHintNew = u"Start a fresh match.";
        t.rematchAvailable = u"%1 available.";
        t.rematchUnavailable = u"%1 unavailable until the round ends.";
        t.yourHand = u"Your hand";
        t.handOne = u"Your hand, 1 card";
        t.handMany = u"Your hand, %1 cards";
        t.handOneWaiting = u"Your hand, 1 card. Waiting for host confirmation.";
        t.handManyWaiting = u"Your hand, %1 cards. Waiting for host confirmation.";
        // No space separates %2 from the next word, so inserted text must bring its own closing
        // punctuation and space. With nothing to insert, "Red 7" gives "Card: Red 7. Waiting for
        // host confirmation." without a double gap. The three card labels below work the same way.
        t.cardWaitingHost = u"Card: %1. %2Waiting for host confirmation.";
        t.cardPlayable = u"Playable card: %1. %2Double tap to play.";
        t.cardNoMatch = u"Card: %1. %2Does not match the active color or symbol.";
        t.cardWaitTurn = u"Card: %1. %2Wait for your turn.";
        t.previewSetActiveColor = u"Active color becomes %1";
        t.previewSetColorPenaltyOff = u"Active color becomes %1; draw penalties are off";
        t.previewChooseColor = u"Next color becomes %1";
        t.previewChooseColorPenaltyOff = u"Next color becomes %1; draw penalties are off";
        // The color takes %1 here, which moves the player to %2 and the count to %3: "Next color
        // becomes Blue; Ben draws 4 and loses that turn". In previewDrawPenalty the player is %1
        // and the count %2, so the arguments cannot be shared unchanged.
        t.previewChooseColorDrawPenalty = u"Next color becomes %1; %2 draws %3 and loses that turn";
        t.previewDrawPenalty = u"%1 draws %2 and loses that turn";
        t.previewSkip = u"%1 is skipped";
        t.previewReverse = u"Direction changes to %1";
        t.noPlayableCards = u"No playable card";
        t.playableOne = u"Playable 1";
        t.playableMany = u"Playable %1";
        t.optionalActionTitle = u"Playable card available";
        t.drawAnywayPrompt = u"You can play a card now. Draw anyway?";
        t.passAnywayPrompt = u"You can play a card now. Pass anyway?";
        t.drawAnyway = u"Draw anyway";
        t.drawAnywayHint = u"Draw a card even though you can play.";
        t.passAnyway = u"Pass anyway";
        t.passAnywayHint = u"Pass this turn even though you can play.";
        t.keepPlaying = u"Keep playing";
        t.keepPlayingHint = u"Close this dialog and choose a playable card.";
        t.closeRoomTitle = u"Close the room?";
        t.closeRoomBody = u"Everyone at your table leaves with it.";
        t.closeRoom = u"Close room";
        t.roundComplete = u"Round %1 complete";
        t.matchComplete = u"Match complete";
        t.winner = u"Winner";
        // The You and Other forms are separate because more than the name changes: "your hand"
        // becomes "their hand", so putting "You" into the other form would read wrongly.
        t.roundWinYou = u"You cleared your hand.";
        t.roundWinOther = u"%1 cleared their hand.";
        t.matchWinYou = u"You won the match.";
        t.matchWinOther = u"%1 won the match.";
        t.pointsCaptured = u"%1 points captured";
        t.finalCard = u"Final card";
        t.emptiedHand = u"Out";
        return t;
    }();
    return table;
}

} // namespace vantrel
