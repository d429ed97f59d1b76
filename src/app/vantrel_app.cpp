/*
 * The root widget keeps the launch inputs, the version and the game catalog, and hands them down
 * to the home and the dashboard. State flows down in two ways: homeInputs goes to the home, and
 * build applies dashboardInputs to the dashboard. Requests come back up through callbacks with
 * guarded pointers. Version waits, catalog loads and call window requests run as spawned
 * coroutines, so none of them holds up the view. The call window hears of a call only when its
 * state differs from the last one sent.
 */
#include "app/vantrel_app.h"

#include "app/vantrel_home.h"
#include "application/miniapps/mini_app_composition.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "infrastructure/call_window/platform_call_window_control.h"
#include "infrastructure/gamehub/platform_commercial_context_source.h"
#include "infrastructure/storage/local_folders.h"
#include "platform/logging.h"
#include "platform/owned_wait.h"
#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/kit/theme.h"

#include <QGuiApplication>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Takes the control by value so that the coroutine keeps it alive until the request ends, even
// when the view is already gone.
QCoro::Task<void> pushCallWindowState(std::shared_ptr<PlatformCallWindowControl> control,
                                      bool active, bool video)
{
    co_await control->setCallWindowState(active, video);
}

QCoro::Task<void> requestFloatingCallWindow(std::shared_ptr<PlatformCallWindowControl> control)
{
    co_await control->enterFloatingCallWindow();
}

} // namespace

VantrelApp::VantrelApp(Inputs inputs, DashboardBuilder dashboardBuilder, QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs))
{
    // A default control stands in here, so later pushes need no null test.
    if (!_inputs.callWindowControl)
        _inputs.callWindowControl = std::make_shared<PlatformCallWindowControl>();
    setWindowTitle(QString::fromUtf16(title));
    // The toolkit's own dialogs speak English; the views choose their language.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // A child widget does not paint its palette's window colour unless this is set.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::surface());
    setPalette(background);

    // The cast gives null when the application object has no GUI part; state changes are then not
    // followed.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &VantrelApp::handleApplicationState);
    }
    // These are the working copies, which merging and removal change later. _inputs keeps what was
    // handed in, for comparison in setInputs.
    _launchFiles = sendableUniqueFiles(_inputs.launchFiles);
    _launchText = _inputs.launchText.trimmed();
    _launchConnectionPayload = _inputs.launchConnectionPayload.trimmed();
    listenTo(_inputs.controller);
    watchAppVersionFuture(_inputs.appVersion);

    // Must be set before homeInputs is called, which copies the future into the home's inputs.
    _gameHomeSnapshotFuture = resolveGameHomeSnapshotFuture();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _home = new VantrelHome(homeInputs(), this);
    layout->addWidget(_home);
    // The dashboard is made as a child of the home and so is deleted together with it. Without a
    // builder the slot stays empty and build has nothing to apply.
    if (dashboardBuilder)
        _dashboard = dashboardBuilder(dashboardInputs(), _home);
    if (_dashboard.widget)
        _home->setDashboard(_dashboard.widget, _dashboard.keepFootBandFree);
    build();
    syncCallWindowState();
}

VantrelApp::~VantrelApp()
{
    // Comes first so that a change in the controller during teardown no longer runs a handler of
    // this view.
    disconnect(_controllerConnection);
    // The home, its games and the dashboard go while the root is still whole:
    // what closes as it goes may still reach the callbacks handed down.
    delete std::exchange(_home, nullptr);
    // Tells the window control that no call is left. The coroutine holds its own reference to the
    // control and may finish after this object.
    spawn(pushCallWindowState(_inputs.callWindowControl, false, false), u"call window"_s);
}

// Compares each new input with the previous one and acts only on differences, so repeating the
// same inputs costs no rebuild.
void VantrelApp::setInputs(Inputs inputs)
{
    Inputs old = std::exchange(_inputs, std::move(inputs));
    // Inputs without a control keep the one in use, so the pointer never becomes null.
    if (!_inputs.callWindowControl)
        _inputs.callWindowControl = old.callWindowControl;
    if (!_inputs.appVersion.isSameAs(old.appVersion))
        watchAppVersionFuture(_inputs.appVersion);
    // Compared with the last input, not with the working list: files the dashboard has already
    // consumed must not return when the same inputs are passed again.
    if (_inputs.launchFiles != old.launchFiles)
        mergeLaunchFiles(_inputs.launchFiles);
    if (_inputs.launchText != old.launchText)
        mergeLaunchText(_inputs.launchText);
    if (_inputs.launchConnectionPayload != old.launchConnectionPayload)
        mergeLaunchConnectionPayload(_inputs.launchConnectionPayload);
    // Both take part in loading the catalog, so a new one calls for a new load.
    if (_inputs.marketRegionSource != old.marketRegionSource ||
        _inputs.miniAppInstallController != old.miniAppInstallController)
        refreshGameHomeSnapshot();
    if (_inputs.controller != old.controller) {
        listenTo(_inputs.controller);
        _home->setInputs(homeInputs());
        // The native side hears the state again even when it is the same.
        _callCanFloat.reset();
        _callIsVideo.reset();
        syncCallWindowState();
    }
}

