// Browser upload and download QR codes and the share link of the files the
// application was opened with: the loopback check, the language of the
// upload page, what each download choice makes, the password switch and its
// default, what the copy buttons put on the clipboard, and when the launch
// files are handed back.
#include "link_actions_fixture.h"
#include "support/qr_reader.h"

#include "presentation/dashboard/links/link_rules.h"
#include "presentation/dashboard/links/share_link_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::LinkActionsFixture;
using test::settleViews;
using test::snackText;

// Runs the link actions from their start to the closing of the last dialog, against operations
// that record each call as a line of text. A start checks for a reachable address, then opens a
// chooser or the password options, asks the operations for a link and shows it in a QR dialog.
// While a download or share action runs, isSendingFiles is set and keeps a second one out;
// failures end in fileError. Launch files are reported in consumed only when they are finished
// with. The tests set languages, files and devices before make() builds the dashboard.
const QString kLoopbackWarning = u"Browser QR is not available because Vantrel only found a "
                                 u"loopback address. Connect to Wi-Fi or grant local network "
                                 u"access, then restart Vantrel."_s;
// Stands alone under a plain download code and follows the password line when there is one.
const QString kDownloadHint = u"This one-time download link only works for browsers that can "
                              u"reach this device on the local network. It expires and is "
                              u"consumed after a successful download."_s;

// Adds real files to the fixture, since the actions drop launch files and folders that no longer
// exist.
struct BrowserLinks : LinkActionsFixture
{
    QTemporaryDir folder;

    // Missing parent folders are made as well, so a name like pick/one.png works. The canonical
    // path is returned because the recorded calls and the files handed back are compared with it
    // as text.
    QString file(const QString &name)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("data");
        return QFileInfo(path).canonicalFilePath();
    }

    // Fills only the config, so it has to come before make().
    void launchWith(const QStringList &files)
    {
        config.launchFiles = std::make_shared<const QStringList>(files);
    }
};

TEST_F(BrowserLinks, NoReachableAddressStopsAllThreeWithTheLoopbackWarning)
{
    operations->reachable = false;
    // Gives the third start, the share link, a file to work with.
    launchWith({file(u"a.txt"_s)});
    make();
    const std::function<void()> starts[] = {entry.showWebQr, entry.showWebDownloadQr,
                                            entry.createPendingLaunchShareLink};
    for (const auto &start : starts) {
        // The error of the round before would satisfy the wait below at once, so it is removed
        // before each start.
        dashboard->updateState([](TransferDashboard::State &s) { s.fileError.reset(); });
        start();
        ASSERT_TRUE(test::waitUntil([&] { return state().fileError.has_value(); }));
        EXPECT_EQ(state().fileError, kLoopbackWarning);
    }
    // Lets pending events run first, so that a dialog or call that came late would still be caught
    // by the checks that follow.
    settleViews();
    EXPECT_TRUE(operations->calls.isEmpty()) << operations->calls.join(u'|').toStdString();
    EXPECT_TRUE(dashboard->findChildren<QDialog *>().isEmpty());
    EXPECT_FALSE(state().isSendingFiles);
}

TEST_F(BrowserLinks, UploadQrCarriesTheChineseLanguageAndCopiesItsLink)
{
    // The link takes its language from the dashboard's state, and the query of the code's address
    // is checked for it below.
    source->state.languageCode = u"zh"_s;
    make();
    entry.showWebQr();
    auto *dialog = openDialog<ConnectionQrDialog>();
    ASSERT_TRUE(dialog);
    const QUrl shown(dialog->qrData());
    EXPECT_EQ(QUrlQuery(shown).queryItemValue(u"lang"_s), u"zh"_s);
    EXPECT_EQ(QUrlQuery(shown).queryItemValue(u"token"_s), u"upload-1"_s);
    // Only the copy and close buttons: no refresh, no expiry, no main copy.
    EXPECT_FALSE(button(dialog, u"refresh"_s));
    EXPECT_FALSE(button(dialog, u"copyLink"_s));
    // The row exists in the dialog but is hidden, so its visibility is checked instead of its
    // presence.
    EXPECT_FALSE(dialog->findChild<QWidget *>(u"expiryRow"_s)->isVisibleTo(dialog));
    button(dialog, u"copyAddress"_s)->click();
    EXPECT_EQ(clipboard, dialog->qrData());
    EXPECT_EQ(snackText(dialog), TransferStrings(TransferLanguage::chinese).webLinkCopied());
    // Closes this dialog before the failing start below, which must end without a new one.
    dialog->accept();

    // A failing service ends in the composer's error line.
    operations->linkFailure = u"Local HTTP service is not running."_s;
    entry.showWebQr();
    ASSERT_TRUE(test::waitUntil([&] { return state().fileError.has_value(); }));
    EXPECT_EQ(state().fileError, u"Local HTTP service is not running."_s);
}

