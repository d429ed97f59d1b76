// The keys of the transfer text catalogue and the languages each key is
// translated into. Every other language shows a key's English text.
#pragma once

#include "presentation/texts/transfer_language.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace vantrel::transfer_texts {

// Defines the keys of the catalogue and, for each key, the set of languages that must supply a
// text. Two macro lists are the single source: each row names a key and its set, and the lists are
// expanded several times into enums, set arrays and name arrays that therefore share one
// numbering. The table builders use a key's number as an index into both its set array and the
// language's table, and ask includes() whether a text is required or forbidden there. The list
// keys and call error keys are written by hand, so their counts and arrays must be kept in step
// with their enums.
enum class LanguageSet : quint8
{
    // The one set that covers French, Korean and Russian. Marking a key with it obliges all seven
    // tables to carry a text, or the build stops. Its value is 0, so a value-initialised
    // LanguageSet also means all.
    all,      // all seven languages
    // French, Korean and Russian must have no row for such a key, because the builder rejects a
    // text outside the set just as it rejects a missing one.
    enEsJaZh, // English, Spanish, Japanese and Chinese
    // Differs from enEsJaZh by leaving out Spanish. Among the plain texts, nearbyChannel,
    // conversations and avatar use it.
    enJaZh,   // English, Japanese and Chinese
    // Used by a few plain texts such as lanChannel and harmonyNext. Japanese and Spanish tables
    // must leave these keys out and show the English text. English is part of each set because it
    // is what the other languages fall back to.
    enZh,     // English and Chinese
};

// Tells whether a language has to provide its own text for keys of the set. It is constexpr
// because the consteval builders call it for each entry, then again for each key to find gaps. For
// example, enJaZh with Spanish gives false, so a Spanish row for avatar is a compile error, while
// all with Korean gives true, so a missing Korean row for settings is one too.
constexpr bool includes(LanguageSet set, TransferLanguage language)
{
    // There is no default case, which lets compilers that check switches over enums warn when a
    // new set has no case here.
    switch (set) {
    case LanguageSet::all:
        return true;
    case LanguageSet::enEsJaZh:
        return language == TransferLanguage::english || language == TransferLanguage::spanish ||
               language == TransferLanguage::japanese || language == TransferLanguage::chinese;
    case LanguageSet::enJaZh:
        return language == TransferLanguage::english || language == TransferLanguage::japanese ||
               language == TransferLanguage::chinese;
    case LanguageSet::enZh:
        return language == TransferLanguage::english || language == TransferLanguage::chinese;
    }
    // Reached only by a value that matches no case. A new set added without a case would end up
    // here and count as holding no language, so the builders would reject every text written for
    // its keys, English included.
    return false;
}

