// Download links served over loopback and fetched with curl: ranges, one-time
// consumption, passwords, expiry, missing files and temporary archives.
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_router.h"
#include "infrastructure/http/http_server.h"
#include "infrastructure/peer/workspace/download_byte_range.h"
#include "infrastructure/peer/workspace/web_download_links.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/http_fixture.h"
#include "support/oracles.h"
#include "support/peer_http_fixture.h"
#include "support/temp_folder.h"
#include "support/workspace_temp_root.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// The changing letters make a slice from the wrong offset visible: byte 0 is 'a', while byte 500
// is 'g' (500 % 26 = 6).
QByteArray thousandBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

// One response as curl saved it, with the header text and the body kept apart.
struct Fetched
{
    int status = 0;
    QByteArray headers;
    QByteArray body;

    // Returns the first header with this name in any letter case, or nothing if there is none.
    // Only the first colon splits a line, so values may contain colons. The status line has none
    // and is skipped, and trimming drops the '\r' left by the split.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : headers.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    // Only of use for JSON replies; the download page is HTML.
    QString error() const { return readString(parseJson(body), "error"); }
};

// Serves the links over real HTTP with a clock the tests move by hand. The order of the fields
// matters: the links read the clock and the server calls the router and the links, so each is
// declared after what it uses and destroyed before it.
class WebDownloadLinksTest : public ::testing::Test
{
protected:
    WorkspaceTempRoot tempRoot;
    QDateTime clock = QDateTime::currentDateTime();
    // The clock is read anew at every call, so changing the field makes existing links older
    // without waiting.
    WebDownloadLinks links{[this] { return clock; }};
    HttpRouter router;
    HttpServer server{
        [this](std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpReply> reply) {
            return router.handle(std::move(request), std::move(reply));
        }};
    QTemporaryDir folder;
    QString file = folder.filePath(u"report.txt"_s);

    void SetUp() override
    {
        const auto page = [this](auto request, auto reply) {
            return links.handlePage(request, reply);
        };
        const auto bytes = [this](auto request, auto reply) {
            return links.handleFile(request, reply);
        };
        // The paths have three segments, the two fixed ones and the token. The file route also
        // takes POST because the password form sends its field that way.
        router.add(u"GET"_s, HttpRouter::segments({u"web"_s, u"download"_s}, 3), page);
        router.add(u"GET"_s, HttpRouter::segments({u"transfer"_s, u"download"_s}, 3), bytes);
        router.add(u"POST"_s, HttpRouter::segments({u"transfer"_s, u"download"_s}, 3), bytes);
        server.listen();
        writeFile(file, thousandBytes());
    }

    QString url(const QString &path) const
    {
        return u"http://127.0.0.1:%1%2"_s.arg(server.port()).arg(path);
    }

    // Has curl write the headers and the body to separate files, so binary bodies stay intact. The
    // files vanish with the folder, so both are read before returning.
    Fetched fetch(const QString &path, const QStringList &extra = {})
    {
        QTemporaryDir out;
        const QString headers = out.filePath(u"h"_s);
        const QString body = out.filePath(u"b"_s);
        const auto result =
            runCurl(QStringList{u"-D"_s, headers, u"-o"_s, body} + extra + QStringList{url(path)});
        Fetched fetched;
        fetched.headers = readFile(headers);
        fetched.body = readFile(body);
        // Skips the nine characters of "HTTP/1.1 " and reads the three digits after them.
        fetched.status = fetched.headers.mid(9, 3).toInt();
        // Tests that expect 404 or 410 come through here too, so this checks only that the
        // transfer worked.
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        return fetched;
    }
    Fetched fetchFile(const QString &token, const QStringList &extra = {})
    {
        return fetch(u"/transfer/download/"_s + token, extra);
    }
};

} // namespace