TEST_F(BrowserLinks, EachDownloadChoiceMakesItsLink)
{
    const QString one = file(u"pick/one.png"_s);
    const QString two = file(u"pick/two.png"_s);
    QDir().mkpath(folder.filePath(u"Photos/Trip"_s));
    // The trailing slash is kept in the recorded path, while the archive is still named after the
    // last folder, Trip.zip.
    const QString trip = folder.filePath(u"Photos/Trip"_s) + u"/"_s;
    // One file is offered directly as a download, several are packed under a general name, and a
    // folder is packed under its own. Nothing follows "password=" because this action sets no
    // password.
    const struct
    {
        const char *what;
        WebDownloadSource source;
        QStringList files;
        std::optional<QString> folder;
        QString picker;
        QString call;
    } cases[] = {
        {"one file",
         WebDownloadSource::files,
         {one},
         std::nullopt,
         u"files"_s,
         u"download "_s + one + u" password="_s},
        {"two images",
         WebDownloadSource::images,
         {one, two},
         std::nullopt,
         u"images"_s,
         u"archive Vantrel files.zip ["_s + one + u","_s + two + u"] password="_s},
        {"a folder",
         WebDownloadSource::folder,
         {},
         trip,
         u"folder"_s,
         u"archive Trip.zip ["_s + trip + u"] password="_s},
    };
    make();
    for (const auto &c : cases) {
        // Each round starts with empty records, so exactly one call and one picker can be
        // expected.
        operations->calls.clear();
        chosenKinds.clear();
        chosenFiles = c.files;
        chosenFolder = c.folder;
        entry.showWebDownloadQr();
        auto *chooser = openDialog<WebDownloadSourceDialog>();
        ASSERT_TRUE(chooser) << c.what;
        test::expectOwnSurface(chooser);
        // The action counts as running from the chooser on, before any link has been made.
        EXPECT_TRUE(state().isSendingFiles) << c.what;
        chooser->choose(c.source);
        auto *dialog = openDialog<ConnectionQrDialog>();
        ASSERT_TRUE(dialog) << c.what;
        EXPECT_EQ(chosenKinds, QStringList{c.picker}) << c.what;
        EXPECT_EQ(operations->calls, QStringList{c.call}) << c.what;
        EXPECT_EQ(dialog->qrData(), operations->downloadLink) << c.what;
        EXPECT_EQ(dialog->findChild<QLabel *>(u"hint"_s)->text(), kDownloadHint) << c.what;
        // While the dialog is open, a second start does nothing.
        entry.showWebDownloadQr();
        settleViews();
        // A closed chooser may remain a child of the dashboard for a while, so only visible ones
        // are counted.
        int choosersShown = 0;
        for (auto *shown : dashboard->findChildren<WebDownloadSourceDialog *>())
            choosersShown += shown->isVisible() ? 1 : 0;
        EXPECT_EQ(choosersShown, 0) << c.what;
        dialog->accept();
        // The action ends with the dialog, not with the making of the link. The next round needs
        // the flag cleared, or its start would be ignored.
        ASSERT_TRUE(test::waitUntil([&] { return !state().isSendingFiles; })) << c.what;
        EXPECT_FALSE(state().fileError) << c.what;
    }
}

TEST_F(BrowserLinks, AVanishedFolderAndACancelledChoiceEndQuietlyOrWithTheirText)
{
    make();
    // This folder is never created, so the choice leads to an error before any link is asked for.
    chosenFolder = folder.filePath(u"gone"_s);
    entry.showWebDownloadQr();
    openDialog<WebDownloadSourceDialog>()->choose(WebDownloadSource::folder);
    ASSERT_TRUE(test::waitUntil([&] { return !state().isSendingFiles; }));
    EXPECT_EQ(state().fileError, u"Folder is no longer available"_s);
    EXPECT_TRUE(operations->calls.isEmpty());

    // The chooser's own Cancel button, not only Escape, ends it.
    entry.showWebDownloadQr();
    auto *cancel = openDialog<WebDownloadSourceDialog>()->findChild<QPushButton *>(u"cancel"_s);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), u"Cancel"_s);
    cancel->click();
    ASSERT_TRUE(test::waitUntil([&] { return !state().isSendingFiles; }));
    // The first run left its error in the state, so this also shows that a new start removes the
    // old text.
    EXPECT_FALSE(state().fileError);
    EXPECT_TRUE(operations->calls.isEmpty());
}

