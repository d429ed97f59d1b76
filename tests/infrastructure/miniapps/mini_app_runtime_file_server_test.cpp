/*
 * Runs the mini app runtime file server on a real loopback port and checks its answers over HTTP.
 * The fixture writes an installed app and serves it before each test; the launch address that
 * comes back carries a token, and requests for the app's files, its runtime page and its bridge go
 * under that token. The tests cover path and link checks, content types, the generated page,
 * bridge body limits, stopping and restarting, and packages that must be refused. Bridge calls end
 * in a recording handler, which lets a test prove that a refused request never got that far.
 */
#include "domain/miniapps/mini_app_errors.h"
#include "infrastructure/miniapps/mini_app_runtime_file_server.h"
#include "platform/file_system.h"
#include "support/await.h"
#include "support/mini_app_runtime.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// The members build on each other in declaration order: folder needs dir, and package writes the
// app's files into folder while the fixture is being constructed.
class RuntimeFileServer : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString folder = dir.filePath(u"installed/app"_s);
    InstalledMiniAppPackage package = writeInstalledTestApp(folder);
    MiniAppRuntimeFileServer server;
    // The bodies the bridge handler was called with.
    std::shared_ptr<QStringList> bridgeBodies = std::make_shared<QStringList>();
    QUrl launch;
    QByteArray token;

    MiniAppRuntimeFileServer::BridgeHandler recordingHandler()
    {
        // The list is captured as a shared pointer by value, so each handler keeps it alive for as
        // long as the server holds the handler. The echoed length counts UTF-16 units, not bytes.
        return [bodies = bridgeBodies](QString body) -> QCoro::Task<Json> {
            bodies->append(body);
            co_return Json{{"echoLength", body.size()}};
        };
    }

    void SetUp() override
    {
        launch = await(server.serve(package, recordingHandler()));
        // The path starts with a slash, so splitting gives an empty part, "miniapps" and then the
        // token at index 2.
        token = launch.path().split(u'/').at(2).toLatin1();
    }

    HttpAnswer request(const QByteArray &method, const QByteArray &path,
                       const QByteArray &body = {})
    {
        // The port is read on each call, so requests follow the server when it stops and binds
        // again.
        return httpExchange(server.port(), method, path, body);
    }
    QByteArray mounted(const QByteArray &relative) const
    {
        return "/miniapps/" + token + '/' + relative;
    }
};

void expectSecurityHeaders(const HttpAnswer &answer, const std::string &where)
{
    // Walks the server's own header list, so a header added there is checked without a change
    // here. Names are lowered because the answer's headers are looked up in lower case.
    for (const auto &[name, value] : MiniAppRuntimeFileServer::securityHeaders())
        EXPECT_EQ(answer.headers.value(name.toLower()), value) << where << ' ' << name.data();
}

TEST_F(RuntimeFileServer, LaunchAddressIsOnLoopbackWithAFreshUnguessableToken)
{
    EXPECT_EQ(launch.scheme(), u"http"_s);
    EXPECT_EQ(launch.host(), u"127.0.0.1"_s);
    EXPECT_EQ(launch.port(), server.port());
    // The token is exactly 32 lower-case letters or digits, followed by the name of the runtime
    // page.
    EXPECT_TRUE(QRegularExpression(u"^/miniapps/[a-z0-9]{32}/__vantrel_runtime\\.html$"_s)
                    .match(launch.path())
                    .hasMatch())
        << launch.path().toStdString();
    // Every mount draws its own token; both stay served.
    const QUrl second = await(server.serve(package, recordingHandler()));
    EXPECT_NE(second.path(), launch.path());
    EXPECT_EQ(request("GET", second.path().toLatin1()).status, 200);
    EXPECT_EQ(request("GET", launch.path().toLatin1()).status, 200);
}