TEST(DownloadByteRange, SingleRangesOfAThousandByteFile)
{
    // The end is exclusive, unlike in the header: "0-499" gives 0 to 500. A suffix takes the last
    // bytes, so "-500" starts at 500, and "-5000" is cut to the whole file. An end past the file
    // is cut to 1000, while a start at 1000 has nothing left to send. The unit is case-sensitive,
    // and a list of ranges is refused.
    const struct
    {
        const char *header;
        qint64 start; // -1: unsatisfiable
        qint64 end;
    } cases[] = {
        {"bytes=0-", 0, 1000},     {"bytes=-500", 500, 1000},
        {"bytes=-5000", 0, 1000},  {"bytes=900-2000", 900, 1000},
        {" bytes=0-499 ", 0, 500}, {"bytes=1000-", -1, 0},
        {"bytes=5-4", -1, 0},      {"bytes=0-1,5-6", -1, 0},
        {"bytes=-0", -1, 0},       {"items=0-1", -1, 0},
        {"Bytes=0-1", -1, 0},      {"bytes=-", -1, 0},
        {"bytes=", -1, 0},         {"bytes=a-1", -1, 0},
        {"bytes=0-x", -1, 0},
    };
    for (const auto &c : cases) {
        const auto range = DownloadByteRange::parse(QByteArray(c.header), 1000);
        // Malformed headers also give a value, marked unsatisfiable; they are not treated as if no
        // range had been asked for.
        ASSERT_TRUE(range.has_value()) << c.header;
        if (c.start < 0) {
            EXPECT_FALSE(range->satisfiable) << c.header;
            continue;
        }
        EXPECT_TRUE(range->satisfiable) << c.header;
        EXPECT_EQ(range->start, c.start) << c.header;
        EXPECT_EQ(range->end, c.end) << c.header;
    }
    // A missing or blank header means no range at all, which is different from a bad one.
    EXPECT_FALSE(DownloadByteRange::parse(std::nullopt, 1000).has_value());
    EXPECT_FALSE(DownloadByteRange::parse(QByteArray("  "), 1000).has_value());
    // An empty file has no first byte, so even "0-" cannot be met.
    EXPECT_FALSE(DownloadByteRange::parse(QByteArray("bytes=0-"), 0)->satisfiable);
}

TEST(WebDownloadLinks, ContentDispositionKeepsAnAsciiFallbackAndTheUtf8Name)
{
    // The plain name replaces what is not ASCII with underscores, and the second form carries the
    // real name as percent-encoded UTF-8.
    EXPECT_EQ(WebDownloadLinks::contentDisposition(u"résumé.pdf"_s),
              "attachment; filename=\"r_sum_.pdf\"; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf");
    // Inside the quoted form a quote or backslash needs a backslash before it, or the quoted text
    // would end early.
    EXPECT_EQ(WebDownloadLinks::contentDisposition(u"a\"b\\c.txt"_s),
              "attachment; filename=\"a\\\"b\\\\c.txt\"; filename*=UTF-8''a%22b%5Cc.txt");
    // The replacement goes by UTF-16 unit, so this single emoji, a surrogate pair, becomes two
    // underscores.
    EXPECT_EQ(WebDownloadLinks::contentDisposition(u"😀"_s),
              "attachment; filename=\"__\"; filename*=UTF-8''%F0%9F%98%80");
    EXPECT_EQ(WebDownloadLinks::contentDisposition(u"数据"_s),
              "attachment; filename=\"__\"; filename*=UTF-8''%E6%95%B0%E6%8D%AE");
    // 31 characters reach just past the quoted name, so this checks only that the outer spaces are
    // gone from the fallback.
    EXPECT_EQ(WebDownloadLinks::contentDisposition(u" 数 "_s).left(31),
              "attachment; filename=\"_\"; filen");
}

