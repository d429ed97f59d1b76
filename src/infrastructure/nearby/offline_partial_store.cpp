/*
 * Maps a task id to its files under the receive folder and reads, writes and deletes them there.
 * The per-task methods build their paths through path(), so a writer and a reader given the same
 * id meet at the same file. Nothing is cached: paths follow the current receive folder on each
 * call, and changing it moves no existing files. Reads turn failure into an empty result, while
 * writes and deletes throw.
 */
#include "infrastructure/nearby/offline_partial_store.h"

#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Longer encoded ids are cut and tagged with a digest of the whole id, so
// that file names stay within the limits of common file systems.
constexpr qsizetype maxSafeIdLength = 120;

// Record needs a static fromJson. A file that cannot be opened, text that does not parse and a
// value of the wrong type give the same empty result, so callers cannot tell a damaged record from
// an absent one.
template<typename Record> std::optional<Record> readRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return Record::fromJson(parseJson(file.readAll()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void removeFile(const QString &path)
{
    QFile file(path);
    // A file that is already gone counts as deleted, so repeating a delete does not throw.
    if (file.exists() && !file.remove())
        throw FileSystemError(u"Could not delete the file."_s, path);
}

} // namespace

OfflinePartialStore::OfflinePartialStore(QString receiveFolder)
    : _receiveFolder(std::move(receiveFolder))
{
}

QString OfflinePartialStore::partialsFolder() const
{
    return QDir(_receiveFolder).filePath(QString::fromUtf16(folderName));
}

QString OfflinePartialStore::safeTaskId(const QString &taskId)
{
    if (taskId.isEmpty())
        return u"unknown"_s;
    QString safe;
    const QByteArray utf8 = taskId.toUtf8();
    for (const char byte : utf8) {
        // char may be signed; without the cast a byte such as 0xC3 could turn negative and not
        // give two hex digits.
        const auto c = uchar(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '.' || c == '-') {
            safe.append(QChar(char16_t(c)));
        } else {
            // The id "a/b" gives "a%2Fb". The percent sign is itself escaped as "%25", so an id
            // that already reads "a%2Fb" gives "a%252Fb" instead.
            safe.append(u'%');
            safe.append(QString::number(c, 16).toUpper().rightJustified(2, u'0'));
        }
    }
    // A task id never names another id's receipt ("<id>.done", "<id>.cancelled").
    safe = file_names::recordFileStem(safe, {u".done"_s, u".cancelled"_s});
    if (safe.size() > maxSafeIdLength) {
        // The digest covers the unescaped id, not the cut text, so long ids that share their first
        // 80 characters still get different names. The result has 80 + 1 + 32 = 113 characters
        // before an ending is added.
        const QByteArray digest =
            QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex();
        safe = safe.left(80) + u'~' + QString::fromLatin1(digest.left(32));
    }
    return safe;
}

QString OfflinePartialStore::path(const QString &taskId, const QString &ending) const
{
    return QDir(partialsFolder()).filePath(safeTaskId(taskId) + ending);
}

QString OfflinePartialStore::partialFile(const QString &taskId) const
{
    return path(taskId, u".part"_s);
}

QString OfflinePartialStore::partialRecordFile(const QString &taskId) const
{
    return path(taskId, u".json"_s);
}

QString OfflinePartialStore::cancelledReceiptFile(const QString &taskId) const
{
    return path(taskId, u".cancelled.json"_s);
}

QString OfflinePartialStore::completedReceiptFile(const QString &taskId) const
{
    return path(taskId, u".done.json"_s);
}

qint64 OfflinePartialStore::partialReceivedBytes(const QString &taskId) const
{
    const QFileInfo info(partialFile(taskId));
    return info.isFile() ? info.size() : 0;
}

std::optional<OfflinePartialRecord>
OfflinePartialStore::readPartialRecord(const QString &taskId) const
{
    return readRecord<OfflinePartialRecord>(partialRecordFile(taskId));
}

std::optional<OfflineCancelledReceipt>
OfflinePartialStore::readCancelledReceipt(const QString &taskId) const
{
    return readRecord<OfflineCancelledReceipt>(cancelledReceiptFile(taskId));
}

std::optional<OfflineCompletedReceipt>
OfflinePartialStore::readCompletedReceipt(const QString &taskId) const
{
    return readRecord<OfflineCompletedReceipt>(completedReceiptFile(taskId));
}

void OfflinePartialStore::writePartialRecord(const OfflinePartialRecord &record) const
{
    writeFileAtomically(partialRecordFile(record.taskId), compactJson(record.toJson()));
}

void OfflinePartialStore::writeCancelledReceipt(const OfflineCancelledReceipt &receipt) const
{
    writeFileAtomically(cancelledReceiptFile(receipt.taskId), compactJson(receipt.toJson()));
}

void OfflinePartialStore::writeCompletedReceipt(const OfflineCompletedReceipt &receipt) const
{
    writeFileAtomically(completedReceiptFile(receipt.taskId), compactJson(receipt.toJson()));
}

void OfflinePartialStore::deletePartialRecord(const QString &taskId) const
{
    removeFile(partialRecordFile(taskId));
}

void OfflinePartialStore::deleteCancelledReceipt(const QString &taskId) const
{
    removeFile(cancelledReceiptFile(taskId));
}

void OfflinePartialStore::deletePartialFile(const QString &taskId) const
{
    removeFile(partialFile(taskId));
}

bool OfflinePartialStore::isReceiveFolderDestination(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QFileInfo destination(path);
    if (destination.isSymLink() || destination.isDir())
        return false;
    // The parent is resolved instead of the destination, because the file need not exist yet and a
    // missing path has an empty canonical form. That is also why an empty folder is refused: two
    // missing folders would compare equal.
    const QString folder = QFileInfo(_receiveFolder).canonicalFilePath();
    const QString parent = QFileInfo(destination.absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && parent == folder;
}

} // namespace vantrel
