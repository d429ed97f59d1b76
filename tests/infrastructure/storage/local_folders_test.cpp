/*
 * Checks which folder the app keeps its data in, which one it puts received files in, and which
 * path identifies a local file. The folder tests script the platform's answers in a
 * ScriptedFolders, hand it to a resolver through a shared_ptr and await the result on the event
 * loop. They then look at the disk, because a resolver must create the folder it returns. The two
 * resolvers treat errors differently: app support falls back to the temporary folder, while the
 * receive folder passes a refusal from the platform on.
 */
#include "infrastructure/storage/local_folders.h"
#include "platform/async.h"
#include "platform/file_system.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Standard folders whose answers the test sets: a path, nothing, an error, or
// an answer that comes only after the caller stopped waiting.
class ScriptedFolders : public StandardFolders
{
public:
    // Tests fill this by position, so field order matters: {std::nullopt, true} fails and {path,
    // false, true} is late.
    struct Answer
    {
        std::optional<QString> path;
        bool fails = false;
        bool late = false;
    };
    Answer support, downloads, documents;
    QString temporary;
    // Filled when a folder is requested, not when its answer arrives, so it shows the order of
    // requests even if an answer is late.
    QStringList asked;
    // Lets a test wait until a late answer has really come before it checks that nothing changed.
    int lateAnswers = 0;

    QCoro::Task<std::optional<QString>> applicationSupportFolder() override
    {
        asked.append(u"support"_s);
        return answer(support);
    }
    QCoro::Task<std::optional<QString>> downloadsFolder() override
    {
        asked.append(u"downloads"_s);
        return answer(downloads);
    }
    QCoro::Task<std::optional<QString>> documentsFolder() override
    {
        asked.append(u"documents"_s);
        return answer(documents);
    }
    QString temporaryFolder() override { return temporary; }

private:
    // The answer is taken by value, so the coroutine frame has its own copy across the sleep. The
    // object itself is reached through a plain pointer and must outlive that sleep.
    QCoro::Task<std::optional<QString>> answer(Answer a)
    {
        if (a.late) {
            // 300 ms lies well beyond the 50 ms the receive tests allow, so the caller has given
            // up by then.
            co_await QCoro::sleepFor(300ms);
            ++lateAnswers;
        }
        if (a.fails)
            throw VantrelError(u"The platform refused."_s);
        co_return a.path;
    }
};

} // namespace

TEST(LocalFolders, AppSupportFolderIsCreatedWithItsParents)
{
    QTemporaryDir dir;
    auto folders = std::make_shared<ScriptedFolders>();
    // Neither "share" nor "vantrel" exists yet, so both levels have to be made.
    folders->support.path = dir.filePath(u"share/vantrel"_s);
    folders->temporary = dir.filePath(u"tmp"_s);
    EXPECT_EQ(test::await(resolveAppSupportDirectory(folders)), dir.filePath(u"share/vantrel"_s));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"share/vantrel"_s)).isDir());
    // A usable platform answer must leave the fallback location untouched.
    EXPECT_FALSE(QFileInfo::exists(folders->temporary));
}

TEST(LocalFolders, AppSupportFallsBackToVantrelInTheTemporaryFolder)
{
    QTemporaryDir dir;
    test::writeFile(dir.filePath(u"blocker"_s), "a file where a folder should go");
    const QString fallback = dir.filePath(u"tmp/vantrel"_s);
    // In order: no answer, an answer holding an empty path, an error, and a path that can't be
    // created because its parent is a regular file.
    ScriptedFolders::Answer answers[] = {
        {std::nullopt}, {QString()}, {std::nullopt, true}, {dir.filePath(u"blocker/support"_s)}};
    for (const auto &answer : answers) {
        auto folders = std::make_shared<ScriptedFolders>();
        folders->support = answer;
        folders->temporary = dir.filePath(u"tmp"_s);
        // The first round creates the fallback; the later ones find it there, so an existing
        // folder must be accepted too.
        EXPECT_EQ(test::await(resolveAppSupportDirectory(folders)), fallback);
        EXPECT_TRUE(QFileInfo(fallback).isDir());
    }
    // Only an error creating the fallback itself is passed on.
    auto blocked = std::make_shared<ScriptedFolders>();
    // The platform gives no path here, and the fallback would have to lie inside a regular file,
    // so no choice is left.
    blocked->temporary = dir.filePath(u"blocker"_s);
    EXPECT_THROW(test::await(resolveAppSupportDirectory(blocked)), FileSystemError);
}

