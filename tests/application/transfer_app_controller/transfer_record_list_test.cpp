// The transfer list's index: records found by id after loads, additions in
// front, replacements in place and removals.
#include "application/transfer_app_controller/transfer_record_list.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

FileTransferTask record(const QString &id, qint64 bytes = 0)
{
    FileTransferTask task;
    task.id = id;
    task.transferredBytes = bytes;
    return task;
}

QStringList idsOf(const TransferRecordList &list)
{
    QStringList ids;
    for (const FileTransferTask &task : list)
        ids.append(task.id);
    return ids;
}

// Every id the list holds is found at its own record.
void expectIndexed(const TransferRecordList &list)
{
    for (const FileTransferTask &task : list) {
        const FileTransferTask *found = list.find(task.id);
        ASSERT_NE(found, nullptr) << task.id.toStdString();
        EXPECT_EQ(found->id, task.id);
        EXPECT_EQ(found, &task);
    }
}

} // namespace

TEST(TransferRecordList, KeepsOneRecordPerIdNewestFirst)
{
    TransferRecordList list;
    // A loaded history keeps the first (newest) record of a repeated id.
    list = QList<FileTransferTask>{record(u"c"_s, 3), record(u"b"_s), record(u"c"_s, 1),
                                   record(u"a"_s)};
    EXPECT_EQ(idsOf(list), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    EXPECT_EQ(list.find(u"c"_s)->transferredBytes, 3);
    expectIndexed(list);

    list.upsert(record(u"d"_s));
    list.upsert(record(u"e"_s));
    list.upsert(record(u"b"_s, 7));
    EXPECT_EQ(idsOf(list), (QStringList{u"e"_s, u"d"_s, u"c"_s, u"b"_s, u"a"_s}));
    EXPECT_EQ(list.find(u"b"_s)->transferredBytes, 7);
    expectIndexed(list);

    EXPECT_TRUE(list.remove(u"c"_s));
    EXPECT_FALSE(list.remove(u"c"_s));
    EXPECT_EQ(list.find(u"c"_s), nullptr);
    list.upsert(record(u"f"_s));
    EXPECT_EQ(list.removeIf([](const FileTransferTask &t) { return t.id == u"a" || t.id == u"e"; }),
              2);
    EXPECT_EQ(idsOf(list), (QStringList{u"f"_s, u"d"_s, u"b"_s}));
    expectIndexed(list);
    EXPECT_EQ(idsOf(TransferRecordList() = list.first(2)), (QStringList{u"f"_s, u"d"_s}));
}
