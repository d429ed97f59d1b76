// The home's mini apps: install states of the catalog's archive packages and
// opening one through the install controller.
#include "app/vantrel_home.h"

#include "application/miniapps/mini_app_install_controller.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/logging.h"
#include "presentation/gamehub/game_home_strings.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

QCoro::Task<void> VantrelHome::openMiniAppPackage(GamePackageManifest package,
                                                  std::optional<GameRoomLaunch> roomIntent)
{
    const QPointer<QObject> self(&_lifetime);
    const std::shared_ptr<MiniAppInstallController> installer = _inputs.miniAppInstallController;
    if (!installer) {
        showMessage(u"Mini app is not ready to open."_s);
        co_return;
    }
    const auto stored = _miniAppInstallStates.constFind(package.id);
    if (stored != _miniAppInstallStates.cend()) {
        if (stored->status == MiniAppCatalogInstallStatus::disabled) {
            showMessage(u"Mini app has been removed from Mini App Center."_s);
            co_return;
        }
        if (stored->status == MiniAppCatalogInstallStatus::installing)
            co_return;
    }
    const auto progress = [self, this](const MiniAppCatalogInstallState &state) {
        if (self)
            setMiniAppInstallState(state);
    };
    MiniAppCatalogInstallState state;
    if (stored != _miniAppInstallStates.cend() &&
        stored->status == MiniAppCatalogInstallStatus::updateAvailable) {
        auto installing = installer->installAvailableUpdate(package.id, progress);
        state = co_await installing;
    } else {
        auto installing = installer->install(package, progress);
        state = co_await installing;
    }
    if (!self)
        co_return;
    setMiniAppInstallState(state);
    if ((state.status == MiniAppCatalogInstallStatus::installed ||
         state.status == MiniAppCatalogInstallStatus::updateAvailable) &&
        state.installedPackage) {
        _gameHomeVisible = false;
        _rooms->setHubVisible(false);
        _activeMiniApp = package;
        _activeMiniAppRoom = roomIntent;
        _activeMiniAppPackage =
            std::make_shared<const InstalledMiniAppPackage>(*state.installedPackage);
        build();
        co_return;
    }
    showMessage(state.message.value_or(u"Mini app is not ready to open."_s));
}

void VantrelHome::closeMiniAppPackage()
{
    _activeMiniApp.reset();
    _activeMiniAppRoom.reset();
    _activeMiniAppPackage.reset();
    build();
}

void VantrelHome::setMiniAppInstallState(const MiniAppCatalogInstallState &state)
{
    _miniAppInstallStates.insert(state.packageId, state);
    scheduleHubUpdate();
}

QCoro::Task<void> VantrelHome::refreshMiniAppInstallStates()
{
    const QPointer<QObject> self(&_lifetime);
    auto waiting = currentSnapshot();
    const std::optional<GameHomeSnapshot> snapshot = co_await waiting;
    if (!self || !snapshot)
        co_return;
    QList<GamePackageManifest> archives;
    for (const GamePackageManifest &package : snapshot->visiblePackages()) {
        if (package.packageFormat == GamePackageFormat::vrma)
            archives.append(package);
    }
    const std::shared_ptr<MiniAppInstallController> installer = _inputs.miniAppInstallController;
    if (archives.isEmpty() || !installer) {
        if (!_miniAppInstallStates.isEmpty()) {
            _miniAppInstallStates.clear();
            scheduleHubUpdate();
        }
        co_return;
    }
    QHash<QString, MiniAppCatalogInstallState> states;
    try {
        for (const GamePackageManifest &package : std::as_const(archives)) {
            auto asking = installer->stateFor(package);
            states.insert(package.id, co_await asking);
            if (!self)
                co_return;
        }
    } catch (const std::exception &error) {
        // The old states stay; the built-in games are unaffected.
        qCWarning(lcVantrel).noquote() << "mini-app states not read:" << errorText(error);
        co_return;
    }
    _miniAppInstallStates = states;
    scheduleHubUpdate();
}

QHash<QString, QString> VantrelHome::miniAppInstallStatusLabels(TransferLanguage language) const
{
    QHash<QString, QString> labels;
    for (auto it = _miniAppInstallStates.cbegin(); it != _miniAppInstallStates.cend(); ++it)
        labels.insert(it.key(), miniAppInstallStatusLabel(*it, language));
    return labels;
}

QString VantrelHome::miniAppInstallStatusLabel(const MiniAppCatalogInstallState &state,
                                               TransferLanguage language)
{
    const bool zh = language == TransferLanguage::chinese;
    const auto pick = [zh](const char16_t *english, const char16_t *chinese) {
        return QString::fromUtf16(zh ? chinese : english);
    };
    switch (state.status) {
    case MiniAppCatalogInstallStatus::bundled:
        return pick(u"Built in", u"内置游戏");
    case MiniAppCatalogInstallStatus::unavailable:
        return pick(u"Unavailable to install", u"不可安装");
    case MiniAppCatalogInstallStatus::notInstalled:
        return pick(u"Not installed", u"未安装");
    case MiniAppCatalogInstallStatus::installing:
        if (state.totalBytes && *state.totalBytes > 0) {
            const double share = double(state.receivedBytes) * 100.0 / double(*state.totalBytes);
            const long percent = std::lround(std::clamp(share, 0.0, 100.0));
            return pick(u"Installing ", u"安装中 ") + QString::number(percent) + u'%';
        }
        return pick(u"Installing", u"安装中");
    case MiniAppCatalogInstallStatus::installed:
        return pick(u"Installed", u"已安装");
    case MiniAppCatalogInstallStatus::updateAvailable: {
        const QString version =
            state.installedPackage
                ? state.installedPackage->availableUpdateVersion.value_or(QString())
                : QString();
        if (!version.trimmed().isEmpty())
            return pick(u"Update available: ", u"可更新至 ") + version;
        return pick(u"Update available", u"可更新");
    }
    case MiniAppCatalogInstallStatus::disabled:
        return pick(u"Removed remotely", u"已下架");
    case MiniAppCatalogInstallStatus::failed:
        break;
    }
    return pick(u"Install failed", u"安装失败");
}

} // namespace vantrel
