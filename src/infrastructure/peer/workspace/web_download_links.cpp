/*
 * Keeps the table of one-time download links and answers the two browser routes that use it.
 * createToken() and createArchiveToken() fill in a Link and pass it to store(), which sets the
 * expiry and gives back the token, the key for every later request. handlePage() only shows the
 * link, while handleFile() goes through lookup(), checkPassword() and the range check before it
 * streams bytes. Links are shared pointers, so a running transfer keeps its Link even when the
 * table drops it. Coroutines that suspend hold a QPointer to the service and test it before they
 * touch members again.
 */
#include "infrastructure/peer/workspace/web_download_links.h"

#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_route_error.h"
#include "infrastructure/peer/workspace/download_byte_range.h"
#include "infrastructure/peer/workspace/web_download_archive.h"
#include "infrastructure/peer/workspace/web_link_token.h"
#include "platform/background.h"
#include "platform/base64url.h"
#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/secure_random.h"
#include "platform/text_format.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <qcoro/qcorofuture.h>

namespace vantrel {

namespace {

// A form body holds one short field; nothing larger is read.
constexpr qint64 maxFormBodyBytes = 4096;

// Gives the hex SHA-256 of the UTF-8 text "salt:password". setPassword() and checkPassword() must
// both use this form, or no stored hash would match.
QString passwordDigest(const QString &salt, const QString &password)
{
    return QString::fromLatin1(crypto::sha256(QString(salt + u':' + password).toUtf8()).toHex());
}

// In "/web/download/<token>" and "/transfer/download/<token>" alike the token is the third
// segment; a shorter path gives an empty string.
QString tokenOf(const HttpRequest &request)
{
    return request.segments().value(2);
}

QString formValue(const QByteArray &body, const QString &key)
{
    QByteArray text = body;
    // Forms send a space as "+", which QUrlQuery leaves as it is. A typed plus arrives as "%2B"
    // and is not touched here, so "a+b%2Bc" decodes to "a b+c".
    text.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(text)).queryItemValue(key, QUrl::FullyDecoded);
}

// The platform's plain date-time text: "2026-01-31 14:05:09.123".
QString plainDateTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Title, body and script go in as raw HTML, so callers escape whatever comes from outside. The
// single arg() call fills all three places in one pass, so a "%1" inside the body, say from a file
// name, is not replaced again.
QString pageShell(const QString &title, const QString &body, const QString &script = {})
{
    return QStringLiteral(
               "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1</title><style>"
               "body{font-family:system-ui,sans-serif;margin:0;background:#f4f6f8;color:#1d2733}"
               "main{max-width:560px;margin:40px "
               "auto;padding:24px;background:#fff;border-radius:12px;"
               "box-shadow:0 2px 12px rgba(0,0,0,.08)}"
               ".file{padding:12px;border:1px solid #d7dde4;border-radius:8px;word-break:break-all}"
               ".notice{margin:16px 0;padding:12px;background:#fff7e6;border-radius:8px}"
               ".button,button{display:inline-block;padding:10px 18px;border:0;border-radius:8px;"
               "background:#2563eb;color:#fff;text-decoration:none;font-size:16px;cursor:pointer}"
               ".button[aria-disabled=true],button:disabled{background:#94a3b8;pointer-events:none}"
               "input{padding:8px;font-size:16px;margin:8px 0;width:100%;box-sizing:border-box}"
               ".fine{color:#5b6775;font-size:13px}"
               "</style></head><body><main>%2</main>%3</body></html>\n")
        .arg(title, body, script);
}

} // namespace

// Can be called from the timer, after a download, from removeLink() and from the destructor; the
// flag lets only the first call act. For a link to a plain file it does nothing, which is what
// keeps the user's own file from being deleted.
void WebDownloadLinks::Link::deleteTemporaryFile()
{
    if (!temporary || temporaryFileDeleted)
        return;
    temporaryFileDeleted = true;
    WebDownloadArchive::remove(file);
}

WebDownloadLinks::WebDownloadLinks(Clock clock, QObject *parent)
    : QObject(parent), _clock(std::move(clock))
{
}

