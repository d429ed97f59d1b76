// A mini app's page inside the window. The page itself comes from the web
// view library (data/webview.so, Qt WebEngine), loaded when the first page
// opens: its own off-the-record profile, no new windows, plug-ins, clipboard
// or local files, navigation held to the app's runtime address, every
// permission request denied, no request but to the app's own mount, no
// WebRTC path out. The page's `VantrelBridge.postMessage` calls go to the
// bridge handler, and each reply settles the page's call through
// window.__vantrelBridgeResolve.
#pragma once

#include "platform/json_fwd.h"
#include "presentation/miniapps/mini_app_web_page_library.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class MiniAppEmbeddedRuntimeView : public QWidget
{
public:
    // A request text to the reply object.
    using BridgeHandler = std::function<QCoro::Task<Json>(QString text)>;

    // The view, or null when the web view library cannot be loaded.
    // `onPageGone` is told when the page's process ended abnormally.
    static MiniAppEmbeddedRuntimeView *create(QUrl launchUri, BridgeHandler bridge,
                                              std::function<void()> onPageGone,
                                              QWidget *parent = nullptr);
    ~MiniAppEmbeddedRuntimeView() override;

    // The web view library: data/webview.so beside the program unless set
    // before the first page opens.
    static void setLibraryFile(const QString &file);

    // Whether the page may go to `url`: only under the app's own mount.
    static bool isRuntimeAddress(const QUrl &launchUri, const QUrl &url);
    // The longest request text the bridge takes, as on the runtime server.
    static constexpr qsizetype maxBridgeCharacters = 65536;
    // The script each page gets before its own, in the page's world:
    // VantrelBridge, which posts its texts as window messages to the
    // library's channel.
    static QString pageBridgeScript();

    // Runs a script in the page; `done`, when given, gets its result.
    void runScript(const QString &script, std::function<void(const QVariant &)> done = {});
    QUrl pageUrl() const;

private:
    MiniAppEmbeddedRuntimeView(QUrl launchUri, BridgeHandler bridge, QWidget *parent);
    void answer(QString text);

    QUrl _launchUri;
    BridgeHandler _bridge;
    MiniAppWebPage _page;
};

} // namespace vantrel
