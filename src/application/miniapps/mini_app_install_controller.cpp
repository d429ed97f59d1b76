/*
 * Works out a package's install state from its catalog manifest and its registry record, and runs
 * installs and updates. Both runs take the same path: look at the recorded state, download the
 * archive into a per-package cache file, then let the store install it if its manifest is the
 * expected one. A first install takes its facts from the catalog manifest, an update takes them
 * from the offer stored in the record. Problems on the way come back as a failed state with a
 * message, and syncCatalog passes the catalog's offers and revocations to the store.
 */
#include "application/miniapps/mini_app_install_controller.h"

#include "domain/miniapps/mini_app_errors.h"
#include "domain/miniapps/mini_app_semver.h"
#include "infrastructure/miniapps/mini_app_install_store.h"
#include "infrastructure/miniapps/vrma_download_client.h"
#include "platform/errors.h"
#include "platform/file_system.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

using Status = MiniAppCatalogInstallStatus;

// A state without progress: zero bytes received and no known total. The progress callbacks build
// their states in place instead, since they have both numbers.
MiniAppCatalogInstallState stateOf(const QString &id, Status status,
                                   std::optional<InstalledMiniAppPackage> record = std::nullopt,
                                   std::optional<QString> message = std::nullopt)
{
    return {id, status, std::move(record), std::move(message), 0, std::nullopt};
}

// The offer the store can record for a package, or none. The artifact check has to come before the
// digest and the URL are dereferenced.
std::optional<MiniAppCatalogUpdate> catalogUpdateFor(const GamePackageManifest &package)
{
    if (package.packageFormat != GamePackageFormat::vrma || !package.hasInstallableArtifact())
        return std::nullopt;
    return MiniAppCatalogUpdate{package.id, package.version, *package.artifactSha256,
                                *package.artifactUrl};
}

// The version decides first, and the digest only breaks a tie. With 1.3.0 installed, a catalog
// 1.2.0 is no update and 1.4.0 is one; a catalog 1.3.0 is one only when its digest differs, which
// covers an archive rebuilt under the same version.
bool isCatalogUpdateFor(const GamePackageManifest &package, const InstalledMiniAppPackage &record)
{
    const int comparison = compareMiniAppSemver(package.version, record.manifest.version);
    if (comparison != 0)
        return comparison > 0;
    return record.archiveSha256 != package.artifactSha256.value_or(QString());
}

// A URL the download client can try: it parses and is absolute.
std::optional<QUrl> usableUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

// The text form a failed install shows ("VrmaDownloadException: ...").
QString failureText(const std::exception &error)
{
    // Errors of the program's own type have a display form; for others the plain what() text has
    // to do.
    if (const auto *own = dynamic_cast<const VantrelError *>(&error))
        return own->displayText();
    return QString::fromUtf8(error.what());
}

} // namespace

MiniAppInstallController::MiniAppInstallController(
    std::shared_ptr<MiniAppInstallStore> store, std::shared_ptr<VrmaDownloadClient> downloadClient,
    QString cacheFolder, MiniAppValidationPolicy policy)
    : _store(std::move(store)), _downloadClient(std::move(downloadClient)),
      _cacheFolder(std::move(cacheFolder)), _policy(std::move(policy))
{
}

