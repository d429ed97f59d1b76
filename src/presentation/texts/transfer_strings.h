// The words of the chat, transfer, device and call screens in one interface
// language. A catalogue holds nothing but its language: plain keys return
// static texts without allocating, messages build their result from a
// template of the language and their arguments. A key that a language does
// not translate shows its English text.
#pragma once

#include "domain/calls/lan_call_signal.h"
#include "presentation/texts/transfer_language.h"
#include "presentation/texts/transfer_text_keys.h"

#include <QString>
#include <QStringList>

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

    // The text to show for a call failure the controller reported in English:
    // its known sentences and a few recognised kinds of failure are translated,
    // anything else is shown as it came.
    QString callErrorMessage(const QString &message) const;
    // The text to show for a failure: a request the other device answered
    // with an error status ("... failed with HTTP 400: {...}") is told in
    // words, never with the reply it sent; anything else is shown as it came.
    QString failureText(const QString &text) const;

private:
    QString message(transfer_texts::MessageKey key, std::initializer_list<QStringView> args) const;
    QString countMessage(transfer_texts::MessageKey key, qint64 count) const;
    QString countLabel(transfer_texts::MessageKey label, qint64 count) const;
    QString callKindLabel(LanCallKind kind) const;
    QStringList list(transfer_texts::ListKey key) const;

    TransferLanguage _language;
};

} // namespace vantrel