// Keeps at most one connection, as the old one is cut before the new one is made. A null
// controller just ends the listening.
void VantrelApp::listenTo(TransferAppController *controller)
{
    disconnect(_controllerConnection);
    _controller = controller;
    if (controller) {
        _controllerConnection = connect(controller, &TransferAppController::changed, this,
                                        &VantrelApp::handleControllerChanged);
    }
}

// The dashboard follows the controller on its own; building again here would
// rebuild it a second time on every change.
void VantrelApp::handleControllerChanged()
{
    syncCallWindowState();
}

void VantrelApp::watchAppVersionFuture(AppVersionFuture future)
{
    // Remembered so that a wait which ends late can tell whether its future is still the current
    // one.
    _appVersionFuture = future;
    spawn(awaitAppVersion(std::move(future)), u"app version"_s);
}

// The future may never complete; the wait ends with the view.
QCoro::Task<void> VantrelApp::awaitAppVersion(AppVersionFuture future)
{
    // The outer optional tells whether the wait brought a result at all, the inner one whether
    // that result holds a version.
    std::optional<std::optional<QString>> version;
    try {
        auto waiting = whileAlive(this, future);
        version = co_await waiting;
    } catch (const std::exception &) {
        // A failed version read leaves the version unknown for good.
        co_return;
    }
    // The first test must stay first: without a result the view may be gone, and no member may be
    // read. The last one drops the result of a future replaced meanwhile.
    if (!version || !_appVersionFuture || !_appVersionFuture->isSameAs(future))
        co_return;
    _appVersion = *version;
    // The mini-app centre's catalog client depends on the version.
    refreshGameHomeSnapshot();
}

// Adds to the files still waiting instead of replacing them, and rebuilds only when the merged
// list differs.
void VantrelApp::mergeLaunchFiles(const QStringList &files)
{
    const QStringList merged = sendableUniqueFiles(_launchFiles + files);
    if (sameFilePaths(merged, _launchFiles))
        return;
    _launchFiles = merged;
    build();
}

void VantrelApp::mergeLaunchText(const QString &text)
{
    mergeLaunchValue(_launchText, text);
}

void VantrelApp::mergeLaunchConnectionPayload(const QString &payload)
{
    mergeLaunchValue(_launchConnectionPayload, payload);
}

// A new non-blank value replaces the current one; it is not appended.
void VantrelApp::mergeLaunchValue(QString &current, const QString &value)
{
    // With "hi" as the current value, " hi " trims to the same text and changes nothing. A blank
    // value does not clear the current one.
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed == current)
        return;
    current = trimmed;
    build();
}

// Matches by exact text, so callers must pass the paths as the dashboard received them.
void VantrelApp::removeLaunchFiles(const QStringList &files)
{
    const QSet<QString> removed(files.cbegin(), files.cend());
    if (removed.isEmpty())
        return;
    QStringList remaining;
    for (const QString &file : std::as_const(_launchFiles)) {
        if (!removed.contains(file))
            remaining.append(file);
    }
    if (sameFilePaths(remaining, _launchFiles))
        return;
    _launchFiles = remaining;
    build();
}

// Reduces the active call to two flags. Only a connecting or active call can float, and the video
// flag needs that too, so a video call in another state counts the same as no call.
void VantrelApp::syncCallWindowState()
{
    bool canFloat = false;
    bool isVideo = false;
    if (_controller && _controller->activeCall()) {
        const LanCallSession &call = *_controller->activeCall();
        canFloat = call.status == LanCallStatus::connecting || call.status == LanCallStatus::active;
        isVideo = canFloat && call.kind == LanCallKind::video;
    }
    // Both members are optional, and an empty one equals neither true nor false, so the first run
    // or one after a reset is sure to push.
    if (_callCanFloat == canFloat && _callIsVideo == isVideo)
        return;
    // Stored before the push starts, so a further change signal arriving meanwhile finds them up
    // to date and sends no duplicate.
    _callCanFloat = canFloat;
    _callIsVideo = isVideo;
    spawn(pushCallWindowState(_inputs.callWindowControl, canFloat, isVideo), u"call window"_s);
}

void VantrelApp::enterFloatingCallWindowIfNeeded()
{
    // The value last pushed decides, not a fresh look at the call.
    if (_callCanFloat.value_or(false))
        spawn(requestFloatingCallWindow(_inputs.callWindowControl), u"call window"_s);
}

// Each state other than active is treated as leaving the application and may ask for the floating
// window; repeated requests are not filtered here.
void VantrelApp::handleApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationInactive:
    case Qt::ApplicationSuspended:
    case Qt::ApplicationHidden:
        enterFloatingCallWindowIfNeeded();
        break;
    case Qt::ApplicationActive:
        // Coming back shows a fresh catalog.
        refreshGameHomeSnapshot();
        break;
    }
}