TEST_F(WebDownloadLinksTest, RangesLeaveTheLinkAndOneWholeDownloadConsumesIt)
{
    // An empty password makes a link that asks for none.
    const QString token = await(links.createToken(file, QString()));
    EXPECT_EQ(token.size(), 32);

    const Fetched first = fetchFile(token, {u"-r"_s, u"0-499"_s});
    EXPECT_EQ(first.status, 206);
    EXPECT_EQ(first.header("Content-Range"), "bytes 0-499/1000");
    EXPECT_EQ(first.header("Accept-Ranges"), "bytes");
    EXPECT_EQ(first.body, thousandBytes().left(500));

    // This range covers all 1000 bytes but is still answered as a partial reply, and it does not
    // use up the link. The header's end is inclusive, hence 0-999.
    const Fetched all = fetchFile(token, {u"-H"_s, u"Range: bytes=0-"_s});
    EXPECT_EQ(all.status, 206);
    EXPECT_EQ(all.header("Content-Range"), "bytes 0-999/1000");

    // A range that cannot be met gets the file size in its Content-Range, and the link survives
    // this as well.
    const Fetched outside = fetchFile(token, {u"-H"_s, u"Range: bytes=1000-"_s});
    EXPECT_EQ(outside.status, 416);
    EXPECT_EQ(outside.header("Content-Range"), "bytes */1000");
    EXPECT_EQ(outside.error(), u"invalid_range");

    // Looking at the page does not count as a download.
    const Fetched page = fetch(u"/web/download/"_s + token);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("cache-control"), "no-store");
    EXPECT_TRUE(page.body.contains("report.txt</span> · <span id=\"file-size\">1000 B"))
        << page.body.constData();
    EXPECT_TRUE(page.body.contains(
        QByteArray("href=\"/transfer/download/" + token.toLatin1() + "\">Download once</a>")));

    // curl leaves out a header that is given without a value, so this request has no range and
    // gets the whole file, which uses up the link.
    const Fetched whole = fetchFile(token, {u"-H"_s, u"Range: "_s});
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, thousandBytes());
    EXPECT_EQ(whole.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(whole.header("Content-Disposition"),
              "attachment; filename=\"report.txt\"; filename*=UTF-8''report.txt");

    // A used link is remembered and answers 410, whereas a token that was never issued is unknown
    // and its page gives 404.
    EXPECT_EQ(fetchFile(token).status, 410);
    EXPECT_EQ(fetchFile(token).error(), u"download_used");
    const Fetched usedPage = fetch(u"/web/download/"_s + token);
    EXPECT_EQ(usedPage.status, 410);
    EXPECT_TRUE(usedPage.body.contains(
        "This download link has already been used. Ask Vantrel for a new browser download QR."));
    EXPECT_EQ(fetchFile(u"unknown"_s).error(), u"unknown_download");
    EXPECT_EQ(fetch(u"/web/download/unknown"_s).status, 404);
}

TEST_F(WebDownloadLinksTest, PasswordsComeFromTheFormAndLockAfterFiveWrongOnes)
{
    // The spaces around the password are dropped, since "open sesame" is accepted below.
    const QString token = await(links.createToken(file, u"  open sesame "_s));
    const Fetched page = fetch(u"/web/download/"_s + token);
    EXPECT_TRUE(page.body.contains("<form id=\"download-form\" method=\"post\""));
    EXPECT_TRUE(page.body.contains("autocomplete=\"current-password\""));

    // With --data-urlencode curl sends a form by POST, as the page's form does.
    const auto post = [&](const QString &password) {
        return fetchFile(token, {u"--data-urlencode"_s, u"password="_s + password});
    };
    // No password and a wrong one have different codes.
    EXPECT_EQ(fetchFile(token).error(), u"download_password_required");
    EXPECT_EQ(post(u"wrong"_s).error(), u"download_password_invalid");
    // A right password resets the count; the query form is read too.
    const Fetched right = fetchFile(
        token, {u"-H"_s, u"Range: bytes=0-9"_s, u"--data-urlencode"_s, u"password=open sesame"_s});
    // The requests with the right password ask for a range so that they do not use up the link.
    EXPECT_EQ(right.status, 206);
    EXPECT_EQ(fetchFile(token + u"?password=open%20sesame"_s, {u"-r"_s, u"0-9"_s}).status, 206);
    // Four wrong ones pass as plain refusals and the fifth locks. If the wrong one from before the
    // right password still counted, the last turn of this loop would already give 429.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(post(u"wrong"_s).status, 403) << i;
    const Fetched fifth = post(u"wrong"_s);
    EXPECT_EQ(fifth.status, 429);
    EXPECT_EQ(fifth.error(), u"download_password_locked");
    // Once locked, the right password is refused too.
    EXPECT_EQ(post(u"open sesame"_s).status, 429);
}

TEST_F(WebDownloadLinksTest, LapsedLinksAndMissingFilesAreRemoved)
{
    const QString lapsing = await(links.createToken(file, QString()));
    // Moves the clock 901 seconds on, one second more than fifteen minutes.
    clock = clock.addSecs(901);
    const Fetched expired = fetchFile(lapsing);
    EXPECT_EQ(expired.status, 410);
    EXPECT_EQ(expired.error(), u"download_expired");
    // The first request reported the expiry and dropped the link, so the second no longer finds
    // it.
    EXPECT_EQ(fetchFile(lapsing).error(), u"unknown_download");

    const QString gone = await(links.createToken(file, QString()));
    QFile::remove(file);
    // The page is still shown after the file is gone. Only the file route notices, answers 404 and
    // drops the link.
    EXPECT_EQ(fetch(u"/web/download/"_s + gone).status, 200);
    const Fetched missing = fetchFile(gone);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error(), u"download_file_missing");
    EXPECT_EQ(fetchFile(gone).error(), u"unknown_download");

    // A missing file is refused when the link is made, and the error comes out through await.
    try {
        await(links.createToken(file, QString()));
        FAIL() << "a link to a missing file was made";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Download file is no longer available.");
    }
}

