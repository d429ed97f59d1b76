// The mini-app runtime screen without a page in the window: the diagnostic
// panel of a served app after two bridge checks, and of an app whose entry
// file is missing.
#include "domain/miniapps/installed_mini_app_package.h"
#include "platform/file_system.h"
#include "presentation/miniapps/mini_app_runtime_screen.h"
#include "screenshot_registry.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

InstalledMiniAppPackage samplePackage(bool withEntry)
{
    // Static, so the folder outlives this call and installPath stays valid for the screens; it is
    // removed at program exit. Both variants share it.
    static QTemporaryDir folder;
    // Separate subfolders keep the entry file written for one variant from turning up in the
    // other, whose pages/index folder stays empty.
    const QString root = folder.filePath(withEntry ? u"lucky-draw"_s : u"broken"_s);
    QDir().mkpath(root + u"/pages/index"_s);
    if (withEntry)
        writeFileAtomically(root + u"/pages/index/index.js"_s, "void 0;\n");
    InstalledMiniAppPackage package;
    package.manifest.id = u"com.vantrel.samples.lucky-draw"_s;
    package.manifest.name = u"Lucky Draw"_s;
    package.manifest.version = u"0.1.0"_s;
    package.manifest.developerName = u"Vantrel First-Party Games"_s;
    package.manifest.entry = u"pages/index/index.js"_s;
    package.manifest.minVantrelVersion = u"1.0.0"_s;
    package.manifest.permissions = {MiniAppPermission::uiToast, MiniAppPermission::storageLocal};
    package.installPath = root;
    package.status = MiniAppInstallStatus::installed;
    return package;
}

MiniAppRuntimeScreen *screenFor(const ScreenshotContext &context, bool withEntry)
{
    // Returning no widget keeps the screen without a page, so its own panel is what gets drawn.
    const MiniAppRuntimeScreen::ViewBuilder noView =
        [](const QUrl &, std::shared_ptr<MiniAppRuntimeController>, std::function<void()>,
           QWidget *) -> QWidget * { return nullptr; };
    auto *screen = new MiniAppRuntimeScreen(
        samplePackage(withEntry), [] {}, QString(), std::nullopt, {}, noView);
    screen->resize(context.width, 720);
    return screen;
}

// Either outcome ends the wait: a launch address for the complete package or an error for the one
// without its entry file. The cast relies on both builders returning what screenFor makes.
bool started(QWidget *widget)
{
    const auto &state = static_cast<MiniAppRuntimeScreen *>(widget)->runtimeState();
    return state.launchUri || state.launchError;
}

// Packages are written to disk only when a builder runs, so registering these cases touches no
// files.
QList<ScreenshotCase> miniAppRuntimeCases()
{
    return {
        {u"mini-app-runtime-ready"_s,
         {420, 960},
         720,
         [](const ScreenshotContext &context) -> QWidget * {
             MiniAppRuntimeScreen *screen = screenFor(context, true);
             screen->runBridgeCheck();
             screen->runBridgeCheck();
             return screen;
         },
         started},
        {u"mini-app-runtime-missing-entry"_s,
         {420},
         720,
         [](const ScreenshotContext &context) -> QWidget * { return screenFor(context, false); },
         started},
    };
}

} // namespace

VANTREL_SCREENSHOTS(miniAppRuntimeCases);

} // namespace vantrel::screenshots
