// A mini app's page inside the window (builds with Qt WebEngine): its own
// off-the-record profile, no new windows, plug-ins, clipboard or local files,
// navigation held to the app's runtime address, every permission request
// denied, no request but to the app's own mount, no WebRTC path out. The
// page's `VantrelBridge.postMessage` calls go to the bridge handler, and each
// reply settles the page's call through window.__vantrelBridgeResolve.
#pragma once

#include "platform/json_fwd.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QWebEngineView;

namespace vantrel {

class MiniAppBridgeChannel;

class MiniAppEmbeddedRuntimeView : public QWidget
{
public:
    // A request text to the reply object.
    using BridgeHandler = std::function<QCoro::Task<Json>(QString text)>;

    // `onPageGone` is told when the page's process ended abnormally.
    MiniAppEmbeddedRuntimeView(QUrl launchUri, BridgeHandler bridge,
                               std::function<void()> onPageGone, QWidget *parent = nullptr);
    ~MiniAppEmbeddedRuntimeView() override;

    // Whether the page may go to `url`: only under the app's own mount.
    static bool isRuntimeAddress(const QUrl &launchUri, const QUrl &url);
    // The longest request text the bridge takes, as on the runtime server.
    static constexpr qsizetype maxBridgeCharacters = 65536;
    // The scripts each page gets before its own: in the page's world,
    // VantrelBridge, which posts its texts as window messages; in a world of
    // its own, the web channel, which takes them (cut past the limit) to the
    // program, holding them until the channel is up.
    static QString pageBridgeScript();
    static QString channelScript();

    QWebEngineView *webView() const { return _view; }

private:
    void answer(QString text);

    QUrl _launchUri;
    BridgeHandler _bridge;
    QWebEngineView *_view = nullptr;
    MiniAppBridgeChannel *_channel = nullptr;
};

} // namespace vantrel