TEST_F(BrowserLinks, PasswordSwitchStartsOffOnlyForATrustedTarget)
{
    TrustedDevice trusted;
    trusted.id = u"t1"_s;
    trusted.publicKey = u"key-t1"_s;
    operations->trusted = {trusted};
    // Its id is not among the trusted ones but its key is, so the key alone must be enough for
    // trust.
    RemoteDevice byKey;
    byKey.id = u"other-id"_s;
    byKey.publicKey = u"key-t1"_s;
    RemoteDevice stranger;
    stranger.id = u"s1"_s;
    stranger.publicKey = u"key-s1"_s;
    // Members carry only an id here: t1 is trusted by it and s1 is not. One untrusted member is
    // enough to switch the password on for the whole group.
    GroupConversation mixed;
    mixed.id = u"g1"_s;
    GroupMember a;
    a.id = u"t1"_s;
    GroupMember b;
    b.id = u"s1"_s;
    mixed.members = {a, b};
    source->state.devices = {byKey, stranger};
    source->state.groups = {mixed};
    launchWith({file(u"a.txt"_s)});
    make();
    const struct
    {
        const char *what;
        std::function<void()> select;
        bool requiresPassword;
    } cases[] = {
        {"trusted by key", [&] { dashboard->selectDevice(byKey); }, false},
        {"untrusted device", [&] { dashboard->selectDevice(stranger); }, true},
        {"group with an untrusted member", [&] { dashboard->selectGroup(mixed); }, true},
        {"nothing selected", [&] { dashboard->closeConversation(); }, true},
    };
    for (const auto &c : cases) {
        c.select();
        entry.createPendingLaunchShareLink();
        auto *options = openDialog<ShareLinkOptionsDialog>();
        ASSERT_TRUE(options) << c.what;
        EXPECT_EQ(options->requiresPassword(), c.requiresPassword) << c.what;
        options->reject();
        // The old dialog must be hidden before the next round, or the search by type could return
        // it instead of the new one.
        ASSERT_TRUE(test::waitUntil([&] { return !options->isVisible(); })) << c.what;
        settleViews();
    }
    // Cancelling keeps the files pending and makes no link.
    EXPECT_EQ(state().pendingLaunchFiles.size(), 1);
    EXPECT_TRUE(consumed.isEmpty());
    EXPECT_TRUE(operations->calls.isEmpty());
}

TEST_F(BrowserLinks, ShareLinkWithPasswordCopiesTwoLinesAndReadsBackFromItsCode)
{
    const QString a = file(u"a.txt"_s);
    const QString b = file(u"b.txt"_s);
    launchWith({a, b});
    // The same text is expected in the clipboard and, at the end, from the QR code itself.
    operations->downloadLink =
        u"http://10.0.0.2:5000/web/download?token=0123456789abcdef0123456789abcdef"_s;
    make();
    entry.createPendingLaunchShareLink();
    auto *options = openDialog<ShareLinkOptionsDialog>();
    ASSERT_TRUE(options);
    // The passwords come in a fixed order: ABCDEFGH first, JKLMNPQR after a refresh. Only the
    // refreshed one may appear in the call, the hint and the clipboard.
    EXPECT_EQ(options->password(), u"ABCDEFGH"_s);
    options->refreshPassword();
    EXPECT_EQ(options->password(), u"JKLMNPQR"_s);
    options->accept();

    auto *dialog = openDialog<ConnectionQrDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(state().isSendingFiles);
    EXPECT_EQ(operations->calls, QStringList{u"archive Vantrel files.zip ["_s + a + u","_s + b +
                                             u"] password=JKLMNPQR"_s});
    // With a password the two buttons differ: the main one copies link and password on two lines,
    // the other the link alone.
    EXPECT_EQ(button(dialog, u"copyLink"_s)->toolTip(), u"Copy link and password"_s);
    EXPECT_EQ(button(dialog, u"copyAddress"_s)->toolTip(), u"Copy share link"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"hint"_s)->text(),
              u"Password: JKLMNPQR\n"_s + kDownloadHint);
    button(dialog, u"copyLink"_s)->click();
    EXPECT_EQ(clipboard, operations->downloadLink + u"\nPassword: JKLMNPQR"_s);
    EXPECT_EQ(snackText(dialog), u"Share link and password copied"_s);
    button(dialog, u"copyAddress"_s)->click();
    EXPECT_EQ(clipboard, operations->downloadLink);

    // The picture is taken while the dialog is open, but its content is checked last. Without the
    // reader tool the test is skipped only after everything else has been checked.
    const auto read = test::readQrCodeWithZbar(dialog->qrView()->grab().toImage());
    EXPECT_TRUE(consumed.isEmpty()) << "files are handed back only after the dialog";
    dialog->accept();
    ASSERT_TRUE(test::waitUntil([&] { return !state().isSendingFiles; }));
    // Once the dialog closes, both files are handed back in their original order and are no longer
    // pending.
    EXPECT_EQ(consumed, (QStringList{a, b}));
    EXPECT_TRUE(state().pendingLaunchFiles.isEmpty());
    if (!read)
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    EXPECT_EQ(*read, operations->downloadLink);
}