WebDownloadLinks::~WebDownloadLinks()
{
    // Archives belong to their links: none outlives the service.
    for (const LinkPtr &link : std::as_const(_links))
        link->deleteTemporaryFile();
}

QDateTime WebDownloadLinks::now() const
{
    return _clock ? _clock() : QDateTime::currentDateTime();
}

// The link must be complete here, `temporary` above all, since it decides whether the clean-up
// timer starts. The lifetime counts from this call, so time spent writing an archive does not
// shorten it.
QString WebDownloadLinks::store(LinkPtr link)
{
    link->expiresAt = now().addSecs(linkLifetimeSeconds);
    const QString token = newWebLinkToken();
    _links.insert(token, link);
    if (link->temporary) {
        // A lapsed link's archive goes at once, not at the next lookup that
        // may never come; the link itself still answers "expired".
        std::weak_ptr<Link> weak = link;
        // Fires after 901 seconds, one past the lifetime. The weak pointer keeps a link that was
        // already removed from living on until then, and `this` as context cancels the timer
        // together with the service.
        QTimer::singleShot(std::chrono::seconds(linkLifetimeSeconds) + std::chrono::seconds(1),
                           this, [weak] {
                               if (const auto held = weak.lock())
                                   held->deleteTemporaryFile();
                           });
    }
    return token;
}

namespace {

void setPassword(const QString &password, QString &hash, QString &salt)
{
    // checkPassword() trims in the same way, so blanks around the password never matter. A blank
    // one leaves hash and salt empty, which requiresPassword() reads as no password.
    const QString trimmed = password.trimmed();
    if (trimmed.isEmpty())
        return;
    salt = base64UrlEncode(secureRandomBytes(16));
    hash = passwordDigest(salt, trimmed);
}

} // namespace

QCoro::Task<QString> WebDownloadLinks::createToken(QString filePath, QString password)
{
    const QFileInfo info(filePath);
    if (!info.isFile())
        throw StateError(QStringLiteral("Download file is no longer available."));
    auto link = std::make_shared<Link>();
    link->file = filePath;
    link->fileName = file_names::fileName(filePath, file_names::downloads());
    // Used for the page text only; handleFile() measures the file again when it is sent.
    link->size = info.size();
    setPassword(password, link->passwordHash, link->passwordSalt);
    co_return store(std::move(link));
}

QCoro::Task<QString> WebDownloadLinks::createArchiveToken(QStringList items, QString archiveName,
                                                          QString password)
{
    // Items that have vanished are dropped without an error; only a selection with nothing left is
    // refused.
    QStringList existing;
    for (const QString &item : std::as_const(items)) {
        if (QFileInfo::exists(item))
            existing.append(item);
    }
    if (existing.isEmpty())
        throw StateError(WebDownloadArchive::noFilesText());
    // The service can be destroyed while the archive is being written, so no member may be touched
    // after the co_await until this pointer has been tested. The background job gets its own
    // copies and does not use `this`.
    const QPointer<WebDownloadLinks> self(this);

    // Reading and writing every byte of the selection stays off the event loop.
    auto archive = runInBackground(
        [existing, archiveName] { return WebDownloadArchive::create(existing, archiveName); });
    const QString archivePath = co_await archive;
    if (!self) {
        // The service went away while the archive was written: nobody owns it.
        WebDownloadArchive::remove(archivePath);
        throw StateError(WebDownloadArchive::noFilesText());
    }

    auto link = std::make_shared<Link>();
    link->file = archivePath;
    // Cleaned just as create() cleans it, so the browser is offered the same name the archive has
    // on disk.
    link->fileName = file_names::fileName(archiveName, file_names::downloads());
    link->size = QFileInfo(archivePath).size();
    link->temporary = true;
    setPassword(password, link->passwordHash, link->passwordSalt);
    co_return store(std::move(link));
}

// An unknown token is ignored. The link leaves the table before its archive goes, so no later
// lookup can find a link whose file was just deleted.
void WebDownloadLinks::removeLink(const QString &token)
{
    const LinkPtr link = _links.take(token);
    if (link)
        link->deleteTemporaryFile();
}

