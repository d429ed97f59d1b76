/*
 * Runs the local file actions on real files in temporary folders and checks both the files and the
 * message the user gets. Most actions are coroutines: a test waits for one to finish, then reads
 * the snack bar of a shared screen widget. The platform behind them is a fixture whose answers are
 * changed between calls, so the order of steps within a test matters. The last test goes through
 * the plug-in registry instead, with recorders that log each request in one shared list.
 */
#include "platform/plugins/platform_plugin_registry.h"
#include "presentation/widgets/file_type_icon.h"
#include "presentation/widgets/local_file_actions.h"
#include "support/await.h"
#include "view_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// An existing file is emptied first. The file closes when the function returns, so the content is
// written out before the caller uses the path.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

QByteArray read(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TEST(LocalFileActions, SavingACopyNeverTruncatesTheSourceAndReplacesATarget)
{
    QTemporaryDir dir;
    const QString source = write(dir, u"photo.jpg"_s, "the picture");
    // The old content has 27 bytes and the new one 11, so a copy that overwrote without truncating
    // would leave 16 old bytes at the end.
    const QString target = write(dir, u"old.jpg"_s, "an older and longer content");
    EXPECT_TRUE(copyFileReplacing(source, target));
    EXPECT_EQ(read(target), "the picture");

    // The same file by another spelling: nothing is copied, nothing is lost.
    ASSERT_TRUE(QFile::link(source, dir.filePath(u"link.jpg"_s)));
    EXPECT_TRUE(copyFileReplacing(source, dir.filePath(u"link.jpg"_s)));
    EXPECT_TRUE(copyFileReplacing(source, dir.path() + u"/./photo.jpg"_s));
    // Opening the link or the other spelling for writing would have emptied the source before it
    // was read.
    EXPECT_EQ(read(source), "the picture");
    EXPECT_FALSE(copyFileReplacing(dir.filePath(u"missing"_s), target));
    // Missing parent folders are not created; the copy just fails.
    EXPECT_FALSE(copyFileReplacing(source, dir.filePath(u"no/such/folder/x.jpg"_s)));
}

TEST(LocalFileActions, EachActionReportsItsOutcome)
{
    QTemporaryDir dir;
    const QString file = write(dir, u"report.pdf"_s, "pdf");
    const QString gone = dir.filePath(u"gone.pdf"_s);
    Platform platform;
    QWidget screen;
    screen.show();
    // Waits for the action to finish and returns the text now on the screen. A snack from an
    // earlier action can still be there, so an action that says nothing yields the previous text.
    const auto run = [&](QCoro::Task<void> task) {
        vantrel::test::await(std::move(task));
        return snackText(&screen);
    };
    const auto actions = platform.actions;

    EXPECT_EQ(run(saveLocalFileAs(&screen, gone, kEnglish, actions)),
              u"File is no longer available"_s);
    // No location stands for a save dialog closed without a choice.
    platform.saveLocation = std::nullopt;
    // A marker text: if it is still there afterwards, the action showed nothing. Without it the
    // message of the previous step would be read again.
    SnackBarHost::of(&screen)->show(u"-"_s);
    EXPECT_EQ(run(saveLocalFileAs(&screen, file, kEnglish, actions)), u"-"_s) << "closed quietly";
    // Saving a file onto itself counts as saved and must leave its content whole.
    platform.saveLocation = file;
    EXPECT_EQ(run(saveLocalFileAs(&screen, file, kEnglish, actions)), u"Saved"_s);
    EXPECT_EQ(read(file), "pdf");
    platform.saveLocation = dir.filePath(u"copy.pdf"_s);
    EXPECT_EQ(run(saveLocalFileAs(&screen, file, kEnglish, actions)), u"Saved"_s);
    EXPECT_EQ(read(dir.filePath(u"copy.pdf"_s)), "pdf");
    platform.saveLocation = dir.filePath(u"missing/copy.pdf"_s);
    EXPECT_EQ(run(saveLocalFileAs(&screen, file, kEnglish, actions)), u"Could not save file"_s);

    EXPECT_EQ(run(openLocalFile(&screen, gone, kEnglish, actions)),
              u"File is no longer available"_s);
    // The launcher now refuses. Getting "Could not open file" for a folder shows that it passed
    // the existence check and reached the launcher.
    platform.launcher->openAnswer = false;
    EXPECT_EQ(run(openLocalFile(&screen, dir.path(), kEnglish, actions)), u"Could not open file"_s)
        << "a folder opens too";
    EXPECT_EQ(run(openLocalFileWithOtherApp(&screen, dir.path(), kEnglish, actions)),
              u"File is no longer available"_s)
        << "only a file opens with another application";

    // The folder itself still exists here; the missing file alone is enough for this message.
    EXPECT_EQ(run(openContainingFolder(&screen, gone, kEnglish, actions)),
              u"Folder is no longer available"_s);
    // No file manager answers and the fallback cannot start: not shown.
    platform.launcher->programStarts = false;
    EXPECT_EQ(run(openContainingFolder(&screen, file, kEnglish, actions)),
              u"Could not open folder"_s);

    EXPECT_EQ(run(copyLocalFile(&screen, file, kEnglish, actions)), u"Copied"_s);
    EXPECT_EQ(platform.clipboard->files, QStringList{file});
    // When the clipboard does not take files, the path is copied as text instead, and the user
    // still sees "Copied".
    platform.clipboard->takesFiles = false;
    EXPECT_EQ(run(copyLocalFile(&screen, file, kEnglish, actions)), u"Copied"_s);
    EXPECT_EQ(platform.clipboard->text, file);
    EXPECT_EQ(run(copyImageFile(&screen, gone, kEnglish, actions)),
              u"File is no longer available"_s);
    EXPECT_EQ(run(copyImageFile(&screen, file, kEnglish, actions)), u"Copied"_s);
    // The file's bytes reach the clipboard as they are. They are not decoded first, or this text
    // posing as an image would have failed.
    EXPECT_EQ(platform.clipboard->image, "pdf");
}

TEST(LocalFileActions, FileNamesAndTheirTiles)
{
    EXPECT_EQ(fileNameFromPath(u"/home/mia/report.pdf"_s), u"report.pdf"_s);
    EXPECT_EQ(fileNameFromPath(u"report.pdf"_s), u"report.pdf"_s);
    // The caption is what follows the last dot, in capitals and cut to four characters:
    // "archive.tar.gz" gives GZ and "notes.markdown" gives MARK. With no dot, or nothing after it,
    // it is FILE. Names without a colour of their own share 0xFF00264A, and "photo.JPEG" shows
    // that case does not matter for the colour.
    const struct
    {
        const char16_t *name;
        const char16_t *caption;
        QRgb color;
    } cases[] = {
        {u"report", u"FILE", 0xFF00264A},         {u"archive.tar.gz", u"GZ", 0xFF00264A},
        {u"notes.markdown", u"MARK", 0xFF00264A}, {u"Slides.PPTX", u"PPTX", 0xFFF97316},
        {u"photo.JPEG", u"JPEG", 0xFF0EA5E9},     {u"trailing.", u"FILE", 0xFF00264A},
        {u"budget.xlsx", u"XLSX", 0xFF16A34A},    {u"a.7z", u"7Z", 0xFFF59E0B},
        {u"cv.pdf", u"PDF", 0xFFEF4444},          {u"letter.docx", u"DOCX", 0xFF2563EB},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FileTypeIcon::caption(QString::fromUtf16(c.name)), QString::fromUtf16(c.caption));
        EXPECT_EQ(FileTypeIcon::color(QString::fromUtf16(c.name)), QColor::fromRgba(c.color));
    }
}

