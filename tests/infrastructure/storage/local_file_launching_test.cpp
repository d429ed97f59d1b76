/*
 * Checks how local paths are opened, shared and shown in a folder, first through a launcher that
 * merely records its calls and then through the real one. The recording tests pin down the exact
 * URIs, programs and arguments, and the order in which revealing falls back from the file manager
 * to opening the folder. The tests of PlatformDesktopLauncher run real programs and talk to a file
 * manager object on a private session bus, so the user's own desktop is not involved.
 */
#include "infrastructure/storage/local_file_launching.h"
#include "platform/errors.h"
#include "support/await.h"
#include "support/private_session_bus.h"
#include "support/temp_folder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Records every desktop call and answers as scripted.
class RecordingLauncher : public DesktopLauncher
{
public:
    // The fields from here to exitCode are the script: a test changes them between calls to pick
    // the branch it wants. The defaults describe a desktop whose file manager answers.
    FileManager manager = FileManager::freedesktop;
    bool fileManagerAnswers = true;
    bool programStarts = true;
    int exitCode = 1;
    QStringList calls;

    FileManager fileManager() const override { return manager; }
    QCoro::Task<bool> openUrl(QUrl url) override
    {
        calls.append(u"open "_s + url.toString());
        co_return true;
    }
    // The call is recorded before the possible throw, so a program that fails to start still
    // appears in calls. Arguments are joined with "|" to make the boundaries between them visible.
    QCoro::Task<int> runProgram(QString program, QStringList arguments) override
    {
        calls.append(u"run "_s + program + u" ["_s + arguments.join(u"|"_s) + u"]"_s);
        if (!programStarts)
            throw VantrelError(u"Could not start "_s + program);
        co_return exitCode;
    }
    QCoro::Task<bool> showItemsInFileManager(QStringList uris) override
    {
        calls.append(u"show "_s + uris.join(u"|"_s));
        co_return fileManagerAnswers;
    }
};

// A throw-away session bus, and a file manager on it that records ShowItems.
class FileManagerService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    // The method name and both parameters are what callers on the bus see, so they must match the
    // FileManager1 interface. The second string is accepted but not recorded.
    void ShowItems(const QStringList &uris, const QString &) { shown += uris; }
};

} // namespace

TEST(LocalFileLaunching, LaunchAndShareOpenTheFileUri)
{
    auto launcher = std::make_shared<RecordingLauncher>();
    EXPECT_TRUE(test::await(launchLocalPath(u"/home/u/My File #1.txt"_s, launcher)));
    EXPECT_TRUE(test::await(shareLocalPathWithOtherApp(u"/srv/a.png"_s, launcher)));
    // The "#" must become %23, or the rest of the name would be read as a fragment. The spaces
    // look plain because toString() shows them decoded.
    EXPECT_EQ(launcher->calls, (QStringList{u"open file:///home/u/My File %231.txt"_s,
                                            u"open file:///srv/a.png"_s}));
}

TEST(LocalFileLaunching, RevealAsksTheFileManagerThenOpensTheFolder)
{
    auto launcher = std::make_shared<RecordingLauncher>();
    EXPECT_TRUE(test::await(revealLocalPathInFolder(u"/home/u/a b.txt"_s, launcher)));
    // When the file manager answers there is just this one call. The URI is fully encoded here,
    // with %20 for the space.
    EXPECT_EQ(launcher->calls, QStringList{u"show file:///home/u/a%20b.txt"_s});

    launcher->calls.clear();
    // With no answer, revealing goes on to open the parent folder, /home/u, and no longer points
    // at the file itself.
    launcher->fileManagerAnswers = false;
    EXPECT_TRUE(test::await(revealLocalPathInFolder(u"/home/u/a b.txt"_s, launcher)));
    EXPECT_EQ(launcher->calls,
              (QStringList{u"show file:///home/u/a%20b.txt"_s, u"run xdg-open [/home/u]"_s}));

    // A relative name never reaches a program as something that reads like an option.
    launcher->calls.clear();
    // The name is made absolute first, so its parent is the current directory. fileManagerAnswers
    // is still false from above, which is why xdg-open is reached.
    test::await(revealLocalPathInFolder(u"-rf"_s, launcher));
    EXPECT_EQ(launcher->calls.last(), u"run xdg-open ["_s + QDir::currentPath() + u"]"_s);

    // If the fallback program cannot start either, the error goes to the caller instead of
    // becoming false.
    launcher->programStarts = false;
    EXPECT_THROW(test::await(revealLocalPathInFolder(u"/home/u/a.txt"_s, launcher)), VantrelError);
}

