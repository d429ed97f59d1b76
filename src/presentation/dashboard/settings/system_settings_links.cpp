/*
 * Opens a system settings page by trying several ways in turn until one reports success. The
 * location request asks the native channel first and then hands its openers to the network
 * request, which asks the channel again, starts a desktop program or, as a last resort, opens a
 * URI. Standard exceptions along the way count as a refusal or are logged, so the caller is not
 * told which way worked or whether any did.
 */
#include "presentation/dashboard/settings/system_settings_links.h"

#include "infrastructure/storage/desktop_launcher.h"
#include "platform/channels/platform_channel.h"
#include "platform/logging.h"
#include "platform/plugins/platform_plugin_registry.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// True only for a true answer; errors and a missing native side count as no.
QCoro::Task<bool> invokeNetworkMethod(QString method)
{
    try {
        const PlatformChannel channel(kNetworkChannel.toString());
        auto invoking = channel.invokeMethod(method);
        const ChannelValue answer = co_await invoking;
        // An answer that is not a bool, such as a null, counts as no, so the next way is tried.
        co_return answer.isBool() && answer.toBool();
    } catch (const std::exception &) {
        co_return false;
    }
}

bool startDesktopNetworkSettings()
{
#ifdef Q_OS_LINUX
    // GNOME, Plasma, then NetworkManager's own editor on any other desktop.
    const QList<std::pair<QString, QStringList>> programs = {
        {u"gnome-control-center"_s, {u"network"_s}},
        {u"systemsettings"_s, {u"kcm_networkmanagement"_s}},
        {u"nm-connection-editor"_s, {}},
    };
    // The first program that is both installed and started wins; one that is found but does not
    // start falls through to the next.
    for (const auto &[program, arguments] : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, arguments))
            return true;
    }
#endif
    // Outside Linux the list is not compiled in, so the caller goes straight on to the URI.
    return false;
}

} // namespace

SystemSettingsOpeners SystemSettingsOpeners::platform()
{
    SystemSettingsOpeners openers;
    openers.openUrl = [](QUrl url) -> QCoro::Task<void> {
        // The desktop launcher is used only when the registry has no URL launcher, not as a second
        // try after a failed launch.
        if (auto launcher = PlatformPluginRegistry::instance().urlLauncher()) {
            auto launching = launcher->launch(url);
            co_await launching;
            co_return;
        }
        auto opening = PlatformDesktopLauncher::instance()->openUrl(url);
        co_await opening;
    };
    openers.openDesktopNetworkSettings = startDesktopNetworkSettings;
    return openers;
}

QCoro::Task<void> openLocationSettings(SystemSettingsOpeners openers)
{
    auto asking = invokeNetworkMethod(u"openLocationSettings"_s);
    if (co_await asking)
        co_return;
    auto next = openNetworkSettings(std::move(openers));
    co_await next;
}

QCoro::Task<void> openNetworkSettings(SystemSettingsOpeners openers)
{
    auto asking = invokeNetworkMethod(u"openAppSettings"_s);
    if (co_await asking)
        co_return;
    // Either opener may be unset. The check before the call keeps an empty std::function from
    // throwing std::bad_function_call.
    if (openers.openDesktopNetworkSettings && openers.openDesktopNetworkSettings())
        co_return;
    if (!openers.openUrl)
        co_return;
    try {
        auto opening = openers.openUrl(QUrl(u"app-settings:"_s));
        co_await opening;
    } catch (const std::exception &error) {
        // Its result is not examined; a launcher that throws is only logged.
        qCWarning(lcVantrel).noquote() << "opening the app settings failed:" << error.what();
    }
}

} // namespace vantrel
