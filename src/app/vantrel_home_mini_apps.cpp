// The home's mini apps: install states of the catalog's archive packages and
// opening one through the install controller.
#include "app/vantrel_home.h"

#include "application/miniapps/mini_app_composition.h"
#include "application/miniapps/mini_app_install_controller.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "infrastructure/miniapps/local_sample_mini_app_center_catalog_client.h"
#include "platform/logging.h"
#include "platform/text_format.h"
#include "presentation/gamehub/game_home_strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Where the program keeps the preview's sample: a folder of its installed
// data, else a copy of its own resources made once for the program's life.
// Never the working folder.
QStringList defaultActivitySuiteSampleFolders()
{
    // This static initialiser runs on the first call and its result is kept for the process, so a
    // failed copy is remembered as well as a good one and is not tried again.
    static const std::optional<QString> copied = []() -> std::optional<QString> {
        // The folder is static because a QTemporaryDir deletes its directory when destroyed; a
        // plain local would take the copy away as soon as the lambda returned, leaving a path to
        // nothing.
        static QTemporaryDir folder(QDir::tempPath() + u"/vantrel_activity_suite_XXXXXX"_s);
        if (!folder.isValid())
            return std::nullopt;
        for (const LocalSampleMiniAppDefinition &sample : localSampleMiniApps()) {
            if (sample.folderName == u"activity_suite"_s)
                return materializeBundledMiniAppSample(sample, folder.filePath(sample.folderName));
        }
        return std::nullopt;
    }();
    // The order is the preference, since firstExistingDirectory() takes the first hit: installed
    // data wins over the temporary copy. The copy is left out when it could not be made.
    QStringList folders{QCoreApplication::applicationDirPath() +
                        u"/data/samples/mini_apps/activity_suite"_s};
    if (copied)
        folders.append(*copied);
    return folders;
}

} // namespace

// Installs or updates the package through the installer, then swaps the home over to it when the
// final state carries an installed package. Both parameters are taken by value because the
// coroutine outlives the call that started it.
QCoro::Task<void> VantrelHome::openMiniAppPackage(GamePackageManifest package,
                                                  std::optional<GameRoomLaunch> roomIntent)
{
    // Goes null once the home is destroyed, so it is tested after a suspension before a member is
    // touched. The installer is held by a local shared_ptr for the same reason: the wait must not
    // depend on _inputs.
    const QPointer<QObject> self(&_lifetime);
    const std::shared_ptr<MiniAppInstallController> installer = _inputs.miniAppInstallController;
    if (!installer) {
        showMessage(u"Mini app is not ready to open."_s);
        co_return;
    }
    // Use this iterator only up to the call into the installer. The progress callback inserts into
    // the same hash, which can invalidate it.
    const auto stored = _miniAppInstallStates.constFind(package.id);
    if (stored != _miniAppInstallStates.cend()) {
        if (stored->status == MiniAppCatalogInstallStatus::disabled) {
            showMessage(u"Mini app has been removed from Mini App Center."_s);
            co_return;
        }
        // Returns without a message: an install of this package is already recorded as running,
        // and a second request must not start another beside it.
        if (stored->status == MiniAppCatalogInstallStatus::installing)
            co_return;
    }
    // Capturing this is sound only behind the self test, as the installer may hold the callback
    // longer than the home exists.
    const auto progress = [self, this](const MiniAppCatalogInstallState &state) {
        if (self)
            setMiniAppInstallState(state);
    };
    MiniAppCatalogInstallState state;
    if (stored != _miniAppInstallStates.cend() &&
        stored->status == MiniAppCatalogInstallStatus::updateAvailable) {
        // The task is named before it is awaited, which keeps argument temporaries out of the
        // co_await expression. An update is asked for by id alone, while a first install needs the
        // whole manifest.
        auto installing = installer->installAvailableUpdate(package.id, progress);
        state = co_await installing;
    } else {
        auto installing = installer->install(package, progress);
        state = co_await installing;
    }
    if (!self)
        co_return;
    setMiniAppInstallState(state);
    // A package with an update still outstanding opens too, in the version that is installed. The
    // status alone is not enough: without installedPackage there is nothing to open, and the
    // messages below apply.
    if ((state.status == MiniAppCatalogInstallStatus::installed ||
         state.status == MiniAppCatalogInstallStatus::updateAvailable) &&
        state.installedPackage) {
        _gameHomeVisible = false;
        _rooms->setHubVisible(false);
        // Assigned even when empty, so a room left from an earlier mini app does not carry over
        // into this one. The fields are set before build() so that the rebuild sees them.
        _activeMiniAppRoom = roomIntent;
        _activeMiniAppPackage =
            std::make_shared<const InstalledMiniAppPackage>(*state.installedPackage);
        build();
        co_return;
    }
    // The reason is the installer's or the catalog's own sentence: the log
    // keeps it, the person reads it in words.
    if (state.message) {
        // The package id goes to the log only as a fingerprint, and simplified() folds line breaks
        // and runs of blanks so that the reason stays on one line.
        qCWarning(lcVantrel).noquote()
            << "mini app not opened: package=" << diagnosticFingerprint(package.id)
            << "status=" << int(state.status) << "reason=" << state.message->simplified();
    }
    if (state.status == MiniAppCatalogInstallStatus::failed)
        showMessage(GameHomeStrings(language()).miniAppInstallFailed());
    else if (state.status == MiniAppCatalogInstallStatus::disabled)
        showMessage(u"Mini app has been removed from Mini App Center."_s);
    else
        showMessage(u"Mini app is not ready to open."_s);
}