// clang-format off
// Plain texts: X(accessor name, language set), grouped by the screens that show them.
#define VANTREL_TRANSFER_PLAIN_TEXTS(X) \
    /* Common words */ \
    X(cancel, enEsJaZh) \
    X(close, enEsJaZh) \
    X(delete_, enEsJaZh) \
    X(accept, enEsJaZh) \
    X(save, enEsJaZh) \
    X(copied, enEsJaZh) \
    /* Message composer */ \
    X(send, enEsJaZh) \
    X(sendFiles, enEsJaZh) \
    X(sendScreenshot, enEsJaZh) \
    X(startGame, enEsJaZh) \
    X(sendNextFileTransferSecureMode, enEsJaZh) \
    X(sendNextFileTransferFastMode, enEsJaZh) \
    X(selectDeviceToSendMessages, enEsJaZh) \
    X(selectDeviceToSendFiles, enEsJaZh) \
    X(sendVideo, enEsJaZh) \
    X(sendImage, enEsJaZh) \
    X(sendFolder, enEsJaZh) \
    X(sendSticker, enEsJaZh) \
    X(inputMessage, enEsJaZh) \
    X(selectDeviceToChat, enEsJaZh) \
    X(holdToTalk, enEsJaZh) \
    X(releaseToSend, enEsJaZh) \
    X(messageType, enEsJaZh) \
    X(text, enEsJaZh) \
    X(voice, enEsJaZh) \
    X(link, enEsJaZh) \
    X(messageNotDelivered, enEsJaZh) \
    X(peerBusy, enEsJaZh) \
    X(peerRefused, enEsJaZh) \
    X(peerFailed, enEsJaZh) \
    /* Failures told in words */ \
    X(peerUnreachable, all) \
    X(actionFailed, all) \
    X(transferFailed, all) \
    X(receiverDeclinedFile, all) \
    X(transferWasCancelled, all) \
    X(transferInterrupted, all) \
    X(identityStarting, all) \
    X(deviceBlockedHere, all) \
    X(waitForReplyFirst, all) \
    X(noGroupMemberReachable, all) \
    X(nearbyLinkCannotCarry, all) \
    X(saveFolderUnavailable, all) \
    X(noCamera, all) \
    X(receiverRequiresPin, all) \
    X(receiverLockedPin, all) \
    /* The local service while it has no address */ \
    X(localServiceFailed, all) \
    X(startingLocalService, all) \
    /* The local network's warnings and the hotspot's failure */ \
    X(localNetworkAccessWarning, all) \
    X(offlinePeerDiscoveryWarning, all) \
    X(identityInUseWarning, enZh) \
    X(localOnlyHotspotStopFailed, all) \
    /* Conversation timeline and message bubbles */ \
    X(mediaUnavailable, enEsJaZh) \
    X(audioMessage, enEsJaZh) \
    X(videoMessage, enEsJaZh) \
    X(noMessagesYet, enEsJaZh) \
    X(recordDeleted, enEsJaZh) \
    X(deleteRecordMessage, enEsJaZh) \
    X(deleteRecord, enEsJaZh) \
    X(joinGame, enEsJaZh) \
    X(openGame, enEsJaZh) \
    X(gameInviteExpired, enEsJaZh) \
    X(copyMessage, enEsJaZh) \
    X(couldNotOpenLink, enEsJaZh) \
    X(invalidLink, enEsJaZh) \
    X(openLink, enEsJaZh) \
    X(editImageNote, enEsJaZh) \
    X(openImage, enEsJaZh) \
    X(play, enEsJaZh) \
    X(pause, enEsJaZh) \
    /* Image viewer, image note and annotation editor */ \
    X(nextImage, enEsJaZh) \
    X(previousImage, enEsJaZh) \
    X(annotateImage, enEsJaZh) \
    X(rotateRight, enEsJaZh) \
    X(rotateLeft, enEsJaZh) \
    X(copyImagePath, enEsJaZh) \
    X(copyImage, enEsJaZh) \
    X(imageNote, enEsJaZh) \
    X(annotationText, enEsJaZh) \
    X(textAnnotation, enEsJaZh) \
    X(lineWidthValue, enEsJaZh) \
    X(lineWidth, enEsJaZh) \
    X(ovalAnnotation, enEsJaZh) \
    X(rectangleAnnotation, enEsJaZh) \
    X(arrowAnnotation, enEsJaZh) \
    X(penAnnotation, enEsJaZh) \
    X(clearAnnotations, enEsJaZh) \
    X(undo, enEsJaZh) \
    X(resetZoom, enEsJaZh) \
    X(zoomIn, enEsJaZh) \
    X(zoomOut, enEsJaZh) \
    X(drawOnImage, enEsJaZh) \
    X(moveImage, enEsJaZh) \
    X(imageUnavailable, all) \
    /* File actions, save-as and the advanced receive dialog */ \
    X(chooseFolder, enEsJaZh) \
    X(defaultSaveLocation, enEsJaZh) \
    X(saveLocation, enEsJaZh) \
    X(folderNoLongerAvailable, enEsJaZh) \
    X(renameIncomingFileHint, enEsJaZh) \
    X(fileName, enEsJaZh) \
    X(saveAs, enEsJaZh) \
    X(couldNotSaveFile, enEsJaZh) \
    X(saved, enEsJaZh) \
    X(fileNoLongerAvailable, enEsJaZh) \
    X(couldNotOpenFolder, enEsJaZh) \
    X(couldNotOpenFile, enEsJaZh) \
    X(showInFolder, enEsJaZh) \
    X(openWithOtherApp, enEsJaZh) \
    X(openFile, enEsJaZh) \
    X(copyFilePath, enEsJaZh) \
    X(copyFile, enEsJaZh) \
    /* Composer actions and prompts of the dashboard */ \
    X(noDroppedFiles, enEsJaZh) \
    X(selectDeviceBeforeDrop, enEsJaZh) \
    X(receiverPinIncorrect, enEsJaZh) \
    X(receiverPin, enEsJaZh) \
    X(enterReceiverPin, enEsJaZh) \
    X(deleteAllChatHistoryMessage, enEsJaZh) \
    X(deleteChatHistory, enEsJaZh) \
    X(chatHistoryDeleted, enEsJaZh) \
    X(selectDeviceToSendImages, enEsJaZh) \
    X(voiceTooShort, enEsJaZh) \
    X(microphonePermissionDenied, enEsJaZh) \
    X(noMicrophone, enEsJaZh) \
    X(screenshotFailed, enEsJaZh) \
    /* Transfers, batches and received files */ \
    X(fileTransfers, enEsJaZh) \
    X(fastLanTransferMode, enEsJaZh) \
    X(secureTransferMode, enEsJaZh) \
    X(searchReceivedFiles, enEsJaZh) \
    X(receivedFiles, enEsJaZh) \
    X(noReceivedFilesMatch, enEsJaZh) \
    X(noReceivedFilesYet, enEsJaZh) \
    X(noFileTransfersYet, enEsJaZh) \
    X(selectedDevices, enEsJaZh) \
    X(folderTransfer, enEsJaZh) \
    X(lanChannel, enZh) \
    X(webChannel, enZh) \
    X(nearbyChannel, enJaZh) \
    X(cancelTransfer, all) \
    X(retryFailedTransfers, all) \
    X(retryTransfer, all) \
    X(pauseTransfer, all) \
    X(reject, enEsJaZh) \
    X(showBatchDetails, enEsJaZh) \
    X(hideBatchDetails, enEsJaZh) \
    X(queued, enEsJaZh) \
    X(resumedTransfer, all) \
    /* Opened files and sending to several devices */ \
    X(selectAtLeastTwoDevices, enEsJaZh) \
    X(selectAllDevices, enEsJaZh) \
    X(sendOpenedFilesToSelectedDevices, enEsJaZh) \
    X(noGroupsForOpenedFiles, enEsJaZh) \
    X(sendOpenedFilesToGroup, enEsJaZh) \
    X(noOnlineDevicesForOpenedFiles, enEsJaZh) \
    X(sendOpenedFilesToDevice, enEsJaZh) \
    X(createLinkForOpenedFiles, enEsJaZh) \
    X(handleOpenedFiles, enEsJaZh) \
    X(chooseFiles, enEsJaZh) \
    X(sendToMultipleDevices, enEsJaZh) \
    X(noPendingLaunchFiles, enEsJaZh) \
    X(selectGroup, enEsJaZh) \
    X(selectDevice, enEsJaZh) \
    X(selectRecipientForPendingFiles, enEsJaZh) \
    X(shareLink, enEsJaZh) \
    X(openedFilesOptions, enEsJaZh) \
    X(clear, enEsJaZh) \
    /* Share links and browser links */ \
    X(copyShareLink, enEsJaZh) \
    X(copyLinkAndPassword, enEsJaZh) \
    X(fileShareLink, enEsJaZh) \
    X(webDownloadLimitHint, enEsJaZh) \
    X(passwordLabel, enEsJaZh) \
    X(shareLinkCopied, enEsJaZh) \
    X(shareLinkAndPasswordCopied, enEsJaZh) \
    X(createShareLink, enEsJaZh) \
    X(refreshPassword, enEsJaZh) \
    X(autoGeneratedPassword, enEsJaZh) \
    X(requireDownloadPasswordHint, enEsJaZh) \
    X(requireDownloadPassword, enEsJaZh) \
    X(webEndpointLoopbackWarning, enEsJaZh) \
    X(webQrLimitHint, enEsJaZh) \
    X(copyWebLink, enEsJaZh) \
    X(webQrTitle, enEsJaZh) \
    X(webLinkCopied, enEsJaZh) \
    X(webDownloadQrTitle, enEsJaZh) \
    X(chooseImages, enEsJaZh) \
    X(webDownloadEntry, enEsJaZh) \
    /* Connection invites and manual connection */ \
    X(connectionFailed, enEsJaZh) \
    X(identityReadFailed, enEsJaZh) \
    X(endpointUnreachable, enEsJaZh) \
    X(connectionLinkExpired, enEsJaZh) \
    X(invalidEndpoint, enEsJaZh) \
    X(connect, enEsJaZh) \
    X(connectionInviteRefreshed, enEsJaZh) \
    X(refreshGroupInvite, enEsJaZh) \
    X(connectionQrHint, enEsJaZh) \
    X(copyAddress, enEsJaZh) \
    X(copyConnectionLink, enEsJaZh) \
    X(connectionLink, enEsJaZh) \
    X(connectionQrTitle, enEsJaZh) \
    X(addressCopied, enEsJaZh) \
    X(connectionLinkCopied, enEsJaZh) \
    X(manualConnection, enEsJaZh) \
    X(connecting, enEsJaZh) \
    X(scanQr, enEsJaZh) \
    X(clearAddress, enEsJaZh) \
    X(pasteAddress, enEsJaZh) \
    X(connectionCodeHint, enEsJaZh) \
    X(connectionCodeOrAddress, enEsJaZh) \
    /* Workspace: rail, sidebar, conversation headers, narrow navigation and status */ \
    X(retryNetwork, all) \
    X(nearbyDevices, all) \
    X(starting, enEsJaZh) \
    X(thisDevice, enEsJaZh) \
    X(deviceConnected, enEsJaZh) \
    X(blockDevice, enEsJaZh) \
    X(videoCall, enEsJaZh) \
    X(voiceCall, enEsJaZh) \
    X(selectOnlineDevice, enEsJaZh) \
    X(chooseRecipient, enEsJaZh) \
    X(webEntry, enEsJaZh) \
    X(showQr, enEsJaZh) \
    X(gameCenter, enEsJaZh) \
    X(devices, enEsJaZh) \
    X(dropFilesToSend, enEsJaZh) \
    X(me, enEsJaZh) \
    X(files, enEsJaZh) \
    X(conversations, enJaZh) \
    X(backToDevices, enEsJaZh) \
    X(preparingLocalAddress, enEsJaZh) \
    /* Device list, device registry and hotspot guide */ \
    X(offline, enEsJaZh) \
    X(online, enEsJaZh) \
    X(noTrustedDevices, enEsJaZh) \
    X(removeTrustedDevice, enEsJaZh) \
    X(noBlockedDevices, enEsJaZh) \
    X(unblockDevice, enEsJaZh) \
    X(blocked, enEsJaZh) \
    X(trusted, enEsJaZh) \
    X(emptyDeviceDiscoveryHint, enEsJaZh) \
    X(noOnlineDevicesYet, enEsJaZh) \
    X(hotspotLanGuideCaveat, all) \
    X(hotspotLanGuideLanIpNote, all) \
    X(hotspotLanGuideIntro, all) \
    X(hotspotLanGuideTitle, all) \
    X(nearbyDiscovery, enEsJaZh) \
    X(bluetoothDiscoverySource, enEsJaZh) \
    /* Offline peers: recovery panels and the offline peer test */ \
    X(offlinePeerProbe, enEsJaZh) \
    X(noProbeEvents, enEsJaZh) \
    X(probeLog, enEsJaZh) \
    X(noOfflinePeers, enEsJaZh) \
    X(discoveredPeers, enEsJaZh) \
    X(sendSampleFile, enEsJaZh) \
    X(sendPing, enEsJaZh) \
    X(stopProbe, enEsJaZh) \
    X(startProbe, enEsJaZh) \
    X(harmonyNext, enZh) \
    X(offlinePeerProviderChecking, enEsJaZh) \
    X(offlinePeerProviderNoProvider, enEsJaZh) \
    X(openLocationSettings, enEsJaZh) \
    X(lanRecoveryHint, all) \
    X(lanRecoverableTransfer, all) \
    /* Groups and face-to-face groups */ \
    X(groupMembers, enEsJaZh) \
    X(create, enEsJaZh) \
    X(selectAtLeastOneGroupMember, enEsJaZh) \
    X(groupName, enEsJaZh) \
    X(createGroup, enEsJaZh) \
    X(createGroupWithMembers, enEsJaZh) \
    X(faceToFaceGroupCreateDisabled, enEsJaZh) \
    X(faceToFaceGroupWaiting, enEsJaZh) \
    X(confirmGroupMembers, enEsJaZh) \
    X(faceToFaceGroupLanOnlyHint, enEsJaZh) \
    X(faceToFaceGroupHint, enEsJaZh) \
    X(faceToFaceGroupInviteTitle, enEsJaZh) \
    X(faceToFaceGroupCreatedMessage, enEsJaZh) \
    X(groupInviteRefreshed, enEsJaZh) \
    X(noGroupsYet, enEsJaZh) \
    X(faceToFaceGroup, enEsJaZh) \
    X(groups, enEsJaZh) \
    X(copyGroupInvite, enEsJaZh) \
    X(faceToFaceGroupJoinCodeHint, enEsJaZh) \
    X(faceToFaceGroupJoinCode, enEsJaZh) \
    X(temporaryHotspotPairingHint, enEsJaZh) \
    X(temporaryHotspotPairing, enEsJaZh) \
    /* Settings dialog */ \
    X(settings, all) \
    X(blockedDevices, enEsJaZh) \
    X(trustedDevices, enEsJaZh) \
    X(historyLimitHint, enEsJaZh) \
    X(historyLimit, enEsJaZh) \
    X(saveHistoryHint, enEsJaZh) \
    X(saveHistory, enEsJaZh) \
    X(privacy, enEsJaZh) \
    X(requirePinForUntrustedDevicesHint, enEsJaZh) \
    X(requirePinForUntrustedDevices, enEsJaZh) \
    X(receivePinGuessed, enEsJaZh) \
    X(clearBrowserUploadPinHint, enEsJaZh) \
    X(clearBrowserUploadPin, enEsJaZh) \
    X(browserUploadPinNotSet, enEsJaZh) \
    X(browserUploadPinSet, enEsJaZh) \
    X(browserUploadPinHint, enEsJaZh) \
    X(browserUploadPin, enEsJaZh) \
    X(acceptEveryBatch, enEsJaZh) \
    X(acceptTrustedDevices, enEsJaZh) \
    X(askEveryFile, enEsJaZh) \
    X(askOncePerBatch, enEsJaZh) \
    X(batchReceivePolicy, enEsJaZh) \
    X(nearbyProviderLimitHint, enEsJaZh) \
    X(roomServer, enEsJaZh) \
    X(secureTransferModeHint, enEsJaZh) \
    X(fastLanTransferModeHint, enEsJaZh) \
    X(defaultTransferMode, enEsJaZh) \
    X(bluetoothDiscoveryHint, enEsJaZh) \
    X(bluetoothDiscovery, enEsJaZh) \
    X(lanDiscoveryHint, enEsJaZh) \
    X(lanDiscovery, enEsJaZh) \
    X(connection, all) \
    X(languageLabel, all) \
    X(avatarImageHint, enEsJaZh) \
    X(removeAvatarImage, enEsJaZh) \
    X(chooseAvatarImage, enEsJaZh) \
    X(avatar, enJaZh) \
    X(displayName, enEsJaZh) \
    X(profile, enEsJaZh) \
    /* About section of the settings */ \
    X(about, all) \
    X(version, enEsJaZh) \
    X(platformRouteLimits, enEsJaZh) \
    X(usageNotes, enEsJaZh) \
    X(keyFeatures, enEsJaZh) \
    X(aboutDescription, enEsJaZh) \
    X(softwareIntroduction, enEsJaZh) \
    X(unknownVersion, enEsJaZh) \
    /* Call diagnostics */ \
    X(callDiagnostics, enEsJaZh) \
    X(copyCallDiagnostics, enEsJaZh) \
    X(noCallDiagnostics, enEsJaZh) \
    X(callDiagnosticsCopied, enEsJaZh) \
    /* Calls */ \
    X(lanCallFailed, enEsJaZh) \
    X(callFailed, enEsJaZh) \
    X(endCall, enEsJaZh) \
    X(fullscreenCall, enEsJaZh) \
    X(turnCameraOn, enEsJaZh) \
    X(turnCameraOff, enEsJaZh) \
    X(turnSpeakerOn, all) \
    X(turnSpeakerOff, all) \
    X(muteCall, enEsJaZh) \
    X(unmuteCall, enEsJaZh) \
    X(lanVideoCall, enEsJaZh) \
    X(screenSharingCall, enEsJaZh) \
    X(minimizeCall, enEsJaZh) \
    X(swapCallVideoWindows, enEsJaZh) \
    X(waitingForVideo, enEsJaZh) \
    X(preparingCallMedia, enEsJaZh) \
    X(rejectCall, enEsJaZh) \
    X(acceptCall, enEsJaZh) \
    X(moreCallControls, enEsJaZh) \
    X(callCameraLabel, enEsJaZh) \
    X(speakerCall, all) \
    X(moreActions, enEsJaZh) \
    X(shareScreen, enEsJaZh) \
    X(stopScreenShare, enEsJaZh) \
    X(switchCamera, enEsJaZh) \
    X(shareCallFile, enEsJaZh) \
    X(restoreCallWindow, enEsJaZh) \

