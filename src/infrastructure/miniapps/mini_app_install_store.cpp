/*
 * Installs packages into versioned folders and keeps one JSON registry that says which of them
 * count. Each public operation first repairs what an interrupted install left behind, once per
 * store, then reads the registry afresh from disk, so no copy of it is held between calls. An
 * install inspects and validates the archive, extracts it to staging, and then swaps folders and
 * writes the record in one stretch without suspending. The update and takedown operations change
 * records alone and leave the package folders untouched. Folder names carry state too: the name of
 * a folder set aside tells the repair whether the registry still means that folder.
 */
#include "infrastructure/miniapps/mini_app_install_store.h"

#include "domain/miniapps/mini_app_errors.h"
#include "domain/miniapps/mini_app_paths.h"
#include "domain/miniapps/mini_app_semver.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// "<parent>/.<version>.replaced-<digest the registry had for it>"
const QString asideMarker = u".replaced-"_s;

// For the target "packages/a.b/1.2.0" and the digest "ab12" this gives
// "packages/a.b/.1.2.0.replaced-ab12". It stays beside the target, so the repair can work out the
// target from it. "untracked" stands in when no record points at the target.
QString asideFolderFor(const QString &target, const QString &recordedDigest)
{
    const QFileInfo info(target);
    return info.path() + u"/."_s + info.fileName() + asideMarker +
           (recordedDigest.isEmpty() ? u"untracked"_s : recordedDigest);
}

// A folder that does not exist counts as removed, so callers need not check first; one that can
// only be deleted in part throws.
void removeFolder(const QString &path)
{
    if (QFileInfo(path).isDir() && !QDir(path).removeRecursively())
        throw FileSystemError(u"Cannot remove the folder."_s, path);
}

void renameFolder(const QString &from, const QString &to)
{
    if (!QDir().rename(from, to))
        throw FileSystemError(u"Cannot move the folder."_s, from);
}

// Both must match: after a finished re-install the record has the same path but the digest of the
// new archive. Paths are compared as text.
bool sameAside(const InstalledMiniAppPackage &record, const QString &target,
               const QString &digestInName)
{
    return record.installPath == target && record.archiveSha256 == digestInName;
}

} // namespace

QString miniAppSafeSegment(const QString &text)
{
    if (!isSafePathSegment(text))
        throw MiniAppInstallException(u"Unsafe mini app path segment: "_s + text);
    return text.trimmed();
}

// The root is cleaned because install paths are stored and compared as text: "apps/" and "apps"
// must lead to the same paths.
MiniAppInstallStore::MiniAppInstallStore(QString rootFolder,
                                         std::shared_ptr<const VrmaArchiveReader> reader,
                                         std::shared_ptr<Clock> clock)
    : _root(QDir::cleanPath(rootFolder)), _reader(std::move(reader)), _clock(std::move(clock))
{
}

QString MiniAppInstallStore::registryFile() const
{
    return _root + u"/registry.json"_s;
}

// A missing file is an empty registry, the state before the first install. One bad entry fails the
// whole read, so a later write cannot silently drop it.
MiniAppInstallStore::Registry MiniAppInstallStore::readRegistry()
{
    Registry registry;
    if (!QFileInfo::exists(registryFile()))
        return registry;
    const Json document = parseJson(readWholeFile(registryFile()));
    if (!document.is_object())
        throw MiniAppInstallException(u"Mini app registry is corrupt."_s);
    for (const auto &[id, value] : document.items()) {
        if (!value.is_object())
            throw MiniAppInstallException(u"Mini app registry is corrupt."_s);
        registry.insert(QString::fromStdString(id), InstalledMiniAppPackage::fromJson(value));
    }
    return registry;
}

void MiniAppInstallStore::writeRegistry(const Registry &registry) const
{
    // Starts as an object so that an empty registry is written as {} and not as null, which
    // readRegistry would reject.
    Json document = Json::object();
    for (const QString &id : registry.keys())
        document[toUtf8String(id)] = registry.find(id)->toJson();
    writeFileAtomically(registryFile(), compactJson(document) + '\n');
}

void MiniAppInstallStore::reached(SwapStep step) const
{
    if (_observer)
        _observer(step);
}

// Must come before any extraction of this store, because the repair deletes the whole staging
// folder. The flag is set last, so a repair that throws is tried again by the next operation.
void MiniAppInstallStore::recoverOnce()
{
    if (_recovered)
        return;
    recoverInterruptedSwaps();
    _recovered = true;
}

