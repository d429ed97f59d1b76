// The root of the view tree: the window's title, theme and locale, the launch
// inputs (files, text, connection offer) with their merging, the native call
// window kept in step with the controller's call, and the chat dashboard as
// the home's only layer.
#pragma once

#include "platform/async.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class PlatformCallWindowControl;
class TransferAppController;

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
    // Hands back launch files the dashboard has sent or dismissed.
    std::function<void(const QStringList &files)> removeLaunchFiles;
};

// The dashboard's widget and how it takes the inputs of a later build.
struct DashboardSlot
{
    QWidget *widget = nullptr;
    std::function<void(const DashboardInputs &)> apply;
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
    };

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
    int _buildCount = 0;
};

} // namespace vantrel
