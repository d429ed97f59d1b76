/*
 * Runs file replacement and folder listing against a real disk and compares what is left there.
 * Each test works in its own QTemporaryDir, which removes its tree when it goes out of scope. The
 * first writes one path again and again and reads it back; the second builds a tree of files and
 * links and compares the listing with a fixed sorted list.
 */
#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(FileSystem, RecordsAreReplacedWholeAndLeaveNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(u"a/b"_s);
    // As long as a name can be: the temporary file must not need a longer one.
    const QString path = folder + u'/' + QString(250, u'r') + u".json"_s;
    // Folders a and b do not exist yet, so the first write has to make them.
    replaceFileSoonSynced(path, "first");
    EXPECT_EQ(readWholeFile(path), "first");
    replaceFileSoonSynced(path, "second, longer");
    EXPECT_EQ(readWholeFile(path), "second, longer");
    // Shorter than the text before it: an overwrite in place without truncation would leave old
    // bytes behind.
    replaceFileSoonSynced(path, "3");
    EXPECT_EQ(readWholeFile(path), "3");
    // Work still running on the global pool could touch the folder, so it ends before the listing.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QString(250, u'r') + u".json"_s});

    // A folder that cannot be made: refused, nothing written.
    const QString blocked = dir.filePath(u"file"_s);
    // Makes a plain file, which then stands where the next path needs a folder.
    replaceFileSoonSynced(blocked, "x");
    EXPECT_THROW(replaceFileSoonSynced(blocked + u"/inside.json"_s, "y"), FileSystemError);
}

// A link back up the tree is entered once; linked files and folders count.
TEST(FileSystem, FolderListingFollowsLinksAndEndsOnALoop)
{
    QTemporaryDir dir;
    const auto path = [&dir](const QString &name) { return dir.filePath(name); };
    const auto makeFile = [](const QString &file) {
        QDir().mkpath(QFileInfo(file).path());
        QFile(file).open(QIODevice::WriteOnly);
    };
    makeFile(path(u"root/x.txt"_s));
    makeFile(path(u"elsewhere/y.txt"_s));
    ASSERT_TRUE(QFile::link(path(u"root"_s), path(u"root/loop"_s)));
    ASSERT_TRUE(QFile::link(path(u"elsewhere"_s), path(u"root/linked"_s)));
    ASSERT_TRUE(QFile::link(path(u"root/x.txt"_s), path(u"root/z-link.txt"_s)));
    QDir().mkpath(path(u"root/only-dirs/empty"_s));
    QStringList names;
    for (const QString &file : sortedFilesUnderFolder(path(u"root"_s)))
        names.append(QDir(path(u"root"_s)).relativeFilePath(file));
    EXPECT_EQ(names, (QStringList{u"linked/y.txt"_s, u"x.txt"_s, u"z-link.txt"_s}));
}