QCoro::Task<MiniAppCatalogInstallState>
MiniAppInstallController::stateFor(GamePackageManifest package)
{
    // The format is tested before the artifact, so a package in another format counts as bundled
    // and is not reported for lacking a download.
    if (package.packageFormat != GamePackageFormat::vrma)
        co_return stateOf(package.id, Status::bundled);
    if (!package.hasInstallableArtifact())
        co_return stateOf(package.id, Status::unavailable, std::nullopt,
                          u"VRMA package is missing artifact metadata."_s);
    // The local copy keeps the store alive while this coroutine is suspended, even if the
    // controller is destroyed meanwhile.
    const auto store = _store;
    const auto record = co_await store->loadInstalledPackage(package.id);
    if (!record)
        co_return stateOf(package.id, Status::notInstalled);
    // Tested before updates, so a disabled package stays disabled even when the catalog has a
    // newer version.
    if (record->status == MiniAppInstallStatus::disabled)
        co_return stateOf(package.id, Status::disabled, record, record->disabledReason);
    // Either source is enough: an offer already marked in the registry, or the comparison with the
    // manifest at hand.
    if (record->status == MiniAppInstallStatus::updateAvailable ||
        isCatalogUpdateFor(package, *record))
        co_return stateOf(package.id, Status::updateAvailable, record);
    co_return stateOf(package.id, Status::installed, record);
}

QCoro::Task<MiniAppCatalogInstallState>
MiniAppInstallController::install(GamePackageManifest package, StateCallback onState)
{
    // Work goes on only for a package that is absent or has an update. Installed, disabled,
    // bundled and unavailable ones get their current state back and no callback.
    const MiniAppCatalogInstallState current = co_await stateFor(package);
    if (current.status != Status::notInstalled && current.status != Status::updateAvailable)
        co_return current;
    const auto url = usableUrl(package.artifactUrl.value_or(QString()));
    if (!url)
        co_return stateOf(package.id, Status::failed, std::nullopt,
                          u"VRMA artifact URL is invalid."_s);
    const auto store = _store;
    const auto downloadClient = _downloadClient;
    const QString cacheFolder = _cacheFolder;
    const MiniAppValidationPolicy policy = _policy;
    ensureDirectory(cacheFolder);
    QString target;
    try {
        // The id becomes part of a file name, so an id that miniAppSafeSegment rejects ends the
        // run before anything is downloaded. The updater uses the ending ".update.vrma", which
        // keeps the two downloads of one package in separate files.
        target = cacheFolder + u'/' + miniAppSafeSegment(package.id) + u".vrma"_s;
    } catch (const MiniAppInstallException &error) {
        co_return stateOf(package.id, Status::failed, std::nullopt, error.text());
    }
    try {
        if (onState)
            onState(stateOf(package.id, Status::installing));
        // Every argument is named: g++ 12 destroys temporaries inside a
        // co_await expression twice.
        const VrmaDownloadClient::Progress progress =
            [onState, id = package.id](qint64 received, std::optional<qint64> total) {
                if (onState)
                    onState({id, Status::installing, std::nullopt, std::nullopt, received, total});
            };
        const QUrl artifact = *url;
        // stateFor has already turned away packages without an installable artifact, which is why
        // the digest is dereferenced without a test.
        const QString digest = *package.artifactSha256;
        co_await downloadClient->download(artifact, target, digest, progress,
                                          package.artifactSizeBytes);
        // The archive has to be the very package the catalog listed. If the catalog says 1.2.0 and
        // the archive's manifest says 1.2.1, there is no match, even with the right digest. The
        // catalog's publisherId is held against the manifest's developerId.
        const MiniAppInstallStore::ManifestMatch matches =
            [package](const MiniAppManifest &manifest) {
                return manifest.id == package.id && manifest.version == package.version &&
                       manifest.developerId == package.publisherId;
            };
        const QString mismatch = u"VRMA manifest does not match catalog metadata."_s;
        const MiniAppPackageValidator validator(policy);
        const InstalledMiniAppPackage record =
            co_await store->installArchive(target, matches, mismatch, validator);
        co_return stateOf(package.id, Status::installed, record);
    } catch (const std::exception &error) {
        co_return stateOf(package.id, Status::failed, std::nullopt, failureText(error));
    }
}