void MiniAppInstallStore::recoverInterruptedSwaps()
{
    // Leftovers of extractions that never finished.
    removeFolder(_root + u"/staging"_s);
    const QString packages = _root + u"/packages"_s;
    if (!QFileInfo(packages).isDir())
        return;
    // Throws for a corrupt registry before any package folder is moved, since without the records
    // nothing tells which version to keep.
    const QList<InstalledMiniAppPackage> records = readRegistry().values();
    for (const QFileInfo &idFolder :
         QDir(packages).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The names begin with a dot, which makes them hidden on Unix, so they are listed only
        // with QDir::Hidden.
        for (const QFileInfo &aside :
             QDir(idFolder.filePath())
                 .entryInfoList({u".*"_s + asideMarker + u"*"_s}, QDir::Dirs | QDir::Hidden)) {
            // Traced for ".1.2.0.replaced-ab12": the marker is at 6, so the version is the 5
            // characters from 1, "1.2.0", and the digest is what follows the 10 characters of the
            // marker, "ab12".
            const QString name = aside.fileName();
            const qsizetype marker = name.lastIndexOf(asideMarker);
            const QString target = idFolder.filePath() + u'/' + name.mid(1, marker - 1);
            const QString digest = name.mid(marker + asideMarker.size());
            const bool registryHasOld =
                std::any_of(records.cbegin(), records.cend(),
                            [&](const auto &record) { return sameAside(record, target, digest); });
            // With no target, the process stopped between the two renames; with the old digest
            // still in the registry, it stopped before the new record was written. Both put the
            // old folder back. Otherwise the registry no longer describes the folder set aside,
            // and it is deleted.
            if (!QFileInfo(target).isDir() || registryHasOld) {
                removeFolder(target);
                renameFolder(aside.filePath(), target);
                qCInfo(lcVantrel).noquote()
                    << "mini app re-install rolled back folder=" << diagnosticFingerprint(target);
            } else {
                removeFolder(aside.filePath());
            }
        }
    }
}

QCoro::Task<std::optional<InstalledMiniAppPackage>>
MiniAppInstallStore::loadInstalledPackage(QString id)
{
    recoverOnce();
    co_return readRegistry().value(id);
}

QCoro::Task<InstalledMiniAppPackage>
MiniAppInstallStore::installArchive(QString packageFile, ManifestMatch matches,
                                    QString mismatchMessage, MiniAppPackageValidator validator)
{
    recoverOnce();
    // This copy keeps the reader alive while the coroutine is suspended.
    const std::shared_ptr<const VrmaArchiveReader> reader = _reader;
    const VrmaArchiveBundle bundle = co_await reader->inspect(packageFile);
    // The manifest match and the validation both come before the first write, so a refused archive
    // leaves no files behind.
    if (!matches(bundle.manifest))
        throw MiniAppInstallException(mismatchMessage);
    const MiniAppValidationResult result = validator.validate(
        bundle.manifest, bundle.signature, bundle.entries, bundle.signedPayloadSha256);
    if (!result.accepted()) {
        QStringList messages;
        for (const MiniAppValidationIssue &issue : result.blockers())
            messages.append(issue.message);
        throw MiniAppInstallException(u"VRMA validation failed: "_s + messages.join(u", "_s));
    }
    const QString idSegment = miniAppSafeSegment(bundle.manifest.id);
    const QString versionSegment = miniAppSafeSegment(bundle.manifest.version);
    // For id "a.b" and version "1.2.0" the files go to "staging/a.b_1.2.0" and end in
    // "packages/a.b/1.2.0". Both lie under the root, so the move into place is a plain rename.
    const QString staging = _root + u"/staging/"_s + idSegment + u'_' + versionSegment;
    const QString target = _root + u"/packages/"_s + idSegment + u'/' + versionSegment;
    try {
        // Files of an earlier attempt would otherwise mix with the newly extracted ones.
        removeFolder(staging);
        ensureDirectory(staging);
        co_await reader->extract(packageFile, staging);
        reached(SwapStep::extracted);
        co_return swapInAndRecord(bundle, staging, target);
    } catch (...) {
        // A failed cleanup is only logged, so that the caller gets the error that stopped the
        // install.
        try {
            removeFolder(staging);
        } catch (const std::exception &error) {
            qCWarning(lcVantrel).noquote() << "mini app staging not removed:" << errorText(error);
        }
        throw;
    }
}

