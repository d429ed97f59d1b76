// What the program and its web view library (data/webview.so) pass each
// other. Qt WebEngine is loaded with that library when the first mini app
// opens: loaded with the program, it took about a third of every start.
// Only Qt types and standard functions cross, so the library links none of
// the program's own code.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

namespace vantrel {

struct MiniAppWebPageSetup
{
    QUrl launchUri;
    // Run in the page's own world before its scripts.
    QString pageScript;
    // The longest request text the bridge takes; a longer one crosses cut to
    // one unit more, enough to be refused.
    qsizetype maxRequestCharacters = 0;
    // Whether the page may load or navigate to a URL; everything else is blocked.
    std::function<bool(const QUrl &)> isAllowed;
    // A request text the page posted to the bridge.
    std::function<void(const QString &)> onRequest;
    // The page's process ended abnormally.
    std::function<void()> onPageGone;
};

struct MiniAppWebPage
{
    // The page's widget, a child of the parent given to the factory.
    QWidget *widget = nullptr;
    // Runs a script in the page's own world; `done`, when given, gets its
    // result. Does nothing once the widget is gone.
    std::function<void(const QString &script, std::function<void(const QVariant &)> done)>
        runScript;
    // The address the page shows.
    std::function<QUrl()> url;
};

using MiniAppWebPageFactory = void (*)(const MiniAppWebPageSetup &setup, QWidget *parent,
                                       MiniAppWebPage *page);
inline constexpr char miniAppWebPageFactorySymbol[] = "vantrelCreateMiniAppWebPage";
inline constexpr char miniAppWebPageLibraryName[] = "webview.so";

} // namespace vantrel