// Gives either a usable link or the status, error code and page text of the refusal, so both
// routes refuse for the same reasons.
WebDownloadLinks::Lookup WebDownloadLinks::lookup(const QString &token)
{
    const LinkPtr link = _links.value(token);
    if (!link)
        return {nullptr, 404, "unknown_download",
                QStringLiteral("This download link is not available.")};
    // Tested before the expiry: a used link stays in the table and keeps answering
    // "download_used", even after its 900 seconds.
    if (link->used) {
        return {nullptr, 410, "download_used",
                QStringLiteral("This download link has already been used. Ask Vantrel for a new "
                               "browser download QR.")};
    }
    // A link stored at 12:00:00 still works at exactly 12:15:00 and is refused after that. The
    // first request past the limit gets 410 and removes the link, so the next one gets 404.
    if (now() > link->expiresAt) {
        removeLink(token);
        return {nullptr, 410, "download_expired",
                QStringLiteral(
                    "This download link has expired. Ask Vantrel for a new browser download QR.")};
    }
    return {link, 200, "", QString()};
}

// Gives nothing when the download may go on. It does not suspend, so requests on the event loop
// cannot interleave between reading and raising the counter.
std::optional<WebDownloadLinks::Refusal> WebDownloadLinks::checkPassword(Link &link,
                                                                         const QString &password)
{
    if (!link.requiresPassword())
        return std::nullopt;
    // Stands before the comparison, so once locked even the right password is refused; nothing
    // unlocks the link again.
    if (link.failedPasswordAttempts >= maxPasswordAttempts)
        return Refusal{429, "download_password_locked"};
    const QString given = password.trimmed();
    // A missing password only asks for one and does not use up a try.
    if (given.isEmpty())
        return Refusal{403, "download_password_required"};
    const QByteArray digest = passwordDigest(link.passwordSalt, given).toLatin1();
    if (!crypto::constantTimeEquals(digest, link.passwordHash.toLatin1())) {
        // Wrong tries one to four answer 403 and the fifth already answers 429. A right password
        // before that sets the count back to zero.
        ++link.failedPasswordAttempts;
        if (link.failedPasswordAttempts >= maxPasswordAttempts)
            return Refusal{429, "download_password_locked"};
        return Refusal{403, "download_password_invalid"};
    }
    link.failedPasswordAttempts = 0;
    return std::nullopt;
}

// Refusals are shown as an HTML page with the matching status, while handleFile() throws route
// errors instead. Opening the page neither consumes the link nor checks the password.
QCoro::Task<void> WebDownloadLinks::handlePage(std::shared_ptr<HttpRequest> request,
                                               std::shared_ptr<HttpReply> reply)
{
    const QString token = tokenOf(*request);
    const Lookup found = lookup(token);
    if (!found.link) {
        reply->setStatus(found.statusCode);
        reply->sendHtml(unavailablePageHtml(found.message));
        co_return;
    }
    reply->sendHtml(pageHtml(token, *found.link));
}

