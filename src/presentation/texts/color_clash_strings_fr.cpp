/*
 * Supplies the French wording for the card game, with one table built on first use and shared by
 * later callers. Sentences that speak to the player directly use the formal vous, while buttons
 * and several hints use the infinitive, as in "Piocher" or "Lancer la manche suivante". Marker
 * numbers keep the meaning they have in the English and Spanish tables, so the same arguments
 * serve all three languages. Editing a sentence is therefore free as long as its set of markers
 * stays the same.
 */
#include "presentation/texts/color_clash_text_table.h"

namespace vantrel {

// Returns the shared table without copying it. A caller that binds the result to a reference sees
// the same object on each call; one that stores it by value makes its own copy of the whole table.
const ColorClashTextTable &colorClashTextsFrench()
{
    // Initialization happens when control first reaches this line, not at program start, so it
    // does not depend on the order in which other source files set up their globals. If building
    // the table throws, the static stays uninitialized and the next call tries again.
    static const ColorClashTextTable table = [] {
        ColorClashTextTable t;
        t.title = u"Choc des couleurs";
        t.subtitle = u"Cartes rapides à défausser · entraînement contre des bots et salles LAN";
        t.homeSubtitle = u"Choisissez comment jouer avant que la table commence.";
        t.createLanRoom = u"Créer une salle LAN";
        t.createLanRoomSubtitle =
            u"Ouvrez une table que vos amis du même réseau peuvent trouver et rejoindre.";
        // The apostrophe is the typographic ’ and not the straight ASCII one. The rest of the
        // French texts use it too, so a new text typed with a straight one would look different,
        // and a search with the straight form finds nothing.
        t.practiceWithBots = u"S’entraîner contre des bots";
        t.practiceWithBotsSubtitle =
            u"Commencez tout de suite sur cet appareil. Aucune salle n’est annoncée.";
        t.howToPlay = u"Comment jouer";
        t.settings = u"Réglages";
        t.leaveRoom = u"Quitter la salle";
        t.hostingRoom = u"Salle LAN ouverte · %1";
        t.joinedRoom = u"Dans %1 · hôte %2";
        // With oui as the last value this gives "3 bots · 7 cartes · objectif 500 · pénalités
        // oui". The numbers are inserted as they come, so formatting them is up to the caller.
        t.settingsSummary = u"%1 bots · %2 cartes · objectif %3 · pénalités %4";
        t.on = u"oui";
        t.off = u"non";
        t.bots = u"Bots";
        t.cardsEach = u"Cartes par joueur";
        t.matchTarget = u"Score à atteindre";
        t.targetScore = u"Objectif %1";
        t.drawPenalties = u"Pénalités de pioche";
        t.drawPenaltiesHint = u"Tirage +2 et Prisme +4 font piocher le joueur suivant.";
        t.cancel = u"Annuler";
        t.applyNewRound = u"Appliquer et relancer";
        t.rulesGoalTitle = u"But";
        t.rulesGoalBody =
            u"Videz votre main le premier. Le gagnant récupère les points des cartes encore "
            u"détenues par les autres ; atteignez l’objectif pour gagner la partie.";
        // This is the sense of a card that fits the pile. The contest is "partie" and a single
        // round is "manche", two words that must not be swapped: scores add up over the manches to
        // decide the partie.
        t.rulesMatchTitle = u"Correspondance";
        t.rulesMatchBody =
            u"Jouez une carte de la couleur active, du même chiffre ou de la même action. Les "
            u"cartes Prisme se jouent à tout moment et choisissent la couleur suivante.";
        t.rulesActionsTitle = u"Actions";
        // Names four cards by the same words as skip, reverse, drawTwo and prismDrawFour. The last
        // two also appear in drawPenaltiesHint, so a new name has to reach all of these texts.
        t.rulesActionsBody =
            u"Dérive saute le joueur suivant. Virement inverse le sens. Tirage +2 et Prisme +4 "
            u"font piocher le joueur suivant, qui perd son tour quand les pénalités sont actives.";
        t.rulesTurnTitle = u"Déroulement";
        t.rulesTurnBody = u"Si vous ne pouvez pas jouer, piochez pour terminer votre action. "
                          u"Passer termine aussi votre action. Surveillez les alertes de dernière "
                          u"carte et le bandeau des coups récents.";
        t.rulesScoringTitle = u"Points";
        // The card values 20 and 50 are typed into the sentence and match the English and Spanish
        // rules. A change in scoring means editing the digits in all three tables.
        t.rulesScoringBody = u"Les chiffres valent leur valeur, les cartes action 20, les cartes "
                             u"Prisme 50, et chaque manche gagnée s’ajoute à votre total.";
        t.rulesLanTitle = u"Tables LAN";
        t.rulesLanBody =
            u"Chaque appareil s’affiche dans sa propre langue. Les instantanés LAN partagent les "
            u"comptes et actions publics, pas les cartes cachées des adversaires.";
        t.lanJoining = u"Connexion à %1...";
        t.lanJoined = u"Dans %1.";
        t.lanTableFull = u"La salle est pleine.";
        t.lanInvalidRoom = u"La salle a changé.";
        t.lanInviteRequired = u"Le lien d’invitation n’est plus valide.";
        t.lanCouldNotJoin = u"Impossible de rejoindre la salle.";
        t.lanSeatHeldElsewhere =
            u"Cet appareil a déjà une place à cette table, dans une autre copie de Vantrel "
            u"ouverte. Jouez depuis cette copie, ou fermez-la et rejoignez à nouveau.";
        t.lanRoomClosed = u"Salle fermée.";
        t.lanHostUnavailable = u"La salle est hors ligne.";
        t.lanHostGone = u"L’hôte est parti ; cette table est fermée.";
        t.playerAway = u"%1 (absent)";
        t.playerAwayHint = u"Absent : un robot joue cette place jusqu’au retour du joueur.";
        t.lanSelfAway = u"Un robot joue ce tour à votre place.";
        t.lanActionPending = u"Coup envoyé, en attente de confirmation.";
        t.lanActionDuplicate = u"En attente de la confirmation du coup précédent.";
        t.lanActionRetrying = u"Pas de confirmation, nouvel envoi du coup.";
        t.lanActionRecovering = u"Synchronisation de la salle après le délai.";
        t.lanActionTimedOut = u"La confirmation du coup a expiré. Réessayez.";
        t.lanActionRejected = u"Le coup n’a pas été accepté.";
        t.lanRematchPending = u"Revanche demandée, en attente de l’hôte.";
        t.lanRematchTimedOut = u"La confirmation de la revanche a expiré. Réessayez.";
        t.retry = u"Réessayer";
        t.red = u"Rouge";
        t.blue = u"Bleu";
        t.green = u"Vert";
        t.yellow = u"Jaune";
        t.skip = u"Dérive";
        t.reverse = u"Virement";
        t.drawTwo = u"Tirage +2";
        t.prism = u"Prisme";
        t.prismDrawFour = u"Prisme +4";
        t.activeColor = u"Couleur active";
        // French puts a space before the colon, and likewise before the semicolon, question mark
        // and exclamation mark, where the English and Spanish tables have none. Copying
        // punctuation from those tables would break the convention used here.
        t.activeColorAccessibilityLabel = u"Couleur active : %1";
        t.choosePrism = u"Couleur du prisme";
        // Choisie is feminine to agree with "Couleur", so it stays the same whichever color name
        // is inserted.
        t.prismColorSelected = u"Couleur de prisme %1 choisie";
        t.prismColorChoose = u"Choisir la couleur de prisme %1";
        t.drawPile = u"Pioche";
        // Both the noun and "restante" take the plural in the next text, so this form is for a
        // count of exactly 1.
        t.drawPileOne = u"Pioche, 1 carte restante";
        t.drawPileMany = u"Pioche, %1 cartes restantes";
        t.discard = u"Défausse";
        t.discardTopAccessibilityLabel = u"Dessus de la défausse : %1";
        t.turn = u"Tour";
        t.clockwise = u"Sens horaire";
        t.counterClockwise = u"Sens antihoraire";
        t.noticeYourMove = u"À vous de jouer.";
        t.noticeWaiting = u"En attente...";
        t.noticeInvalidPlay = u"Cette carte ne correspond pas.";
        t.noticeNotYourTurn = u"Attendez votre tour.";
        t.noticeCardNotInHand = u"Cette carte n’est plus dans votre main.";
        t.noticeChoseColor = u"La couleur du prisme a changé.";
        t.noticeDrewCard = u"Vous avez pioché une carte.";
        t.noticePassed = u"Vous avez passé.";
        t.noticeBotPlayed = u"%1 a joué.";
        t.noticeBotDrew = u"%1 a pioché et passé.";
        t.noticeRoundWon = u"%1 a vidé sa main.";
        t.you = u"Vous";
        t.robotForYou = u"Le robot pour vous";
        // The leading article makes the result a complete third-person subject: "Le robot pour Ana
        // a joué Prisme +4". Insert the player's name here before placing the result in a move
        // text that has its own %1.
        t.robotForPlayer = u"Le robot pour %1";
        t.moveHistory = u"Coups récents";
        t.movePlayed = u"%1 a joué %2";
        // "Passe son tour" describes a player who is skipped, while movePassed uses "a passé" for
        // one who chose to pass. The verb is the same, so the tense and "son tour" are what tell
        // them apart.
        t.movePlayedSkip = u"%1 a joué %2 ; %3 passe son tour";
        t.movePlayedDrawPenalty = u"%1 a joué %2 ; %3 a pioché %4";
        t.movePlayedReverse = u"%1 a joué %2 ; sens %3";
        t.moveDrew = u"%1 a pioché";
        t.movePassed = u"%1 a passé";
        t.moveWon = u"%1 a fini sa main";
        t.roleYou = u"vous";
        t.roleBot = u"bot";
        t.rolePlayer = u"joueur";
        t.currentTurn = u"à son tour";
        t.waitingTurn = u"en attente";
        t.cardsLeftOne = u"1 carte restante";
        t.cardsLeftMany = u"%1 cartes restantes";
        t.totalScore = u"Total %1";
        t.matchLeader = u"En tête de la partie";
        t.lastCardWarningFor = u"Dernière carte : %1";
        // Player, current score, target, in that order: "Ana : 120 / 500 points". Swapping the
        // last two would compile and still look plausible on screen.
        t.scoreProgress = u"%1 : %2 / %3 points";
        t.quickReactions = u"Réactions";
        t.reactionNice = u"Bien !";
        t.reactionOops = u"Oups !";
        t.reactionLastCard = u"Dernière !";
        t.draw = u"Piocher";
        t.pass = u"Passer";
        t.actionWaitingHost = u"%1 indisponible en attendant la confirmation de l’hôte.";
        t.actionAvailableConfirm =
            u"%1 disponible. Une carte jouable existe, une confirmation s’ouvre d’abord.";
        t.actionAvailable = u"%1 disponible.";
        // %1 is the action and %2 the one to wait for: "Piocher indisponible. Attendez Ana."
        // Indisponible has the same form for both genders, so it suits either action.
        t.actionUnavailable = u"%1 indisponible. Attendez %2.";
        t.rematch = u"Manche suivante";
        t.newMatch = u"Nouvelle partie";
        t.restartShortNext = u"Suite";
        t.restartShortNew = u"Nouvelle";
        t.restartHintNext = u"Lancer la manche suivante.";
        t.restartHintNew = u"Lancer une nouvelle partie.";
        t.rematchAvailable = u"%1 disponible.";
        t.rematchUnavailable = u"%1 indisponible jusqu’à la fin de la manche.";
        t.yourHand = u"Votre main";
        t.handOne = u"Votre main, 1 carte";
        t.handMany = u"Votre main, %1 cartes";
        t.handOneWaiting = u"Votre main, 1 carte. En attente de la confirmation de l’hôte.";
        t.handManyWaiting = u"Votre main, %1 cartes. En attente de la confirmation de l’hôte.";
        t.cardWaitingHost = u"Carte : %1. %2En attente de la confirmation de l’hôte.";
        t.cardPlayable = u"Carte jouable : %1. %2Touchez deux fois pour jouer.";
        // An inserted hint has to end with its own space, or it would run into "Ne". With no hint,
        // "Rouge 7" gives "Carte : Rouge 7. Ne correspond ni à la couleur ni au symbole actifs."
        t.cardNoMatch = u"Carte : %1. %2Ne correspond ni à la couleur ni au symbole actifs.";
        t.cardWaitTurn = u"Carte : %1. %2Attendez votre tour.";
        t.previewSetActiveColor = u"La couleur active devient %1";
        // The same sentence as previewSetActiveColor with a remark that penalties are off. Both
        // versions repeat the first half in full, so rewording one calls for the other; the
        // previewChooseColor pair is built alike.
        t.previewSetColorPenaltyOff =
            u"La couleur active devient %1 ; les pénalités sont désactivées";
        t.previewChooseColor = u"La couleur suivante sera %1";
        t.previewChooseColorPenaltyOff =
            u"La couleur suivante sera %1 ; les pénalités sont désactivées";
        // Three values share one sentence: "La couleur suivante sera Bleu ; Ana pioche 4 et perd
        // son tour". The player is %2 here but %1 in previewDrawPenalty below.
        t.previewChooseColorDrawPenalty =
            u"La couleur suivante sera %1 ; %2 pioche %3 et perd son tour";
        t.previewDrawPenalty = u"%1 pioche %2 et perd son tour";
        t.previewSkip = u"%1 passe son tour";
        t.previewReverse = u"Le sens devient %1";
        t.noPlayableCards = u"Aucune carte jouable";
        // The adjective takes an s in the plural form below. English shows the same word in both,
        // so the need for two fields is visible only here and in Spanish.
        t.playableOne = u"Jouable 1";
        t.playableMany = u"Jouables %1";
        t.optionalActionTitle = u"Carte jouable disponible";
        t.drawAnywayPrompt = u"Vous pouvez jouer une carte. Piocher quand même ?";
        t.passAnywayPrompt = u"Vous pouvez jouer une carte. Passer quand même ?";
        t.drawAnyway = u"Piocher quand même";
        t.drawAnywayHint = u"Piocher une carte même si vous pouvez jouer.";
        t.passAnyway = u"Passer quand même";
        t.passAnywayHint = u"Passer ce tour même si vous pouvez jouer.";
        t.keepPlaying = u"Continuer";
        t.keepPlayingHint = u"Fermer cette fenêtre et choisir une carte jouable.";
        t.closeRoomTitle = u"Fermer le salon ?";
        t.closeRoomBody = u"Tous les joueurs de votre table le quittent aussi.";
        t.closeRoom = u"Fermer le salon";
        t.roundComplete = u"Manche %1 terminée";
        t.matchComplete = u"Partie terminée";
        t.winner = u"Gagnant";
        // Verb and possessive both differ from the next text, "avez vidé votre" against "a vidé
        // sa", which is why a name cannot simply replace "Vous". The match result pair differs in
        // its verb as well.
        t.roundWinYou = u"Vous avez vidé votre main.";
        t.roundWinOther = u"%1 a vidé sa main.";
        t.matchWinYou = u"Vous avez gagné la partie.";
        t.matchWinOther = u"%1 a gagné la partie.";
        t.pointsCaptured = u"%1 points gagnés";
        t.finalCard = u"Dernière carte";
        t.emptiedHand = u"Fini";
        return t;
    }();
    return table;
}

} // namespace vantrel
