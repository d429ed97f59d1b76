// The Color Clash texts of one language as a table: every key once, plain
// texts as they stand and composed texts as templates whose %1, %2... take the
// inserted values. Each language fills every field; ColorClashStrings reads
// them and a test checks that no language leaves a field out.
#pragma once

#include "presentation/texts/transfer_language.h"

// X(field) for every text of the table.
#define VANTREL_COLOR_CLASH_TEXTS(X)                                                               \
    X(title)                                                                                       \
    X(subtitle)                                                                                    \
    X(homeSubtitle)                                                                                \
    X(createLanRoom)                                                                               \
    X(createLanRoomSubtitle)                                                                       \
    X(practiceWithBots)                                                                            \
    X(practiceWithBotsSubtitle)                                                                    \
    X(howToPlay)                                                                                   \
    X(settings)                                                                                    \
    X(leaveRoom)                                                                                   \
    X(hostingRoom)                                                                                 \
    X(joinedRoom)                                                                                  \
    X(settingsSummary)                                                                             \
    X(on)                                                                                          \
    X(off)                                                                                         \
    X(bots)                                                                                        \
    X(cardsEach)                                                                                   \
    X(matchTarget)                                                                                 \
    X(targetScore)                                                                                 \
    X(drawPenalties)                                                                               \
    X(drawPenaltiesHint)                                                                           \
    X(cancel)                                                                                      \
    X(applyNewRound)                                                                               \
    X(rulesGoalTitle)                                                                              \
    X(rulesGoalBody)                                                                               \
    X(rulesMatchTitle)                                                                             \
    X(rulesMatchBody)                                                                              \
    X(rulesActionsTitle)                                                                           \
    X(rulesActionsBody)                                                                            \
    X(rulesTurnTitle)                                                                              \
    X(rulesTurnBody)                                                                               \
    X(rulesScoringTitle)                                                                           \
    X(rulesScoringBody)                                                                            \
    X(rulesLanTitle)                                                                               \
    X(rulesLanBody)                                                                                \
    X(lanJoining)                                                                                  \
    X(lanJoined)                                                                                   \
    X(lanTableFull)                                                                                \
    X(lanInvalidRoom)                                                                              \
    X(lanInviteRequired)                                                                           \
    X(lanCouldNotJoin)                                                                             \
    X(lanSeatHeldElsewhere)                                                                        \
    X(lanRoomClosed)                                                                               \
    X(lanHostUnavailable)                                                                          \
    X(lanHostGone)                                                                                 \
    X(playerAway)                                                                                  \
    X(playerAwayHint)                                                                              \
    X(lanSelfAway)                                                                                 \
    X(lanActionPending)                                                                            \
    X(lanActionDuplicate)                                                                          \
    X(lanActionRetrying)                                                                           \
    X(lanActionRecovering)                                                                         \
    X(lanActionTimedOut)                                                                           \
    X(lanActionRejected)                                                                           \
    X(lanRematchPending)                                                                           \
    X(lanRematchTimedOut)                                                                          \
    X(retry)                                                                                       \
    X(red)                                                                                         \
    X(blue)                                                                                        \
    X(green)                                                                                       \
    X(yellow)                                                                                      \
    X(skip)                                                                                        \
    X(reverse)                                                                                     \
    X(drawTwo)                                                                                     \
    X(prism)                                                                                       \
    X(prismDrawFour)                                                                               \
    X(activeColor)                                                                                 \
    X(activeColorAccessibilityLabel)                                                               \
    X(choosePrism)                                                                                 \
    X(prismColorSelected)                                                                          \
    X(prismColorChoose)                                                                            \
    X(drawPile)                                                                                    \
    X(drawPileOne)                                                                                 \
    X(drawPileMany)                                                                                \
    X(discard)                                                                                     \
    X(discardTopAccessibilityLabel)                                                                \
    X(turn)                                                                                        \
    X(clockwise)                                                                                   \
    X(counterClockwise)                                                                            \
    X(noticeYourMove)                                                                              \
    X(noticeWaiting)                                                                               \
    X(noticeInvalidPlay)                                                                           \
    X(noticeNotYourTurn)                                                                           \
    X(noticeCardNotInHand)                                                                         \
    X(noticeChoseColor)                                                                            \
    X(noticeDrewCard)                                                                              \
    X(noticePassed)                                                                                \
    X(noticeBotPlayed)                                                                             \
    X(noticeBotDrew)                                                                               \
    X(noticeRoundWon)                                                                              \
    X(you)                                                                                         \
    X(robotForYou)                                                                                 \
    X(robotForPlayer)                                                                              \
    X(moveHistory)                                                                                 \
    X(movePlayed)                                                                                  \
    X(movePlayedSkip)                                                                              \
    X(movePlayedDrawPenalty)                                                                       \
    X(movePlayedReverse)                                                                           \
    X(moveDrew)                                                                                    \
    X(movePassed)                                                                                  \
    X(moveWon)                                                                                     \
    X(roleYou)                                                                                     \
    X(roleBot)                                                                                     \
    X(rolePlayer)                                                                                  \
    X(currentTurn)                                                                                 \
    X(waitingTurn)                                                                                 \
    X(cardsLeftOne)                                                                                \
    X(cardsLeftMany)                                                                               \
    X(totalScore)                                                                                  \
    X(matchLeader)                                                                                 \
    X(lastCardWarningFor)                                                                          \
    X(scoreProgress)                                                                               \
    X(quickReactions)                                                                              \
    X(reactionNice)                                                                                \
    X(reactionOops)                                                                                \
    X(reactionLastCard)                                                                            \
    X(draw)                                                                                        \
    X(pass)                                                                                        \
    X(actionWaitingHost)                                                                           \
    X(actionAvailableConfirm)                                                                      \
    X(actionAvailable)                                                                             \
    X(actionUnavailable)                                                                           \
    X(rematch)                                                                                     \
    X(newMatch)                                                                                    \
    X(restartShortNext)                                                                            \
    X(restartShortNew)                                                                             \
    X(restartHintNext)                                                                             \
    X(restartHintNew)                                                                              \
    X(rematchAvailable)                                                                            \
    X(rematchUnavailable)                                                                          \
    X(yourHand)                                                                                    \
    X(handOne)                                                                                     \
    X(handMany)                                                                                    \
    X(handOneWaiting)                                                                              \
    X(handManyWaiting)                                                                             \
    X(cardWaitingHost)                                                                             \
    X(cardPlayable)                                                                                \
    X(cardNoMatch)                                                                                 \
    X(cardWaitTurn)                                                                                \
    X(previewSetActiveColor)                                                                       \
    X(previewSetColorPenaltyOff)                                                                   \
    X(previewChooseColor)                                                                          \
    X(previewChooseColorPenaltyOff)                                                                \
    X(previewChooseColorDrawPenalty)                                                               \
    X(previewDrawPenalty)                                                                          \
    X(previewSkip)                                                                                 \
    X(previewReverse)                                                                              \
    X(noPlayableCards)                                                                             \
    X(playableOne)                                                                                 \
    X(playableMany)                                                                                \
    X(optionalActionTitle)                                                                         \
    X(drawAnywayPrompt)                                                                            \
    X(passAnywayPrompt)                                                                            \
    X(drawAnyway)                                                                                  \
    X(drawAnywayHint)                                                                              \
    X(passAnyway)                                                                                  \
    X(passAnywayHint)                                                                              \
    X(keepPlaying)                                                                                 \
    X(keepPlayingHint)                                                                             \
    X(closeRoomTitle)                                                                              \
    X(closeRoomBody)                                                                               \
    X(closeRoom)                                                                                   \
    X(roundComplete)                                                                               \
    X(matchComplete)                                                                               \
    X(winner)                                                                                      \
    X(roundWinYou)                                                                                 \
    X(roundWinOther)                                                                               \
    X(matchWinYou)                                                                                 \
    X(matchWinOther)                                                                               \
    X(pointsCaptured)                                                                              \
    X(finalCard)                                                                                   \
    X(emptiedHand)