namespace {

// What the host's plug-ins were asked, recorded.
struct RecordedPlugins
{
    // One list for all three recorders, so it also keeps the order of calls between them. They
    // hold plain pointers to it, so this object must stay in place and outlive them.
    QStringList calls;

    struct Clipboard : PlatformClipboard
    {
        QStringList *calls;
        // The comma logs the call first and then yields true, the answer for a clipboard that took
        // the data.
        bool putImage(const QByteArray &) override { return calls->append(u"image"_s), true; }
        bool putFiles(const QStringList &paths) override
        {
            return calls->append(u"files "_s + paths.join(u',')), true;
        }
        QStringList files() const override { return {}; }
    };
    struct Urls : PlatformUrlLauncher
    {
        QStringList *calls;
        QCoro::Task<bool> launch(QUrl url) override
        {
            calls->append(u"open "_s + url.toString());
            co_return true;
        }
    };
    struct Dialogs : PlatformFileDialogs
    {
        QStringList *calls;
        QCoro::Task<QStringList> chooseFiles(QWidget *, QString) override { co_return {}; }
        QCoro::Task<std::optional<QString>> chooseFolder(QWidget *, QString) override
        {
            calls->append(u"folder"_s);
            co_return u"/chosen"_s;
        }
        QCoro::Task<std::optional<QString>>
        chooseSaveLocation(QWidget *, QString, QString suggestedName, QString confirmText) override
        {
            // Both texts are logged so the test can see that the suggested name and the button
            // label arrive unchanged; the answer is that of a cancelled dialog.
            calls->append(u"save "_s + suggestedName + u' ' + confirmText);
            co_return std::nullopt;
        }
    };

    // Each recorder gets its pointer to the list before it is handed out, since the pointer has no
    // initial value.
    PlatformPlugins plugins()
    {
        PlatformPlugins plugins;
        auto clipboard = std::make_shared<Clipboard>();
        clipboard->calls = &calls;
        auto urls = std::make_shared<Urls>();
        urls->calls = &calls;
        auto dialogs = std::make_shared<Dialogs>();
        dialogs->calls = &calls;
        plugins.clipboard = clipboard;
        plugins.urlLauncher = urls;
        plugins.fileDialogs = dialogs;
        return plugins;
    }
};

} // namespace

TEST(LocalFileActions, TheHostsPluginsServeWhereItRegisteredThem)
{
    RecordedPlugins recorded;
    PlatformPluginRegistry::instance().install(recorded.plugins());
    const auto actions = LocalFileActions::platform();
    // The registry is shared by the whole process, so it is emptied again for other tests. Doing
    // so before the calls below also shows that the actions keep the plug-ins they found when they
    // were made.
    PlatformPluginRegistry::instance().install({});

    EXPECT_TRUE(actions->clipboard->putFiles({u"/a"_s, u"/b"_s}));
    EXPECT_TRUE(actions->clipboard->putImage("png"));
    EXPECT_TRUE(test::await(actions->launcher->openUrl(QUrl(u"https://example.test/"_s))));
    EXPECT_EQ(test::await(actions->chooseFolder(nullptr)), u"/chosen"_s);
    EXPECT_EQ(test::await(actions->chooseSaveLocation(nullptr, u"copy.jpg"_s, u"Save"_s)),
              std::nullopt);
    EXPECT_EQ(recorded.calls,
              (QStringList{u"files /a,/b"_s, u"image"_s, u"open https://example.test/"_s,
                           u"folder"_s, u"save copy.jpg Save"_s}));
    // None of the three recorders has a say in the file manager, so this value is the launcher's
    // own.
    EXPECT_EQ(actions->launcher->fileManager(), DesktopLauncher::FileManager::freedesktop);
}