TEST(LocalFileLaunching, RevealWithExplorerSelectsThePathWhateverTheExitCode)
{
    auto launcher = std::make_shared<RecordingLauncher>();
    launcher->manager = DesktopLauncher::FileManager::explorer;
    // An exit code of 1 must not count as failure here; a program that does not start still does.
    launcher->exitCode = 1;
    EXPECT_TRUE(test::await(revealLocalPathInFolder(u"/data/x, y.txt"_s, launcher)));
    // The switch and the path form one argument, and the comma and space inside the file name stay
    // as they are.
    EXPECT_EQ(launcher->calls, QStringList{u"run explorer.exe [/select,"_s +
                                           QDir::toNativeSeparators(u"/data/x, y.txt"_s) + u"]"_s});
    launcher->programStarts = false;
    EXPECT_THROW(test::await(revealLocalPathInFolder(u"/data/x.txt"_s, launcher)), VantrelError);
}

TEST(PlatformDesktopLauncher, RunsProgramsWithArgumentListsAndReportsStartFailures)
{
    PlatformDesktopLauncher launcher;
    // With sh -c, the first argument after the script becomes $0, so the shell exits with 3 and
    // that number comes back as the result.
    EXPECT_EQ(test::await(launcher.runProgram(u"sh"_s, {u"-c"_s, u"exit \"$0\""_s, u"3"_s})), 3);
    // The argument reaches the program whole: no shell splits or expands it.
    QTemporaryDir dir;
    // One odd file name. If it were pasted into a command line, the semicolon would split it and a
    // second file called "injected" would appear; passed whole, it creates exactly the marker.
    const QString marker = dir.filePath(u"made; touch injected"_s);
    EXPECT_EQ(test::await(launcher.runProgram(
                  u"sh"_s, {u"-c"_s, u"cd \"$(dirname \"$0\")\" && touch \"$0\""_s, marker})),
              0);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"injected"_s)));
    EXPECT_THROW(test::await(launcher.runProgram(u"/nonexistent/program"_s, {})), VantrelError);
}

TEST(PlatformDesktopLauncher, ShowsItemsThroughTheFileManagerOverDBus)
{
    if (!test::PrivateSessionBus::isAvailable())
        GTEST_SKIP() << "dbus-daemon is not installed";
    test::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());

    PlatformDesktopLauncher launcher(u"records-client"_s);
    // Opens the connection under the name the launcher was given, which is how the launcher finds
    // this bus.
    ASSERT_TRUE(bus.connect(u"records-client"_s).isConnected());
    // Nobody owns the name yet: the file manager does not answer.
    EXPECT_FALSE(test::await(launcher.showItemsInFileManager({u"file:///tmp/a.txt"_s})));

    QDBusConnection service = bus.connect(u"records-service"_s);
    FileManagerService fileManager;
    // The object is registered before the service name is claimed, so a caller that finds the name
    // also finds something to answer it.
    ASSERT_TRUE(service.registerObject(u"/org/freedesktop/FileManager1"_s, &fileManager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(u"org.freedesktop.FileManager1"_s));
    EXPECT_TRUE(test::await(launcher.showItemsInFileManager({u"file:///tmp/a%20b.txt"_s})));
    EXPECT_EQ(fileManager.shown, QStringList{u"file:///tmp/a%20b.txt"_s});

    // Repeats the check through the public function, joining the real launcher to the path
    // handling that the recording tests cover.
    auto shared = std::make_shared<PlatformDesktopLauncher>(u"records-client"_s);
    EXPECT_TRUE(test::await(revealLocalPathInFolder(u"/srv/photos/cat.png"_s, shared)));
    EXPECT_EQ(fileManager.shown.last(), u"file:///srv/photos/cat.png"_s);
}

TEST(PlatformDesktopLauncher, WithoutABusTheFileManagerDoesNotAnswer)
{
    // No connection was opened under this name. The result is a plain false, not an exception, so
    // revealing can go on to its fallback.
    PlatformDesktopLauncher launcher(u"records-never-connected"_s);
    EXPECT_FALSE(test::await(launcher.showItemsInFileManager({u"file:///tmp/a.txt"_s})));
}

#include "local_file_launching_test.moc"