// Templates of the texts with arguments: "{0}", "{1}" stand for the arguments.
// Several keys of the catalogue share one template or pick among a few.
#define VANTREL_TRANSFER_MESSAGES(X) \
    X(receiverPinHint, enEsJaZh) \
    X(selectedFilesNone, enEsJaZh) \
    X(selectedFiles, enEsJaZh) \
    X(selectedGroupMembers, enEsJaZh) \
    X(deleteConversationHistoryMessage, enEsJaZh) \
    X(offlinePeerProviderUnavailable, enEsJaZh) \
    X(offlinePeerProviderProblem, enEsJaZh) \
    X(offlinePeerProviderAvailable, enEsJaZh) \
    X(offlinePeerProviderActive, enEsJaZh) \
    X(connectionLinkCopiedUntil, enEsJaZh) \
    X(connectionInviteExpiresAt, enEsJaZh) \
    X(defaultGroupName, enEsJaZh) \
    X(inCallWith, enEsJaZh) \
    X(connectingCall, enEsJaZh) \
    X(callingDevice, enEsJaZh) \
    X(incomingCallFrom, enEsJaZh) \
    X(videoCallKind, enEsJaZh) \
    X(voiceCallKind, enEsJaZh) \
    X(groupMemberCount, enEsJaZh) \
    X(pasteLinkFor, enEsJaZh) \
    X(fromDevice, enEsJaZh) \
    X(toDevice, enEsJaZh) \
    X(gameInviteFrom, enEsJaZh) \
    X(onlineCount, enEsJaZh) \
    X(receivedFilesOne, all) \
    X(receivedFiles, all) \
    X(moreFileCount, all) \
    X(pendingLaunchFilesOne, all) \
    X(pendingLaunchFiles, all) \
    X(distributionContinuableCount, all) \
    X(distributionPausedLabel, all) \
    X(distributionQueuedLabel, all) \
    X(distributionActiveLabel, all) \
    X(distributionSucceededLabel, all) \
    X(distributionNeedsApprovalLabel, all) \
    X(distributionCancelledLabel, all) \
    X(distributionRejectedLabel, all) \
    X(distributionFailedLabel, all) \
    X(distributionBatchTitle, all) \
    X(receiveBatchTitle, all) \
    X(distributionAllCompleted, all) \
    X(distributionCompletedCount, all) \
    X(distributionTaskCount, all) \
    X(distributionDeviceCount, all) \
    X(lanResumePoint, all) \
    X(groupMembersUnreachable, all) \
    X(labelled, all)
