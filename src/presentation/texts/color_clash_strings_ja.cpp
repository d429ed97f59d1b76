/*
 * Supplies the Japanese texts of the Color Clash card game as one read-only table. The first call
 * of the accessor builds it by assigning literals field by field, and later calls hand back the
 * same object. The fields only point at literals, so nothing is allocated or freed. In the
 * templates a marker may stand wherever Japanese word order wants it, but its number must keep the
 * meaning it has in the other languages, because the inserted values are matched by number.
 */
#include "presentation/texts/color_clash_text_table.h"

namespace vantrel {

// The reference points at a static object of plain pointers, so a caller may keep it for the rest
// of the program. It must not be freed, and the const return type keeps callers from changing
// texts that all of them share.
const ColorClashTextTable &colorClashTextsJapanese()
{
    // The lambda is called on the spot, which lets the table be filled by named assignments and
    // still end up const. C++ runs the initialiser of a static local once, and other threads that
    // arrive during the first call wait for it to finish.
    static const ColorClashTextTable table = [] {
        // All fields start as null here. A misspelt field name below fails to compile, but a
        // forgotten one compiles and stays null. robotNames is not assigned in this table, so the
        // engine's robot names stay in use for Japanese.
        ColorClashTextTable t;
        t.title = u"カラークラッシュ";
        t.subtitle = u"手札を出し切るスピードカード · ボット練習とLANルーム";
        t.homeSubtitle = u"テーブルを始める前に遊び方を選んでください。";
        t.createLanRoom = u"LANルームを作成";
        t.createLanRoomSubtitle =
            u"同じネットワークの友だちが見つけて参加できるテーブルを開きます。";
        t.practiceWithBots = u"ボットと練習";
        t.practiceWithBotsSubtitle = u"この端末ですぐに始めます。ルームは公開されません。";
        t.howToPlay = u"遊び方";
        t.settings = u"設定";
        t.leaveRoom = u"ルームを退出";
        t.hostingRoom = u"LANルーム公開中 · %1";
        // %1 is the room and %2 its host; swapping the numbers would name the host as the room.
        t.joinedRoom = u"%1 に参加中 · ホスト %2";
        // The values come in the order bots, cards, target, penalties. With 3, 7, 500 and the text
        // of on, the line reads ボット 3 · 7 枚 · 目標 500 · ペナルティ オン.
        t.settingsSummary = u"ボット %1 · %2 枚 · 目標 %3 · ペナルティ %4";
        t.on = u"オン";
        t.off = u"オフ";
        t.bots = u"ボット";
        t.cardsEach = u"配る枚数";
        t.matchTarget = u"目標スコア";
        t.targetScore = u"目標 %1";
        t.drawPenalties = u"ドローペナルティ";
        // The card names are typed out here, not inserted. They must stay the same as drawTwo and
        // prismDrawFour below, or the hint names cards the player never sees; rulesActionsBody
        // repeats them too, along with skip and reverse.
        t.drawPenaltiesHint = u"プル +2 とプリズム +4 で次のプレイヤーがカードを引きます。";
        t.cancel = u"キャンセル";
        t.applyNewRound = u"適用して新ラウンド";
        t.rulesGoalTitle = u"目的";
        // Adjacent literals are joined with nothing between them, so the break inside the word 目標
        // does not show. A space added at the break would appear on screen, in a language that is
        // written without them.
        t.rulesGoalBody = u"最初に手札をなくしましょう。勝者は他の全員の残りカードの点を得ます。目"
                          u"標スコアに届けばマッチの勝利です。";
        t.rulesMatchTitle = u"出せるカード";
        t.rulesMatchBody = u"場の色・数字・アクションのどれかが合うカードを出します。プリズムはいつ"
                           u"でも出せて、次の色を選べます。";
        t.rulesActionsTitle = u"アクション";
        t.rulesActionsBody =
            u"バイパスは次のプレイヤーを飛ばします。ターンタイドは向きを逆にします。ペナルティが有"
            u"効なら、プル +2 とプリズム +4 で次のプレイヤーはカードを引いて番を失います。";
        t.rulesTurnTitle = u"手番の流れ";
        t.rulesTurnBody = u"出せないときは引いて行動を終えます。パスでも行動は終わります。残り1枚の"
                          u"警告と最近の手の一覧に注目しましょう。";
        t.rulesScoringTitle = u"得点";
        // The points are part of the text. If the scoring changes, this string must be edited in
        // each language. By this rule a leftover 7, one action card and one prism bring the winner
        // 7 + 20 + 50 = 77 points.
        t.rulesScoringBody = u"数字カードはその数、アクションカードは20点、プリズムは50点。ラウンド"
                             u"の勝利点がマッチの合計に加わります。";
        t.rulesLanTitle = u"LANテーブル";
        t.rulesLanBody = u"各端末は自分の言語で表示されます。LANのスナップショットは公開の枚数と行"
                         u"動だけを共有し、相手の手札は見えません。";
        t.lanJoining = u"%1 に参加しています...";
        t.lanJoined = u"%1 に参加しました。";
        t.lanTableFull = u"ルームは満員です。";
        t.lanInvalidRoom = u"ルームが変わりました。";
        t.lanInviteRequired = u"招待リンクはもう使えません。";
        t.lanCouldNotJoin = u"ルームに参加できませんでした。";
        t.lanSeatHeldElsewhere = u"このデバイスは、起動中の別の Vantrel "
                                 u"ですでにこのテーブルに着席しています。そちらで遊ぶか、そちらを閉"
                                 u"じてからもう一度参加してください。";
        t.lanRoomClosed = u"ルームが閉じられました。";
        t.lanHostUnavailable = u"ルームはオフラインです。";
        t.lanHostGone = u"ホストがいなくなったため、このテーブルは閉じられました。";
        t.playerAway = u"%1（不在）";
        t.playerAwayHint = u"不在：プレイヤーが戻るまでロボットがこの席でプレイします。";
        t.lanSelfAway = u"この手番はロボットが代わりにプレイします。";
        t.lanActionPending = u"手を送信しました。確認を待っています。";
        t.lanActionDuplicate = u"前の手の確認を待っています。";
        t.lanActionRetrying = u"確認がないため、手を再送しています。";
        t.lanActionRecovering = u"タイムアウト後にルームを同期しています。";
        t.lanActionTimedOut = u"手の確認がタイムアウトしました。もう一度お試しください。";
        t.lanActionRejected = u"手は受け付けられませんでした。";
        t.lanRematchPending = u"再戦を申し込みました。ホストを待っています。";
        t.lanRematchTimedOut = u"再戦の確認がタイムアウトしました。もう一度お試しください。";
        t.retry = u"再試行";
        t.red = u"赤";
        t.blue = u"青";
        t.green = u"緑";
        t.yellow = u"黄";
        t.skip = u"バイパス";
        t.reverse = u"ターンタイド";
        t.drawTwo = u"プル +2";
        t.prism = u"プリズム";
        t.prismDrawFour = u"プリズム +4";
        t.activeColor = u"場の色";
        t.activeColorAccessibilityLabel = u"場の色：%1";
        t.choosePrism = u"プリズムの色";
        t.prismColorSelected = u"プリズムの色 %1 を選択中";
        t.prismColorChoose = u"プリズムの色を %1 にする";
        t.drawPile = u"山札";
        // The count is written into the text, so this form fits exactly 1 card. An empty pile
        // needs drawPileMany, which then reads 山札、残り 0 枚.
        t.drawPileOne = u"山札、残り 1 枚";
        t.drawPileMany = u"山札、残り %1 枚";
        t.discard = u"捨て札";
        t.discardTopAccessibilityLabel = u"捨て札の一番上：%1";
        t.turn = u"手番";
        t.clockwise = u"時計回り";
        t.counterClockwise = u"反時計回り";
        t.noticeYourMove = u"あなたの番です。";
        t.noticeWaiting = u"待機中...";
        t.noticeInvalidPlay = u"そのカードは出せません。";
        t.noticeNotYourTurn = u"まだあなたの番ではありません。";
        t.noticeCardNotInHand = u"そのカードはもう手札にありません。";
        t.noticeChoseColor = u"プリズム色を変更しました。";
        t.noticeDrewCard = u"カードを引きました。";
        t.noticePassed = u"パスしました。";
        t.noticeBotPlayed = u"%1 が出しました。";
        t.noticeBotDrew = u"%1 が引いてパスしました。";
        t.noticeRoundWon = u"%1 が手札を出し切りました。";
        t.you = u"あなた";
        t.robotForYou = u"ロボット（あなたの代わり）";
        t.robotForPlayer = u"ロボット（%1 の代わり）";
        t.moveHistory = u"最近の手";
        t.movePlayed = u"%1 が %2 を出した";
        t.movePlayedSkip = u"%1 が %2 を出した。%3 はスキップ";
        // %1 plays card %2, then %3 is the player hit by the penalty and %4 the number of cards
        // drawn.
        t.movePlayedDrawPenalty = u"%1 が %2 を出した。%3 が %4 枚引いた";
        t.movePlayedReverse = u"%1 が %2 を出した。向きは %3";
        t.moveDrew = u"%1 が引いた";
        t.movePassed = u"%1 がパスした";
        t.moveWon = u"%1 が上がった";
        t.roleYou = u"あなた";
        t.roleBot = u"ボット";
        t.rolePlayer = u"プレイヤー";
        t.currentTurn = u"手番中";
        t.waitingTurn = u"待機中";
        // Japanese does not inflect for number, so the One and Many texts are alike. Both fields
        // must still be filled, because other languages tell them apart.
        t.cardsLeftOne = u"残り %1 枚";
        t.cardsLeftMany = u"残り %1 枚";
        t.totalScore = u"合計 %1";
        t.matchLeader = u"マッチ首位";
        t.lastCardWarningFor = u"残り1枚：%1";
        // %1 is the name, %2 the present score and %3 the target, so 120 of 500 points shows as
        // 120 / 500 点 after the name.
        t.scoreProgress = u"%1：%2 / %3 点";
        t.quickReactions = u"リアクション";
        t.reactionNice = u"ナイス！";
        t.reactionOops = u"おっと！";
        t.reactionLastCard = u"残り1枚！";
        t.draw = u"引く";
        t.pass = u"パス";
        t.actionWaitingHost = u"%1 はホストの確認待ちのため使えません。";
        t.actionAvailableConfirm = u"%1 できます。出せるカードがあるため、先に確認が開きます。";
        t.actionAvailable = u"%1 できます。";
        t.actionUnavailable = u"%1 はできません。%2 を待ってください。";
        t.rematch = u"次のラウンド";
        t.newMatch = u"新しいマッチ";
        t.restartShortNext = u"次へ";
        t.restartShortNew = u"新規";
        t.restartHintNext = u"次のラウンドを始めます。";
        t.restartHintNew = u"新しいマッチを始めます。";
        t.rematchAvailable = u"%1 できます。";
        t.rematchUnavailable = u"%1 はラウンドが終わるまでできません。";
        t.yourHand = u"手札";
        t.handOne = u"手札 %1 枚";
        t.handMany = u"手札 %1 枚";
        t.handOneWaiting = u"手札 %1 枚。ホストの確認を待っています。";
        t.handManyWaiting = u"手札 %1 枚。ホストの確認を待っています。";
        // No separator follows %2, here or in the next three card texts. Whatever is inserted
        // there must bring its own closing punctuation, and an empty value leaves no gap.
        t.cardWaitingHost = u"カード：%1。%2ホストの確認を待っています。";
        t.cardPlayable = u"出せるカード：%1。%2ダブルタップで出します。";
        t.cardNoMatch = u"カード：%1。%2場の色や記号と合いません。";
        t.cardWaitTurn = u"カード：%1。%2自分の番を待ってください。";
        t.previewSetActiveColor = u"場の色が %1 になる";
        t.previewSetColorPenaltyOff = u"場の色が %1 になる。ドローペナルティはオフ";
        t.previewChooseColor = u"次の色は %1";
        t.previewChooseColorPenaltyOff = u"次の色は %1。ドローペナルティはオフ";
        // The affected player is %2 and the card count %3, because the colour takes %1. In
        // previewDrawPenalty there is no colour and both move down by one.
        t.previewChooseColorDrawPenalty = u"次の色は %1。%2 が %3 枚引いて番を失う";
        t.previewDrawPenalty = u"%1 が %2 枚引いて番を失う";
        t.previewSkip = u"%1 はスキップされる";
        t.previewReverse = u"向きが %1 に変わる";
        t.noPlayableCards = u"出せるカードなし";
        t.playableOne = u"出せる %1";
        t.playableMany = u"出せる %1";
        t.optionalActionTitle = u"出せるカードがあります";
        t.drawAnywayPrompt = u"今カードを出せます。それでも引きますか？";
        t.passAnywayPrompt = u"今カードを出せます。それでもパスしますか？";
        t.drawAnyway = u"それでも引く";
        t.drawAnywayHint = u"出せるカードがあってもカードを引きます。";
        t.passAnyway = u"それでもパス";
        t.passAnywayHint = u"出せるカードがあってもこの番をパスします。";
        t.keepPlaying = u"続ける";
        t.keepPlayingHint = u"このダイアログを閉じて出せるカードを選びます。";
        t.closeRoomTitle = u"ルームを閉じますか？";
        t.closeRoomBody = u"テーブルの全員が一緒に退出します。";
        t.closeRoom = u"ルームを閉じる";
        t.roundComplete = u"ラウンド %1 終了";
        t.matchComplete = u"マッチ終了";
        t.winner = u"勝者";
        t.roundWinYou = u"手札を出し切りました。";
        t.roundWinOther = u"%1 が手札を出し切りました。";
        t.matchWinYou = u"マッチに勝ちました。";
        t.matchWinOther = u"%1 がマッチに勝ちました。";
        t.pointsCaptured = u"%1 点獲得";
        t.finalCard = u"最後のカード";
        t.emptiedHand = u"上がり";
        return t;
    }();
    return table;
}

} // namespace vantrel
