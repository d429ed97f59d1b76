// The record files of accepted, completed and cancelled uploads in the
// ".vantrel-resume" folder of the receive folder, one compact JSON document
// per task id and kind, replaced atomically and forced to disk just after,
// never waited for. A record that cannot be read or does not belong to its
// task id is deleted and counts as absent.
#pragma once

#include "infrastructure/peer/transfer/accepted_upload.h"
#include "infrastructure/peer/transfer/transfer_upload_receipts.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vantrel {

class TransferResumeStore
{
public:
    static QString folderName() { return QStringLiteral(".vantrel-resume"); }

    // The receive folder is read at every use: records follow the setting.
    explicit TransferResumeStore(std::function<QString()> receiveDirectory);

    QString directory() const;
    // Whether every record file of the task id fits a file name; the files of
    // different ids and kinds never share a name.
    static bool canKeepRecordsOf(const QString &taskId);
    QString acceptedRecordFile(const QString &taskId) const;
    QString completedRecordFile(const QString &taskId) const;
    QString cancelledRecordFile(const QString &taskId) const;

    // Throw FileSystemError when the folder or the file cannot be written.
    void saveAccepted(const AcceptedUpload &upload) const;
    void saveCompleted(const CompletedUploadReceipt &receipt) const;
    void saveCancelled(const CancelledUploadReceipt &receipt) const;

    // A restored upload's destination must lie inside the receive folder or
    // the folder the user chose for it; anything else is a forged record.
    std::optional<AcceptedUpload> restoreAccepted(const QString &taskId) const;
    std::optional<CompletedUploadReceipt> restoreCompleted(const QString &taskId) const;
    std::optional<CancelledUploadReceipt> restoreCancelled(const QString &taskId) const;

    // The accepted records last written before `cutoff`, with the
    // destination each names; unreadable ones among them are deleted.
    struct AcceptedRecord
    {
        QString taskId;
        QString destination;
    };
    QList<AcceptedRecord> acceptedRecordsWrittenBefore(const QDateTime &cutoff) const;

    void removeAccepted(const QString &taskId) const;
    void removeCompleted(const QString &taskId) const;
    void removeCancelled(const QString &taskId) const;

    // Record files written by every store of this process so far: accepted
    // upload records, and completion or cancellation receipts.
    struct WriteCounts
    {
        quint64 records = 0;
        quint64 receipts = 0;
    };
    static WriteCounts writesSoFar();

    // Whether `path` lies inside `folder` once links are resolved.
    static bool isInside(const QString &path, const QString &folder);

private:
    QString recordFile(const QString &taskId, const QString &kindEnding) const;

    std::function<QString()> _receiveDirectory;
};

} // namespace vantrel
