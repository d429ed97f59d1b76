/*
 * Supplies the Russian texts of the Color Clash card game as a shared constant table, built on the
 * first call and returned by reference afterwards. Russian nouns change with number and case,
 * while inserted values arrive as finished words or digits. The templates deal with this by
 * placing values after a colon or inside quotation marks, where the base form is correct, and by
 * using a plural form that suits any count. Where a separate text for one item exists, the digit 1
 * is written into it. New wording should keep these habits, or the sentences stop agreeing with
 * what is inserted.
 */
#include "presentation/texts/color_clash_text_table.h"

namespace vantrel {

// Callers get a view of shared constant data and own nothing. Because the table is built on
// demand, the function can also be called while other static objects are still being initialised.
const ColorClashTextTable &colorClashTextsRussian()
{
    // Only the first call pays for the assignments; later ones merely check that the table exists.
    // The lambda captures nothing, so the result does not depend on who calls first.
    static const ColorClashTextTable table = [] {
        // The struct's default initialisers set each pointer to null, so reading a field that was
        // never assigned gives null and not a random address. robotNames keeps that null on
        // purpose of its documented meaning: the engine's names stay.
        ColorClashTextTable t;
        t.title = u"Битва цветов";
        t.subtitle = u"Быстрая карточная игра на сброс · тренировка с ботами и комнаты LAN";
        t.homeSubtitle = u"Выберите, как играть, прежде чем начнётся стол.";
        t.createLanRoom = u"Создать комнату LAN";
        // The first literal ends in a space because the compiler joins the two without adding one;
        // otherwise к and которому would stick together.
        t.createLanRoomSubtitle = u"Откройте стол, который друзья в той же сети смогут найти и к "
                                  u"которому смогут присоединиться.";
        t.practiceWithBots = u"Тренировка с ботами";
        t.practiceWithBotsSubtitle = u"Начните сразу на этом устройстве. Комната не объявляется.";
        t.howToPlay = u"Как играть";
        t.settings = u"Настройки";
        t.leaveRoom = u"Покинуть комнату";
        t.hostingRoom = u"Комната LAN открыта · %1";
        t.joinedRoom = u"В комнате %1 · хост %2";
        // The genitive plurals before the colons hold for any number, so both 1 and 3 fit: Ботов:
        // 1 and Ботов: 3. The penalty state goes last, as in штрафы вкл.
        t.settingsSummary = u"Ботов: %1 · карт: %2 · цель %3 · штрафы %4";
        // Lower case, along with off, so that the word reads naturally in the middle of
        // settingsSummary.
        t.on = u"вкл";
        t.off = u"выкл";
        t.bots = u"Боты";
        t.cardsEach = u"Карт на игрока";
        t.matchTarget = u"Целевой счёт";
        t.targetScore = u"Цель %1";
        t.drawPenalties = u"Штрафы на добор";
        // Добор +2 and Призма +4 must match drawTwo and prismDrawFour further down.
        // rulesActionsBody also spells out Обход and Смена хода, the values of skip and reverse.
        t.drawPenaltiesHint = u"Добор +2 и Призма +4 заставляют следующего игрока брать карты.";
        t.cancel = u"Отмена";
        t.applyNewRound = u"Применить и начать раунд";
        t.rulesGoalTitle = u"Цель";
        t.rulesGoalBody = u"Избавьтесь от карт первым. Победитель получает очки за карты, "
                          u"оставшиеся у остальных; наберите целевой счёт, чтобы выиграть матч.";
        t.rulesMatchTitle = u"Совпадение";
        t.rulesMatchBody = u"Кладите карту, совпадающую с активным цветом, числом или действием. "
                           u"Призму можно сыграть в любой момент, и она выбирает следующий цвет.";
        t.rulesActionsTitle = u"Действия";
        t.rulesActionsBody =
            u"Обход пропускает следующего игрока. Смена хода меняет направление. Добор +2 и Призма "
            u"+4 заставляют следующего игрока взять карты и пропустить ход, если штрафы включены.";
        t.rulesTurnTitle = u"Ход игры";
        t.rulesTurnBody =
            u"Если сыграть нечем, возьмите карту, чтобы завершить действие. Пас тоже завершает "
            u"действие. Следите за предупреждениями о последней карте и лентой последних ходов.";
        t.rulesScoringTitle = u"Очки";
        // The points for actions and prisms are plain text here, not markers, so a change of the
        // scoring does not reach this sentence by itself.
        t.rulesScoringBody = u"Числовые карты дают свой номинал, карты действий — 20, карты Призмы "
                             u"— 50, а победы в раундах добавляются к итогу матча.";
        t.rulesLanTitle = u"Столы LAN";
        t.rulesLanBody = u"Каждое устройство видит свой язык. Снимки LAN передают только открытые "
                         u"количества и действия, а не скрытые карты соперников.";
        t.lanJoining = u"Подключение к %1...";
        t.lanJoined = u"Вы в комнате %1.";
        t.lanTableFull = u"Комната заполнена.";
        t.lanInvalidRoom = u"Комната изменилась.";
        t.lanInviteRequired = u"Ссылка-приглашение больше не действует.";
        t.lanCouldNotJoin = u"Не удалось войти в комнату.";
        t.lanSeatHeldElsewhere = u"Это устройство уже сидит за этим столом в другой запущенной "
                                 u"копии Vantrel. Играйте из неё или закройте её и войдите снова.";
        t.lanRoomClosed = u"Комната закрыта.";
        t.lanHostUnavailable = u"Комната не в сети.";
        t.lanHostGone = u"Хозяин стола пропал; стол закрыт.";
        // The name stays first and unchanged, and the state follows in brackets, so no verb or
        // adjective has to agree with the player.
        t.playerAway = u"%1 (нет на месте)";
        t.playerAwayHint = u"Нет на месте: робот играет за это место, пока игрок не вернётся.";
        t.lanSelfAway = u"Этот ход за вас делает робот.";
        t.lanActionPending = u"Ход отправлен, ждём подтверждения.";
        t.lanActionDuplicate = u"Ждём подтверждения предыдущего хода.";
        t.lanActionRetrying = u"Нет подтверждения, ход отправляется снова.";
        t.lanActionRecovering = u"Синхронизация комнаты после тайм-аута.";
        t.lanActionTimedOut = u"Время подтверждения хода истекло. Попробуйте ещё раз.";
        t.lanActionRejected = u"Ход не принят.";
        t.lanRematchPending = u"Реванш запрошен, ждём хоста.";
        t.lanRematchTimedOut = u"Время подтверждения реванша истекло. Попробуйте ещё раз.";
        t.retry = u"Повторить";
        t.red = u"Красный";
        t.blue = u"Синий";
        t.green = u"Зелёный";
        t.yellow = u"Жёлтый";
        t.skip = u"Обход";
        t.reverse = u"Смена хода";
        t.drawTwo = u"Добор +2";
        t.prism = u"Призма";
        t.prismDrawFour = u"Призма +4";
        t.activeColor = u"Активный цвет";
        t.activeColorAccessibilityLabel = u"Активный цвет: %1";
        t.choosePrism = u"Цвет призмы";
        t.prismColorSelected = u"Выбран цвет призмы: %1";
        t.prismColorChoose = u"Выбрать цвет призмы: %1";
        t.drawPile = u"Колода";
        // Fixed to one card, with verb and noun in the singular. It has no marker, so the number 1
        // cannot be replaced and no other count may use this text.
        t.drawPileOne = u"Колода, осталась 1 карта";
        // Russian would need карты after 2 and карт after 5. Putting the number behind a colon
        // lets one form serve both: осталось карт: 2 and осталось карт: 5. It also covers an empty
        // pile with 0.
        t.drawPileMany = u"Колода, осталось карт: %1";
        t.discard = u"Сброс";
        t.discardTopAccessibilityLabel = u"Верхняя карта сброса: %1";
        t.turn = u"Ход";
        t.clockwise = u"По часовой";
        t.counterClockwise = u"Против часовой";
        t.noticeYourMove = u"Ваш ход.";
        t.noticeWaiting = u"Ожидание...";
        t.noticeInvalidPlay = u"Эта карта не подходит.";
        t.noticeNotYourTurn = u"Дождитесь своего хода.";
        t.noticeCardNotInHand = u"Этой карты уже нет в руке.";
        t.noticeChoseColor = u"Цвет призмы изменён.";
        t.noticeDrewCard = u"Вы взяли карту.";
        t.noticePassed = u"Вы пасуете.";
        t.noticeBotPlayed = u"%1 сыграл карту.";
        t.noticeBotDrew = u"%1 взял карту и пасует.";
        t.noticeRoundWon = u"%1 сбросил все карты.";
        t.you = u"Вы";
        t.robotForYou = u"Робот за вас";
        t.robotForPlayer = u"Робот за %1";
        t.moveHistory = u"Последние ходы";
        // Just the player and the card, without a verb, so the past tense does not have to match
        // the player's gender. The three longer texts below extend this same pattern.
        t.movePlayed = u"%1: %2";
        t.movePlayedSkip = u"%1: %2; %3 пропускает ход";
        // %3 is the player who draws and %4 the count. No noun follows the number, so 2 and 4 read
        // equally well: берёт 2, берёт 4.
        t.movePlayedDrawPenalty = u"%1: %2; %3 берёт %4";
        t.movePlayedReverse = u"%1: %2; направление: %3";
        t.moveDrew = u"%1 взял карту";
        t.movePassed = u"%1 пасует";
        t.moveWon = u"%1 вышел";
        // The role texts are in lower case, unlike the separate field you, which is Вы. The two
        // fields coincide in Japanese and Korean but cannot replace each other here.
        t.roleYou = u"вы";
        t.roleBot = u"бот";
        t.rolePlayer = u"игрок";
        t.currentTurn = u"сейчас ходит";
        t.waitingTurn = u"ждёт";
        t.cardsLeftOne = u"Осталась 1 карта";
        // Also right for 21, which takes a singular noun in Russian when the number stands before
        // it; after the colon, карт: 21 needs no special case.
        t.cardsLeftMany = u"Осталось карт: %1";
        t.totalScore = u"Всего %1";
        t.matchLeader = u"Лидер матча";
        t.lastCardWarningFor = u"Последняя карта: %1";
        t.scoreProgress = u"%1: %2 / %3 очков";
        t.quickReactions = u"Реакции";
        t.reactionNice = u"Отлично!";
        t.reactionOops = u"Ой!";
        t.reactionLastCard = u"Последняя!";
        t.draw = u"Взять";
        t.pass = u"Пас";
        // The quotation marks present the action as a button label, so Взять or Пас can be
        // inserted unchanged and the neuter недоступно fits either.
        t.actionWaitingHost = u"«%1» недоступно, пока ждём подтверждения хоста.";
        t.actionAvailableConfirm =
            u"«%1» доступно. Есть карта для хода, поэтому сначала откроется подтверждение.";
        t.actionAvailable = u"«%1» доступно.";
        // The colon keeps the name in %2 in its base form; directly after Дождитесь it would have
        // to be put in the genitive.
        t.actionUnavailable = u"«%1» недоступно. Дождитесь: %2.";
        t.rematch = u"Следующий раунд";
        t.newMatch = u"Новый матч";
        t.restartShortNext = u"Далее";
        t.restartShortNew = u"Заново";
        t.restartHintNext = u"Начать следующий раунд.";
        t.restartHintNew = u"Начать новый матч.";
        t.rematchAvailable = u"«%1» доступно.";
        t.rematchUnavailable = u"«%1» недоступно до конца раунда.";
        t.yourHand = u"Ваша рука";
        // The waiting variant below repeats this text and adds a sentence, so a change of wording
        // here belongs in handOneWaiting too. The same holds for handMany and handManyWaiting.
        t.handOne = u"Ваша рука, 1 карта";
        t.handMany = u"Ваша рука, карт: %1";
        t.handOneWaiting = u"Ваша рука, 1 карта. Ждём подтверждения хоста.";
        t.handManyWaiting = u"Ваша рука, карт: %1. Ждём подтверждения хоста.";
        // The next sentence starts right after %2, which makes the inserted text responsible for
        // the space before it. With an empty value the result is still correctly spaced.
        t.cardWaitingHost = u"Карта: %1. %2Ждём подтверждения хоста.";
        t.cardPlayable = u"Можно сыграть: %1. %2Дважды коснитесь, чтобы сыграть.";
        t.cardNoMatch = u"Карта: %1. %2Не подходит к активному цвету или символу.";
        t.cardWaitTurn = u"Карта: %1. %2Дождитесь своего хода.";
        // The colour follows a colon, so the stored names such as Красный fit without a change of
        // ending.
        t.previewSetActiveColor = u"Активный цвет станет: %1";
        t.previewSetColorPenaltyOff = u"Активный цвет станет: %1; штрафы выключены";
        t.previewChooseColor = u"Следующий цвет: %1";
        t.previewChooseColorPenaltyOff = u"Следующий цвет: %1; штрафы выключены";
        // Three values: colour %1, player %2, count %3. In the next text the player is %1 and the
        // count %2, so a line copied between the two needs its markers renumbered.
        t.previewChooseColorDrawPenalty = u"Следующий цвет: %1; %2 берёт %3 и пропускает ход";
        t.previewDrawPenalty = u"%1 берёт %2 и пропускает ход";
        t.previewSkip = u"%1 пропускает ход";
        t.previewReverse = u"Направление: %1";
        t.noPlayableCards = u"Нечем ходить";
        // Contains the digit itself where playableMany has %1; only a count of exactly one may
        // lead here.
        t.playableOne = u"Можно сыграть 1";
        t.playableMany = u"Можно сыграть %1";
        t.optionalActionTitle = u"Есть карта для хода";
        t.drawAnywayPrompt = u"Вы можете сыграть карту. Всё равно взять?";
        t.passAnywayPrompt = u"Вы можете сыграть карту. Всё равно пасовать?";
        t.drawAnyway = u"Всё равно взять";
        t.drawAnywayHint = u"Взять карту, хотя можно сыграть.";
        t.passAnyway = u"Всё равно пас";
        t.passAnywayHint = u"Пропустить ход, хотя можно сыграть.";
        t.keepPlaying = u"Продолжить";
        t.keepPlayingHint = u"Закрыть окно и выбрать карту для хода.";
        t.closeRoomTitle = u"Закрыть комнату?";
        t.closeRoomBody = u"Все игроки за вашим столом тоже выйдут.";
        t.closeRoom = u"Закрыть комнату";
        t.roundComplete = u"Раунд %1 завершён";
        t.matchComplete = u"Матч завершён";
        t.winner = u"Победитель";
        t.roundWinYou = u"Вы сбросили все карты.";
        t.roundWinOther = u"%1 сбросил все карты.";
        t.matchWinYou = u"Вы выиграли матч.";
        t.matchWinOther = u"%1 выиграл матч.";
        t.pointsCaptured = u"Получено очков: %1";
        t.finalCard = u"Последняя карта";
        t.emptiedHand = u"Вышел";
        // The pointers handed out with t refer to literals and not to the lambda's locals, which
        // is why they stay valid after it returns.
        return t;
    }();
    return table;
}

} // namespace vantrel