TEST_F(RuntimeFileServer, PathsOutsideTheMountOrWithUnsafeSegmentsReadNothing)
{
    // A file beside the package folder that escapes would reveal.
    writeFile(dir.filePath(u"installed/secret.txt"_s), "secret");
    // Has the right length but was never issued, so the lookup must fail on the value and not on
    // the form.
    const QByteArray wrongToken(32, 'x');
    struct Case
    {
        QByteArray method;
        QByteArray path;
        int status;
    };
    // The cases fall into three groups. 404 means no such mount or no such file, and a folder
    // counts as no file. 403 means the relative path itself is refused: empty, dot or empty
    // segments, or an encoded slash, backslash or null. "pages%2Findex%2Findex.js" is refused
    // although it would decode to a real file, so separators must arrive as plain slashes. 405
    // means the method does not fit the target, whether bridge, page or file.
    const QList<Case> cases{
        {"GET", "/", 404},
        {"GET", "/miniapps", 404},
        {"GET", "/miniapps/" + token, 404},
        {"GET", "/elsewhere/" + token + "/pages/index/index.js", 404},
        {"GET", "/miniapps/" + wrongToken + "/pages/index/index.js", 404},
        {"GET", "/miniapps/" + token.first(31) + "/pages/index/index.js", 404},
        {"GET", "/miniapps//pages/index/index.js", 404},
        {"GET", mounted("missing.js"), 404},
        {"GET", mounted("pages"), 404},
        {"GET", mounted(""), 403},
        {"GET", mounted("../secret.txt"), 403},
        {"GET", mounted("%2e%2e/secret.txt"), 403},
        {"GET", mounted("pages/../../secret.txt"), 403},
        {"GET", mounted("./pages/index/index.js"), 403},
        {"GET", mounted("pages//index/index.js"), 403},
        {"GET", mounted("pages%2Findex%2Findex.js"), 403},
        {"GET", mounted("..%2Fsecret.txt"), 403},
        {"GET", mounted("a%5Cb"), 403},
        {"GET", mounted("a%00b"), 403},
        {"GET", mounted("__vantrel_bridge"), 405},
        {"HEAD", mounted("__vantrel_bridge"), 405},
        {"POST", mounted("__vantrel_runtime.html"), 405},
        {"POST", mounted("pages/index/index.js"), 405},
        {"DELETE", mounted("pages/index/index.js"), 405},
    };
    const QHash<int, QByteArray> texts{
        {403, "Forbidden"}, {404, "Not found"}, {405, "Method not allowed"}};
    for (const Case &c : cases) {
        const std::string where = QByteArray(c.method + ' ' + c.path).toStdString();
        const HttpAnswer answer = request(c.method, c.path);
        EXPECT_EQ(answer.status, c.status) << where;
        // An answer to HEAD carries no body, even when it is an error.
        const QByteArray body = c.method == "HEAD" ? QByteArray() : texts.value(c.status);
        EXPECT_EQ(answer.body, body) << where;
        EXPECT_EQ(answer.headers.value("content-type"), "text/plain; charset=utf-8") << where;
        expectSecurityHeaders(answer, where);
    }
    // The bridge was addressed with GET and HEAD above, and neither may reach the handler.
    EXPECT_TRUE(bridgeBodies->isEmpty());
}

TEST_F(RuntimeFileServer, FilesAreStreamedWithTheirTypeAndHeadGivesTheLengthAlone)
{
    // At 307,207 bytes this is not a whole number of 1024-byte blocks, so a file sent in pieces of
    // that kind ends with a short one.
    const QByteArray big(300 * 1024 + 7, 'z');
    // Upper-case extensions must give the same type as lower-case ones, and ".bin" stands for the
    // fallback type.
    writeFile(folder + u"/assets/IMG.PNG"_s, "png bytes");
    writeFile(folder + u"/assets/data.bin"_s, big);
    writeFile(folder + u"/assets/photo.JPEG"_s, "jpeg");
    writeFile(folder + u"/assets/icon.svg"_s, "<svg/>");
    struct Case
    {
        QByteArray path;
        QByteArray type;
        QByteArray body;
    };
    const QList<Case> cases{
        {"pages/index/index.js", "application/javascript; charset=utf-8",
         readFile(folder + u"/pages/index/index.js"_s)},
        {"assets/style.css", "text/css; charset=utf-8", readFile(folder + u"/assets/style.css"_s)},
        {"manifest.json", "application/json; charset=utf-8",
         readFile(folder + u"/manifest.json"_s)},
        {"assets/IMG.PNG", "image/png", "png bytes"},
        {"assets/photo.JPEG", "image/jpeg", "jpeg"},
        {"assets/icon.svg", "image/svg+xml", "<svg/>"},
        {"assets/data.bin", "application/octet-stream", big},
    };
    for (const Case &c : cases) {
        const std::string where = c.path.toStdString();
        const HttpAnswer get = request("GET", mounted(c.path));
        EXPECT_EQ(get.status, 200) << where;
        EXPECT_EQ(get.headers.value("content-type"), c.type) << where;
        EXPECT_EQ(get.headers.value("content-length"), QByteArray::number(c.body.size())) << where;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole large body.
        EXPECT_TRUE(get.body == c.body) << where;
        expectSecurityHeaders(get, where);

        const HttpAnswer head = request("HEAD", mounted(c.path));
        EXPECT_EQ(head.status, 200) << where;
        // HEAD must announce the length GET would send, although no bytes follow.
        EXPECT_EQ(head.headers.value("content-length"), QByteArray::number(c.body.size())) << where;
        EXPECT_TRUE(head.body.isEmpty()) << where;
        EXPECT_TRUE(head.closed) << where;
    }
}

