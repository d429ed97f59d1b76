// The upload and download pages in a real browser: headless Chromium driven by
// playwright-core (tests/browser, installed with "npm ci" there) against a
// local service on loopback.
#include "platform/json.h"
#include "platform/text_format.h"
#include "support/await.h"
#include "support/browser_run.h"
#include "support/peer_http_fixture.h"
#include "support/temp_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Has to be passed both to pinDigest and to updateReceiveSettings; with two different salts the
// correct PIN would not match.
const QString pinSalt = u"00112233445566778899aabbccddeeff"_s;

// Runs one scenario of workspace_pages.mjs; the service keeps serving meanwhile.
BrowserRun runBrowser(const QStringList &arguments)
{
    return runBrowserScript(u"workspace_pages.mjs"_s, arguments);
}

// Reads the whole file into memory and returns lower-case hex, 64 digits for SHA-256.
QString sha256Of(const QString &path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex());
}

// Relative path to SHA-256 of every file under a folder.
QMap<QString, QString> digestsUnder(const QString &folder)
{
    // Keyed by path relative to folder, so trees under two different temporary folders can be
    // compared directly.
    QMap<QString, QString> digests;
    QDirIterator walk(folder, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = walk.next();
        // Leaves out files whose own name, or that of a folder above them, starts with
        // ".vantrel-". The leading slash ties the match to the start of a name, so "a.vantrel-b"
        // is still counted.
        if (!file.contains(u"/.vantrel-"_s))
            digests.insert(QDir(folder).relativeFilePath(file), sha256Of(file));
    }
    return digests;
}

// Address of the upload page for a token, on the port this service listens on.
QString pageUrl(PeerService &service, const QString &token)
{
    return service.url(u"/web/upload/"_s + token).toString();
}

} // namespace

TEST(WorkspacePagesBrowser, PageReadsTheDeviceSpeaksBothLanguagesAndAsksForThePin)
{
    // Without the browser tools the test is skipped, not failed, and the reason is printed.
    if (const auto missing = missingBrowserTools())
        GTEST_SKIP() << missing->toStdString();
    DeviceIdentity identity = DeviceIdentity::create(u"default"_s);
    // Holds markup characters on purpose. The script receives the same raw text, so a page that
    // treated the name as HTML would show something else.
    identity.name = u"Desk <b>one</b> & co"_s;
    PeerService service(identity);
    // Must come before the token is created, because a link takes its PIN settings from this
    // moment and keeps them.
    service.server->updateReceiveSettings(BatchReceivePolicy::askOnce, QString(),
                                          pinDigest(u"2468"_s, pinSalt), pinSalt, false, {});
    const QString token = await(service.server->createWebUploadToken());
    QTemporaryDir folder;
    const QString file = folder.filePath(u"note.txt"_s);
    writeFile(file, "hello");

    const BrowserRun run = runBrowser({u"smoke"_s, pageUrl(service, token), identity.name, file});
    EXPECT_TRUE(run.ok) << run.error.toStdString();
}

TEST(WorkspacePagesBrowser, ThreeFilesOfAFolderArriveIntactAndTheLinkCloses)
{
    if (const auto missing = missingBrowserTools())
        GTEST_SKIP() << missing->toStdString();
    // Declared before the service so that it is destroyed after it; the folder must exist for as
    // long as the service can write there.
    QTemporaryDir receive;
    PeerService service(DeviceIdentity::create(u"default"_s));
    // Accepting everything lets the offers through without anyone to confirm them, and the empty
    // digest means the page asks for no PIN.
    service.server->updateReceiveSettings(BatchReceivePolicy::acceptAll, receive.path(), QString(),
                                          QString(), false, {});
    const QString token = await(service.server->createWebUploadToken());

    QTemporaryDir source;
    const QString album = source.filePath(u"album"_s);
    // Creates album and inner in one call, since mkpath makes missing parents too.
    QDir().mkpath(album + u"/inner"_s);
    QByteArray big;
    // 3 * 1024 * 1024 + 17 is 3145745 bytes, so the file does not end on a round block. The
    // pattern repeats every 253 bytes, an odd length, so swapping two neighbouring blocks of, say,
    // 64 KiB would change the digest.
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        big.append(char(i % 253));
    writeFile(album + u"/one.txt"_s, "first file\n");
    writeFile(album + u"/two.bin"_s, big);
    writeFile(album + u"/inner/three.dat"_s, QByteArray(70000, 'x'));

    const BrowserRun run = runBrowser({u"folder"_s, pageUrl(service, token), album});
    EXPECT_TRUE(run.ok) << run.error.toStdString();
    settle();
    // Taken from the parent of album, so the keys read "album/inner/three.dat". The received tree
    // must therefore contain the album folder itself, not just its contents.
    const auto sent = digestsUnder(source.path());
    // Equal maps rule out missing files, extra files, wrong folders and altered contents in one
    // check.
    EXPECT_EQ(digestsUnder(receive.path()), sent);
    // The link is spent: a further file is refused.
    const auto late = postJsonTo(service.url(u"/transfer/offer"_s),
                                 Json{{"taskId", "late"},
                                      {"fileName", "late.txt"},
                                      {"size", 1},
                                      {"webUploadToken", token.toStdString()}});
    EXPECT_EQ(late.status, 410);
    EXPECT_EQ(late.body, (Json{{"error", "upload_used"}}));
}

