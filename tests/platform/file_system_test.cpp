#include "platform/file_system.h"

#include <QDir>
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
    replaceFileSoonSynced(path, "first");
    EXPECT_EQ(readWholeFile(path), "first");
    replaceFileSoonSynced(path, "second, longer");
    EXPECT_EQ(readWholeFile(path), "second, longer");
    replaceFileSoonSynced(path, "3");
    EXPECT_EQ(readWholeFile(path), "3");
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QString(250, u'r') + u".json"_s});

    // A folder that cannot be made: refused, nothing written.
    const QString blocked = dir.filePath(u"file"_s);
    replaceFileSoonSynced(blocked, "x");
    EXPECT_THROW(replaceFileSoonSynced(blocked + u"/inside.json"_s, "y"), FileSystemError);
}
