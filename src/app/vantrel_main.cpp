#include "app/vantrel_main.h"

#include "app/app_version.h"
#include "app/chat_dashboard_builder.h"
#include "app/launch_share_payload.h"
#include "application/miniapps/mini_app_composition.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "infrastructure/alerts/local_incoming_message_notifier.h"
#include "infrastructure/alerts/platform_vantrel_alert_presenter.h"
#include "infrastructure/call_window/platform_call_window_control.h"
#include "infrastructure/gamehub/platform_commercial_context_source.h"
#include "infrastructure/storage/file_app_settings_store.h"
#include "infrastructure/storage/file_device_identity_store.h"
#include "infrastructure/storage/file_transfer_history_store.h"
#include "infrastructure/storage/local_folders.h"

#include <QPointer>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QCoro::Task<void> completeAppVersion(VantrelApp::AppVersionFuture future)
{
    future.complete(co_await loadAppVersion());
}

// This build never stages a smoke capture: every receiver gets none.
QCoro::Task<std::shared_ptr<MiniAppStagedSmokeCaptureSession>>
createMiniAppStagedSmokeCaptureSession()
{
    co_return std::shared_ptr<MiniAppStagedSmokeCaptureSession>();
}

} // namespace

QCoro::Task<void> vantrelMain(VantrelMainOptions options)
{
    const QPointer<QWidget> content(options.content);
    // Named first: g++ 12 destroys the argument temporaries of a co_await twice.
    auto resolving = resolveAppSupportDirectory();
    const QString supportFolder = co_await resolving;
    if (!content)
        co_return;

    auto settingsStore = std::make_shared<FileAppSettingsStore>(supportFolder);
    auto identityStore = std::make_shared<FileDeviceIdentityStore>(supportFolder, u"default"_s);
    auto historyStore = std::make_shared<FileTransferHistoryStore>(supportFolder);
    auto notifier = std::make_shared<LocalIncomingMessageNotifier>();
    auto alertPresenter = std::make_shared<PlatformVantrelAlertPresenter>();

    // Lives as long as the window's content; never stopped before that. The
    // content takes it after the root view, so it goes after the views that
    // still send through it as they close (children go in the order they came).
    auto controller = std::make_unique<TransferAppController>(
        alertPresenter, historyStore, identityStore, notifier, settingsStore);
    spawn(controller->start(), u"start-up"_s);

    const LaunchSharePayload payload = launchSharePayloadFromArgs(options.arguments);

    auto staging = createMiniAppStagedSmokeCaptureSession();
    const std::shared_ptr<MiniAppStagedSmokeCaptureSession> smokeCapture = co_await staging;
    if (!content)
        co_return;

    VantrelApp::AppVersionFuture appVersion;
    spawn(completeAppVersion(appVersion), u"app version"_s);

    // The market region over the settings, the system locale and (on this
    // platform, none) the installing store.
    auto marketRegionSource = std::make_shared<PlatformCommercialContextSource>(settingsStore);
    // Mini apps live in the support folder's "mini_apps".
    auto miniAppInstallController = createMiniAppInstallController(supportFolder);

    VantrelApp::Inputs inputs;
    inputs.controller = controller.get();
    inputs.appVersion = appVersion;
    inputs.launchFiles = payload.files;
    inputs.launchText = payload.text;
    inputs.launchConnectionPayload = payload.connectionPayload;
    inputs.callWindowControl = std::make_shared<PlatformCallWindowControl>();
    inputs.marketRegionSource = marketRegionSource;
    inputs.miniAppInstallController = miniAppInstallController;
    inputs.miniAppSmokeCaptureSession = smokeCapture;
    const DashboardBuilder builder =
        options.dashboardBuilder ? options.dashboardBuilder : chatDashboardBuilder();
    auto *root = new VantrelApp(std::move(inputs), builder, content);
    controller.release()->setParent(content);
    auto *layout = content->layout();
    if (!layout) {
        layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(root);
    content->window()->setWindowTitle(root->windowTitle());
    if (options.rootViewReady)
        options.rootViewReady(root);
}

} // namespace vantrel
