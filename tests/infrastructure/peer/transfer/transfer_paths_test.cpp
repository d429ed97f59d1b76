/*
 * Checks how a receiver turns what a sender offers into places on disk, and which saved transfer
 * records it accepts back. The name and folder cases are text in, text out, while the other two
 * tests work on real files in a temporary folder. The resume store is driven through its files: a
 * record is saved, sometimes renamed or written by hand, then restored. Those steps reuse one
 * `upload` that is altered from case to case, so their order matters.
 */
#include "infrastructure/peer/transfer/transfer_paths.h"
#include "infrastructure/peer/transfer/transfer_resume_store.h"
#include "support/temp_folder.h"

#include "platform/file_names.h"
#include "platform/json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(TransferPaths, CleansOfferedFileNames)
{
    // Both kinds of slash separate parts and only the last part counts, so `..\..\report.pdf`
    // gives `report.pdf`. When no usable part remains, the result is `received-file`.
    const struct
    {
        QString offered;
        QString expected;
    } cases[] = {
        {u"..\\..\\report.pdf"_s, u"report.pdf"_s},
        {u"../../etc/passwd"_s, u"passwd"_s},
        {u"///\\\\"_s, u"received-file"_s},
        {u"a:b?.txt"_s, u"a_b_.txt"_s},
        {u"  spaced.txt  "_s, u"spaced.txt"_s},
        {u".."_s, u"received-file"_s},
        {u"."_s, u"received-file"_s},
        {u"x/.vantrel-resume"_s, u"_.vantrel-resume"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(file_names::fileName(c.offered), c.expected) << c.offered.toStdString();
}

TEST(TransferPaths, RelativeFoldersStayInsideTheBase)
{
    // A `..` is dropped, not resolved: the result is `a/b/c`, where resolving it would give `b/c`.
    EXPECT_EQ(file_names::relativePath(u"a/../b/./c"_s), u"a/b/c"_s);
    EXPECT_EQ(file_names::relativePath(u"\\x\\\\y\\"_s), u"x/y"_s);
    // A path with nothing left gives the same empty result as no path at all.
    EXPECT_EQ(file_names::relativePath(u" ../.. "_s), std::nullopt);
    EXPECT_EQ(file_names::relativePath(std::nullopt), std::nullopt);
    EXPECT_EQ(file_names::relativePath(u".vantrel-resume/x"_s), u"_.vantrel-resume/x"_s);
    const QString base = u"/recv"_s;
    // The third argument becomes the folder directly under the base, ahead of the cleaned relative
    // path.
    EXPECT_EQ(TransferPaths::destinationDirectory(base, u"a/../b/./c"_s, u"Docs"_s),
              QDir::toNativeSeparators(u"/recv/Docs/a/b/c"_s));
    EXPECT_EQ(TransferPaths::destinationDirectory(base, std::nullopt, u".."_s),
              QDir::toNativeSeparators(base));
    EXPECT_EQ(TransferPaths::destinationDirectory(base, std::nullopt, u".vantrel-resume"_s),
              QDir::toNativeSeparators(u"/recv/_.vantrel-resume"_s));
}

TEST(TransferPaths, UniqueDestinationsSkipTakenAndReservedNames)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    test::writeFile(folder.filePath(u"photo.jpg"_s), "x");
    test::writeFile(folder.filePath(u"photo (1).jpg"_s), "x");
    test::writeFile(folder.filePath(u".profile"_s), "x");
    test::writeFile(folder.filePath(u"archive.tar.gz"_s), "x");
    folder.mkdir(u"taken"_s);
    // `QFile::exists` follows links and returns false for this one, so that check alone would take
    // the name as free.
    QFile::link(folder.filePath(u"nowhere"_s), folder.filePath(u"dangling"_s));

    const auto unique = [&](const QString &name, const QSet<QString> &reserved = {}) {
        return QFileInfo(TransferPaths::uniqueDestinationFile(dir.path(), name, reserved))
            .fileName();
    };
    EXPECT_EQ(unique(u"photo.jpg"_s), u"photo (2).jpg"_s);
    // A leading dot does not start an extension, so the number goes at the end; below, only the
    // last suffix is split off.
    EXPECT_EQ(unique(u".profile"_s), u".profile (1)"_s);
    EXPECT_EQ(unique(u"archive.tar.gz"_s), u"archive.tar (1).gz"_s);
    EXPECT_EQ(unique(u"taken"_s), u"taken (1)"_s);
    EXPECT_EQ(unique(u"dangling"_s), u"dangling (1)"_s);
    // Nothing on disk has this name: the reserved set, which holds full paths, is what makes it
    // taken.
    EXPECT_EQ(unique(u"new.txt"_s, {folder.filePath(u"new.txt"_s)}), u"new (1).txt"_s);
}

TEST(TransferResumeStore, RestoresOnlyMatchingRecordsInsideTheReceiveFolder)
{
    QTemporaryDir dir;
    const QString receive = dir.filePath(u"recv"_s);
    QDir().mkpath(receive);
    // The lambda refers to `receive`, which must outlive the store.
    TransferResumeStore store([&] { return receive; });

    AcceptedUpload upload;
    upload.task.id = u"task/1 x"_s;
    upload.task.direction = FileTransferDirection::receive;
    upload.task.fileName = u"a.bin"_s;
    upload.task.totalBytes = 10;
    // Saved as paused so that the `transferring` expected below can only come from the restore.
    upload.task.status = FileTransferStatus::paused;
    upload.task.createdAt = QDateTime::currentDateTimeUtc();
    upload.destination = QDir(receive).filePath(u"sub/a.bin"_s);
    upload.checksum = u"ABCDEF"_s;
    upload.encrypted = true;
    upload.offerFileName = u"a.bin"_s;
    store.saveAccepted(upload);
    // The id is percent-encoded, so its slash cannot create a subfolder.
    EXPECT_TRUE(store.acceptedRecordFile(upload.task.id).endsWith(u"task%2F1%20x.json"_s));

    const auto restored = store.restoreAccepted(upload.task.id);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->task.status, FileTransferStatus::transferring);
    EXPECT_EQ(restored->destination, upload.destination);
    EXPECT_EQ(restored->checksum, u"abcdef"_s);
    EXPECT_TRUE(restored->encrypted);

    // A forged record pointing outside the receive folder is dropped.
    upload.task.id = u"forged"_s;
    upload.destination = dir.filePath(u"outside.txt"_s);
    store.saveAccepted(upload);
    EXPECT_FALSE(store.restoreAccepted(u"forged"_s));
    EXPECT_FALSE(QFile::exists(store.acceptedRecordFile(u"forged"_s)));

    // So is one whose task id does not match its file name.
    upload.destination = QDir(receive).filePath(u"b.bin"_s);
    store.saveAccepted(upload);
    QFile::rename(store.acceptedRecordFile(u"forged"_s), store.acceptedRecordFile(u"other"_s));
    EXPECT_FALSE(store.restoreAccepted(u"other"_s));
    EXPECT_FALSE(QFile::exists(store.acceptedRecordFile(u"other"_s)));

    store.saveCancelled({u"c"_s, 3000, 5000});
    const auto cancelled = store.restoreCancelled(u"c"_s);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->receivedBytes, 3000);
    // The size is written as a string and must still be read as the number 12.
    test::writeFile(store.completedRecordFile(u"d"_s),
                    R"({"taskId":"d","destination":"/x","totalBytes":"12"})");
    const auto completed = store.restoreCompleted(u"d"_s);
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->totalBytes, 12);
}