// The order matters: the body is read before the lookup, so the link's state is judged after that
// wait, and no header is set until link, password and file have been accepted.
QCoro::Task<void> WebDownloadLinks::handleFile(std::shared_ptr<HttpRequest> request,
                                               std::shared_ptr<HttpReply> reply)
{
    const QPointer<WebDownloadLinks> self(this);
    const QString token = tokenOf(*request);
    QString password = request->queryValue(QStringLiteral("password")).value_or(QString());
    // For a POST the form alone counts: its value replaces one from the query, even when the field
    // is missing and the value is empty.
    if (request->method() == u"POST") {
        const QByteArray form = co_await request->readAll(
            maxFormBodyBytes, QStringLiteral("Request body is too large."));
        if (!self)
            co_return;
        password = formValue(form, QStringLiteral("password"));
    }

    const Lookup found = lookup(token);
    if (!found.link)
        throw HttpRouteError(found.statusCode, QLatin1String(found.error));
    // This copy keeps the Link alive through the transfer, even if the table or the whole service
    // goes away meanwhile.
    const LinkPtr link = found.link;
    if (const auto refusal = checkPassword(*link, password)) {
        // The token alone opens a link that has no password, so the log gets a fingerprint
        // instead.
        qCInfo(lcVantrel).noquote() << "web download refused token=" << diagnosticFingerprint(token)
                                    << "error=" << refusal->error;
        throw HttpRouteError(refusal->statusCode, QLatin1String(refusal->error));
    }
    const QFileInfo info(link->file);
    // The link is of no use without its file, so it is dropped; a second request then gets
    // "unknown_download".
    if (!info.isFile()) {
        removeLink(token);
        throw HttpRouteError(404, QStringLiteral("download_file_missing"));
    }

    // Measured now, not taken from link->size, because the file may have changed since the link
    // was made; the range and all lengths below rest on this value.
    const qint64 size = info.size();
    const auto range = DownloadByteRange::parse(request->header("range"), size);
    reply->setHeader("Accept-Ranges", "bytes");
    if (range && !range->satisfiable) {
        reply->setHeader("Content-Range", "bytes */" + QByteArray::number(size));
        throw HttpRouteError(416, QStringLiteral("invalid_range"));
    }
    reply->setHeader("content-type", link->fileName.endsWith(u".zip", Qt::CaseInsensitive)
                                         ? QByteArray("application/zip")
                                         : QByteArray("application/octet-stream"));
    reply->setHeader("Content-Disposition", contentDisposition(link->fileName));

    if (range) {
        reply->setStatus(206);
        // `end` is exclusive while the header wants the last byte: start 0 and end 500 of 2000
        // bytes give "bytes 0-499/2000" and a length of 500.
        reply->setHeader("Content-Range", "bytes " + QByteArray::number(range->start) + '-' +
                                              QByteArray::number(range->end - 1) + '/' +
                                              QByteArray::number(size));
        // A range never consumes the link: it is how an interrupted browser
        // download picks up again.
        co_await reply->sendFile(link->file, range->start, range->end - range->start);
        co_return;
    }

    reply->setStatus(200);
    co_await reply->sendFile(link->file, 0, size);
    // Complete only when every promised byte went out (a file that shrank
    // under the stream cuts the connection instead).
    const bool complete = reply->isFinished() && QFileInfo(link->file).size() >= size;
    // Without the service the destructor has already deleted the archives. After an incomplete
    // transfer the link stays unused, so the browser can try again until it expires.
    if (!self || !complete)
        co_return;
    // Set only now, so that a broken download does not cost the link. The entry stays in the table
    // to answer "download_used", while a temporary archive leaves the disk at once.
    link->used = true;
    link->deleteTemporaryFile();
}

// Builds two forms of the name: a quoted ASCII one for clients that do not know `filename*`, and
// the exact one as percent-encoded UTF-8.
QByteArray WebDownloadLinks::contentDisposition(const QString &fileName)
{
    QString fallback;
    fallback.reserve(fileName.size());
    // Works on UTF-16 units, so "é" becomes one "_" and an emoji outside the basic plane two.
    // Control characters are replaced as well, so a line break in a name cannot split the header.
    for (const QChar c : fileName)
        fallback.append(c.unicode() >= 0x20 && c.unicode() <= 0x7E ? c : QChar(u'_'));
    fallback = fallback.trimmed();
    if (fallback.isEmpty())
        fallback = QStringLiteral("download");
    // Backslashes go first; the other way round, those added before the quotes would be doubled.
    fallback.replace(u'\\', QStringLiteral("\\\\"));
    fallback.replace(u'"', QStringLiteral("\\\""));

    QByteArray encoded;
    for (const char byte : fileName.toUtf8()) {
        // Plain char may be signed, and a negative byte would give a wrong hex number. "é" is the
        // bytes C3 A9 and becomes "%C3%A9"; the padding turns a single digit such as "a" into
        // "0A".
        const auto c = uchar(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded.append(char(c));
        } else {
            encoded.append('%');
            encoded.append(QByteArray::number(c, 16).rightJustified(2, '0').toUpper());
        }
    }
    return "attachment; filename=\"" + fallback.toLatin1() + "\"; filename*=UTF-8''" + encoded;
}

