// Reads VRMA packages (ZIP archives): lists their file entries with digests
// and extracts them into a folder. Entries are inflated one at a time in
// small pieces, never the whole archive at once: the stated sizes are checked
// against the limits before anything is inflated, and no entry may inflate to
// more than its stated size, so a ZIP bomb is refused before it costs memory
// or disk. The work runs on the thread pool; the reader keeps no state.
#pragma once

#include "domain/miniapps/mini_app_manifest.h"
#include "domain/miniapps/mini_app_package_validator.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

struct VrmaArchiveBundle
{
    MiniAppManifest manifest;
    MiniAppSignature signature;
    // One per file entry, archive order.
    QList<MiniAppArchiveEntry> entries;
    // SHA-256 of the package file's bytes.
    QString archiveSha256;
    // SHA-256 of the stable JSON list of every file but "signature.json".
    QString signedPayloadSha256;
};

struct VrmaReadLimits
{
    // Entries of any kind.
    qint64 maxEntries = 10000;
    // Stated uncompressed bytes of all entries together. Well above any
    // package the validator accepts, so an honest oversized package is
    // refused by the validator's size rule and only a bomb stops here.
    qint64 maxUnpackedBytes = qint64(256) << 20;
    // "manifest.json" and "signature.json" are parsed in memory.
    qint64 maxDocumentBytes = qint64(1) << 20;
};

class VrmaArchiveReader
{
public:
    explicit VrmaArchiveReader(VrmaReadLimits limits = {});

    // Throws VrmaArchiveException for a package that is not a valid, safe
    // archive; FormatError for metadata that is not UTF-8 JSON; the
    // manifest reader's FormatError for mistyped lists.
    QCoro::Task<VrmaArchiveBundle> inspect(QString packageFile) const;
    // Writes every entry below `destination` (created with its parents),
    // each file synced to disk. Stops at the first failure and leaves what
    // was written.
    QCoro::Task<void> extract(QString packageFile, QString destination) const;

    // The same work on the calling thread (tools, fuzzing, benchmarks).
    VrmaArchiveBundle inspectNow(const QString &packageFile) const;
    void extractNow(const QString &packageFile, const QString &destination) const;

private:
    VrmaReadLimits _limits;
};

// The stable JSON payload list's digest: {path, sha256, sizeBytes} of every
// entry but "signature.json", sorted by path.
QString signedPayloadDigest(const QList<MiniAppArchiveEntry> &entries);

} // namespace vantrel