// Runs after the extraction and does not suspend, so registry changes made while the archive was
// being extracted are read here and kept.
InstalledMiniAppPackage MiniAppInstallStore::swapInAndRecord(const VrmaArchiveBundle &bundle,
                                                             const QString &staging,
                                                             const QString &target)
{
    // Read first: a corrupt registry stops the install before any folder moves.
    Registry registry = readRegistry();
    const auto previous = registry.value(bundle.manifest.id);
    // The digest is used only when the record points at this very folder. With 1.0.0 recorded and
    // 1.1.0 being installed the paths differ, and a folder already at 1.1.0 is set aside as
    // "untracked".
    const QString recordedDigest =
        previous && previous->installPath == target ? previous->archiveSha256 : QString();
    const QString aside = asideFolderFor(target, recordedDigest);
    const bool hadOld = QFileInfo(target).isDir();
    removeFolder(aside);
    ensureDirectory(QFileInfo(target).path());
    if (hadOld) {
        renameFolder(target, aside);
        reached(SwapStep::oldSetAside);
    }
    // Clears the target first because the rename back needs the name free. It logs its own
    // failures, so the error being handled is still the one rethrown.
    const auto restoreOld = [&] {
        try {
            removeFolder(target);
            if (hadOld)
                renameFolder(aside, target);
        } catch (const std::exception &error) {
            // The next store to open the root puts it back.
            qCWarning(lcVantrel).noquote()
                << "mini app old version not restored yet:" << errorText(error);
        }
    };
    InstalledMiniAppPackage record;
    try {
        renameFolder(staging, target);
        reached(SwapStep::newInPlace);
        // Built anew and not from the previous record, so an earlier update offer or disabled
        // status does not carry over.
        record = {bundle.manifest,
                  bundle.archiveSha256,
                  target,
                  _clock->now().toUTC(),
                  MiniAppInstallStatus::installed,
                  {},
                  {},
                  {},
                  {}};
        registry.insert(bundle.manifest.id, record);
        writeRegistry(registry);
    } catch (...) {
        restoreOld();
        throw;
    }
    reached(SwapStep::recorded);
    // The new version is already recorded, so failing to delete the old folder must not fail the
    // install; the next repair deals with it.
    try {
        removeFolder(aside);
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote() << "mini app old version not removed:" << errorText(error);
    }
    return record;
}

// Walks the registry and not the offers, so an offer for a package that is not installed has no
// effect. Disabled packages are skipped, which keeps an offer from lifting a takedown.
QCoro::Task<QList<InstalledMiniAppPackage>>
MiniAppInstallStore::markAvailableUpdates(QList<MiniAppCatalogUpdate> updates)
{
    InsertionOrderedMap<MiniAppCatalogUpdate> offers;
    for (const MiniAppCatalogUpdate &update : updates)
        offers.insert(update.id, update);
    if (offers.isEmpty())
        co_return {};
    recoverOnce();
    Registry registry = readRegistry();
    QList<InstalledMiniAppPackage> changed;
    for (const QString &id : registry.keys()) {
        const InstalledMiniAppPackage record = *registry.find(id);
        const MiniAppCatalogUpdate *offer = offers.find(id);
        if (!offer || record.status == MiniAppInstallStatus::disabled)
            continue;
        // With 1.2.0 installed, an offer of 1.3.0 is an update, and so is 1.2.0 with another
        // digest, a package published again under the same version. An offer of 1.1.0 is not,
        // whatever its digest.
        const int comparison = compareMiniAppSemver(offer->version, record.manifest.version);
        const bool isUpdate =
            comparison > 0 || (comparison == 0 && record.archiveSha256 != offer->artifactSha256);
        InstalledMiniAppPackage next = record;
        if (isUpdate) {
            next = record.withStatus(MiniAppInstallStatus::updateAvailable);
            next.availableUpdateVersion = offer->version;
            next.availableUpdateArtifactSha256 = offer->artifactSha256;
            next.availableUpdateArtifactUrl = offer->artifactUrl;
        } else if (record.status == MiniAppInstallStatus::updateAvailable) {
            // The offer no longer differs from what is installed, or is older, so an update
            // announced earlier is withdrawn.
            next = record.withStatus(MiniAppInstallStatus::installed);
        }
        // Repeating the same catalog changes nothing: the record is not reported and the file is
        // not rewritten for it.
        if (next.status == record.status &&
            next.availableUpdateVersion == record.availableUpdateVersion &&
            next.availableUpdateArtifactSha256 == record.availableUpdateArtifactSha256 &&
            next.availableUpdateArtifactUrl == record.availableUpdateArtifactUrl)
            continue;
        registry.insert(id, next);
        changed.append(next);
    }
    if (!changed.isEmpty())
        writeRegistry(registry);
    co_return changed;
}

// Ids that are not installed or are already disabled are passed over, so applying the same list
// again returns nothing and writes nothing. The files stay on disk; only the record changes.
QCoro::Task<QList<InstalledMiniAppPackage>>
MiniAppInstallStore::applyRemoteTakedowns(QStringList ids)
{
    recoverOnce();
    Registry registry = readRegistry();
    QList<InstalledMiniAppPackage> changed;
    for (const QString &id : ids) {
        const InstalledMiniAppPackage *record = registry.find(id);
        if (!record || record->status == MiniAppInstallStatus::disabled)
            continue;
        InstalledMiniAppPackage next = record->withStatus(MiniAppInstallStatus::disabled);
        next.disabledReason = u"remote_takedown"_s;
        registry.insert(id, next);
        changed.append(next);
    }
    if (!changed.isEmpty())
        writeRegistry(registry);
    co_return changed;
}

} // namespace vantrel