// Undoes the part of opening that names the package and its room. _gameHomeVisible and the hub's
// visibility, which the opening methods also change, are not touched here.
void VantrelHome::closeMiniAppPackage()
{
    _activeMiniAppRoom.reset();
    _activeMiniAppPackage.reset();
    build();
}

// Serves both progress reports and final results. The key is the state's own packageId, so a later
// report replaces the earlier one for that package.
void VantrelHome::setMiniAppInstallState(const MiniAppCatalogInstallState &state)
{
    _miniAppInstallStates.insert(state.packageId, state);
    scheduleHubUpdate();
}

// Asks the installer about the archive packages of the current snapshot and builds the new map
// aside, so that a failure halfway leaves the old map whole.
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
        // The hub is updated only if there was something to clear, which spares a rebuild on a
        // repeated refresh with no archives.
        if (!_miniAppInstallStates.isEmpty()) {
            _miniAppInstallStates.clear();
            scheduleHubUpdate();
        }
        co_return;
    }
    QHash<QString, MiniAppCatalogInstallState> states;
    try {
        // The states are asked for one after another, with a lifetime test after each wait. The
        // list is a local copy, so it stays valid across the suspensions.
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
    // Replaces the map rather than merging into it, so packages that are no longer in the snapshot
    // lose their state.
    _miniAppInstallStates = states;
    scheduleHubUpdate();
}

// Opens the sample without the installer: no install state is read or written. Any room is
// dropped, since the preview starts without one.
void VantrelHome::openActivitySuitePreview()
{
    std::optional<InstalledMiniAppPackage> preview = activitySuitePreviewPackage();
    if (!preview) {
        showMessage(
            u"Activity Suite sample not found. Start Vantrel from apps/kestova_transfer."_s);
        return;
    }
    _gameHomeVisible = false;
    _rooms->setHubVisible(false);
    _activeMiniAppRoom.reset();
    _activeMiniAppPackage = std::make_shared<const InstalledMiniAppPackage>(std::move(*preview));
    build();
}

// Builds an installed-package record around a sample folder. The manifest is written out here and
// not read from that folder, so a change to the sample's entry or permissions has to be repeated
// here.
std::optional<InstalledMiniAppPackage> VantrelHome::activitySuitePreviewPackage() const
{
    // A supplied folder function replaces the default list completely; an empty list from it means
    // no preview, not a fall back to the defaults.
    const QStringList candidates = _inputs.activitySuiteSampleFolders
                                       ? _inputs.activitySuiteSampleFolders()
                                       : defaultActivitySuiteSampleFolders();
    const std::optional<QString> folder = firstExistingDirectory(candidates);
    if (!folder)
        return std::nullopt;
    MiniAppManifest manifest;
    manifest.id = activitySuitePreviewId();
    manifest.name = u"Activity Suite"_s;
    manifest.version = u"0.1.0"_s;
    manifest.runtime = MiniAppRuntime::vantrelMiniappV1;
    manifest.type = MiniAppType::game;
    manifest.entry = u"pages/index/index.js"_s;
    manifest.minVantrelVersion = u"1.1.0"_s;
    manifest.developerId = QString::fromUtf16(firstPartyMiniAppDeveloperId);
    manifest.developerName = u"Whitelisted Studio"_s;
    manifest.permissions = {MiniAppPermission::roomCreate,  MiniAppPermission::roomJoin,
                            MiniAppPermission::roomMessage, MiniAppPermission::storageLocal,
                            MiniAppPermission::uiToast,     MiniAppPermission::uiKeepScreenOn};
    manifest.network = {false, true};
    manifest.ageRating = MiniAppAgeRating::everyone;
    manifest.targetPlatforms = {MiniAppTargetPlatform::android, MiniAppTargetPlatform::ios,
                                MiniAppTargetPlatform::windows, MiniAppTargetPlatform::macos,
                                MiniAppTargetPlatform::linux};
    manifest.releaseNotes = u"First live activity preview."_s;
    manifest.iconAsset = u"assets/activity-suite-icon.png"_s;
    // The install path points straight at the sample folder, so nothing is copied or unpacked
    // here.
    InstalledMiniAppPackage package;
    package.manifest = std::move(manifest);
    package.archiveSha256 = QString(64, u'0');
    package.installPath = *folder;
    package.installedAt = QDateTime::currentDateTimeUtc();
    package.status = MiniAppInstallStatus::installed;
    return package;
}

// Returns the first path that is a directory, so callers list folders by preference. A plain file
// of that name is passed over.
std::optional<QString> VantrelHome::firstExistingDirectory(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir())
            return path;
    }
    return std::nullopt;
}

// Holds labels only for packages with a recorded state; a caller must expect a missing id.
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
    // Has no default, so compilers that check enum switches can point out a new status. The failed
    // case leaves the switch for the label at the end.
    switch (state.status) {
    case MiniAppCatalogInstallStatus::bundled:
        return pick(u"Built in", u"内置游戏");
    case MiniAppCatalogInstallStatus::unavailable:
        return pick(u"Unavailable to install", u"不可安装");
    case MiniAppCatalogInstallStatus::notInstalled:
        return pick(u"Not installed", u"未安装");
    case MiniAppCatalogInstallStatus::installing:
        if (state.totalBytes && *state.totalBytes > 0) {
            // Worked in double, so large byte counts cannot overflow. 350 of 1200 bytes gives
            // 29.17 and shows 29%; 1300 of 1200 is clamped to 100%. Rounding means 995 of 1000
            // already shows 100%. The test above keeps a zero total out of the division.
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
        // A blank version falls back to the plain label, so the text does not end in a dangling
        // colon. With "1.2.0" the English label reads "Update available: 1.2.0".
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