TEST_F(WebDownloadLinksTest, ArchiveIsServedOnceThenRemovedWithItsFolder)
{
    const QString other = folder.filePath(u"sub/数据.bin"_s);
    QDir().mkpath(folder.filePath(u"sub"_s));
    writeFile(other, "data");
    // The path "nope" does not exist and is left out of the archive without failing the whole
    // selection.
    const QString token = await(
        links.createArchiveToken({file, folder.filePath(u"sub"_s), folder.filePath(u"nope"_s)},
                                 u"Selection.zip"_s, QString()));

    QTemporaryDir out;
    const QString saved = out.filePath(u"Selection.zip"_s);
    const Fetched whole = fetchFile(token, {});
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.header("Content-Type"), "application/zip");
    writeFile(saved, whole.body);
    // The names are written as encoded bytes, so the output does not depend on python's console
    // encoding.
    const auto listing =
        runProgram(systemPython(), {u"-c"_s,
                                    u"import sys, zipfile; sys.stdout.buffer.write("
                                    "'|'.join(zipfile.ZipFile(sys.argv[1]).namelist()).encode())"_s,
                                    saved});
    EXPECT_EQ(QString::fromUtf8(listing.out), u"report.txt|sub/数据.bin"_s);
    EXPECT_EQ(runProgram(u"unzip"_s, {u"-tq"_s, saved}).exitCode, 0);

    EXPECT_EQ(fetchFile(token).error(), u"download_used");
    // The one complete download removes the temporary folder, not just the link.
    EXPECT_TRUE(tempRoot.leftovers(u"vantrel_web_download_*"_s).isEmpty());
}

TEST_F(WebDownloadLinksTest, LapsedArchivesAndArchivesOfTheServiceAreRemoved)
{
    const QString lapsing = await(links.createArchiveToken({file}, u"a.zip"_s, QString()));
    EXPECT_EQ(tempRoot.leftovers(u"vantrel_web_download_*"_s).size(), 1);
    clock = clock.addSecs(901);
    // Opening the page is enough to find the link lapsed and delete its archive; no request for
    // the file is needed.
    EXPECT_EQ(fetch(u"/web/download/"_s + lapsing).status, 410);
    EXPECT_TRUE(tempRoot.leftovers(u"vantrel_web_download_*"_s).isEmpty());

    {
        // No request reaches this object, so only its destruction at the end of the block can
        // remove the archive.
        WebDownloadLinks shortLived;
        await(shortLived.createArchiveToken({file}, u"b.zip"_s, QString()));
        EXPECT_EQ(tempRoot.leftovers(u"vantrel_web_download_*"_s).size(), 1);
    }
    EXPECT_TRUE(tempRoot.leftovers(u"vantrel_web_download_*"_s).isEmpty());
}

TEST(WebDownloadLinksService, TheLocalServiceServesItsDownloadRoutes)
{
    // Uses a complete service instead of the fixture, which shows that its own router has the
    // download routes.
    PeerService service(DeviceIdentity::create(u"default"_s));
    QTemporaryDir folder;
    // The name holds characters that matter in HTML. The angle brackets become underscores and the
    // ampersand is escaped, so "<b>bold &" shows as "_b_bold &amp;".
    const QString file = folder.filePath(u"<b>bold & 'x'.txt"_s);
    writeFile(file, "hello");
    const QString token = await(service.server->createWebDownloadToken(file, QString()));

    const auto page = runCurl({service.url(u"/web/download/"_s + token).toString()});
    EXPECT_TRUE(page.out.contains("_b_bold &amp; 'x'.txt")) << page.out.constData();
    EXPECT_FALSE(page.out.contains("<b>bold"));
    // Without a range this is the whole file, so the same request made again finds the link used.
    const auto bytes = runCurl({service.url(u"/transfer/download/"_s + token).toString()});
    EXPECT_EQ(bytes.out, "hello");
    const auto again = runCurl({service.url(u"/transfer/download/"_s + token).toString()});
    EXPECT_EQ(again.out, "{\"error\":\"download_used\"}");
}
