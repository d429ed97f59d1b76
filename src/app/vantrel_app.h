// The root of the view tree: the window's title, theme and locale, the launch
// inputs (files, text, connection offer) with their merging, the native call
// window kept in step with the controller's call, the game hub's snapshot
// (resolved again when the version arrives, on every return to the
// foreground and when the home asks), and the home with the chat dashboard.
#pragma once

#include "app/vantrel_home.h"
#include "domain/core/group_conversation.h"
#include "domain/gamehub/game_catalog.h"
#include "domain/gamehub/game_launch_invite.h"
#include "infrastructure/gamehub/bundled_game_catalog.h"
#include "platform/async.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class MiniAppInstallController;
class PlatformCallWindowControl;
class PlatformCommercialContextSource;
class TransferAppController;
// A diagnostic hook the mini-app parts accept; this build never makes one.
struct MiniAppStagedSmokeCaptureSession;

// What the root view hands the chat dashboard at every build.
struct DashboardInputs
{
    TransferAppController *controller = nullptr;
    std::optional<QString> appVersion;
    QStringList launchFiles;
    QString launchText;
    QString launchConnectionPayload;
    // Opens the game hub.
    std::function<void()> onGameEntry;
    // Starts a game in the group (its failures are the caller's to show).
    std::function<QCoro::Task<void>(GroupConversation group)> onStartGroupGame;
    // Joins the game of an invitation card.
    std::function<void(const GameLaunchInvite &invite)> onJoinGameInvite;
    // Hands back launch files the dashboard has sent or dismissed.
    std::function<void(const QStringList &files)> removeLaunchFiles;
};

// The dashboard's widget, how it takes the inputs of a later build, and how
// it keeps a band at its foot free for the home's narrow chip.
struct DashboardSlot
{
    QWidget *widget = nullptr;
    std::function<void(const DashboardInputs &)> apply;
    std::function<void(int height)> keepFootBandFree;
};
using DashboardBuilder = std::function<DashboardSlot(const DashboardInputs &, QWidget *parent)>;

class VantrelApp : public QWidget
{
    Q_OBJECT

public:
    using AppVersionFuture = Completer<std::optional<QString>>;

    struct Inputs
    {
        TransferAppController *controller = nullptr;
        AppVersionFuture appVersion;
        QStringList launchFiles;
        QString launchText;
        QString launchConnectionPayload;
        std::shared_ptr<PlatformCallWindowControl> callWindowControl;
        // Resolves the market region of every hub snapshot; none: no region.
        std::shared_ptr<PlatformCommercialContextSource> marketRegionSource;
        std::shared_ptr<MiniAppInstallController> miniAppInstallController;
        std::shared_ptr<MiniAppStagedSmokeCaptureSession> miniAppSmokeCaptureSession;
        // Where the packaged game catalog is read.
        QString gameCatalogPath = QString::fromUtf16(bundledGameCatalogPath);
    };
    using GameHomeSnapshotFuture = Completer<GameHomeSnapshot>;

    static constexpr char16_t title[] = u"Vantrel";

    // Without a builder the dashboard's place stays empty.
    explicit VantrelApp(Inputs inputs, DashboardBuilder dashboardBuilder = {},
                        QWidget *parent = nullptr);
    ~VantrelApp() override;

    // The root view built again with new inputs: new values are merged into
    // the launch inputs, a new version future is watched, a new controller is
    // listened to and told to the call window again.
    void setInputs(Inputs inputs);

    // Drops the given files (matched by path text) from the launch files.
    void removeLaunchFiles(const QStringList &files);
    // The application came to or left the foreground.
    void handleApplicationState(Qt::ApplicationState state);

    const std::optional<QString> &appVersion() const { return _appVersion; }
    const QStringList &launchFiles() const { return _launchFiles; }
    const QString &launchText() const { return _launchText; }
    const QString &launchConnectionPayload() const { return _launchConnectionPayload; }
    TransferAppController *controller() const { return _inputs.controller; }
    // How many times the view has been built (the first build counts).
    int buildCount() const { return _buildCount; }
    VantrelHome *home() const { return _home; }
    const GameHomeSnapshotFuture &gameHomeSnapshotFuture() const { return _gameHomeSnapshotFuture; }
    // Replaces the hub's snapshot by a freshly resolved one.
    void refreshGameHomeSnapshot();

private:
    void listenTo(TransferAppController *controller);
    void handleControllerChanged();
    void watchAppVersionFuture(AppVersionFuture future);
    QCoro::Task<void> awaitAppVersion(AppVersionFuture future);
    void mergeLaunchFiles(const QStringList &files);
    void mergeLaunchText(const QString &text);
    void mergeLaunchConnectionPayload(const QString &payload);
    void mergeLaunchValue(QString &current, const QString &value);
    void syncCallWindowState();
    void enterFloatingCallWindowIfNeeded();
    DashboardInputs dashboardInputs();
    void build();
    GameHomeSnapshotFuture resolveGameHomeSnapshotFuture();
    QCoro::Task<GameHomeSnapshot> loadGameHomeSnapshot();
    VantrelHome::Inputs homeInputs();

    Inputs _inputs;
    QPointer<TransferAppController> _controller;
    QMetaObject::Connection _controllerConnection;
    std::optional<QString> _appVersion;
    std::optional<AppVersionFuture> _appVersionFuture;
    QStringList _launchFiles;
    QString _launchText;
    QString _launchConnectionPayload;
    std::optional<bool> _callCanFloat;
    std::optional<bool> _callIsVideo;
    DashboardSlot _dashboard;
    VantrelHome *_home = nullptr;
    GameHomeSnapshotFuture _gameHomeSnapshotFuture;
    int _buildCount = 0;
};

} // namespace vantrel
