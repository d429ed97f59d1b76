/*
 * Supplies the Spanish wording for the same card game screens, built once on first use and then
 * returned by reference. Each text keeps the marker numbers of its English counterpart, since the
 * number, not the position in the sentence, tells which value goes in. That leaves a translation
 * free to reorder words but not to renumber. The player is addressed with the informal tú, and
 * drawing a card is "robar" throughout, so new texts should keep both.
 */
#include "presentation/texts/color_clash_text_table.h"

namespace vantrel {

// Takes no language argument and does no lookup: choosing Spanish means calling this function. Its
// signature matches the English and French ones, so the three are interchangeable to code that
// holds a reference to the table.
const ColorClashTextTable &colorClashTextsSpanish()
{
    // This static is separate from the ones in the English and French functions, so asking for
    // Spanish builds no other language. The local t can be changed only while the lambda runs;
    // what remains afterwards is const and can be read from several threads without locking.
    static const ColorClashTextTable table = [] {
        ColorClashTextTable t;
        t.title = u"Choque de color";
        // Accented letters and the middle dot sit directly in the u"" literals, so the compiler
        // has to read this file in the encoding it was saved in. A mismatch would put wrong
        // characters into the text.
        t.subtitle = u"Cartas rápidas para descartar · práctica con bots y salas LAN";
        t.homeSubtitle = u"Elige cómo jugar antes de empezar la mesa.";
        t.createLanRoom = u"Crear sala LAN";
        t.createLanRoomSubtitle =
            u"Abre una mesa que tus amigos de la misma red puedan encontrar y unirse.";
        t.practiceWithBots = u"Practicar con bots";
        t.practiceWithBotsSubtitle = u"Empieza ya en este dispositivo. No se anuncia ninguna sala.";
        t.howToPlay = u"Cómo jugar";
        t.settings = u"Ajustes";
        t.leaveRoom = u"Salir de la sala";
        t.hostingRoom = u"Sala LAN abierta · %1";
        t.joinedRoom = u"En %1 · anfitrión %2";
        // Here %4 reads naturally with the sí and no just below: "3 bots · 7 cartas · meta 500 ·
        // penalizaciones sí".
        t.settingsSummary = u"%1 bots · %2 cartas · meta %3 · penalizaciones %4";
        t.on = u"sí";
        t.off = u"no";
        t.bots = u"Bots";
        t.cardsEach = u"Cartas por jugador";
        t.matchTarget = u"Puntuación meta";
        t.targetScore = u"Meta %1";
        t.drawPenalties = u"Penalizaciones de robo";
        t.drawPenaltiesHint = u"Tira +2 y Prisma +4 obligan al siguiente jugador a robar cartas.";
        t.cancel = u"Cancelar";
        t.applyNewRound = u"Aplicar nueva ronda";
        t.rulesGoalTitle = u"Objetivo";
        t.rulesGoalBody = u"Vacía tu mano primero. El ganador suma los puntos de las cartas que "
                          u"aún tienen los demás; alcanza la meta para ganar la partida.";
        // English uses "match" both for a fitting card and for the whole contest. Spanish needs
        // two words: coincidir for the card, partida for the contest, with ronda for a single
        // round inside it. Translate by the field's use, not by the English word.
        t.rulesMatchTitle = u"Coincidir";
        t.rulesMatchBody =
            u"Juega una carta que coincida con el color activo, el número o la acción. Las cartas "
            u"Prisma se pueden jugar siempre y eligen el siguiente color.";
        t.rulesActionsTitle = u"Acciones";
        // The name "Tira +2" is broken across two literals here, so a text search for it misses
        // this line. When renaming the card, change this text as well as drawTwo and
        // drawPenaltiesHint.
        t.rulesActionsBody = u"Desvío salta al siguiente jugador. Giro invierte el sentido. Tira "
                             u"+2 y Prisma +4 hacen que el siguiente jugador robe y pierda su "
                             u"turno si las penalizaciones están activas.";
        t.rulesTurnTitle = u"Turnos";
        t.rulesTurnBody =
            u"Si no puedes jugar, roba para terminar tu acción. Pasar también termina tu acción. "
            u"Atento a los avisos de última carta y a la tira de jugadas recientes.";
        t.rulesScoringTitle = u"Puntuación";
        t.rulesScoringBody = u"Los números valen su cifra, las cartas de acción 20, las Prisma 50, "
                             u"y cada ronda ganada suma a tu total de la partida.";
        t.rulesLanTitle = u"Mesas LAN";
        t.rulesLanBody = u"Cada dispositivo ve su propio idioma. Las instantáneas LAN comparten "
                         u"recuentos y acciones públicas, no las cartas ocultas de los rivales.";
        t.lanJoining = u"Uniéndose a %1...";
        t.lanJoined = u"Unido a %1.";
        t.lanTableFull = u"La sala está llena.";
        t.lanInvalidRoom = u"La sala ha cambiado.";
        t.lanInviteRequired = u"El enlace de invitación ya no es válido.";
        t.lanCouldNotJoin = u"No se pudo entrar en la sala.";
        t.lanSeatHeldElsewhere =
            u"Este dispositivo ya tiene un asiento en esta mesa, en otra copia de Vantrel abierta. "
            u"Juega desde esa copia, o ciérrala y vuelve a entrar.";
        t.lanRoomClosed = u"Sala cerrada.";
        t.lanHostUnavailable = u"La sala está desconectada.";
        t.lanHostGone = u"El anfitrión se ha ido; esta mesa está cerrada.";
        t.playerAway = u"%1 (ausente)";
        t.playerAwayHint = u"Ausente: un robot juega este asiento hasta que vuelva el jugador.";
        t.lanSelfAway = u"Un robot juega este turno por ti.";
        t.lanActionPending = u"Jugada enviada, esperando confirmación.";
        t.lanActionDuplicate = u"Esperando la confirmación de la jugada anterior.";
        t.lanActionRetrying = u"Sin confirmación, reintentando la jugada.";
        t.lanActionRecovering = u"Sincronizando la sala tras el tiempo de espera.";
        t.lanActionTimedOut = u"La confirmación de la jugada caducó. Inténtalo de nuevo.";
        t.lanActionRejected = u"La jugada no fue aceptada.";
        t.lanRematchPending = u"Revancha pedida, esperando al anfitrión.";
        t.lanRematchTimedOut = u"La confirmación de la revancha caducó. Inténtalo de nuevo.";
        t.retry = u"Reintentar";
        t.red = u"Rojo";
        t.blue = u"Azul";
        t.green = u"Verde";
        t.yellow = u"Amarillo";
        t.skip = u"Desvío";
        t.reverse = u"Giro";
        t.drawTwo = u"Tira +2";
        t.prism = u"Prisma";
        t.prismDrawFour = u"Prisma +4";
        t.activeColor = u"Color activo";
        t.activeColorAccessibilityLabel = u"Color activo: %1";
        t.choosePrism = u"Color del prisma";
        // Elegido agrees with "Color", not with the inserted name, so the sentence holds for each
        // of the four colors without a gender change.
        t.prismColorSelected = u"Color de prisma %1 elegido";
        t.prismColorChoose = u"Elegir el color de prisma %1";
        t.drawPile = u"Mazo";
        t.drawPileOne = u"Mazo, queda 1 carta";
        t.drawPileMany = u"Mazo, quedan %1 cartas";
        t.discard = u"Descarte";
        t.discardTopAccessibilityLabel = u"Carta de descarte: %1";
        t.turn = u"Turno";
        t.clockwise = u"Horario";
        t.counterClockwise = u"Antihorario";
        t.noticeYourMove = u"Te toca.";
        t.noticeWaiting = u"Esperando...";
        t.noticeInvalidPlay = u"Esa carta no coincide.";
        t.noticeNotYourTurn = u"Espera tu turno.";
        t.noticeCardNotInHand = u"Esa carta ya no está en tu mano.";
        t.noticeChoseColor = u"El prisma cambió de color.";
        t.noticeDrewCard = u"Robaste una carta.";
        t.noticePassed = u"Pasaste.";
        t.noticeBotPlayed = u"%1 jugó.";
        // Robó and pasó are third-person past forms and suit a name in %1. The accents carry
        // meaning: "paso" without one is the first-person present. The player's own moves have
        // second-person texts, such as noticeDrewCard.
        t.noticeBotDrew = u"%1 robó y pasó.";
        t.noticeRoundWon = u"%1 se quedó sin cartas.";
        t.you = u"Tú";
        t.robotForYou = u"El robot por ti";
        t.robotForPlayer = u"El robot por %1";
        t.moveHistory = u"Jugadas recientes";
        t.movePlayed = u"%1 jugó %2";
        // A skipped player "pierde el turno", while one who passes by choice "pasó" in movePassed.
        // Keeping the two verbs apart lets the move list show which of them happened.
        t.movePlayedSkip = u"%1 jugó %2; %3 pierde el turno";
        t.movePlayedDrawPenalty = u"%1 jugó %2; %3 robó %4";
        t.movePlayedReverse = u"%1 jugó %2; sentido %3";
        t.moveDrew = u"%1 robó";
        t.movePassed = u"%1 pasó";
        // Same words as noticeRoundWon and roundWinOther but without the final period, like the
        // other move entries. A change of phrase has to be made in all three.
        t.moveWon = u"%1 se quedó sin cartas";
        t.roleYou = u"tú";
        t.roleBot = u"bot";
        t.rolePlayer = u"jugador";
        t.currentTurn = u"su turno";
        t.waitingTurn = u"esperando";
        // The verb changes along with the noun, "Queda 1 carta" against "Quedan 3 cartas", so
        // swapping the number alone would not give correct Spanish.
        t.cardsLeftOne = u"Queda 1 carta";
        t.cardsLeftMany = u"Quedan %1 cartas";
        t.totalScore = u"Total %1";
        t.matchLeader = u"Líder de la partida";
        t.lastCardWarningFor = u"Última carta: %1";
        t.scoreProgress = u"%1: %2 / %3 puntos";
        t.quickReactions = u"Reacciones";
        t.reactionNice = u"¡Bien!";
        t.reactionOops = u"¡Ups!";
        t.reactionLastCard = u"¡Última!";
        t.draw = u"Robar";
        t.pass = u"Pasar";
        t.actionWaitingHost = u"%1 no disponible mientras se espera la confirmación del anfitrión.";
        t.actionAvailableConfirm =
            u"%1 disponible. Tienes una carta jugable, así que primero se pedirá confirmación.";
        // Disponible has one form for both genders, so the sentence works with "Robar" or "Pasar",
        // and the same wording in rematchAvailable works with "Siguiente ronda" or "Nueva
        // partida".
        t.actionAvailable = u"%1 disponible.";
        t.actionUnavailable = u"%1 no disponible. Espera a %2.";
        t.rematch = u"Siguiente ronda";
        t.newMatch = u"Nueva partida";
        t.restartShortNext = u"Seguir";
        // Feminine because it shortens "Nueva partida"; it has to follow if that noun is ever
        // replaced.
        t.restartShortNew = u"Nueva";
        t.restartHintNext = u"Empieza la siguiente ronda.";
        t.restartHintNew = u"Empieza una partida nueva.";
        t.rematchAvailable = u"%1 disponible.";
        t.rematchUnavailable = u"%1 no disponible hasta que acabe la ronda.";
        t.yourHand = u"Tu mano";
        t.handOne = u"Tu mano, 1 carta";
        t.handMany = u"Tu mano, %1 cartas";
        t.handOneWaiting = u"Tu mano, 1 carta. Esperando la confirmación del anfitrión.";
        t.handManyWaiting = u"Tu mano, %1 cartas. Esperando la confirmación del anfitrión.";
        t.cardWaitingHost = u"Carta: %1. %2Esperando la confirmación del anfitrión.";
        // %2 touches the following word on purpose of the pattern: an inserted hint needs its own
        // ending and a space. Without a hint, "Rojo 7" reads "Carta jugable: Rojo 7. Toca dos
        // veces para jugar."
        t.cardPlayable = u"Carta jugable: %1. %2Toca dos veces para jugar.";
        t.cardNoMatch = u"Carta: %1. %2No coincide con el color ni el símbolo activos.";
        t.cardWaitTurn = u"Carta: %1. %2Espera tu turno.";
        t.previewSetActiveColor = u"El color activo pasa a %1";
        t.previewSetColorPenaltyOff =
            u"El color activo pasa a %1; las penalizaciones están desactivadas";
        t.previewChooseColor = u"El siguiente color será %1";
        t.previewChooseColorPenaltyOff =
            u"El siguiente color será %1; las penalizaciones están desactivadas";
        // Marker order is color, player, count: "El siguiente color será Azul; Ana roba 4 y pierde
        // el turno". Swapping %2 and %3 would still compile but would name the count as the
        // player.
        t.previewChooseColorDrawPenalty =
            u"El siguiente color será %1; %2 roba %3 y pierde el turno";
        t.previewDrawPenalty = u"%1 roba %2 y pierde el turno";
        t.previewSkip = u"%1 pierde el turno";
        t.previewReverse = u"El sentido cambia a %1";
        t.noPlayableCards = u"Ninguna carta jugable";
        t.playableOne = u"Jugable 1";
        t.playableMany = u"Jugables %1";
        t.optionalActionTitle = u"Tienes una carta jugable";
        // Spanish opens a question with ¿ where the question itself starts, here after the first
        // sentence. The reaction texts do the same with ¡.
        t.drawAnywayPrompt = u"Puedes jugar una carta ahora. ¿Robar de todos modos?";
        t.passAnywayPrompt = u"Puedes jugar una carta ahora. ¿Pasar de todos modos?";
        t.drawAnyway = u"Robar igualmente";
        t.drawAnywayHint = u"Roba una carta aunque puedas jugar.";
        t.passAnyway = u"Pasar igualmente";
        t.passAnywayHint = u"Pasa este turno aunque puedas jugar.";
        t.keepPlaying = u"Seguir jugando";
        t.keepPlayingHint = u"Cierra este diálogo y elige una carta jugable.";
        t.closeRoomTitle = u"¿Cerrar la sala?";
        t.closeRoomBody = u"Todos los de tu mesa salen con ella.";
        t.closeRoom = u"Cerrar sala";
        t.roundComplete = u"Ronda %1 terminada";
        t.matchComplete = u"Partida terminada";
        t.winner = u"Ganador";
        t.roundWinYou = u"Te quedaste sin cartas.";
        t.roundWinOther = u"%1 se quedó sin cartas.";
        t.matchWinYou = u"Ganaste la partida.";
        t.matchWinOther = u"%1 ganó la partida.";
        t.pointsCaptured = u"%1 puntos ganados";
        // Shares its words with the start of lastCardWarningFor, which English keeps apart as
        // "Final card" and "Last card". Edit by field name, because a search and replace on the
        // phrase changes both.
        t.finalCard = u"Última carta";
        t.emptiedHand = u"Fuera";
        return t;
    }();
    return table;
}

} // namespace vantrel