// Needs no catalog manifest: version, digest and URL come from the offer in the registry record.
QCoro::Task<MiniAppCatalogInstallState>
MiniAppInstallController::installAvailableUpdate(QString packageId, StateCallback onState)
{
    // Copied before the first co_await, so no member is read after a suspension and the run can
    // outlast the controller.
    const auto store = _store;
    const auto downloadClient = _downloadClient;
    const QString cacheFolder = _cacheFolder;
    const MiniAppValidationPolicy policy = _policy;
    const auto record = co_await store->loadInstalledPackage(packageId);
    if (!record)
        co_return stateOf(packageId, Status::notInstalled);
    if (record->status == MiniAppInstallStatus::disabled)
        co_return stateOf(packageId, Status::disabled, record, record->disabledReason);
    // An offer lacking its version, digest or URL cannot be carried out, so the package is
    // reported as plainly installed.
    if (record->status != MiniAppInstallStatus::updateAvailable ||
        !record->availableUpdateVersion || !record->availableUpdateArtifactSha256 ||
        !record->availableUpdateArtifactUrl)
        co_return stateOf(packageId, Status::installed, record);
    const auto url = usableUrl(*record->availableUpdateArtifactUrl);
    if (!url)
        co_return stateOf(packageId, Status::failed, record,
                          u"VRMA update artifact URL is invalid."_s);
    ensureDirectory(cacheFolder);
    QString target;
    try {
        target = cacheFolder + u'/' + miniAppSafeSegment(packageId) + u".update.vrma"_s;
    } catch (const MiniAppInstallException &error) {
        co_return stateOf(packageId, Status::failed, record, error.text());
    }
    try {
        if (onState)
            onState(stateOf(packageId, Status::installing, record));
        const VrmaDownloadClient::Progress progress =
            [onState, packageId, record](qint64 received, std::optional<qint64> total) {
                if (onState)
                    onState({packageId, Status::installing, record, std::nullopt, received, total});
            };
        const QUrl artifact = *url;
        const QString digest = *record->availableUpdateArtifactSha256;
        // The recorded offer is read for version, digest and URL but gives no size, so the size
        // argument that install passes is left out.
        co_await downloadClient->download(artifact, target, digest, progress);
        const MiniAppManifest installed = record->manifest;
        const QString wantedVersion = *record->availableUpdateVersion;
        // Identity is checked against the installed manifest, the version against the offer. The
        // last test bars a downgrade: with 1.3.0 installed and 1.2.0 offered, an archive of 1.2.0
        // is refused although it is what the offer names. An equal version passes, as a rebuilt
        // archive needs.
        const MiniAppInstallStore::ManifestMatch matches = [installed, wantedVersion](
                                                               const MiniAppManifest &manifest) {
            return manifest.id == installed.id && manifest.developerId == installed.developerId &&
                   manifest.version == wantedVersion &&
                   compareMiniAppSemver(manifest.version, installed.version) >= 0;
        };
        const QString mismatch =
            u"VRMA update manifest does not match installed package metadata."_s;
        const MiniAppPackageValidator validator(policy);
        const InstalledMiniAppPackage updated =
            co_await store->installArchive(target, matches, mismatch, validator);
        co_return stateOf(packageId, Status::installed, updated);
    } catch (const std::exception &error) {
        // The old record goes along with the failure, so the shell still knows which version it
        // had before the attempt.
        co_return stateOf(packageId, Status::failed, record, failureText(error));
    }
}

// Offers are gathered without looking at what is installed or newer; that is left to the store.
// Revoked ids are kept out of the offers, so one sync does not both offer and take down the same
// package.
QCoro::Task<void> MiniAppInstallController::syncCatalog(QList<GamePackageManifest> packages,
                                                        QStringList revokedIds)
{
    const auto store = _store;
    QList<MiniAppCatalogUpdate> offers;
    for (const GamePackageManifest &package : packages) {
        if (revokedIds.contains(package.id))
            continue;
        if (const auto offer = catalogUpdateFor(package))
            offers.append(*offer);
    }
    co_await store->markAvailableUpdates(offers);
    co_await store->applyRemoteTakedowns(revokedIds);
}

} // namespace vantrel