TEST_F(RuntimeFileServer, LinksAreFollowedOnlyInsideThePackageFolder)
{
    writeFile(dir.filePath(u"installed/secret.txt"_s), "secret");
    writeFile(folder + u"/assets/logo.png"_s, "logo");
    // Three ways out of the folder follow: a link to a file outside, a link to the parent folder
    // that is then walked through, and a link into a sibling folder.
    ASSERT_TRUE(QFile::link(dir.filePath(u"installed/secret.txt"_s), folder + u"/out.txt"_s));
    ASSERT_TRUE(QFile::link(dir.filePath(u"installed"_s), folder + u"/up"_s));
    ASSERT_TRUE(QFile::link(folder + u"/assets/logo.png"_s, folder + u"/shortcut"_s));
    // A sibling folder whose name merely starts like the package's.
    QDir().mkpath(folder + u"-other"_s);
    writeFile(folder + u"-other/x.js"_s, "other");
    // The target's path begins with the text of the package path, "installed/app", and goes on
    // with "-other". A check by plain prefix would let it pass, so the comparison has to respect
    // the folder boundary.
    ASSERT_TRUE(QFile::link(folder + u"-other/x.js"_s, folder + u"/sibling.js"_s));

    for (const QByteArray &path :
         {QByteArray("out.txt"), QByteArray("up/secret.txt"), QByteArray("sibling.js")}) {
        const HttpAnswer answer = request("GET", mounted(path));
        EXPECT_EQ(answer.status, 403) << path.toStdString();
        EXPECT_EQ(answer.body, "Forbidden") << path.toStdString();
    }
    // The link's own name has no extension, so the PNG type can only come from the file it points
    // to.
    const HttpAnswer inside = request("GET", mounted("shortcut"));
    EXPECT_EQ(inside.status, 200);
    EXPECT_EQ(inside.headers.value("content-type"), "image/png");
    EXPECT_EQ(inside.body, "logo");
}

TEST_F(RuntimeFileServer, RuntimePageLoadsTheBridgeBeforeTheNormalisedEntry)
{
    package.manifest.entry = u"./pages//index/index.js"_s;
    // Serves the package again with an entry that has a dot segment and a doubled slash. Requested
    // in that spelling it would be refused with 403, so the page must name the normalised path.
    const QUrl url = await(server.serve(package, recordingHandler()));
    const QByteArray mountToken = url.path().split(u'/').at(2).toLatin1();
    const HttpAnswer page = request("GET", url.path().toLatin1());
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.headers.value("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(page.headers.value("content-length"), QByteArray::number(page.body.size()));
    expectSecurityHeaders(page, "page");
    const QString html = QString::fromUtf8(page.body);
    EXPECT_TRUE(html.startsWith(u"<!DOCTYPE html>"_s));
    EXPECT_TRUE(html.contains(u"<title>Vantrel Mini App</title>"_s));
    // Inside the script the endpoint is a JavaScript string with plain slashes, unlike the entry
    // address below, which is escaped for an attribute.
    EXPECT_TRUE(html.contains(u"window.__vantrelBridgeEndpoint = \"/miniapps/"_s +
                              QString::fromLatin1(mountToken) + u"/__vantrel_bridge\";"_s));
    // The entry is escaped as an attribute and comes after the bridge script.
    const QString entry = u"<script src=\"&#x2F;miniapps&#x2F;"_s +
                          QString::fromLatin1(mountToken) +
                          u"&#x2F;pages&#x2F;index&#x2F;index.js\"></script>"_s;
    ASSERT_TRUE(html.contains(entry)) << html.toStdString();
    // Classic scripts run in document order, so the bridge object must be defined before the entry
    // script that may use it.
    EXPECT_LT(html.indexOf(u"window.vantrel = {"_s), html.indexOf(entry));
    EXPECT_TRUE(html.contains(u"content=\"default-src &#x27;self&#x27;; script-src"_s));
    // The normalised address must also work when it is requested, not just look right in the page.
    EXPECT_EQ(request("GET", "/miniapps/" + mountToken + "/pages/index/index.js").status, 200);

    const HttpAnswer head = request("HEAD", url.path().toLatin1());
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers.value("content-length"), QByteArray::number(page.body.size()));
    EXPECT_TRUE(head.body.isEmpty());
}

