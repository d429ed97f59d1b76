// The files the receiving side of the nearby link keeps per task id in the
// folder ".vantrel-offline-partials" of the receive folder: the partial file
// (the bytes so far; its length is the received count), the partial record,
// and the cancelled and completed receipts. Records are compact JSON, each
// written by replacing the whole file atomically.
#pragma once

#include "infrastructure/nearby/offline_cancelled_receipt.h"
#include "infrastructure/nearby/offline_completed_receipt.h"
#include "infrastructure/nearby/offline_partial_record.h"

#include <QString>
#include <optional>

namespace vantrel {

class OfflinePartialStore
{
public:
    static constexpr char16_t folderName[] = u".vantrel-offline-partials";

    explicit OfflinePartialStore(QString receiveFolder);

    const QString &receiveFolder() const { return _receiveFolder; }
    void setReceiveFolder(QString receiveFolder) { _receiveFolder = std::move(receiveFolder); }
    QString partialsFolder() const;

    // A file-name-safe form of a task id that keeps distinct ids apart:
    // letters, digits, "_", "." and "-" stay, every other byte of the UTF-8
    // form is written as "%XX"; the empty id is "unknown".
    static QString safeTaskId(const QString &taskId);

    QString partialFile(const QString &taskId) const;
    QString partialRecordFile(const QString &taskId) const;
    QString cancelledReceiptFile(const QString &taskId) const;
    QString completedReceiptFile(const QString &taskId) const;

    // The partial file's length, or 0 when there is none.
    qint64 partialReceivedBytes(const QString &taskId) const;

    // Nothing when the file is missing, unreadable or not a well-typed record.
    std::optional<OfflinePartialRecord> readPartialRecord(const QString &taskId) const;
    std::optional<OfflineCancelledReceipt> readCancelledReceipt(const QString &taskId) const;
    std::optional<OfflineCompletedReceipt> readCompletedReceipt(const QString &taskId) const;

    // Throw FileSystemError.
    void writePartialRecord(const OfflinePartialRecord &record) const;
    void writeCancelledReceipt(const OfflineCancelledReceipt &receipt) const;
    void writeCompletedReceipt(const OfflineCompletedReceipt &receipt) const;
    void deletePartialRecord(const QString &taskId) const;
    void deleteCancelledReceipt(const QString &taskId) const;
    void deletePartialFile(const QString &taskId) const;

    // Whether a destination read from a record lies directly in the receive
    // folder (canonical paths, not through a link), so that a forged record
    // cannot steer received bytes elsewhere.
    bool isReceiveFolderDestination(const QString &path) const;

private:
    QString path(const QString &taskId, const QString &ending) const;

    QString _receiveFolder;
};

} // namespace vantrel
