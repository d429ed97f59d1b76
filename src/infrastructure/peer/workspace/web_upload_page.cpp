/*
 * Builds the HTML that a browser gets for an upload link. The stored page is read from the
 * resources once, and htmlFor() fills a copy of it by replacing two script lines, so the shared
 * text never changes. unavailableHtml() needs no resource and builds its page from literals.
 */
#include "infrastructure/peer/workspace/web_upload_page.h"

#include "platform/json.h"

#include <QFile>

// Resources of a static library are registered by hand.
static void initWorkspaceResources()
{
    // The macro declares a function of the global namespace, so it must stay outside vantrel.
    Q_INIT_RESOURCE(workspace);
}

namespace vantrel {

namespace {

QString loadPage()
{
    initWorkspaceResources();
    QFile file(QStringLiteral(":/workspace/web_upload_page.html"));
    // qFatal ends the process, so no caller has to handle an empty page.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the browser upload page is missing from the resources");
    return QString::fromUtf8(file.readAll());
}

QString replaceFirst(QString text, const QString &from, const QString &to)
{
    const qsizetype at = text.indexOf(from);
    // Without a match the text comes back unchanged, so the placeholder strings in htmlFor() must
    // equal the page's lines character for character.
    if (at >= 0)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

const QString &WebUploadPage::html()
{
    // Initialised on the first call only; the returned reference stays valid until the program
    // exits.
    static const QString page = loadPage();
    return page;
}

QString WebUploadPage::htmlFor(const QString &token, bool pinRequired)
{
    // A JSON string literal is also a valid script string literal; "<" is
    // escaped so that no token text could ever close the script element.
    QString literal = QString::fromUtf8(compactJson(Json(token)));
    literal.replace(u'<', QStringLiteral("\\u003c"));
    QString page = replaceFirst(html(), QStringLiteral("const webUploadToken = '';"),
                                QStringLiteral("const webUploadToken = ") + literal + u';');
    return replaceFirst(page, QStringLiteral("const webUploadPinRequired = false;"),
                        QStringLiteral("const webUploadPinRequired = ") +
                            (pinRequired ? QStringLiteral("true") : QStringLiteral("false")) +
                            u';');
}

QString WebUploadPage::unavailableHtml(const QString &message)
{
    return QStringLiteral(
               "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>Vantrel Web Upload</title><style>"
               "body{font-family:system-ui,sans-serif;margin:0;background:#f4f6f8;color:#1d2733}"
               "main{max-width:560px;margin:40px "
               "auto;padding:24px;background:#fff;border-radius:12px}"
               "</style></head><body><main><h1>Upload unavailable</h1><p>") +
           message.toHtmlEscaped() + QStringLiteral("</p></main></body></html>\n");
}

} // namespace vantrel