TEST_F(RuntimeFileServer, BridgeBodiesPassUpToTheirLimitAndLargerOnesAreRefusedUnread)
{
    // Exactly at the limit of 65,536 characters, which must still be accepted.
    const QByteArray exact(MiniAppRuntimeFileServer::maxBridgeCharacters, 'a');
    const HttpAnswer handled = request("POST", mounted("__vantrel_bridge"), exact);
    EXPECT_EQ(handled.status, 200);
    EXPECT_EQ(handled.headers.value("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(parseJson(handled.body), (Json{{"echoLength", 65536}}));
    expectSecurityHeaders(handled, "bridge");
    // Characters are counted, not bytes: 65,536 three-byte characters pass.
    const QByteArray wide =
        QString(MiniAppRuntimeFileServer::maxBridgeCharacters, QChar(0x4e2d)).toUtf8();
    // This body is 196,608 bytes long, so a limit counted in bytes would refuse it.
    EXPECT_EQ(request("POST", mounted("__vantrel_bridge"), wide).status, 200);
    ASSERT_EQ(bridgeBodies->size(), 2);

    // One character past the limit is enough for a refusal.
    const HttpAnswer over = request("POST", mounted("__vantrel_bridge"), exact + 'a');
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.body, "Too large");
    expectSecurityHeaders(over, "413");
    // A body that announces far more than the limit is refused before it is sent.
    const RawExchange early = rawHttpExchange(
        server.port(), "POST " + mounted("__vantrel_bridge") +
                           " HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n{\"id\":");
    EXPECT_EQ(rawStatus(early.received), 413);
    EXPECT_TRUE(early.closedByServer);
    // Still the two accepted bodies: neither refused request reached the handler.
    EXPECT_EQ(bridgeBodies->size(), 2);
}

TEST_F(RuntimeFileServer, StopDropsEveryMountAndAnotherServeBindsAgain)
{
    // Taken before stopping, because the port reads 0 afterwards.
    const quint16 oldPort = server.port();
    await(server.stop());
    EXPECT_EQ(server.port(), 0);
    EXPECT_TRUE(refusesConnections(oldPort));

    // Serving after a stop starts listening again without a new server object, and the mount gets
    // a new token.
    const QUrl again = await(server.serve(package, recordingHandler()));
    EXPECT_NE(again.path(), launch.path());
    // The old token means nothing to the new server.
    EXPECT_EQ(request("GET", launch.path().toLatin1()).status, 404);
    EXPECT_EQ(request("GET", again.path().toLatin1()).status, 200);
}

TEST_F(RuntimeFileServer, DisabledOrMissingPackagesAreNotServed)
{
    // A server that has not served anything yet, so a port of 0 after the refusals shows that the
    // status is checked before listening starts.
    MiniAppRuntimeFileServer fresh;
    for (const auto status : {MiniAppInstallStatus::disabled, MiniAppInstallStatus::removed}) {
        try {
            await(fresh.serve(package.withStatus(status), recordingHandler()));
            ADD_FAILURE() << "served a package that is not installed";
        } catch (const MiniAppRuntimeFileServerException &error) {
            EXPECT_EQ(error.text(), u"MiniAppRuntimeFileServerException: Disabled mini apps "
                                    u"cannot be served."_s);
        }
    }
    // Nothing was started for them.
    EXPECT_EQ(fresh.port(), 0);
    // An update on offer is still the installed version.
    EXPECT_NO_THROW(await(fresh.serve(package.withStatus(MiniAppInstallStatus::updateAvailable),
                                      recordingHandler())));

    // The status is fine here but the folder does not exist, so the failure is a file system error
    // and not the server's own refusal.
    InstalledMiniAppPackage gone = package;
    gone.installPath = dir.filePath(u"nowhere"_s);
    EXPECT_THROW(await(fresh.serve(gone, recordingHandler())), FileSystemError);
}

} // namespace
