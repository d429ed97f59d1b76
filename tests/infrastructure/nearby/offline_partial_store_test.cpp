/*
 * Checks how the offline partial store names, writes and reads back its files, and which
 * destinations it accepts. File names derive from task ids, so the first tests make sure that no
 * two of the tried ids share a name. The later ones write records and receipts into a temporary
 * receive folder and read them back, including damaged JSON placed there by hand. Path checks use
 * real symbolic links to a second folder.
 */
#include "infrastructure/nearby/offline_partial_store.h"
#include "platform/json.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

struct OfflinePartialStoreTest : ::testing::Test
{
    QTemporaryDir folder;
    // The store takes its path from folder, so folder has to be declared first: members are built
    // in declaration order.
    OfflinePartialStore store{folder.path()};

    // Goes around the store's own writer to plant text it would not produce. The folder is created
    // here because no earlier store write may have done so.
    void writeRecordText(const QString &taskId, const QByteArray &text)
    {
        QDir().mkpath(store.partialsFolder());
        test::writeFile(store.partialRecordFile(taskId), text);
    }
};

} // namespace

TEST(OfflinePartialStore, SafeIdsKeepDistinctTaskIdsApart)
{
    EXPECT_EQ(OfflinePartialStore::safeTaskId(u"a1b2-C_3.x"_s), u"a1b2-C_3.x"_s);
    EXPECT_EQ(OfflinePartialStore::safeTaskId(QString()), u"unknown"_s);
    EXPECT_NE(OfflinePartialStore::safeTaskId(u"task 1"_s),
              OfflinePartialStore::safeTaskId(u"task:1"_s));
    // The percent sign has to be escaped as well. Otherwise "task 1", with its space turned into
    // %20, would come out the same as the literal id "task%201".
    EXPECT_NE(OfflinePartialStore::safeTaskId(u"task%201"_s),
              OfflinePartialStore::safeTaskId(u"task 1"_s));
    // Dots may stay, because with the slash escaped the result is a single file name and cannot
    // climb out of the folder.
    EXPECT_EQ(OfflinePartialStore::safeTaskId(u"../x"_s), u"..%2Fx"_s);
    // Escaped in full, 400 slashes would take 1200 characters. Cutting at 120 alone would make
    // this id equal to the one with 401 slashes, so the shortened form has to depend on the whole
    // id.
    const QString longId(400, u'/');
    EXPECT_LE(OfflinePartialStore::safeTaskId(longId).size(), 120);
    EXPECT_NE(OfflinePartialStore::safeTaskId(longId),
              OfflinePartialStore::safeTaskId(longId + u'/'));
}

TEST(OfflinePartialStore, NoTaskIdNamesAnotherTasksReceipts)
{
    // Only names are computed here, so /receive need not exist.
    const OfflinePartialStore store(u"/receive"_s);
    const QSet<QString> receiptsOfT{store.cancelledReceiptFile(u"T"_s),
                                    store.completedReceiptFile(u"T"_s)};
    // These ids imitate the task T with a receipt-like ending. If one of their four files had the
    // name of a receipt of T, one task could pass for another's cancelled or completed transfer.
    for (const QString &id : {u"T.cancelled"_s, u"T.done"_s, u"T.Cancelled"_s}) {
        for (const QString &file : {store.partialFile(id), store.partialRecordFile(id),
                                    store.cancelledReceiptFile(id), store.completedReceiptFile(id)})
            EXPECT_FALSE(receiptsOfT.contains(file)) << file.toStdString();
    }
}