// clang-format on

#define VANTREL_TRANSFER_KEY_ENUMERATOR(name, set) name,
// The second column of a row is pasted after LanguageSet::, so it must be spelled exactly like an
// enumerator; a typing error there does not compile.
#define VANTREL_TRANSFER_KEY_SET(name, set) LanguageSet::set,
// The # operator turns the key into a literal exactly as it is written, so delete_ keeps the
// underscore it needs because delete is a C++ keyword. Wrapping it in string_view makes the
// array's deduced element type string_view instead of a plain character pointer.
#define VANTREL_TRANSFER_KEY_NAME(name, set) std::string_view(#name),

// Sixteen bits are needed, since the list has more than 256 rows and a quint8 could not number
// them all.
enum class TextKey : quint16
{
    // Numbering starts at 0 and follows the rows: cancel is 0, close is 1 and peerUnreachable is
    // 30. Inserting or moving a row renumbers the keys after it. The tables follow by themselves
    // because they name keys, but a number stored outside the program would not.
    VANTREL_TRANSFER_PLAIN_TEXTS(VANTREL_TRANSFER_KEY_ENUMERATOR)
};
// A separate scoped enum, so the same name can be used in both lists. receivedFiles is one such
// name: as a TextKey it is limited to enEsJaZh, as a MessageKey it is marked all. Entry is typed
// by key, so the two cannot be mixed up in a table.
enum class MessageKey : quint16
{
    // The first 24 rows are enEsJaZh and the rest are marked all, so receivedFilesOne is number 24
    // and labelled, the last, is 46. A Korean or Russian table therefore has empty slots from 0 to
    // 23.
    VANTREL_TRANSFER_MESSAGES(VANTREL_TRANSFER_KEY_ENUMERATOR)
};

