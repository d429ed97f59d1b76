/*
 * Supplies the Korean texts of the Color Clash card game through one accessor that builds its
 * table on first use and then shares it. Most of the care lies in the templates: Korean particles
 * change with the last sound of the word before them, and that word is known only when a value is
 * inserted. The texts therefore write both particle forms, use a fixed word such as 님 between the
 * value and the particle, or drop the particle altogether. A reworded template has to keep to one
 * of these ways.
 */
#include "presentation/texts/color_clash_text_table.h"

namespace vantrel {

// Each call returns the same object, so comparing or caching the address is valid. The characters
// live in string literals, which exist as long as the program does.
const ColorClashTextTable &colorClashTextsKorean()
{
    // Filling by field name keeps each text tied to its key even when the field list is reordered
    // or extended. A positional initialiser would shift all later texts by one slot after an
    // insertion.
    static const ColorClashTextTable table = [] {
        // Fields left out below would keep the null they start with. That is the state of
        // robotNames here, which means Korean shows the engine's names for the robot seats.
        ColorClashTextTable t;
        t.title = u"컬러 클래시";
        t.subtitle = u"빠르게 손패를 터는 카드 게임 · 봇 연습과 LAN 방";
        t.homeSubtitle = u"테이블을 시작하기 전에 플레이 방식을 고르세요.";
        t.createLanRoom = u"LAN 방 만들기";
        t.createLanRoomSubtitle =
            u"같은 네트워크의 친구들이 찾아서 참가할 수 있는 테이블을 엽니다.";
        t.practiceWithBots = u"봇과 연습";
        t.practiceWithBotsSubtitle = u"이 기기에서 바로 시작합니다. 방은 공개되지 않습니다.";
        t.howToPlay = u"게임 방법";
        t.settings = u"설정";
        t.leaveRoom = u"방 나가기";
        t.hostingRoom = u"LAN 방 열림 · %1";
        t.joinedRoom = u"%1 참가 중 · 호스트 %2";
        // 장 is the counter for cards and sits directly after the number, so 7 gives 카드 7장. The
        // last marker takes a word, such as the text of on or off.
        t.settingsSummary = u"봇 %1 · 카드 %2장 · 목표 %3 · 페널티 %4";
        t.on = u"켬";
        t.off = u"끔";
        t.bots = u"봇";
        t.cardsEach = u"1인당 카드";
        t.matchTarget = u"목표 점수";
        t.targetScore = u"목표 %1";
        t.drawPenalties = u"뽑기 페널티";
        // 당기기 +2 and 프리즘 +4 repeat the values of drawTwo and prismDrawFour by hand. Renaming a
        // card means changing this hint and rulesActionsBody as well.
        t.drawPenaltiesHint = u"당기기 +2와 프리즘 +4는 다음 플레이어가 카드를 뽑게 합니다.";
        t.cancel = u"취소";
        t.applyNewRound = u"적용하고 새 라운드";
        t.rulesGoalTitle = u"목표";
        // The space before the closing quote is needed: the two literals are joined as they stand,
        // and without it 카드의 and 점수를 would run together. The other split Korean texts keep their
        // space in the same place.
        t.rulesGoalBody = u"가장 먼저 손패를 비우세요. 승자는 다른 사람들이 들고 있는 카드의 "
                          u"점수를 가져갑니다. 목표 점수에 도달하면 매치에서 이깁니다.";
        t.rulesMatchTitle = u"맞추기";
        t.rulesMatchBody = u"현재 색, 숫자 또는 액션이 맞는 카드를 내세요. 프리즘 카드는 언제든 낼 "
                           u"수 있고 다음 색을 고릅니다.";
        t.rulesActionsTitle = u"액션";
        t.rulesActionsBody =
            u"우회는 다음 플레이어를 건너뜁니다. 흐름 전환은 방향을 바꿉니다. 페널티가 켜져 있으면 "
            u"당기기 +2와 프리즘 +4를 받은 다음 플레이어는 카드를 뽑고 차례를 잃습니다.";
        t.rulesTurnTitle = u"차례 진행";
        t.rulesTurnBody = u"낼 카드가 없으면 뽑아서 행동을 마칩니다. 패스해도 행동이 끝납니다. "
                          u"마지막 카드 경고와 최근 수 목록을 확인하세요.";
        t.rulesScoringTitle = u"점수";
        // The values 20 and 50 are fixed in the wording and are the same in the Japanese and
        // Russian tables, so they have to be changed together.
        t.rulesScoringBody = u"숫자 카드는 그 숫자만큼, 액션 카드는 20점, 프리즘 카드는 50점이며 "
                             u"라운드 승리 점수가 매치 합계에 더해집니다.";
        t.rulesLanTitle = u"LAN 테이블";
        t.rulesLanBody = u"각 기기는 자기 언어로 표시됩니다. LAN 스냅샷은 공개된 장수와 행동만 "
                         u"공유하며 상대의 숨긴 카드는 공유하지 않습니다.";
        // The particle 에 is the same after a vowel and a consonant, so any room name can stand
        // before it.
        t.lanJoining = u"%1에 참가하는 중...";
        t.lanJoined = u"%1에 참가했습니다.";
        t.lanTableFull = u"방이 가득 찼습니다.";
        t.lanInvalidRoom = u"방이 바뀌었습니다.";
        t.lanInviteRequired = u"초대 링크가 더 이상 유효하지 않습니다.";
        t.lanCouldNotJoin = u"방에 참가하지 못했습니다.";
        t.lanSeatHeldElsewhere = u"이 기기는 실행 중인 다른 Vantrel에서 이미 이 테이블에 앉아 "
                                 u"있습니다. 그쪽에서 플레이하거나, 그것을 닫고 다시 참가하세요.";
        t.lanRoomClosed = u"방이 닫혔습니다.";
        t.lanHostUnavailable = u"방이 오프라인입니다.";
        t.lanHostGone = u"호스트가 떠나 이 테이블이 닫혔습니다.";
        t.playerAway = u"%1 (자리 비움)";
        t.playerAwayHint = u"자리 비움: 플레이어가 돌아올 때까지 로봇이 이 자리를 플레이합니다.";
        t.lanSelfAway = u"이번 차례는 로봇이 대신 플레이합니다.";
        t.lanActionPending = u"수를 보냈습니다. 확인을 기다리는 중입니다.";
        t.lanActionDuplicate = u"이전 수의 확인을 기다리는 중입니다.";
        t.lanActionRetrying = u"확인이 없어 수를 다시 보내는 중입니다.";
        t.lanActionRecovering = u"시간 초과 후 방을 동기화하는 중입니다.";
        t.lanActionTimedOut = u"수 확인 시간이 초과되었습니다. 다시 시도하세요.";
        t.lanActionRejected = u"수가 받아들여지지 않았습니다.";
        t.lanRematchPending = u"재대결을 요청했습니다. 호스트를 기다리는 중입니다.";
        t.lanRematchTimedOut = u"재대결 확인 시간이 초과되었습니다. 다시 시도하세요.";
        t.retry = u"다시 시도";
        t.red = u"빨강";
        t.blue = u"파랑";
        t.green = u"초록";
        t.yellow = u"노랑";
        t.skip = u"우회";
        t.reverse = u"흐름 전환";
        t.drawTwo = u"당기기 +2";
        t.prism = u"프리즘";
        t.prismDrawFour = u"프리즘 +4";
        t.activeColor = u"현재 색";
        t.activeColorAccessibilityLabel = u"현재 색: %1";
        t.choosePrism = u"프리즘 색";
        t.prismColorSelected = u"프리즘 색 %1 선택됨";
        // The form (으)로 covers both cases: a colour such as 빨강 ends in a consonant and takes 으로,
        // while a word ending in a vowel takes 로.
        t.prismColorChoose = u"프리즘 색을 %1(으)로 선택";
        t.drawPile = u"뽑을 더미";
        // Korean needs no plural, and this text inserts the count instead of fixing it at 1, so it
        // is identical to drawPileMany.
        t.drawPileOne = u"뽑을 더미, %1장 남음";
        t.drawPileMany = u"뽑을 더미, %1장 남음";
        t.discard = u"버린 더미";
        t.discardTopAccessibilityLabel = u"버린 더미 맨 위: %1";
        t.turn = u"차례";
        t.clockwise = u"시계 방향";
        t.counterClockwise = u"시계 반대 방향";
        t.noticeYourMove = u"내 차례입니다.";
        t.noticeWaiting = u"기다리는 중...";
        t.noticeInvalidPlay = u"그 카드는 맞지 않습니다.";
        t.noticeNotYourTurn = u"차례를 기다리세요.";
        t.noticeCardNotInHand = u"그 카드는 더 이상 손패에 없습니다.";
        t.noticeChoseColor = u"프리즘 색이 바뀌었습니다.";
        t.noticeDrewCard = u"카드를 한 장 뽑았습니다.";
        t.noticePassed = u"패스했습니다.";
        // 님 always ends in a consonant, so the particle 이 after it is right for any name. Putting
        // the particle directly on %1 would need the double form 이(가).
        t.noticeBotPlayed = u"%1 님이 냈습니다.";
        t.noticeBotDrew = u"%1 님이 뽑고 패스했습니다.";
        t.noticeRoundWon = u"%1 님이 손패를 모두 냈습니다.";
        t.you = u"나";
        t.robotForYou = u"로봇(나 대신)";
        t.robotForPlayer = u"로봇(%1 대신)";
        t.moveHistory = u"최근 수";
        // The history lines set the player off with a colon and end in a noun form, which avoids a
        // subject particle after the name and keeps the lines short.
        t.movePlayed = u"%1: %2 냄";
        t.movePlayedSkip = u"%1: %2 냄, %3 건너뜀";
        // The space between %3 and %4 separates the player from the count. Without it a name
        // ending in a digit would merge with the number of cards.
        t.movePlayedDrawPenalty = u"%1: %2 냄, %3 %4장 뽑음";
        t.movePlayedReverse = u"%1: %2 냄, 방향 %3";
        t.moveDrew = u"%1: 뽑음";
        t.movePassed = u"%1: 패스";
        t.moveWon = u"%1: 손패 비움";
        t.roleYou = u"나";
        t.roleBot = u"봇";
        t.rolePlayer = u"플레이어";
        t.currentTurn = u"현재 차례";
        t.waitingTurn = u"대기 중";
        t.cardsLeftOne = u"%1장 남음";
        t.cardsLeftMany = u"%1장 남음";
        t.totalScore = u"합계 %1";
        t.matchLeader = u"매치 선두";
        t.lastCardWarningFor = u"마지막 카드: %1";
        t.scoreProgress = u"%1: %2 / %3점";
        t.quickReactions = u"리액션";
        t.reactionNice = u"좋아요!";
        t.reactionOops = u"앗!";
        t.reactionLastCard = u"마지막 카드!";
        t.draw = u"뽑기";
        t.pass = u"패스";
        // Both object particles are written because the inserted action may end either way: 뽑기
        // ends in a vowel and goes with 를, a word with a final consonant goes with 을.
        t.actionWaitingHost = u"호스트 확인을 기다리는 동안 %1을(를) 쓸 수 없습니다.";
        t.actionAvailableConfirm = u"%1 가능. 낼 수 있는 카드가 있어 먼저 확인 창이 열립니다.";
        t.actionAvailable = u"%1 가능.";
        t.actionUnavailable = u"%1 불가. %2 님을 기다리세요.";
        t.rematch = u"다음 라운드";
        t.newMatch = u"새 매치";
        t.restartShortNext = u"다음";
        t.restartShortNew = u"새로";
        t.restartHintNext = u"다음 라운드를 시작합니다.";
        t.restartHintNew = u"새 매치를 시작합니다.";
        t.rematchAvailable = u"%1 가능.";
        // The topic particle is doubled for the same reason: 다음 라운드 and 새 매치 end in vowels and go
        // with 는.
        t.rematchUnavailable = u"%1은(는) 라운드가 끝날 때까지 불가.";
        t.yourHand = u"내 손패";
        t.handOne = u"내 손패, %1장";
        t.handMany = u"내 손패, %1장";
        t.handOneWaiting = u"내 손패, %1장. 호스트 확인을 기다리는 중입니다.";
        t.handManyWaiting = u"내 손패, %1장. 호스트 확인을 기다리는 중입니다.";
        // %2 runs straight into the next word. An inserted detail must therefore end with its own
        // space, while an empty one leaves just the single space after the full stop.
        t.cardWaitingHost = u"카드: %1. %2호스트 확인을 기다리는 중입니다.";
        t.cardPlayable = u"낼 수 있는 카드: %1. %2두 번 탭하여 냅니다.";
        t.cardNoMatch = u"카드: %1. %2현재 색이나 기호와 맞지 않습니다.";
        t.cardWaitTurn = u"카드: %1. %2차례를 기다리세요.";
        t.previewSetActiveColor = u"현재 색이 %1(으)로 바뀜";
        t.previewSetColorPenaltyOff = u"현재 색이 %1(으)로 바뀜. 뽑기 페널티 꺼짐";
        t.previewChooseColor = u"다음 색은 %1";
        t.previewChooseColorPenaltyOff = u"다음 색은 %1. 뽑기 페널티 꺼짐";
        // Reads as colour %1, then player %2 drawing %3 cards and losing the turn. With 파랑, a name
        // and 4 the middle part ends in 4장 뽑고.
        t.previewChooseColorDrawPenalty = u"다음 색은 %1. %2 님이 %3장 뽑고 차례를 잃음";
        t.previewDrawPenalty = u"%1 님이 %2장 뽑고 차례를 잃음";
        t.previewSkip = u"%1 님 차례 건너뜀";
        t.previewReverse = u"방향이 %1(으)로 바뀜";
        t.noPlayableCards = u"낼 카드 없음";
        t.playableOne = u"낼 수 있음 %1";
        t.playableMany = u"낼 수 있음 %1";
        t.optionalActionTitle = u"낼 수 있는 카드가 있습니다";
        t.drawAnywayPrompt = u"지금 카드를 낼 수 있습니다. 그래도 뽑을까요?";
        t.passAnywayPrompt = u"지금 카드를 낼 수 있습니다. 그래도 패스할까요?";
        t.drawAnyway = u"그래도 뽑기";
        t.drawAnywayHint = u"낼 수 있어도 카드를 뽑습니다.";
        t.passAnyway = u"그래도 패스";
        t.passAnywayHint = u"낼 수 있어도 이번 차례를 패스합니다.";
        t.keepPlaying = u"계속하기";
        t.keepPlayingHint = u"이 창을 닫고 낼 수 있는 카드를 고릅니다.";
        t.closeRoomTitle = u"방을 닫을까요?";
        t.closeRoomBody = u"테이블의 모든 플레이어가 함께 나갑니다.";
        t.closeRoom = u"방 닫기";
        t.roundComplete = u"라운드 %1 종료";
        t.matchComplete = u"매치 종료";
        t.winner = u"승자";
        t.roundWinYou = u"손패를 모두 냈습니다.";
        t.roundWinOther = u"%1 님이 손패를 모두 냈습니다.";
        t.matchWinYou = u"매치에서 이겼습니다.";
        t.matchWinOther = u"%1 님이 매치에서 이겼습니다.";
        t.pointsCaptured = u"%1점 획득";
        t.finalCard = u"마지막 카드";
        t.emptiedHand = u"완료";
        // Returning the table by value copies pointers at most, never text, so the local t may end
        // here without leaving anything dangling.
        return t;
    }();
    return table;
}

} // namespace vantrel
