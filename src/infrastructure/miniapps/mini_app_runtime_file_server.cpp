#include "infrastructure/miniapps/mini_app_runtime_file_server.h"

#include "domain/miniapps/mini_app_errors.h"
#include "domain/miniapps/mini_app_paths.h"
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_server.h"
#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/secure_random.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

using RequestPtr = std::shared_ptr<HttpRequest>;
using ReplyPtr = std::shared_ptr<HttpReply>;

// Both names are matched as the single segment after the token, before the disk is looked at. A
// package file of the same name at the top of its folder is therefore hidden, while one in a
// subfolder is served as usual.
const QString runtimePageName = u"__vantrel_runtime.html"_s;
const QString bridgeName = u"__vantrel_bridge"_s;
// 65,536 UTF-16 units take at most three UTF-8 bytes each: a body longer
// than this is too large whatever it holds, and is refused before it is read whole.
constexpr qint64 maxBridgeBytes = MiniAppRuntimeFileServer::maxBridgeCharacters * 3;
// Serves as a marker as well as a message: readAll() gets this text for its size error, and
// handleBridge() compares the caught error with it to tell an oversized body from other failures.
const QString bridgeTooLarge = u"Bridge body too large."_s;

void setSecurityHeaders(HttpReply &reply)
{
    for (const auto &[name, value] : MiniAppRuntimeFileServer::securityHeaders())
        reply.setHeader(name, value);
}

// HEAD gets the same head without the body.
void sendText(HttpReply &reply, int status, bool head = false)
{
    // Callers here pass 403, 404, 405 and 413. The last one falls to the default, so a new status
    // needs its own case or it will say "Too large".
    QByteArray body;
    switch (status) {
    case 403:
        body = "Forbidden";
        break;
    case 404:
        body = "Not found";
        break;
    case 405:
        body = "Method not allowed";
        break;
    default:
        body = "Too large";
        break;
    }
    reply.setStatus(status);
    reply.setHeader("content-type", "text/plain; charset=utf-8");
    setSecurityHeaders(reply);
    if (head)
        reply.sendHead(body.size());
    else
        reply.send(body);
}