TEST_F(OfflinePartialStoreTest, RecordsRoundTripCompactlyAndReadLenientlyWithinTypes)
{
    OfflinePartialRecord record;
    record.taskId = u"t1"_s;
    record.deviceId = u"d1"_s;
    record.fileName = u"report.pdf"_s;
    record.totalBytes = 12;
    record.checksum = u"AB"_s;
    record.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    record.destinationPath = folder.filePath(u"report.pdf"_s);
    record.batchIndex = 2;
    store.writePartialRecord(record);
    const QByteArray text = test::readFile(store.partialRecordFile(u"t1"_s));
    // Pins the order of the first keys as well as their values, since the comparison is on raw
    // text.
    EXPECT_TRUE(text.startsWith(
        R"({"taskId":"t1","deviceId":"d1","fileName":"report.pdf","totalBytes":12,)"));
    EXPECT_FALSE(text.contains('\n'));
    const auto read = store.readPartialRecord(u"t1"_s);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->createdAt, record.createdAt);
    EXPECT_EQ(read->batchIndex, 2);
    EXPECT_TRUE(read->matches(u"ab"_s, u"sha256"_s, u"d1"_s, u"report.pdf"_s, u"t1"_s, 12))
        << "checksums compare without regard to case";
    // A caller without a checksum does not match a record that has one, even with all other fields
    // equal.
    EXPECT_FALSE(read->matches(std::nullopt, u"sha256"_s, u"d1"_s, u"report.pdf"_s, u"t1"_s, 12));

    // Numbers are read leniently: 12.7 is cut to 12, and the text "12" counts as 0 but keeps the
    // record. A task id of the wrong type, a top-level array or broken JSON gives no record at
    // all.
    const struct
    {
        const char *json;
        std::optional<qint64> totalBytes; // nothing: no record
    } cases[] = {
        {R"({"totalBytes":12.7,"destinationPath":"x"})", 12},
        {R"({"totalBytes":"12"})", 0},
        {R"({"taskId":5})", std::nullopt},
        {R"([1,2])", std::nullopt},
        {R"(not json)", std::nullopt},
    };
    for (const auto &testCase : cases) {
        writeRecordText(u"t2"_s, QByteArray(testCase.json));
        const auto lenient = store.readPartialRecord(u"t2"_s);
        // Stops before the dereferences below if a row's outcome is the wrong way round.
        ASSERT_EQ(lenient.has_value(), testCase.totalBytes.has_value()) << testCase.json;
        if (lenient) {
            EXPECT_EQ(lenient->totalBytes, *testCase.totalBytes);
            EXPECT_EQ(lenient->createdAt, QDateTime::fromMSecsSinceEpoch(0))
                << "missing times are the epoch";
        }
    }
}

TEST_F(OfflinePartialStoreTest, CompletedReceiptCountsOnlyWhileItsFileKeepsItsLength)
{
    OfflineCompletedReceipt receipt;
    receipt.taskId = u"t1"_s;
    receipt.totalBytes = 3;
    receipt.destinationPath = folder.filePath(u"a.bin"_s);
    store.writeCompletedReceipt(receipt);
    // The receipt can be read although the file was never written, so having a receipt does not
    // prove that the file is there.
    EXPECT_FALSE(store.readCompletedReceipt(u"t1"_s)->destinationExists());
    test::writeFile(receipt.destinationPath, "abc");
    EXPECT_TRUE(store.readCompletedReceipt(u"t1"_s)->destinationExists());
    // Four bytes against the recorded three: a changed length is enough to make the receipt stop
    // counting.
    test::writeFile(receipt.destinationPath, "abcd");
    EXPECT_FALSE(store.readCompletedReceipt(u"t1"_s)->destinationExists());
}

TEST_F(OfflinePartialStoreTest, OnlyDestinationsDirectlyInTheReceiveFolderAreTrusted)
{
    QTemporaryDir elsewhere;
    // The file need not exist yet; its place directly in the folder decides.
    EXPECT_TRUE(store.isReceiveFolderDestination(folder.filePath(u"new.bin"_s)));
    EXPECT_FALSE(store.isReceiveFolderDestination(elsewhere.filePath(u"new.bin"_s)));
    EXPECT_FALSE(store.isReceiveFolderDestination(folder.filePath(u"../new.bin"_s)));
    EXPECT_FALSE(store.isReceiveFolderDestination(QString()));
    // The link itself lies directly in the receive folder, but its target does not, so writing
    // through it would land elsewhere. The target is never created, so a dangling link has to be
    // refused too.
    QFile::link(elsewhere.filePath(u"target"_s), folder.filePath(u"link.bin"_s));
    EXPECT_FALSE(store.isReceiveFolderDestination(folder.filePath(u"link.bin"_s)));
    QFile::link(elsewhere.path(), folder.filePath(u"sub"_s));
    EXPECT_FALSE(store.isReceiveFolderDestination(folder.filePath(u"sub/x.bin"_s)));
}