namespace vantrel {

// One language's texts as a flat set of pointers to zero-terminated UTF-16 strings. The struct
// does not own the characters: copying it copies addresses, and destroying it frees nothing, so
// what is assigned must outlive the table, as u"" literals do. Null in a field from the list means
// that the language has not filled it, whereas null in robotNames is a permitted value. robotNames
// stands outside the list for that reason: code that walks the list with its own X does not meet
// it.
struct ColorClashTextTable
{
// Turns one entry of the list into one member. X(title) becomes const char16_t *title = nullptr;
// and the semicolon is part of this macro, since the list puts nothing between its entries. The
// null initialiser makes a forgotten text detectable; without it, a table declared as a plain
// local would hold indeterminate pointers, and reading them would be undefined. The type accepts
// u"" literals only, so an ordinary or wide literal assigned in a language table is a compile
// error.
#define VANTREL_COLOR_CLASH_TEXT_FIELD(name) const char16_t *name = nullptr;
    // Expands the list into the members, in list order, so title comes first and emptiedHand last
    // before robotNames. To add a text, add an X line to the list and an assignment in each
    // language; nothing in the struct itself changes. A name listed twice fails to compile as a
    // repeated member. In the list, each line but the last must end in a backslash, or the macro
    // stops early and the remaining entries become stray code. The helper macro is undefined
    // straight afterwards so that it does not leak into files that include this header.
    VANTREL_COLOR_CLASH_TEXTS(VANTREL_COLOR_CLASH_TEXT_FIELD)
#undef VANTREL_COLOR_CLASH_TEXT_FIELD
    // Robot seats "player-2" to "player-4" by a name of the language; null
    // keeps the engine's names.
    const char16_t *robotNames[3] = {nullptr, nullptr, nullptr};
};

// The accessors for single languages take no argument and return a const reference, so a caller
// never has to test the table itself for null, only fields that may be null. A new language needs
// its own accessor declared in this group, a definition that fills the table, and a way to be
// reached through colorClashTexts.
const ColorClashTextTable &colorClashTextsEnglish();
// As with the others, the marker numbers in the templates are a contract between languages: in
// movePlayedDrawPenalty, for example, %1 is the player, %2 the card, %3 the player who draws and
// %4 the count.
const ColorClashTextTable &colorClashTextsSpanish();
// A language whose nouns differ between one and several can use the paired fields ending in One
// and Many for it; a language without that difference fills both with the same text.
const ColorClashTextTable &colorClashTextsFrench();
// Built on first use and kept for the whole program. Its templates contain no spaces at literal
// breaks, and it leaves robotNames null.
const ColorClashTextTable &colorClashTextsJapanese();
// Built in the same lazy way. Its templates carry double particle forms such as 을(를), so values
// can be inserted without looking at their last sound.
const ColorClashTextTable &colorClashTextsKorean();
// Also lazy. Several of its One texts, such as handOne and playableOne, contain the digit 1 and no
// marker, so the caller has to choose One only for a count of exactly 1; a count of 0 belongs to
// Many.
const ColorClashTextTable &colorClashTextsRussian();
// The name says Chinese without naming a script, and the interface offers a single table for it,
// so a second variant would need an accessor of its own.
const ColorClashTextTable &colorClashTextsChinese();
// Picks a table by a run-time value, where the functions above fix the language by name. The
// reference return type leaves no room for reporting that a language has no table, so each
// TransferLanguage value has to lead to one. Extending that enumeration therefore also means
// deciding which table the new value gets. This parameter is what the header needs
// transfer_language.h for.
const ColorClashTextTable &colorClashTexts(TransferLanguage language);

} // namespace vantrel
