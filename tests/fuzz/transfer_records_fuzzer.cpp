// libFuzzer harness for the record files kept in the receive folder: the
// resume records and receipts of HTTP uploads (".vantrel-resume") and the
// partial records and receipts of offline transfers
// (".vantrel-offline-partials"), all for the task id "task-1". The input is
// written as each of those files ("$RECEIVE" in it stands for the receive
// folder, so that seeds can name destinations inside it) and read back: it
// must be restored or dropped, never crash; a restored upload's destination
// must lie inside the receive folder; an offline record that was read must
// write a file that reads back the same.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "fuzz_support.h"
#include "infrastructure/nearby/offline_partial_store.h"
#include "infrastructure/peer/transfer/transfer_resume_store.h"
#include "platform/file_system.h"
#include "platform/json.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace vantrel;
using fuzz::refusedOrRead;

namespace {

const QString taskId = QStringLiteral("task-1");

[[noreturn]] void finding(const char *what, const QString &detail)
{
    std::fprintf(stderr, "fuzz: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

const QString &receiveFolder()
{
    static QTemporaryDir folder;
    static const QString path = QDir(folder.path()).canonicalPath();
    return path;
}

void write(const QString &path, const QByteArray &bytes)
{
    ensureDirectory(QFileInfo(path).absolutePath());
    writeFileAtomically(path, bytes);
}

void resumeRecords(const TransferResumeStore &store, const QByteArray &bytes)
{
    write(store.acceptedRecordFile(taskId), bytes);
    write(store.completedRecordFile(taskId), bytes);
    write(store.cancelledRecordFile(taskId), bytes);
    if (const auto upload = store.restoreAccepted(taskId)) {
        if (!TransferResumeStore::isInside(upload->destination, receiveFolder()) &&
            !(upload->saveDirectory &&
              TransferResumeStore::isInside(upload->destination, *upload->saveDirectory)))
            finding("a restored upload writes outside its folders", upload->destination);
        upload->matches(upload->checksum, upload->task.fileName, upload->task.deviceId,
                        upload->task.totalBytes);
    }
    store.restoreCompleted(taskId);
    store.restoreCancelled(taskId);
}

template<typename Record, typename Read, typename Write>
void readWriteRead(const char *name, Read read, Write write)
{
    const std::optional<Record> record = read();
    if (!record)
        return;
    const QByteArray first = compactJson(record->toJson());
    refusedOrRead([&] { write(*record); });
    const std::optional<Record> again = read();
    if (!again || compactJson(again->toJson()) != first)
        finding(name, QString::fromUtf8(first));
}

void offlineRecords(const OfflinePartialStore &store, const QByteArray &bytes)
{
    write(store.partialRecordFile(taskId), bytes);
    write(store.cancelledReceiptFile(taskId), bytes);
    write(store.completedReceiptFile(taskId), bytes);
    readWriteRead<OfflinePartialRecord>(
        "an offline partial record does not read back",
        [&] { return store.readPartialRecord(taskId); },
        [&](const OfflinePartialRecord &record) {
            store.isReceiveFolderDestination(record.destinationPath);
            store.writePartialRecord(record);
        });
    readWriteRead<OfflineCancelledReceipt>(
        "an offline cancelled receipt does not read back",
        [&] { return store.readCancelledReceipt(taskId); },
        [&](const OfflineCancelledReceipt &receipt) { store.writeCancelledReceipt(receipt); });
    readWriteRead<OfflineCompletedReceipt>(
        "an offline completed receipt does not read back",
        [&] { return store.readCompletedReceipt(taskId); },
        [&](const OfflineCompletedReceipt &receipt) {
            receipt.destinationExists();
            store.isReceiveFolderDestination(receipt.destinationPath);
            store.writeCompletedReceipt(receipt);
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    if (receiveFolder().isEmpty())
        return 0;
    QByteArray bytes = fuzz::bytesOf(data, size);
    bytes.replace("$RECEIVE", receiveFolder().toUtf8());
    const TransferResumeStore resume([] { return receiveFolder(); });
    refusedOrRead([&] { resumeRecords(resume, bytes); });
    const OfflinePartialStore offline(receiveFolder());
    refusedOrRead([&] { offlineRecords(offline, bytes); });
    return 0;
}
