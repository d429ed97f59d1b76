// The installed mini apps on disk: "registry.json" (one record per package
// id, in insertion order), the extracted packages under
// "packages/<id>/<version>" and the staging folder used while extracting.
//
// Re-installing never loses the installed version: the new files are
// extracted aside, the old folder is set aside under a name that records the
// registry's digest of it, the new folder takes its place, and the old one
// is deleted only after the registry records the new one. A failure on the
// way puts the old folder back; a process killed on the way is repaired the
// next time a store opens the same root (whichever version the registry
// names is the one left in place).
//
// Every change of the registry (read, change, write) runs synchronously on
// the event loop, so changes never interleave and none is lost; the file is
// replaced atomically, so a reader never finds it missing.
#pragma once

#include "domain/miniapps/installed_mini_app_package.h"
#include "domain/miniapps/mini_app_package_validator.h"
#include "infrastructure/miniapps/vrma_archive_reader.h"
#include "platform/clock.h"
#include "platform/insertion_ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class MiniAppInstallStore
{
public:
    using ManifestMatch = std::function<bool(const MiniAppManifest &)>;

    // The points of a re-install between which the process may die.
    enum class SwapStep
    {
        extracted,
        oldSetAside,
        newInPlace,
        recorded,
    };

    MiniAppInstallStore(QString rootFolder, std::shared_ptr<const VrmaArchiveReader> reader,
                        std::shared_ptr<Clock> clock);

    const QString &rootFolder() const { return _root; }
    QString registryFile() const;

    // Throws MiniAppInstallException("Mini app registry is corrupt.") for a
    // registry of the wrong shape; a registry that is not JSON fails with
    // the parser's FormatError.
    QCoro::Task<std::optional<InstalledMiniAppPackage>> loadInstalledPackage(QString id);
    // Inspects, checks `matches`, validates, extracts and records. Throws
    // MiniAppInstallException (and the reader's failures); on failure the
    // registry and the installed folders are as they were.
    QCoro::Task<InstalledMiniAppPackage> installArchive(QString packageFile, ManifestMatch matches,
                                                        QString mismatchMessage,
                                                        MiniAppPackageValidator validator);
    // The records that changed.
    QCoro::Task<QList<InstalledMiniAppPackage>>
    markAvailableUpdates(QList<MiniAppCatalogUpdate> updates);
    QCoro::Task<QList<InstalledMiniAppPackage>> applyRemoteTakedowns(QStringList ids);

    // Told of each step of a re-install as it is reached (tests stop the
    // process there).
    void setSwapObserver(std::function<void(SwapStep)> observer)
    {
        _observer = std::move(observer);
    }

private:
    using Registry = InsertionOrderedMap<InstalledMiniAppPackage>;

    Registry readRegistry();
    void writeRegistry(const Registry &registry) const;
    void recoverOnce();
    void recoverInterruptedSwaps();
    void reached(SwapStep step) const;
    InstalledMiniAppPackage swapInAndRecord(const VrmaArchiveBundle &bundle, const QString &staging,
                                            const QString &target);

    QString _root;
    std::shared_ptr<const VrmaArchiveReader> _reader;
    std::shared_ptr<Clock> _clock;
    bool _recovered = false;
    std::function<void(SwapStep)> _observer;
};

// "Unsafe mini app path segment: <text>" unless the trimmed text is a safe
// folder name; gives the trimmed text.
QString miniAppSafeSegment(const QString &text);

} // namespace vantrel
