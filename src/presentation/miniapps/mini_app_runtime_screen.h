// The full-window screen of one opened mini app: a header with the app's
// name and the bridge check, copy and close actions, and below it the app's
// page in the embedded web view, or (without a web view, before the server is
// up, or after the page crashed) the diagnostic panel with the runtime
// address, which then opens in the browser. The screen owns the app's
// runtime controller while it is shown.
#pragma once

#include "application/miniapps/mini_app_runtime_controller.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace vantrel {

class MiniAppRuntimeScreen : public QWidget
{
public:
    using ControllerBuilder = std::function<std::shared_ptr<MiniAppRuntimeController>(
        const InstalledMiniAppPackage &, const std::optional<QString> &roomServerUrl,
        const std::optional<MiniAppRoomLaunchIntent> &)>;
    // Makes the page's view for a launch address and the bridge; none when
    // this build has no web view.
    using ViewBuilder =
        std::function<QWidget *(const QUrl &launchUri, std::shared_ptr<MiniAppRuntimeController>,
                                std::function<void()> onPageGone, QWidget *parent)>;

    MiniAppRuntimeScreen(InstalledMiniAppPackage package, std::function<void()> close,
                         QString roomServerUrl,
                         std::optional<MiniAppRoomLaunchIntent> initialIntent = std::nullopt,
                         ControllerBuilder controllerBuilder = {}, ViewBuilder viewBuilder = {},
                         QWidget *parent = nullptr);
    ~MiniAppRuntimeScreen() override;

    // The embedded web view when this build has one, else none.
    static ViewBuilder defaultViewBuilder();

    const MiniAppRuntimeState &runtimeState() const { return _runtimeState; }
    std::shared_ptr<MiniAppRuntimeController> controller() const { return _controller; }
    // The page's view while it is shown, else none.
    QWidget *pageView() const { return _pageView; }
    bool isShowingDiagnostics() const;

    // The actions of the header and the panel.
    void runBridgeCheck();
    void copySmokeFragment();
    // The fragment copySmokeFragment puts on the clipboard.
    Json smokeFragment() const;

private:
    void buildHeader(QVBoxLayout *layout);
    void startRuntime();
    void showState(const MiniAppRuntimeState &state);
    void renderPanel();
    void showPageGone();

    InstalledMiniAppPackage _package;
    std::function<void()> _close;
    QString _roomServerUrl;
    ViewBuilder _viewBuilder;
    std::shared_ptr<MiniAppRuntimeController> _controller;
    MiniAppRuntimeState _runtimeState;
    bool _pageGone = false;

    QStackedLayout *_body = nullptr;
    QScrollArea *_panelScroll = nullptr;
    QWidget *_panel = nullptr;
    QPointer<QWidget> _pageView;
};

} // namespace vantrel
