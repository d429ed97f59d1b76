#include "presentation/miniapps/mini_app_embedded_runtime_view.h"

#ifdef VANTREL_HAS_WEB_VIEW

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
    Json id = reply.value("id", Json(""));
    if (id == Json("")) {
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

bool MiniAppEmbeddedRuntimeView::isRuntimeAddress(const QUrl &launchUri, const QUrl &url)
{
    return url.scheme() == launchUri.scheme() && url.host() == launchUri.host() &&
           url.port() == launchUri.port() && url.userInfo().isEmpty() &&
           url.path(QUrl::FullyEncoded).startsWith(mountPrefix(launchUri));
}

QString MiniAppEmbeddedRuntimeView::channelScript()
{
    QFile file(u":/qtwebchannel/qwebchannel.js"_s);
    QString script;
    if (file.open(QIODevice::ReadOnly))
        script = QString::fromUtf8(file.readAll());
    return script + uR"JS(
(function () {
  var queue = [];
  var target = null;
  window.VantrelBridge = {
    postMessage: function (text) {
      if (target) target.postMessage(String(text));
      else queue.push(String(text));
    }
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    target = channel.objects.VantrelBridge;
    queue.splice(0).forEach(function (text) { target.postMessage(text); });
  });
})();
)JS"_s;
}

MiniAppEmbeddedRuntimeView::MiniAppEmbeddedRuntimeView(QUrl launchUri, BridgeHandler bridge,
                                                       std::function<void()> onPageGone,
                                                       QWidget *parent)
    : QWidget(parent), _launchUri(std::move(launchUri)), _bridge(std::move(bridge))
{
    // A profile without a storage name keeps nothing on disk, and is the
    // app's alone.
    auto *profile = new QWebEngineProfile(this);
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

    QWebEngineScript script;
    script.setName(u"vantrel-bridge-channel"_s);
    script.setSourceCode(channelScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    profile->scripts()->insert(script);

    _view = new QWebEngineView(this);
    auto *page = new RuntimePage(_launchUri, profile, _view);
    _channel = new MiniAppBridgeChannel(page);
    auto *channel = new QWebChannel(page);
    channel->registerObject(u"VantrelBridge"_s, _channel);
    page->setWebChannel(channel, QWebEngineScript::MainWorld);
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
