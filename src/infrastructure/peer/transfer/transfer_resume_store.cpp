/*
 * Keeps what a receiver needs to continue or answer for uploads after a restart, as small JSON
 * files named after the task id. Saving builds a JSON object and replaces the file; restoring
 * reads it back, checks that it belongs to the asked id, and deletes it if anything throws. Paths
 * pass through recordFile and encodedTaskId, so saving, restoring and removing agree on the name.
 * Accepted records get a further check, isInside, because their destination is where data will be
 * written. The store holds no records in memory; its own shared state is two process-wide write
 * counters.
 */
#include "infrastructure/peer/transfer/transfer_resume_store.h"

#include "domain/core/record_json.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <atomic>

namespace vantrel {

namespace {

const QString completedEnding = QStringLiteral(".done");
const QString cancelledEnding = QStringLiteral(".cancelled");
// Shared by every store in the process, hence atomic. They count finished writes only, since a
// save that throws never reaches its increment.
std::atomic<quint64> recordWrites{0};
std::atomic<quint64> receiptWrites{0};

// The longest name a file system commonly takes.
constexpr qsizetype maxFileNameLength = 255;

// Turns any task id into one file name part. A slash is encoded, so a/b becomes a%2Fb and cannot
// name a subfolder. The encoded text is plain ASCII, so fromLatin1 loses nothing.
QString encodedTaskId(const QString &taskId)
{
    // URI component encoding: letters, digits and - _ . ! ~ * ' ( ) stay.
    const QString encoded =
        QString::fromLatin1(QUrl::toPercentEncoding(taskId, QByteArrayLiteral("!*'()")));
    // Both endings are passed along because an id may itself end in one: the accepted file of id
    // x.done would otherwise be x.done.json, the completed file of id x.
    return file_names::recordFileStem(encoded, {completedEnding, cancelledEnding});
}

// Keeps two cases apart: a missing file gives nullopt and is normal, while a file that is not a
// JSON object throws, which makes the callers delete it.
std::optional<Json> readRecord(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const Json json = parseJson(readWholeFile(path));
    requireObject(json, "record");
    return json;
}

// An integer, or a text holding one.
qint64 readLenientInt(const Json &object, std::string_view key)
{
    if (const auto value = lenientInteger(findKey(object, key)))
        return *value;
    // The key is a string_view, which need not end in a zero, so its size is passed too.
    throw FormatError(QStringLiteral("Record key ") + QString::fromUtf8(key.data(), key.size()) +
                      QStringLiteral(" is not an integer."));
}

// Logs a fingerprint instead of the path, which contains the task id. The result of the removal is
// ignored: a file that stays is simply read and dropped again next time.
void dropRecord(const QString &path, const std::exception &error)
{
    qCWarning(lcVantrel).noquote() << "dropping unreadable transfer record"
                                   << diagnosticFingerprint(path) << "error=" << errorText(error);
    QFile::remove(path);
}

// Qt returns an empty text for a path that does not exist, and isInside relies on that to refuse
// it.
QString canonicalOrEmpty(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

TransferResumeStore::TransferResumeStore(std::function<QString()> receiveDirectory)
    : _receiveDirectory(std::move(receiveDirectory))
{
}

// Only builds the path and creates nothing.
QString TransferResumeStore::directory() const
{
    return QDir::toNativeSeparators(QDir(_receiveDirectory()).filePath(folderName()));
}

QString TransferResumeStore::recordFile(const QString &taskId, const QString &kindEnding) const
{
    return QDir::toNativeSeparators(
        QDir(directory()).filePath(encodedTaskId(taskId) + kindEnding + QStringLiteral(".json")));
}

// Measures with the longest ending, so the shorter names fit as well. ".cancelled" takes 10
// characters and ".json" 5, which leaves at most 240 for the stem.
bool TransferResumeStore::canKeepRecordsOf(const QString &taskId)
{
    return encodedTaskId(taskId).size() + cancelledEnding.size() + 5 <= maxFileNameLength;
}

QString TransferResumeStore::acceptedRecordFile(const QString &taskId) const
{
    return recordFile(taskId, QString());
}

QString TransferResumeStore::completedRecordFile(const QString &taskId) const
{
    return recordFile(taskId, completedEnding);
}

QString TransferResumeStore::cancelledRecordFile(const QString &taskId) const
{
    return recordFile(taskId, cancelledEnding);
}

// A missing group or checksum is stored as null, while a missing save directory leaves its key
// out; restoreAccepted reads these as optional. The id inside "task" is what later proves that the
// file belongs to its name.
void TransferResumeStore::saveAccepted(const AcceptedUpload &upload) const
{
    Json record{{"task", upload.task.toJson()},
                {"destination", upload.destination},
                {"messageKind", toWire(upload.messageKind)},
                {"imageNote", upload.imageNote},
                {"group", upload.group ? upload.group->toJson() : Json(nullptr)},
                {"senderPublicKey", upload.senderPublicKey},
                {"checksum", upload.checksum ? Json(*upload.checksum) : Json(nullptr)},
                {"encrypted", upload.encrypted},
                {"offerFileName", upload.offerFileName}};
    if (upload.saveDirectory)
        record["saveDirectory"] = *upload.saveDirectory;
    replaceFileSoonSynced(acceptedRecordFile(upload.task.id), compactJson(record));
    ++recordWrites;
}

// The completedAt time is for the file alone; restoreCompleted does not read it back.
void TransferResumeStore::saveCompleted(const CompletedUploadReceipt &receipt) const
{
    const Json record{{"taskId", receipt.taskId},
                      {"destination", receipt.destination},
                      {"totalBytes", receipt.totalBytes},
                      {"completedAt", formatIso8601(QDateTime::currentDateTimeUtc())}};
    replaceFileSoonSynced(completedRecordFile(receipt.taskId), compactJson(record));
    ++receiptWrites;
}

void TransferResumeStore::saveCancelled(const CancelledUploadReceipt &receipt) const
{
    const Json record{{"taskId", receipt.taskId},
                      {"receivedBytes", receipt.receivedBytes},
                      {"totalBytes", receipt.totalBytes},
                      {"cancelledAt", formatIso8601(QDateTime::currentDateTimeUtc())}};
    replaceFileSoonSynced(cancelledRecordFile(receipt.taskId), compactJson(record));
    ++receiptWrites;
}

// The two counters are loaded one after the other, so a save running meanwhile may show in one and
// not in the other.
TransferResumeStore::WriteCounts TransferResumeStore::writesSoFar()
{
    return {recordWrites.load(), receiptWrites.load()};
}

// Compares canonical paths, and works for a target that does not exist yet. With folder /r and
// path /r/a/b.txt where a is missing, existing climbs to /r, rest becomes a, b.txt, and the answer
// is true. The folder itself does not count as inside.
bool TransferResumeStore::isInside(const QString &path, const QString &folder)
{
    const QString root = canonicalOrEmpty(folder);
    if (root.isEmpty())
        return false;
    const QFileInfo target(path);
    // A target that is itself a link is refused, because writing to it would land wherever the
    // link points.
    if (!target.isAbsolute() || target.isSymLink())
        return false;
    // The file itself may not exist yet: resolve the nearest existing folder
    // above it and make sure the rest holds no step upwards.
    QString existing = target.absolutePath();
    QStringList rest{target.fileName()};
    while (!QFileInfo::exists(existing)) {
        const QFileInfo step(existing);
        rest.prepend(step.fileName());
        const QString parent = step.absolutePath();
        // At the top of the file system the parent is the path itself; without this exit the loop
        // would never end.
        if (parent == existing)
            return false;
        existing = parent;
    }
    // These parts do not exist, so canonicalFilePath cannot resolve them and they must be plain
    // names. A path ending in a slash has an empty file name and fails here.
    for (const QString &part : rest) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    const QString resolved = canonicalOrEmpty(existing);
    // The slash after root matters: without it /recv-old would pass as lying inside /recv.
    return !resolved.isEmpty() && (resolved == root || resolved.startsWith(root + u'/')) &&
           QDir::cleanPath(resolved + u'/' + rest.join(u'/')) != root;
}

std::optional<AcceptedUpload> TransferResumeStore::restoreAccepted(const QString &taskId) const
{
    const QString path = acceptedRecordFile(taskId);
    try {
        const auto record = readRecord(path);
        if (!record)
            return std::nullopt;
        AcceptedUpload upload;
        upload.task = FileTransferTask::fromJson(readObject(*record, "task"));
        // Checked before the rest is used, so a file copied or renamed to another id's name is not
        // taken for that id's upload.
        if (upload.task.id != taskId)
            throw FormatError(QStringLiteral("task_id_mismatch"));
        upload.destination = readString(*record, "destination");
        upload.saveDirectory = readOptionalString(*record, "saveDirectory");
        const bool contained =
            isInside(upload.destination, _receiveDirectory()) ||
            (upload.saveDirectory && isInside(upload.destination, *upload.saveDirectory));
        if (!contained)
            throw FormatError(QStringLiteral("destination_outside_receive_folder"));
        // The kind comes from the record, else from the task, else it is "text".
        const auto kindText = readOptionalString(*record, "messageKind");
        upload.messageKind = messageKindFromWire(kindText ? *kindText
                                                          : (upload.task.messageKind
                                                                 ? toWire(*upload.task.messageKind)
                                                                 : QStringLiteral("text")));
        if (const Json *group = readOptionalObject(*record, "group"))
            upload.group = GroupConversation::fromJson(*group);
        // Whatever status and error were saved, the restored task is running again and points at
        // the destination just checked.
        upload.task = upload.task.copyWith({.localPath = upload.destination,
                                            .status = FileTransferStatus::transferring,
                                            .clearError = true});
        upload.imageNote = readOptionalString(*record, "imageNote").value_or(QString());
        upload.senderPublicKey = readOptionalString(*record, "senderPublicKey").value_or(QString());
        upload.checksum = readOptionalString(*record, "checksum");
        // Brings the checksum to one letter case, so a record holding AB12 yields ab12.
        if (upload.checksum)
            upload.checksum = upload.checksum->toLower();
        upload.encrypted = readOptionalBool(*record, "encrypted").value_or(false);
        // Falls back to the task's file name, so this must come after the task has been read.
        upload.offerFileName =
            readOptionalString(*record, "offerFileName").value_or(upload.task.fileName);
        return upload;
    } catch (const std::exception &error) {
        dropRecord(path, error);
        return std::nullopt;
    }
}

std::optional<CompletedUploadReceipt>
TransferResumeStore::restoreCompleted(const QString &taskId) const
{
    const QString path = completedRecordFile(taskId);
    try {
        const auto record = readRecord(path);
        if (!record)
            return std::nullopt;
        // The id inside must match the one asked for; a mismatch is handled like an unreadable
        // file and deletes it.
        if (readString(*record, "taskId") != taskId)
            throw FormatError(QStringLiteral("task_id_mismatch"));
        return CompletedUploadReceipt{taskId, readString(*record, "destination"),
                                      readLenientInt(*record, "totalBytes")};
    } catch (const std::exception &error) {
        dropRecord(path, error);
        return std::nullopt;
    }
}

std::optional<CancelledUploadReceipt>
TransferResumeStore::restoreCancelled(const QString &taskId) const
{
    const QString path = cancelledRecordFile(taskId);
    try {
        const auto record = readRecord(path);
        if (!record)
            return std::nullopt;
        if (readString(*record, "taskId") != taskId)
            throw FormatError(QStringLiteral("task_id_mismatch"));
        return CancelledUploadReceipt{taskId, readLenientInt(*record, "receivedBytes"),
                                      readLenientInt(*record, "totalBytes")};
    } catch (const std::exception &error) {
        dropRecord(path, error);
        return std::nullopt;
    }
}

// Goes by the file's modification time, not by a time inside the record. A missing folder gives an
// empty list.
QList<TransferResumeStore::AcceptedRecord>
TransferResumeStore::acceptedRecordsWrittenBefore(const QDateTime &cutoff) const
{
    QList<AcceptedRecord> records;
    const QString json = QStringLiteral(".json");
    // Hidden files are included because the encoding keeps a leading dot in an id, and Unix hides
    // such names.
    const auto files =
        QDir(directory()).entryInfoList({u'*' + json}, QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        // Receipts share the folder and the ".json" ending, so they must be skipped here; they
        // have no "task" object and would be deleted below as unreadable.
        if (file.lastModified() >= cutoff ||
            name.endsWith(completedEnding + json, Qt::CaseInsensitive) ||
            name.endsWith(cancelledEnding + json, Qt::CaseInsensitive))
            continue;
        try {
            const Json record = parseJson(readWholeFile(file.filePath()));
            requireObject(record, "record");
            const QString taskId = readString(readObject(record, "task"), "id");
            // Works backwards from the id in the record to its file name. If that is not this
            // file, removeAccepted with this id would delete another file, so the record is
            // dropped.
            if (QFileInfo(acceptedRecordFile(taskId)).absoluteFilePath() != file.absoluteFilePath())
                throw FormatError(QStringLiteral("task_id_mismatch"));
            records.append({taskId, readString(record, "destination")});
        } catch (const std::exception &error) {
            dropRecord(file.filePath(), error);
        }
    }
    return records;
}

// Removing a record that is not there does nothing, so callers need not check first.
void TransferResumeStore::removeAccepted(const QString &taskId) const
{
    QFile::remove(acceptedRecordFile(taskId));
}

void TransferResumeStore::removeCompleted(const QString &taskId) const
{
    QFile::remove(completedRecordFile(taskId));
}

void TransferResumeStore::removeCancelled(const QString &taskId) const
{
    QFile::remove(cancelledRecordFile(taskId));
}

} // namespace vantrel