// Element type and size are deduced from the expanded rows, so the array cannot fall out of step
// with TextKey: element n is the set of the key numbered n. indexBySet depends on this when it
// looks up a set by key number.
inline constexpr std::array kTextKeySets = {VANTREL_TRANSFER_PLAIN_TEXTS(VANTREL_TRANSFER_KEY_SET)};
// Built from the same rows as MessageKey, so index 24 holds the set of receivedFilesOne, which is
// all.
inline constexpr std::array kMessageKeySets = {VANTREL_TRANSFER_MESSAGES(VANTREL_TRANSFER_KEY_SET)};
// Sizes the texts array of each LanguageTable, so adding a row to the macro list enlarges every
// language's table without further edits.
inline constexpr std::size_t kTextKeyCount = kTextKeySets.size();
// Currently 47, one more than the number of the last key, labelled.
inline constexpr std::size_t kMessageKeyCount = kMessageKeySets.size();

// Key names as the accessors spell them, for diagnostics and tests.
inline constexpr std::array kTextKeyNames = {
    VANTREL_TRANSFER_PLAIN_TEXTS(VANTREL_TRANSFER_KEY_NAME)};
// Expanded before the helper macros are undefined below; a further array made from the lists has
// to stand above those lines as well. The index is the key's number, so a key can be cast to it to
// find its name.
inline constexpr std::array kMessageKeyNames = {
    VANTREL_TRANSFER_MESSAGES(VANTREL_TRANSFER_KEY_NAME)};

