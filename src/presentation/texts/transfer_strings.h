// The words of the chat, transfer, device and call screens in one interface
// language. A catalogue holds nothing but its language: plain keys return
// static texts without allocating, messages build their result from a
// template of the language and their arguments. A key that a language does
// not translate shows its English text.
#pragma once

#include "domain/calls/lan_call_signal.h"
#include "domain/core/local_network_warning.h"
#include "presentation/texts/transfer_language.h"
#include "presentation/texts/transfer_text_keys.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace vantrel {

class TransferStrings
{
public:
    explicit TransferStrings(TransferLanguage language) : _language(language) {}

    TransferLanguage language() const { return _language; }

    // Plain keys, one accessor each, named after the key (`delete` is `delete_`).
#define VANTREL_DECLARE_TRANSFER_TEXT(name, set) QString name() const;
    VANTREL_TRANSFER_PLAIN_TEXTS(VANTREL_DECLARE_TRANSFER_TEXT)
#undef VANTREL_DECLARE_TRANSFER_TEXT

    // Any plain key by its index in the catalogue.
    QString plainText(transfer_texts::TextKey key) const;

    // Lists of texts, the same length in every language.
    QStringList keyFeatureItems() const;
    QStringList usageNoteItems() const;
    QStringList platformRouteLimitItems() const;
    QStringList hotspotLanGuideSteps() const;

    // Messages. Counts are written in plain decimal digits; every other
    // argument is inserted unchanged. `kind` picks the call-kind label
    // ("video call" or "voice call").
    QString receiverPinHint(const QString &name) const;
    QString selectedFiles(qint64 count) const;
    // The count line of files about to be sent: selectedFiles, except that
    // one file reads as the catalogue's singular of pendingLaunchFiles.
    QString filesToSendCount(qint64 count) const;
    QString selectedGroupMembers(qint64 count) const;
    QString deleteConversationHistoryMessage(const QString &name) const;
    QString offlinePeerProviderUnavailable(const QString &provider) const;
    QString offlinePeerProviderProblem(const QString &provider, const QString &reason) const;
    QString offlinePeerProviderAvailable(const QString &provider) const;
    QString offlinePeerProviderActive(const QString &provider) const;
    QString connectionLinkCopiedUntil(const QString &time) const;
    QString connectionInviteExpiresAt(const QString &time) const;
    QString defaultGroupName(qint64 number) const;
    QString inCallWith(const QString &name, LanCallKind kind) const;
    QString connectingCall(const QString &name) const;
    QString callingDevice(const QString &name, LanCallKind kind) const;
    QString incomingCallFrom(const QString &name, LanCallKind kind) const;
    QString receivedFilesCount(qint64 count) const;
    QString groupMemberCount(qint64 count) const;
    QString moreFileCount(qint64 count) const;
    QString pendingLaunchFiles(qint64 count) const;
    QString distributionContinuableCount(qint64 count) const;
    QString distributionPausedCount(qint64 count) const;
    QString distributionQueuedCount(qint64 count) const;
    QString distributionActiveCount(qint64 count) const;
    QString distributionSucceededCount(qint64 count) const;
    QString distributionNeedsApprovalCount(qint64 count) const;
    QString distributionCancelledCount(qint64 count) const;
    QString distributionRejectedCount(qint64 count) const;
    QString distributionFailedCount(qint64 count) const;
    QString distributionBatchTitle(const QString &name) const;
    QString receiveBatchTitle(const QString &name) const;
    // The non-zero counts in this order, joined by " · "; empty when all are 0.
    QString distributionOutcomeSummary(qint64 succeeded, qint64 failed, qint64 rejected,
                                       qint64 cancelled) const;
    QString distributionAllCompleted(qint64 count) const;
    QString distributionCompletedCount(qint64 done, qint64 total) const;
    QString distributionTaskCount(qint64 count) const;
    QString distributionDeviceCount(qint64 count) const;
    QString pasteLinkFor(const QString &name) const;
    QString fromDevice(const QString &name) const;
    QString toDevice(const QString &name) const;
    QString gameInviteFrom(const QString &name) const;
    QString onlineCount(qint64 count) const;
    QString lanResumePoint(const QString &size) const;
    QString groupMembersUnreachable(const QString &names) const;
    // A label and its value, or a failure and its reason, joined as the
    // language joins them ("Password: 1234", "密码：1234").
    QString labelled(const QString &label, const QString &value) const;
    // What the person reads of a warning of the network layer.
    QString localNetworkWarning(LocalNetworkWarningKind kind) const;

    // What a screen shows for a failure the system reported in its own
    // English sentence, always in words of this catalogue: a known sentence
    // or cause in its own text, a request the other device answered with an
    // error status by that status (never the reply it sent), a connection
    // that failed or timed out as a device that could not be reached, and a
    // text of this catalogue (in any language) in this language. Anything
    // else is told with the nearest general text; no sentence, exception
    // prefix or reply reaches the screen. A blank text stays blank.
    //
    // A failure of an action the person started (general: it did not work).
    QString failureText(const QString &text) const;
    QString failureText(const std::exception &failure) const;
    // A transfer's error message (general: the transfer failed).
    QString transferFailureText(const QString &text) const;
    // A call failure the controller reported: its known sentences and a few
    // recognised kinds of failure have their own texts (English shows the
    // controller's sentences as they are), the rest as above (general: the
    // call failed).
    QString callErrorMessage(const QString &message) const;

private:
    // The catalogue's words for a failure it knows, none for the rest.
    std::optional<QString> knownFailureText(const QString &text) const;

    QString message(transfer_texts::MessageKey key, std::initializer_list<QStringView> args) const;
    QString countMessage(transfer_texts::MessageKey key, qint64 count) const;
    QString countLabel(transfer_texts::MessageKey label, qint64 count) const;
    QString callKindLabel(LanCallKind kind) const;
    QStringList list(transfer_texts::ListKey key) const;

    TransferLanguage _language;
};

} // namespace vantrel