TEST(LocalFolders, ReceiveFolderPrefersDownloadsThenDocuments)
{
    QTemporaryDir dir;
    const QString downloads = dir.filePath(u"Downloads"_s);
    const QString documents = dir.filePath(u"Documents"_s);
    struct Case
    {
        const char *name;
        ScriptedFolders::Answer downloads;
        QString expected;
    };
    const Case cases[] = {
        {"downloads answers", {downloads}, downloads + u"/Vantrel"_s},
        {"downloads gives nothing", {std::nullopt}, documents + u"/Vantrel"_s},
        {"downloads gives an empty path", {QString()}, documents + u"/Vantrel"_s},
        {"downloads does not answer in time", {downloads, false, true}, documents + u"/Vantrel"_s},
    };
    for (const Case &c : cases) {
        auto folders = std::make_shared<ScriptedFolders>();
        folders->downloads = c.downloads;
        folders->documents = {documents};
        // The late case gives up on downloads after 50 ms and moves on to documents, which answers
        // at once.
        EXPECT_EQ(test::await(resolveReceiveDirectory(folders, 50ms)), c.expected) << c.name;
        EXPECT_TRUE(QFileInfo(c.expected).isDir()) << c.name;
        // The late answer changes nothing once it comes.
        EXPECT_TRUE(test::waitUntil([&] { return folders->lateAnswers == int(c.downloads.late); }));
    }
}

TEST(LocalFolders, ReceiveFolderPassesOnDocumentsFailuresAndRequestErrors)
{
    auto silent = std::make_shared<ScriptedFolders>();
    // Downloads gives nothing straight away, so the time-out comes from documents, after which
    // there is no further choice.
    silent->documents.late = true;
    silent->documents.path = u"/late/answer"_s;
    EXPECT_THROW(test::await(resolveReceiveDirectory(silent, 50ms)), TimeoutError);
    EXPECT_EQ(silent->asked, (QStringList{u"downloads"_s, u"documents"_s}));
    // Waits out the sleep, so the next check also covers what the late path might have caused.
    EXPECT_TRUE(test::waitUntil([&] { return silent->lateAnswers == 1; }));
    EXPECT_FALSE(QFileInfo::exists(u"/late/answer"_s));

    // Neither folder has a path, which ends in a file system error rather than a time-out.
    auto none = std::make_shared<ScriptedFolders>();
    EXPECT_THROW(test::await(resolveReceiveDirectory(none, 50ms)), FileSystemError);

    auto refusing = std::make_shared<ScriptedFolders>();
    // An error is not the same as silence: it ends the search, and documents must not be asked.
    refusing->downloads.fails = true;
    refusing->documents.path = u"/should/not/be/used"_s;
    EXPECT_THROW(test::await(resolveReceiveDirectory(refusing, 50ms)), VantrelError);
    EXPECT_EQ(refusing->asked, QStringList{u"downloads"_s});
}

TEST(LocalFolders, LocalFileIdentityPath)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(u"real.txt"_s);
    test::writeFile(real, "x");
    // The temporary folder may itself lie behind a link, so results are compared with the
    // canonical path, not with the one built above.
    const QString canonicalReal = QFileInfo(real).canonicalFilePath();
    const QString link = dir.filePath(u"link.txt"_s);
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub"_s));
    ASSERT_TRUE(QFile::link(dir.filePath(u"sub"_s), dir.filePath(u"sublink"_s)));

    EXPECT_FALSE(localFileIdentityPath(QString()));
    EXPECT_FALSE(localFileIdentityPath(u"   "_s));
    EXPECT_FALSE(localFileIdentityPath(dir.path()));
    // The link is followed before the kind is judged, so a link to a folder is refused like the
    // folder itself.
    EXPECT_FALSE(localFileIdentityPath(dir.filePath(u"sublink"_s)));
    EXPECT_FALSE(localFileIdentityPath(dir.filePath(u"missing.txt"_s)));
    // Blanks around a path are dropped before the lookup.
    EXPECT_EQ(localFileIdentityPath(u"  "_s + real + u"\t"_s), canonicalReal);
    EXPECT_EQ(localFileIdentityPath(link), canonicalReal);
    // "sub" has to exist for this, since the path passes through it before going back up.
    EXPECT_EQ(localFileIdentityPath(dir.filePath(u"sub/../real.txt"_s)), canonicalReal);
}