// The message is escaped here, since pageShell() inserts its body as it is.
QString WebDownloadLinks::unavailablePageHtml(const QString &message)
{
    return pageShell(
        QStringLiteral("Vantrel Download Unavailable"),
        QStringLiteral("<h1>Download unavailable</h1><p>%1</p>").arg(message.toHtmlEscaped()));
}

QString WebDownloadLinks::pageHtml(const QString &token, const Link &link) const
{
    // Both the plain link and the form point to the route that handleFile() serves;
    // percent-encoding keeps the token a single path segment.
    const QString href =
        QStringLiteral("/transfer/download/") + QString::fromLatin1(QUrl::toPercentEncoding(token));
    QString action;
    if (link.requiresPassword()) {
        // The password travels in the form body, never in the address, so it
        // stays out of browser history and server logs.
        action =
            QStringLiteral("<form id=\"download-form\" method=\"post\" action=\"%1\">"
                           "<label for=\"password\">Download password</label>"
                           "<input id=\"password\" name=\"password\" type=\"password\" required "
                           "autocomplete=\"current-password\">"
                           "<button id=\"download\" type=\"submit\">Download once</button></form>")
                .arg(href.toHtmlEscaped());
    } else {
        action = QStringLiteral("<a id=\"download\" class=\"button\" href=\"%1\">Download once</a>")
                     .arg(href.toHtmlEscaped());
    }
    // `action` is finished markup with its address already escaped, so it goes in as it is, while
    // name, size and time are escaped here. All four are filled in one arg() call, so a file name
    // that contains "%3" stays plain text.
    const QString body =
        QStringLiteral(
            "<h1>Vantrel Web Download</h1>"
            "<p>This one-time link lets a browser on the same local network download the selected "
            "file or package "
            "from Vantrel.</p>"
            "<div class=\"file\"><span id=\"file-name\">%1</span> · <span "
            "id=\"file-size\">%2</span></div>"
            "<div class=\"notice\"><strong>Local-network only</strong> This is not a public "
            "internet link. Anyone "
            "who can reach this URL on your LAN can download it until the link expires or is used "
            "once, so do not "
            "forward it to people you do not trust.</div>"
            "%3"
            "<p id=\"receipt\" hidden>Download started. This one-time download link is now "
            "consumed; generate a new "
            "browser download QR before sharing another copy.</p>"
            "<p class=\"fine\">The link expires at %4 and is consumed after one completed "
            "download. Interrupted "
            "browser downloads can retry a byte range before the full download completes.</p>")
            .arg(link.fileName.toHtmlEscaped(), formatByteSize(link.size).toHtmlEscaped(), action,
                 plainDateTime(link.expiresAt).toHtmlEscaped());
    // Guards against a second click on this page only; what consumes the link is decided in
    // handleFile(). The receipt appears on the click, before the server has sent anything.
    // pageShell() puts the script after the main element, so the ids it looks up already exist;
    // "download-form" is there only for a link with a password, and its absence selects the click
    // handler.
    const QString script =
        QStringLiteral("<script>\n"
                       "(function () {\n"
                       "  let downloadStarted = false;\n"
                       "  const receipt = document.getElementById('receipt');\n"
                       "  const button = document.getElementById('download');\n"
                       "  const form = document.getElementById('download-form');\n"
                       "  if (form) {\n"
                       "    form.addEventListener('submit', function (event) {\n"
                       "      if (downloadStarted) { event.preventDefault(); return; }\n"
                       "      downloadStarted = true;\n"
                       "      receipt.hidden = false;\n"
                       "    });\n"
                       "  } else {\n"
                       "    button.addEventListener('click', function (event) {\n"
                       "      if (downloadStarted) { event.preventDefault(); return; }\n"
                       "      downloadStarted = true;\n"
                       "      receipt.hidden = false;\n"
                       "      button.textContent = 'Download started';\n"
                       "      button.setAttribute('aria-disabled', 'true');\n"
                       "    });\n"
                       "  }\n"
                       "})();\n"
                       "</script>");
    return pageShell(QStringLiteral("Vantrel Web Download"), body, script);
}

} // namespace vantrel