// Going through the input once keeps the "&" of an inserted entity from being escaped again.
QString htmlEscape(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += u"&amp;"_s;
            break;
        case u'<':
            escaped += u"&lt;"_s;
            break;
        case u'>':
            escaped += u"&gt;"_s;
            break;
        case u'"':
            escaped += u"&quot;"_s;
            break;
        case u'\'':
            escaped += u"&#x27;"_s;
            break;
        case u'/':
            escaped += u"&#x2F;"_s;
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Encodes the segments one at a time, so a slash inside one can't split it: {"a b", "c"} gives
// "/a%20b/c". The encoded form is plain ASCII, so fromLatin1() loses nothing.
QString uriPath(const QStringList &segments)
{
    QString path;
    for (const QString &segment : segments)
        path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return path;
}

// The mount of a token, compared in constant time against every mount so
// that the answer's timing tells nothing about how much of a guess was right.
const MiniAppRuntimeFileServer::Mount *findMount(const MiniAppRuntimeFileServer::Mounts &mounts,
                                                 const QString &token)
{
    const QByteArray given = token.toUtf8();
    const MiniAppRuntimeFileServer::Mount *found = nullptr;
    // A match doesn't end the loop, since stopping early would make the time depend on where the
    // mount stands.
    for (auto it = mounts.cbegin(); it != mounts.cend(); ++it) {
        if (crypto::constantTimeEquals(it.key().toUtf8(), given))
            found = &it.value();
    }
    return found;
}

// The added slash keeps out siblings that share a prefix: "/apps/foobar/x" starts with "/apps/foo"
// but not with "/apps/foo/". Both paths must be canonical for this text comparison to hold.
bool isWithinDirectory(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

QCoro::Task<void> handleBridge(MiniAppRuntimeFileServer::BridgeHandler handler, RequestPtr request,
                               ReplyPtr reply)
{
    QByteArray body;
    try {
        body = co_await request->readAll(maxBridgeBytes, bridgeTooLarge);
    } catch (const VantrelError &error) {
        if (error.text() != bridgeTooLarge)
            throw;
        sendText(*reply, 413);
        co_return;
    }
    const QString text = QString::fromUtf8(body);
    // The byte limit alone isn't enough: 100,000 ASCII bytes pass the cap of 196,608 but decode to
    // 100,000 UTF-16 units, over the 65,536 allowed.
    if (text.size() > MiniAppRuntimeFileServer::maxBridgeCharacters) {
        sendText(*reply, 413);
        co_return;
    }
    const Json answer = co_await handler(text);
    reply->setStatus(200);
    reply->setHeader("content-type", "application/json; charset=utf-8");
    setSecurityHeaders(*reply);
    reply->send(compactJson(answer));
}

// Expects a path that handleRequest() has already resolved and found inside the package folder; it
// is not checked again here. The content type comes from the resolved name, so a link takes the
// type of the file it points to.
QCoro::Task<void> sendFile(QString path, bool head, ReplyPtr reply)
{
    const QFileInfo info(path);
    reply->setStatus(200);
    reply->setHeader("content-type", MiniAppRuntimeFileServer::contentTypeFor(path));
    setSecurityHeaders(*reply);
    if (head) {
        reply->sendHead(info.size());
        co_return;
    }
    co_await reply->sendFile(path);
}

// The token is looked up before the path or method is judged, so a request without a known token
// gets 404 whatever else it holds. The arguments are taken by value to keep the table, request and
// reply alive while the coroutine is suspended.
QCoro::Task<void> handleRequest(std::shared_ptr<MiniAppRuntimeFileServer::Mounts> mounts,
                                RequestPtr request, ReplyPtr reply)
{
    const QStringList &segments = request->segments();
    const QString &method = request->method();
    const bool head = method == u"HEAD"_s;
    // Needs "miniapps", a token and at least one more segment, so that at(1) below exists and the
    // relative part is not empty.
    if (segments.size() < 3 || segments.first() != u"miniapps"_s) {
        sendText(*reply, 404, head);
        co_return;
    }
    const QString token = segments.at(1);
    // Points into the hash, where a later insert or clear can invalidate it, so it must not be
    // used after a co_await.
    const MiniAppRuntimeFileServer::Mount *mount = findMount(*mounts, token);
    if (!mount) {
        sendText(*reply, 404, head);
        co_return;
    }
    const QStringList relative = segments.mid(2);
    if (!MiniAppRuntimeFileServer::isSafeRelativeSegments(relative)) {
        sendText(*reply, 403, head);
        co_return;
    }
    if (relative.size() == 1 && relative.first() == bridgeName) {
        // Handled ahead of the GET and HEAD test below, because the bridge is the one target that
        // takes POST.
        if (method != u"POST"_s) {
            sendText(*reply, 405, head);
            co_return;
        }
        // The mount may go while the body arrives: keep the handler.
        co_await handleBridge(mount->handler, request, reply);
        co_return;
    }
    if (method != u"GET"_s && !head) {
        sendText(*reply, 405, head);
        co_return;
    }
    if (relative.size() == 1 && relative.first() == runtimePageName) {
        const QByteArray page =
            MiniAppRuntimeFileServer::runtimePage(token, mount->entrySegments).toUtf8();
        reply->setStatus(200);
        reply->setHeader("content-type", "text/html; charset=utf-8");
        setSecurityHeaders(*reply);
        if (head)
            reply->sendHead(page.size());
        else
            reply->send(page);
        co_return;
    }
    const QString folder = mount->folder;
    const QString path = folder + u'/' + relative.join(u'/');
    const QFileInfo info(path);
    if (!info.isFile()) {
        sendText(*reply, 404, head);
        co_return;
    }
    // isFile() follows links, so a link that leaves the package gets this far; resolving it shows
    // the real place and leads to 403. The resolved path is also the one that is sent, not the
    // requested one.
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() || !isWithinDirectory(resolved, folder)) {
        sendText(*reply, 403, head);
        co_return;
    }
    co_await sendFile(resolved, head, reply);
}

} // namespace

