// French texts of the transfer catalogue.
#include "presentation/texts/transfer_text_tables.h"

namespace vantrel::transfer_texts {

namespace {

// Every row below is written in this one language, and the value goes to the text, message and
// list builders at the end, though not to the call error builder. It has to be a constant
// expression because the tables are built from it at compile time. The rows are keyed pairs, so a
// row is tied to its text by its key, and a plain key left without a row shows its English text.
constexpr TransferLanguage kLanguage = TransferLanguage::french;

using K = TextKey;
using M = MessageKey;
using C = CallErrorKey;

// clang-format off
constexpr TextEntry kTexts[] = {
    // Failures told in words
    {K::peerUnreachable, u"Impossible de joindre l'autre appareil. Vérifiez qu'il est sur le même réseau avec Vantrel ouvert."},
    {K::actionFailed, u"Un problème est survenu. Réessayez."},
    {K::transferFailed, u"Le transfert a échoué."},
    {K::receiverDeclinedFile, u"Le destinataire a refusé le fichier."},
    {K::transferWasCancelled, u"Le transfert a été annulé."},
    {K::transferInterrupted, u"Le transfert s'est arrêté à la fermeture de Vantrel."},
    {K::identityStarting, u"Cet appareil se prépare encore. Réessayez dans un instant."},
    {K::deviceBlockedHere, u"Vous avez bloqué cet appareil. Débloquez-le pour envoyer."},
    {K::waitForReplyFirst, u"Attendez une réponse avant de renvoyer."},
    {K::noGroupMemberReachable, u"Aucun membre du groupe n'est joignable."},
    {K::nearbyLinkCannotCarry, u"Ce type de message ne peut pas passer par une liaison de proximité."},
    {K::saveFolderUnavailable, u"Le dossier d'enregistrement est inutilisable."},
    {K::noCamera, u"Aucune caméra disponible."},
    {K::receiverRequiresPin, u"Le destinataire exige un code PIN."},
    {K::receiverLockedPin, u"Le destinataire a bloqué les essais de PIN de cet appareil. Réessayez plus tard."},
    {K::localServiceFailed, u"Le service local n'a pas pu démarrer. Utilisez Réessayer le réseau pour réessayer."},
    {K::startingLocalService, u"Démarrage du service local"},
    // The local network's warnings and the hotspot's failure
    {K::localNetworkAccessWarning, u"La découverte sur le réseau local n'est pas disponible. Vérifiez l'accès au réseau local dans les Paramètres."},
    {K::offlinePeerDiscoveryWarning, u"La découverte d'appareils hors réseau n'est pas disponible."},
    {K::localOnlyHotspotStopFailed, u"Le point d'accès local n'a pas pu être arrêté."},
    // Transfers, batches and received files
    {K::cancelTransfer, u"Annuler le transfert"},
    {K::retryFailedTransfers, u"Réessayer les échecs/refus"},
    {K::retryTransfer, u"Reprendre le transfert"},
    {K::pauseTransfer, u"Suspendre le transfert"},
    {K::resumedTransfer, u"repris"},
    // Workspace: rail, sidebar, conversation headers, narrow navigation and status
    {K::retryNetwork, u"Réessayer le réseau"},
    {K::nearbyDevices, u"Appareils à proximité"},
    // Image viewer and annotation editor
    {K::imageUnavailable, u"Impossible d'ouvrir cette image."},
    // Device list, device registry and hotspot guide
    {K::hotspotLanGuideCaveat, u"Vantrel ne peut pas empêcher les clients du point d'accès d'utiliser Internet dans leur navigateur ; désactiver les données mobiles est la protection pratique que l'utilisateur contrôle."},
    {K::hotspotLanGuideLanIpNote, u"Les transferts utilisent toujours l'IP LAN de l'appareil sur le Wi-Fi du point d'accès, pas un relais cloud."},
    {K::hotspotLanGuideIntro, u"Utilisez la détection Bluetooth à proximité uniquement pour échanger les informations de connexion, puis passez le chat et le transfert de fichiers sur la liaison Wi-Fi du point d'accès."},
    {K::hotspotLanGuideTitle, u"Pas de Wi-Fi ? Créez un LAN temporaire"},
    // Offline peers: recovery panels and the offline peer test
    {K::lanRecoveryHint, u"Gardez les deux appareils sur le même Wi-Fi/LAN. Si l'adresse a changé, réessayez d'abord le réseau."},
    {K::lanRecoverableTransfer, u"Le transfert LAN peut reprendre"},
    // Settings dialog
    {K::settings, u"Paramètres"},
    {K::connection, u"Connexion"},
    {K::languageLabel, u"Langue"},
    // About section of the settings
    {K::about, u"À propos"},
    // Calls
    {K::turnSpeakerOn, u"Activer le haut-parleur"},
    {K::turnSpeakerOff, u"Désactiver le haut-parleur"},
    {K::speakerCall, u"Haut-parleur"},
};

// Templates whose {0} and {1} stand for the arguments by position, so a translation may move them
// but must keep their numbers. Done 3 of 5 gives "Terminé 3/5", and the label "PIN" with the value
// "1234" gives "PIN : 1234", with the space French puts before a colon. pendingLaunchFilesOne has
// its 1 written into the text and fits a count of one only; filesToSendCount uses that singular
// too. The rows ending in Label have no placeholder, so their count has to be joined on outside
// the template.
constexpr MessageEntry kMessages[] = {
    {M::groupMembersUnreachable, u"Certains membres du groupe sont injoignables : {0}"},
    {M::labelled, u"{0} : {1}"},
    {M::receivedFilesOne, u"{0} fichiers"},
    {M::receivedFiles, u"{0} fichiers"},
    {M::moreFileCount, u"{0} de plus"},
    {M::pendingLaunchFilesOne, u"1 fichier en attente"},
    {M::pendingLaunchFiles, u"{0} fichiers en attente"},
    {M::distributionContinuableCount, u"{0} peuvent continuer"},
    {M::distributionPausedLabel, u"En pause"},
    {M::distributionQueuedLabel, u"En file d'attente"},
    {M::distributionActiveLabel, u"Actifs"},
    {M::distributionSucceededLabel, u"Réussis"},
    {M::distributionNeedsApprovalLabel, u"À approuver"},
    {M::distributionCancelledLabel, u"Annulés"},
    {M::distributionRejectedLabel, u"Refusés"},
    {M::distributionFailedLabel, u"Échoués"},
    {M::distributionBatchTitle, u"Envoi à {0}"},
    {M::receiveBatchTitle, u"Réception de {0}"},
    {M::distributionAllCompleted, u"{0} tâches terminées"},
    {M::distributionCompletedCount, u"Terminé {0}/{1}"},
    {M::distributionTaskCount, u"{0} tâches"},
    {M::distributionDeviceCount, u"{0} appareils"},
    {M::lanResumePoint, u"Vantrel demandera à l'autre appareil la position déjà reçue et reprendra à partir d'environ {0} dès qu'il sera de nouveau joignable."},
};

// Whole sentences without placeholders, shown in place of the controller's English ones. The two
// timeouts stay separate because they tell the person different things: callTimedOut means nobody
// answered, while connectTimedOut means the connection was not made in time and invites another
// try.
constexpr CallErrorEntry kCallErrors[] = {
    {C::deviceBusy, u"L'appareil est occupé."},
    {C::callDeclined, u"L'appel a été refusé."},
    {C::callTimedOut, u"L'appel a expiré sans réponse."},
    {C::connectTimedOut, u"La connexion a expiré. Réessayez."},
};

// The steps are read in this order: the hotspot has to exist before the others can join it, and
// mobile data goes off before they do. Lists must have the same length in every language, so
// adding or dropping a step here means changing the other languages as well. A designated
// initializer leaves any list not named here at its default.
constexpr ListTexts kLists = {
    .hotspotLanGuideSteps = {
        u"Un téléphone active le partage de connexion.",
        u"Le propriétaire du point d'accès désactive les données mobiles pour un partage uniquement local.",
        u"Tous les autres rejoignent le Wi-Fi de ce point d'accès.",
        u"Gardez Vantrel ouvert, puis réessayez le réseau ou scannez le QR de connexion.",
    },
};
// clang-format on

} // namespace

// Joins the four sources above into the French catalogue. It stands outside the unnamed namespace,
// unlike the arrays it is built from, which stay private to this source. constinit makes the build
// fail if a builder cannot run at compile time, so the table is ready before any dynamic
// initialization and other static objects can read it during startup. The designators must follow
// the order in which LanguageTable declares its members.
constinit const LanguageTable kFrenchTable = {
    .texts = textTable(kTexts, kLanguage),
    .messages = messageTable(kMessages, kLanguage),
    .lists = listTable(kLists, kLanguage),
    .callErrors = callErrorTable(kCallErrors),
};

} // namespace vantrel::transfer_texts