#undef VANTREL_TRANSFER_KEY_ENUMERATOR
#undef VANTREL_TRANSFER_KEY_SET
#undef VANTREL_TRANSFER_KEY_NAME

// The lists of texts: each has the same number of items in every language.
enum class ListKey : quint8
{
    // Number 0, and so the first entry of kListKeySets. The items themselves are in the ListTexts
    // member of the same name, which has room for four.
    keyFeatureItems,
    // Three items in ListTexts. The size is part of the array type, so changing it affects each
    // language that supplies the list.
    usageNoteItems,
    // Five items in ListTexts, with the same language set as the two lists before it.
    platformRouteLimitItems,
    // The one list marked all, so each of the seven languages supplies its four steps.
    hotspotLanGuideSteps
};
// Written by hand and not derived from the enum. A new list needs an enumerator, a higher count, a
// set in kListKeySets, a member in ListTexts and a checkList call in listTable. Without that last
// call its items would go into the tables unchecked.
inline constexpr std::size_t kListKeyCount = 4;
// Sets stand in the order of ListKey, because checkList indexes by key number. For Korean, index 0
// gives enEsJaZh, so keyFeatureItems must be empty, and index 3 gives all, so the hotspot steps
// must be filled. If the count is raised without a set here, the extra element becomes 0, which is
// all.
inline constexpr std::array<LanguageSet, kListKeyCount> kListKeySets = {
    LanguageSet::enEsJaZh, LanguageSet::enEsJaZh, LanguageSet::enEsJaZh, LanguageSet::all};

// The call failures the catalogue translates: exact controller sentences first,
// then the classes recognised by keywords.
enum class CallErrorKey : quint8
{
    // Number 0. The values are slots in LanguageTable::callErrors, and no language set belongs to
    // them: each language chooses which failures it translates.
    deviceBusy,
    callDeclined,
    callTimedOut,
    connectTimedOut,
    // The first key without a Korean or Russian text; in those tables the slots from 4 to 14 are
    // empty.
    callEnded,
    // Independent of TextKey::callFailed, which is a plain text with a language set of its own.
    callFailed,
    anotherCallInProgress,
    lanDeviceRequired,
    deviceUnreachable,
    identityNotReady,
    mediaNotReady,
    // The first of the four classes, number 11. Keys for exact sentences belong above this point
    // to keep the grouping described above.
    permissionClass,
    mediaDevicesClass,
    realtimeConnectionClass,
    networkClass,
};
// Must stay one above the last enumerator, networkClass, which is 14. If a key is added and this
// is not raised, a table giving a text for it would index past the array, which is an error in a
// constant expression and stops the build.
inline constexpr std::size_t kCallErrorKeyCount = 15;

} // namespace vantrel::transfer_texts
