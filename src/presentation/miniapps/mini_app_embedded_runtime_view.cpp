#include "presentation/miniapps/mini_app_embedded_runtime_view.h"

#ifdef VANTREL_HAS_WEB_VIEW

#include "infrastructure/miniapps/mini_app_runtime_file_server.h"
#include "platform/async.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "presentation/miniapps/mini_app_bridge_channel.h"

#include <QFile>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// A page that stays on its app: links elsewhere open nothing, new windows
// are never made, files are never offered.
class RuntimePage : public QWebEnginePage
{
public:
    RuntimePage(QUrl launchUri, QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent), _launchUri(std::move(launchUri))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return MiniAppEmbeddedRuntimeView::isRuntimeAddress(_launchUri, url);
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        return {};
    }

private:
    QUrl _launchUri;
};

// Every request of the app's profile, whatever its scheme, goes to the app's
// own mount or nowhere.
class RuntimeRequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    RuntimeRequestGuard(QUrl launchUri, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent), _launchUri(std::move(launchUri))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!MiniAppEmbeddedRuntimeView::isRuntimeAddress(_launchUri, info.requestUrl()))
            info.block(true);
    }

private:
    const QUrl _launchUri;
};

// WebRTC is not a request the profile sees: the engine is started with UDP
// only through a proxy, and a proxy that leads nowhere, so no candidate
// gathering reaches a STUN or TURN server. Loopback (the app's own server)
// never goes through the proxy. Takes effect only before the engine starts,
// that is before its first profile is made.
void restrictEngineNetworkOnce()
{
    static const bool done = [] {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
                 " --webrtc-ip-handling-policy=disable_non_proxied_udp"
                 " --proxy-server=socks5://127.0.0.1:9";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
        return true;
    }();
    Q_UNUSED(done);
}

QString mountPrefix(const QUrl &launchUri)
{
    // "/miniapps/TOKEN/"
    return launchUri.path().section(u'/', 0, 2) + u'/';
}

QCoro::Task<void> settleCall(QPointer<QWebEngineView> view,
                             MiniAppEmbeddedRuntimeView::BridgeHandler bridge, QString text)
{
    Json reply;
    try {
        reply = co_await bridge(text);
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote() << "mini-app bridge call failed:" << errorText(error);
        co_return;
    }
    if (!view)
        co_return;
    // The page waits under its own id; a request without a usable one is
    // settled under whatever text id it carried, so that it does not hang.
    // A text past the limit is never parsed here either.
    Json id = reply.value("id", Json(""));
    if (id == Json("") && text.size() <= MiniAppEmbeddedRuntimeView::maxBridgeCharacters) {
        try {
            const Json request = parseJson(text.toUtf8());
            if (request.is_object() && request.contains("id") && request["id"].is_string())
                id = request["id"];
        } catch (const std::exception &) {
        }
    }
    view->page()->runJavaScript(
        u"window.__vantrelBridgeResolve && window.__vantrelBridgeResolve("_s +
        QString::fromUtf8(compactJson(id)) + u", "_s + QString::fromUtf8(compactJson(reply)) +
        u");"_s);
}

} // namespace

static_assert(MiniAppEmbeddedRuntimeView::maxBridgeCharacters ==
              MiniAppRuntimeFileServer::maxBridgeCharacters);

bool MiniAppEmbeddedRuntimeView::isRuntimeAddress(const QUrl &launchUri, const QUrl &url)
{
    return url.scheme() == launchUri.scheme() && url.host() == launchUri.host() &&
           url.port() == launchUri.port() && url.userInfo().isEmpty() &&
           url.path(QUrl::FullyEncoded).startsWith(mountPrefix(launchUri));
}