TEST(WorkspacePagesBrowser, AWrongPinClosesThePageAndTheRightOneUploadsAfterAReload)
{
    if (const auto missing = missingBrowserTools())
        GTEST_SKIP() << missing->toStdString();
    QTemporaryDir receive;
    PeerService service(DeviceIdentity::create(u"default"_s));
    service.server->updateReceiveSettings(BatchReceivePolicy::acceptAll, receive.path(),
                                          pinDigest(u"2468"_s, pinSalt), pinSalt, true, {});
    const QString token = await(service.server->createWebUploadToken());
    QTemporaryDir source;
    const QString file = source.filePath(u"report.pdf"_s);
    writeFile(file, QByteArray(5000, 'r'));

    // Passes the wrong PIN first and the right one second. One miss is well short of the five that
    // lock a link, so the same token still works after the reload.
    const BrowserRun run =
        runBrowser({u"pin"_s, pageUrl(service, token), file, u"1111"_s, u"2468"_s});
    EXPECT_TRUE(run.ok) << run.error.toStdString();
    // For a file that did not arrive, value() returns an empty string, which cannot equal a
    // 64-digit digest, so the check fails as it should.
    EXPECT_EQ(digestsUnder(receive.path()).value(u"report.pdf"_s), sha256Of(file));
}

TEST(WorkspacePagesBrowser, OneClickOnTheDownloadPageFetchesTheFileOnce)
{
    if (const auto missing = missingBrowserTools())
        GTEST_SKIP() << missing->toStdString();
    PeerService service(DeviceIdentity::create(u"default"_s));
    QTemporaryDir folder;
    // The accented letters check that the name survives the trip to the browser's suggested file
    // name.
    const QString file = folder.filePath(u"résumé.txt"_s);
    QByteArray contents;
    for (int i = 0; i < 200000; ++i)
        contents.append(char('a' + i % 26));
    writeFile(file, contents);

    // Runs once without a password and once with one. Each round needs its own token because a
    // download uses it up.
    for (const QString &password : {QString(), u"open sesame"_s}) {
        const QString token = await(service.server->createWebDownloadToken(file, password));
        const BrowserRun run = runBrowser(
            {u"download"_s, service.url(u"/web/download/"_s + token).toString(), password});
        // Stops here on failure, since the checks below read values that a failed run may not have
        // reported.
        ASSERT_TRUE(run.ok) << run.error.toStdString();
        EXPECT_EQ(run.observed.value("suggestedFilename", std::string()), "résumé.txt");
        // The script reports the file as base64 because its results come back as JSON, which
        // cannot carry raw bytes. Decoding first compares the exact contents.
        EXPECT_EQ(QByteArray::fromBase64(
                      QByteArray::fromStdString(run.observed.value("bytes", std::string()))),
                  contents);
        // The password travelled in the form body, not in the address.
        EXPECT_FALSE(QString::fromStdString(run.observed.value("url", std::string()))
                         .contains(u"password"_s));
        // Asks the download route directly, without a password. In the protected round too the
        // answer is download_used, so a spent token is reported ahead of a missing password.
        const JsonReply again = getJsonFrom(service.url(u"/transfer/download/"_s + token));
        EXPECT_EQ(again.status, 410);
        EXPECT_EQ(again.body, (Json{{"error", "download_used"}}));
    }
}