// The values are a snapshot of this moment, so a later change reaches the dashboard only through
// another build.
DashboardInputs VantrelApp::dashboardInputs()
{
    const QPointer<VantrelApp> self(this);
    DashboardInputs inputs;
    inputs.controller = _controller;
    inputs.appVersion = _appVersion;
    inputs.launchFiles = _launchFiles;
    inputs.launchText = _launchText;
    inputs.launchConnectionPayload = _launchConnectionPayload;
    const QPointer<VantrelHome> home(_home);
    inputs.onGameEntry = [home] {
        if (home)
            home->openGameHome();
    };
    inputs.onStartGroupGame = [home](GroupConversation group) -> QCoro::Task<void> {
        if (!home)
            co_return;
        // The captured pointer is not used after this wait, so the coroutine does not depend on
        // the lambda that started it.
        auto starting = home->startGroupGame(std::move(group));
        co_await starting;
    };
    inputs.onJoinGameInvite = [home](const GameLaunchInvite &invite) {
        if (home)
            home->joinGameInvite(invite);
    };
    inputs.removeLaunchFiles = [self](const QStringList &files) {
        if (self)
            self->removeLaunchFiles(files);
    };
    return inputs;
}

void VantrelApp::build()
{
    ++_buildCount;
    // Empty as long as there is no dashboard; the call then only counts.
    if (_dashboard.apply)
        _dashboard.apply(dashboardInputs());
}

VantrelHome::Inputs VantrelApp::homeInputs()
{
    const QPointer<VantrelApp> self(this);
    VantrelHome::Inputs inputs;
    inputs.controller = _controller;
    inputs.gameHomeSnapshot = _gameHomeSnapshotFuture;
    inputs.onRefreshGameHomeSnapshot = [self] {
        if (self)
            self->refreshGameHomeSnapshot();
    };
    inputs.miniAppInstallController = _inputs.miniAppInstallController;
    return inputs;
}

// Each call starts a new load. The new future replaces the old one before homeInputs runs, or the
// home would be handed the previous one again.
void VantrelApp::refreshGameHomeSnapshot()
{
    _gameHomeSnapshotFuture = resolveGameHomeSnapshotFuture();
    // The destructor clears this pointer before it deletes the home, so a refresh asked for during
    // teardown passes it by.
    if (_home)
        _home->setInputs(homeInputs());
    build();
}

// Returns the future without waiting for the load. A loaded snapshot completes it and an exception
// fails it, so that whoever waits learns of either.
VantrelApp::GameHomeSnapshotFuture VantrelApp::resolveGameHomeSnapshotFuture()
{
    GameHomeSnapshotFuture future;
    auto load = loadGameHomeSnapshot();
    // The task and the future are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would vanish with this temporary lambda at the end of the statement.
    spawn(
        [](QCoro::Task<GameHomeSnapshot> loading,
           GameHomeSnapshotFuture target) -> QCoro::Task<void> {
            try {
                target.complete(co_await loading);
            } catch (const std::exception &error) {
                qCWarning(lcVantrel).noquote() << "game catalog not loaded:" << errorText(error);
                target.completeError(std::current_exception());
            }
        }(std::move(load), future),
        u"hub snapshot"_s);
    return future;
}

QCoro::Task<GameHomeSnapshot> VantrelApp::loadGameHomeSnapshot()
{
    // Everything the load needs is taken now: the view may go while it runs.
    const std::shared_ptr<PlatformCommercialContextSource> regionSource =
        _inputs.marketRegionSource;
    const std::shared_ptr<MiniAppInstallController> installer = _inputs.miniAppInstallController;
    const QString catalogPath = _inputs.gameCatalogPath;
    // A version not known yet is passed as an empty string; awaitAppVersion loads the catalog
    // again once it has one.
    const QString version = _appVersion.value_or(QString());
    std::optional<QString> region;
    if (regionSource) {
        auto resolving = regionSource->resolve();
        region = co_await resolving;
    }
    auto base = loadBundledGameHomeSnapshot(region, {}, catalogPath);
    GameHomeSnapshot snapshot;
    // With a client the bundled catalog is handed on as a task to be merged; without one it is
    // awaited here and used alone.
    if (const auto client = createMiniAppCenterCatalogClient(version)) {
        auto merging = loadMiniAppCenterGameHomeSnapshot(std::move(base), client);
        snapshot = co_await merging;
    } else {
        snapshot = co_await base;
    }
    // A broken mini-app registry leaves the built-in games in the hub.
    QList<GamePackageManifest> archives;
    // Only packages of the vrma format go to the installer; the others stay in the snapshot
    // untouched.
    for (const GamePackageManifest &package : snapshot.catalog.packages) {
        if (package.packageFormat == GamePackageFormat::vrma)
            archives.append(package);
    }
    // Revoked packages alone are reason enough to sync: no archives and one revoked id still call
    // the installer.
    if (installer && (!archives.isEmpty() || !snapshot.revokedPackageIds.isEmpty())) {
        try {
            auto syncing = installer->syncCatalog(archives, snapshot.revokedPackageIds);
            co_await syncing;
        } catch (const std::exception &error) {
            qCWarning(lcVantrel).noquote() << "mini-app catalog not synced:" << errorText(error);
        }
    }
    co_return snapshot;
}

} // namespace vantrel
