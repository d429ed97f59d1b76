/*
 * Hosts a mini app's page, made by a library loaded at run time, and carries bridge calls between
 * the page and a handler. create() fetches the library's factory, fills a setup with the address
 * check, the page script and the callbacks, and lets the factory fill _page. A request from the
 * page reaches answer(), which starts settleCall(); that awaits the handler and runs a script
 * giving the reply back to the page. As the view may be deleted while a call is waiting, callbacks
 * and coroutine hold it through QPointer.
 */
#include "presentation/miniapps/mini_app_embedded_runtime_view.h"

#ifdef VANTREL_HAS_WEB_VIEW

#include "infrastructure/miniapps/mini_app_runtime_file_server.h"
#include "platform/async.h"
#include "platform/json.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// One string shared by setLibraryFile() and pageFactory(), created at first use and so independent
// of the order in which statics are initialised.
QString &libraryFile()
{
    static QString file;
    return file;
}

// Loaded once, when the first page opens; never unloaded.
MiniAppWebPageFactory pageFactory()
{
    // The static keeps the first outcome, a failed load included: later calls do not try again,
    // and a library file set afterwards has no effect.
    static const MiniAppWebPageFactory factory = []() -> MiniAppWebPageFactory {
        const QString file = libraryFile().isEmpty()
                                 ? QCoreApplication::applicationDirPath() + u"/data/"_s +
                                       QLatin1StringView(miniAppWebPageLibraryName)
                                 : libraryFile();
        QLibrary library(file);
        // The cast is unchecked, so the library must export the symbol with exactly the signature
        // of MiniAppWebPageFactory.
        const auto found =
            reinterpret_cast<MiniAppWebPageFactory>(library.resolve(miniAppWebPageFactorySymbol));
        if (!found) {
            qCWarning(lcVantrel).noquote()
                << "mini-app web view unavailable:" << library.errorString();
        }
        return found;
    }();
    return factory;
}

// The closing slash matters: the prefix "/miniapps/TOKEN/" does not match "/miniapps/TOKENX/".
QString mountPrefix(const QUrl &launchUri)
{
    // "/miniapps/TOKEN/"
    return launchUri.path().section(u'/', 0, 2) + u'/';
}

// Parameters are taken by value because the coroutine outlives the call that started it: its frame
// keeps its own handler and text across the await, even when the view goes.
QCoro::Task<void> settleCall(QPointer<MiniAppEmbeddedRuntimeView> view,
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
    // A reply of {} to the request {"id":"a1"} is thus settled under "a1". An id that is not a
    // string, or text that does not parse, leaves the empty id.
    if (id == Json("") && text.size() <= MiniAppEmbeddedRuntimeView::maxBridgeCharacters) {
        try {
            const Json request = parseJson(text.toUtf8());
            if (request.is_object() && request.contains("id") && request["id"].is_string())
                id = request["id"];
        } catch (const std::exception &) {
        }
    }
    // Id and reply go in as JSON, which quotes and escapes them for the script. The test before
    // the call lets a page that has not defined the function pass without an error.
    view->runScript(u"window.__vantrelBridgeResolve && window.__vantrelBridgeResolve("_s +
                    QString::fromUtf8(compactJson(id)) + u", "_s +
                    QString::fromUtf8(compactJson(reply)) + u");"_s);
}

} // namespace

// Both ways into the bridge must take requests of the same length; changing one limit alone stops
// the build.
static_assert(MiniAppEmbeddedRuntimeView::maxBridgeCharacters ==
              MiniAppRuntimeFileServer::maxBridgeCharacters);

// Scheme, host and port must equal those of the launch address, no user info may be present, and
// the encoded path must lie under the mount prefix.
bool MiniAppEmbeddedRuntimeView::isRuntimeAddress(const QUrl &launchUri, const QUrl &url)
{
    return url.scheme() == launchUri.scheme() && url.host() == launchUri.host() &&
           url.port() == launchUri.port() && url.userInfo().isEmpty() &&
           url.path(QUrl::FullyEncoded).startsWith(mountPrefix(launchUri));
}

// postMessage is bound when the script runs, so a page that later replaces window.postMessage does
// not change the bridge. String() turns whatever the page passes into text.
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

void MiniAppEmbeddedRuntimeView::setLibraryFile(const QString &file)
{
    libraryFile() = file;
}

MiniAppEmbeddedRuntimeView *MiniAppEmbeddedRuntimeView::create(QUrl launchUri, BridgeHandler bridge,
                                                               std::function<void()> onPageGone,
                                                               QWidget *parent)
{
    const MiniAppWebPageFactory factory = pageFactory();
    if (!factory)
        return nullptr;
    auto *view = new MiniAppEmbeddedRuntimeView(launchUri, std::move(bridge), parent);
    const QPointer<MiniAppEmbeddedRuntimeView> guarded(view);
    MiniAppWebPageSetup setup;
    setup.launchUri = launchUri;
    setup.pageScript = pageBridgeScript();
    setup.maxRequestCharacters = maxBridgeCharacters;
    // Captured by value: the library may ask long after create() has returned.
    setup.isAllowed = [launchUri](const QUrl &url) { return isRuntimeAddress(launchUri, url); };
    setup.onRequest = [guarded](const QString &text) {
        if (guarded)
            guarded->answer(text);
    };
    setup.onPageGone = std::move(onPageGone);
    // The factory fills in _page, so its widget can be put into the layout only after this call.
    factory(setup, view, &view->_page);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->_page.widget);
    return view;
}

MiniAppEmbeddedRuntimeView::MiniAppEmbeddedRuntimeView(QUrl launchUri, BridgeHandler bridge,
                                                       QWidget *parent)
    : QWidget(parent), _launchUri(std::move(launchUri)), _bridge(std::move(bridge))
{
}

MiniAppEmbeddedRuntimeView::~MiniAppEmbeddedRuntimeView()
{
    // Deleted here rather than as a child by ~QWidget, which runs after _bridge and _page are
    // already destroyed.
    delete _page.widget;
}

void MiniAppEmbeddedRuntimeView::runScript(const QString &script,
                                           std::function<void(const QVariant &)> done)
{
    // Without a run function from the library nothing happens, and `done` is not called.
    if (_page.runScript)
        _page.runScript(script, std::move(done));
}

QUrl MiniAppEmbeddedRuntimeView::pageUrl() const
{
    return _page.url ? _page.url() : QUrl();
}

void MiniAppEmbeddedRuntimeView::answer(QString text)
{
    spawn(settleCall(QPointer<MiniAppEmbeddedRuntimeView>(this), _bridge, std::move(text)),
          u"mini-app bridge call"_s);
}

} // namespace vantrel

#endif
