// A mini app's page inside the window: its own off-the-record profile, no new
// windows, plug-ins, clipboard or local files, navigation and every request
// held to what the program allows, every permission request denied, no
// WebRTC path out. The page's `VantrelBridge.postMessage` texts go to the
// program through a web channel in a world of its own.
#include "presentation/miniapps/mini_app_web_page_library.h"
#include "webview/mini_app_bridge_channel.h"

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

using Allowed = std::function<bool(const QUrl &)>;

// A page that stays on its app: links elsewhere open nothing, new windows
// are never made, files are never offered.
class RuntimePage : public QWebEnginePage
{
public:
    RuntimePage(Allowed allowed, QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent), _allowed(std::move(allowed))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return _allowed(url);
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        return {};
    }

private:
    Allowed _allowed;
};

// Every request of the app's profile, whatever its scheme, goes where the
// program allows or nowhere.
class RuntimeRequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    RuntimeRequestGuard(Allowed allowed, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent), _allowed(std::move(allowed))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!_allowed(info.requestUrl()))
            info.block(true);
    }

private:
    const Allowed _allowed;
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

QString channelScript(qsizetype limit)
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
)JS"_s.arg(limit);
}

// The page's widget: the profile it owns, then the view; the view (with its
// page) goes first, as a page must not outlive its profile.
class RuntimePageHost : public QWidget
{
public:
    explicit RuntimePageHost(QWidget *parent) : QWidget(parent)
    {
        profile = new QWebEngineProfile(this);
    }
    ~RuntimePageHost() override { delete view; }

    QWebEngineProfile *profile = nullptr;
    QWebEngineView *view = nullptr;
};

} // namespace

} // namespace vantrel

extern "C" Q_DECL_EXPORT void vantrelCreateMiniAppWebPage(const vantrel::MiniAppWebPageSetup &setup,
                                                          QWidget *parent,
                                                          vantrel::MiniAppWebPage *result)
{
    using namespace vantrel;
    restrictEngineNetworkOnce();
    // A profile without a storage name keeps nothing on disk, and is the
    // app's alone.
    auto *host = new RuntimePageHost(parent);
    QWebEngineProfile *profile = host->profile;
    profile->setUrlRequestInterceptor(new RuntimeRequestGuard(setup.isAllowed, profile));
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
         {std::tuple{u"vantrel-bridge-page"_s, setup.pageScript, QWebEngineScript::MainWorld},
          std::tuple{u"vantrel-bridge-channel"_s, channelScript(setup.maxRequestCharacters),
                     QWebEngineScript::ApplicationWorld}}) {
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(world);
        script.setRunsOnSubFrames(false);
        profile->scripts()->insert(script);
    }

    auto *view = new QWebEngineView(host);
    host->view = view;
    auto *page = new RuntimePage(setup.isAllowed, profile, view);
    auto *bridge = new MiniAppBridgeChannel(page);
    auto *channel = new QWebChannel(page);
    channel->registerObject(u"VantrelBridge"_s, bridge);
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    QObject::connect(bridge, &MiniAppBridgeChannel::messagePosted, view,
                     [onRequest = setup.onRequest](const QString &text) {
                         if (onRequest)
                             onRequest(text);
                     });
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [page](const QUrl &origin, QWebEnginePage::Feature feature) {
                         page->setFeaturePermission(origin, feature,
                                                    QWebEnginePage::PermissionDeniedByUser);
                     });
    QObject::connect(page, &QWebEnginePage::fileSystemAccessRequested, page,
                     [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    QObject::connect(page, &QWebEnginePage::registerProtocolHandlerRequested, page,
                     [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view,
                     [onPageGone = setup.onPageGone](
                         QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         if (status != QWebEnginePage::NormalTerminationStatus && onPageGone)
                             onPageGone();
                     });
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->load(setup.launchUri);

    const QPointer<QWebEngineView> guarded(view);
    result->widget = host;
    result->runScript = [guarded](const QString &script,
                                  std::function<void(const QVariant &)> done) {
        if (!guarded)
            return;
        if (done)
            guarded->page()->runJavaScript(script, std::move(done));
        else
            guarded->page()->runJavaScript(script);
    };
    result->url = [guarded] { return guarded ? guarded->url() : QUrl(); };
}