MiniAppRuntimeFileServer::MiniAppRuntimeFileServer() = default;

MiniAppRuntimeFileServer::~MiniAppRuntimeFileServer() = default;

const QList<std::pair<QByteArray, QByteArray>> &MiniAppRuntimeFileServer::securityHeaders()
{
    static const QList<std::pair<QByteArray, QByteArray>> headers{
        {"cache-control", "no-store"},
        {"Content-Security-Policy", contentSecurityPolicy()},
        {"Permissions-Policy", "camera=(), microphone=(), geolocation=(), payment=(), usb=(), "
                               "clipboard-read=(), clipboard-write=()"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
    };
    return headers;
}

QByteArray MiniAppRuntimeFileServer::contentSecurityPolicy()
{
    // The inline scripts and style of runtimePage() need 'unsafe-inline', and connect-src 'self'
    // lets the page reach the bridge on its own origin. The same string goes out as a header and
    // in the page's meta tag.
    return "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' "
           "'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; media-src 'self' "
           "data: blob:; connect-src 'self'; object-src 'none'; base-uri 'none'; form-action "
           "'none'; frame-ancestors 'none'; navigate-to 'self'";
}

// Answers carry nosniff, so a browser relies on this type instead of guessing: a script with an
// ending not listed here, such as "main.mjs", goes out as application/octet-stream and is not run.
QByteArray MiniAppRuntimeFileServer::contentTypeFor(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(u".html"_s))
        return "text/html; charset=utf-8";
    if (lower.endsWith(u".js"_s))
        return "application/javascript; charset=utf-8";
    if (lower.endsWith(u".json"_s))
        return "application/json; charset=utf-8";
    if (lower.endsWith(u".css"_s))
        return "text/css; charset=utf-8";
    if (lower.endsWith(u".png"_s))
        return "image/png";
    if (lower.endsWith(u".jpg"_s) || lower.endsWith(u".jpeg"_s))
        return "image/jpeg";
    if (lower.endsWith(u".webp"_s))
        return "image/webp";
    if (lower.endsWith(u".svg"_s))
        return "image/svg+xml";
    return "application/octet-stream";
}

// Judges the segments as text without touching the disk, so links are left to the canonical check
// in handleRequest(). A slash inside a segment would become a separator once the segments are
// joined, and a NUL would cut the path short in system calls.
bool MiniAppRuntimeFileServer::isSafeRelativeSegments(const QStringList &segments)
{
    if (segments.isEmpty())
        return false;
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == u"."_s || segment == u".."_s ||
            segment.contains(QChar(0)) || segment.contains(u'/') || segment.contains(u'\\'))
            return false;
    }
    return true;
}

// The order in the page matters, as its scripts run in document order: the endpoint is assigned
// first, then the bridge script runs, then the entry script, which finds both in place along with
// the #root element.
QString MiniAppRuntimeFileServer::runtimePage(const QString &token,
                                              const QStringList &entrySegments)
{
    const QString entryPath = uriPath(QStringList{u"miniapps"_s, token} + entrySegments);
    const QString bridgePath = uriPath({u"miniapps"_s, token, bridgeName});
    // HTML escaping turns the policy's quotes into entities that the browser reads back as the
    // same policy. The bridge path stands inside a script, where entities aren't decoded, so it is
    // written as a JSON string instead.
    const QString policy = QString::fromLatin1(contentSecurityPolicy());
    return u"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\""_s +
           htmlEscape(policy) +
           u"\">\n<title>Vantrel Mini App</title>\n<style>html, body, #root { margin: 0; "
           "min-height: 100%; background: #ffffff; color: #1f2933; font-family: "
           "-apple-system, BlinkMacSystemFont, \"Segoe UI\", sans-serif; }</style>\n"
           "</head>\n<body>\n<div id=\"root\"></div>\n<script>window.__vantrelBridgeEndpoint = "_s +
           QString::fromUtf8(compactJson(Json(toUtf8String(bridgePath)))) +
           u";</script>\n<script>\n"_s + bridgeScript() + u"</script>\n<script src=\""_s +
           htmlEscape(entryPath) + u"\"></script>\n</body>\n</html>\n"_s;
}