// Chinese joins the password to its label with the full-width colon, in the
// dialog and in what is copied.
TEST_F(BrowserLinks, ThePasswordLineJoinsAsTheLanguageDoes)
{
    source->state.languageCode = u"zh"_s;
    launchWith({file(u"a.txt"_s)});
    make();
    entry.createPendingLaunchShareLink();
    auto *options = openDialog<ShareLinkOptionsDialog>();
    ASSERT_TRUE(options);
    // Nothing is selected, so the password is on by default; it is not refreshed here, which
    // leaves the first one, ABCDEFGH.
    ASSERT_TRUE(options->requiresPassword());
    options->accept();
    auto *dialog = openDialog<ConnectionQrDialog>();
    ASSERT_TRUE(dialog);
    const TransferStrings zh(TransferLanguage::chinese);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"hint"_s)->text(),
              u"密码：ABCDEFGH\n"_s + zh.webDownloadLimitHint());
    button(dialog, u"copyLink"_s)->click();
    EXPECT_EQ(clipboard, operations->downloadLink + u"\n密码：ABCDEFGH"_s);
    dialog->accept();
    ASSERT_TRUE(test::waitUntil([&] { return !state().isSendingFiles; }));
}

TEST_F(BrowserLinks, ShareLinkWithoutPasswordOffersThePlainCopyTwice)
{
    const QString a = file(u"a.txt"_s);
    launchWith({a});
    make();
    entry.createPendingLaunchShareLink();
    auto *options = openDialog<ShareLinkOptionsDialog>();
    ASSERT_TRUE(options);
    // Switching the password off hides its panel and leaves the password in the call empty.
    options->setRequiresPassword(false);
    EXPECT_FALSE(options->findChild<QWidget *>(u"passwordPanel"_s)->isVisibleTo(options));
    options->accept();
    auto *dialog = openDialog<ConnectionQrDialog>();
    ASSERT_TRUE(dialog);
    // A single file is shared as it is, not packed into an archive.
    EXPECT_EQ(operations->calls, QStringList{u"download "_s + a + u" password="_s});
    // Without a password there is nothing to add to the link, so both buttons have the same tip
    // and the main one copies the bare link.
    EXPECT_EQ(button(dialog, u"copyLink"_s)->toolTip(), u"Copy share link"_s);
    EXPECT_EQ(button(dialog, u"copyAddress"_s)->toolTip(), u"Copy share link"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"hint"_s)->text(), kDownloadHint);
    button(dialog, u"copyLink"_s)->click();
    EXPECT_EQ(clipboard, operations->downloadLink);
    EXPECT_EQ(snackText(dialog), u"Share link copied"_s);
    dialog->accept();
    ASSERT_TRUE(test::waitUntil([&] { return !state().isSendingFiles; }));
    EXPECT_EQ(consumed, QStringList{a});
}

TEST_F(BrowserLinks, AFailedShareLinkKeepsTheFilesPending)
{
    launchWith({file(u"a.txt"_s)});
    operations->linkFailure = u"Local HTTP service is not running."_s;
    make();
    entry.createPendingLaunchShareLink();
    // The options are accepted as they stand; the failure comes afterwards, when the link is made.
    openDialog<ShareLinkOptionsDialog>()->accept();
    ASSERT_TRUE(test::waitUntil([&] { return state().fileError.has_value(); }));
    EXPECT_EQ(state().fileError, u"Local HTTP service is not running."_s);
    // A failure also ends the action, and because the file is still pending the person can try
    // again.
    EXPECT_FALSE(state().isSendingFiles);
    EXPECT_EQ(state().pendingLaunchFiles.size(), 1);
    EXPECT_TRUE(consumed.isEmpty());
}

TEST_F(BrowserLinks, FilesThatVanishedAreClearedEvenWhileAnotherActionRuns)
{
    const QString a = file(u"a.txt"_s);
    launchWith({a});
    make();
    // Removed only after the dashboard was made, so the file is still listed as pending when the
    // action starts.
    QFile::remove(a);
    // Poses as another running action. The check for vanished files has to come before the check
    // of this flag, or the stale entry would stay.
    dashboard->updateState([](TransferDashboard::State &s) { s.isSendingFiles = true; });
    entry.createPendingLaunchShareLink();
    ASSERT_TRUE(test::waitUntil([&] { return state().pendingLaunchFiles.isEmpty(); }));
    // The path is handed back although the file is gone, so its owner can drop it too.
    EXPECT_EQ(consumed, QStringList{a});
    EXPECT_EQ(snackText(dashboard.get()), u"No launch files are still available"_s);
    EXPECT_TRUE(dashboard->findChildren<ShareLinkOptionsDialog *>().isEmpty());
}

} // namespace
} // namespace vantrel