QString MiniAppEmbeddedRuntimeView::pageBridgeScript()
{
    // The page's world gets only VantrelBridge; its texts go as window
    // messages to the channel's world.
    return uR"JS(
(function () {
  var post = window.postMessage.bind(window);
  var origin = window.location.origin;
  Object.defineProperty(window, 'VantrelBridge', {
    value: Object.freeze({
      postMessage: function (text) { post({ __vantrelBridgeRequest: String(text) }, origin); }
    }),
    writable: false,
    configurable: false
  });
})();
)JS"_s;
}

QString MiniAppEmbeddedRuntimeView::channelScript()
{
    QFile file(u":/qtwebchannel/qwebchannel.js"_s);
    QString script;
    if (file.open(QIODevice::ReadOnly))
        script = QString::fromUtf8(file.readAll());
    // In a world of its own, out of the page's reach: a text past the limit
    // crosses to the program cut to one unit more than the limit, enough for
    // the program to refuse it, so no length of request is carried or read
    // on the window's thread.
    return script + uR"JS(
(function () {
  var limit = %1;
  var queue = [];
  var target = null;
  function send(text) {
    if (target) target.postMessage(text);
    else queue.push(text);
  }
  window.addEventListener('message', function (event) {
    var data = event.data;
    if (!data || typeof data !== 'object' || typeof data.__vantrelBridgeRequest !== 'string')
      return;
    var text = data.__vantrelBridgeRequest;
    send(text.length > limit ? text.slice(0, limit + 1) : text);
  });
  new QWebChannel(qt.webChannelTransport, function (channel) {
    target = channel.objects.VantrelBridge;
    queue.splice(0).forEach(function (text) { target.postMessage(text); });
  });
})();
)JS"_s.arg(maxBridgeCharacters);
}

MiniAppEmbeddedRuntimeView::MiniAppEmbeddedRuntimeView(QUrl launchUri, BridgeHandler bridge,
                                                       std::function<void()> onPageGone,
                                                       QWidget *parent)
    : QWidget(parent), _launchUri(std::move(launchUri)), _bridge(std::move(bridge))
{
    restrictEngineNetworkOnce();
    // A profile without a storage name keeps nothing on disk, and is the
    // app's alone.
    auto *profile = new QWebEngineProfile(this);
    profile->setUrlRequestInterceptor(new RuntimeRequestGuard(_launchUri, profile));
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);

    QWebEngineSettings *settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);

    for (const auto &[name, source, world] :
         {std::tuple{u"vantrel-bridge-page"_s, pageBridgeScript(), QWebEngineScript::MainWorld},
          std::tuple{u"vantrel-bridge-channel"_s, channelScript(),
                     QWebEngineScript::ApplicationWorld}}) {
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(world);
        script.setRunsOnSubFrames(false);
        profile->scripts()->insert(script);
    }

    _view = new QWebEngineView(this);
    auto *page = new RuntimePage(_launchUri, profile, _view);
    _channel = new MiniAppBridgeChannel(page);
    auto *channel = new QWebChannel(page);
    channel->registerObject(u"VantrelBridge"_s, _channel);
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    connect(_channel, &MiniAppBridgeChannel::messagePosted, this,
            [this](const QString &text) { answer(text); });
    connect(page, &QWebEnginePage::featurePermissionRequested, page,
            [page](const QUrl &origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(page, &QWebEnginePage::fileSystemAccessRequested, page,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(page, &QWebEnginePage::registerProtocolHandlerRequested, page,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [onPageGone = std::move(onPageGone)](
                QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus && onPageGone)
                    onPageGone();
            });
    _view->setPage(page);
    _view->setContextMenuPolicy(Qt::NoContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);
    _view->load(_launchUri);
}

MiniAppEmbeddedRuntimeView::~MiniAppEmbeddedRuntimeView()
{
    // The page goes before its profile (a child of this widget too).
    delete _view;
}

void MiniAppEmbeddedRuntimeView::answer(QString text)
{
    spawn(settleCall(QPointer<QWebEngineView>(_view), _bridge, std::move(text)),
          u"mini-app bridge call"_s);
}

} // namespace vantrel

#endif