// Thirty-two draws from 36 characters give about 165 bits, and knowing the token is what opens a
// mount. Letters and digits need no escaping in the address or the page.
QString MiniAppRuntimeFileServer::newToken() const
{
    static const QString alphabet = u"abcdefghijklmnopqrstuvwxyz0123456789"_s;
    QString token;
    token.reserve(tokenLength);
    for (int i = 0; i < tokenLength; ++i)
        token += alphabet.at(int(secureRandomBelow(quint32(alphabet.size()))));
    return token;
}

// Adds a mount per call and leaves earlier ones in place, even for the same package, until stop()
// clears the table. The status is checked first, so a refused package doesn't start the server.
QCoro::Task<QUrl> MiniAppRuntimeFileServer::serve(InstalledMiniAppPackage package,
                                                  BridgeHandler handler)
{
    if (package.status != MiniAppInstallStatus::installed &&
        package.status != MiniAppInstallStatus::updateAvailable)
        throw MiniAppRuntimeFileServerException(u"Disabled mini apps cannot be served."_s);
    co_await start();
    const QString token = newToken();
    const QFileInfo folderInfo(package.installPath);
    // Must be canonical, because handleRequest() compares it as a prefix with paths whose links
    // are resolved; an install path that runs through a link would otherwise match none of its
    // files.
    const QString folder = folderInfo.canonicalFilePath();
    if (folder.isEmpty() || !folderInfo.isDir())
        throw FileSystemError(u"Mini app folder does not exist."_s, package.installPath);
    // Every entry that validates names its file once, without "." or empty
    // segments, which the server would refuse.
    const QString entry = canonicalEntryPath(package.manifest.entry).value_or(QString());
    _mounts->insert(token,
                    Mount{folder, entry.split(u'/', Qt::SkipEmptyParts), std::move(handler)});
    QUrl uri;
    uri.setScheme(u"http"_s);
    uri.setHost(u"127.0.0.1"_s);
    uri.setPort(port());
    uri.setPath(u"/miniapps/"_s + token + u'/' + runtimePageName);
    co_return uri;
}

QCoro::Task<void> MiniAppRuntimeFileServer::start()
{
    // A running server is kept, so the port stays the same from one serve() to the next.
    if (_server)
        co_return;
    // The callback is a plain lambda that passes its own copy of the pointer on, so the suspended
    // coroutine doesn't depend on the lambda's captures.
    auto server = std::make_unique<HttpServer>(
        [mounts = _mounts](RequestPtr request, ReplyPtr reply) -> QCoro::Task<void> {
            return handleRequest(mounts, std::move(request), std::move(reply));
        });
    // Listening comes before the server is stored: if it throws, _server stays empty and a later
    // start() can try again.
    server->listenOnLoopback();
    _server = std::move(server);
    co_return;
}

QCoro::Task<void> MiniAppRuntimeFileServer::stop()
{
    // Empties the shared table instead of replacing it, because the callback and running requests
    // hold the same one.
    _mounts->clear();
    // Dropping the server closes its listener and every open connection.
    _server.reset();
    co_return;
}

quint16 MiniAppRuntimeFileServer::port() const
{
    return _server ? _server->port() : 0;
}

} // namespace vantrel
