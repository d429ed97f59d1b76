/*
 * Checks and unpacks VRMA archives, which are zip files holding a manifest.json, a signature.json
 * and the package's files. inspect() and extract() run their blocking counterparts in the
 * background, and both build a ZipReader, whose constructor checks the whole listing against the
 * limits before an entry is read. inspect() hashes the files and returns the parsed documents with
 * the digest of the signed part, without comparing that digest to the signature. extract() writes
 * the files and does not parse the documents.
 */
#include "infrastructure/miniapps/vrma_archive_reader.h"

#include "infrastructure/miniapps/libzip_error.h"

#include "domain/miniapps/mini_app_errors.h"
#include "domain/miniapps/mini_app_json.h"
#include "domain/miniapps/mini_app_paths.h"
#include "platform/background.h"
#include "platform/crypto.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/sha256_hasher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qint64 readPiece = 64 * 1024;

// Reports a fault in the archive itself; trouble with the disk is thrown as FileSystemError, so
// callers can tell the two apart.
[[noreturn]] void failArchive(const QString &message)
{
    throw VrmaArchiveException(message);
}

// Fits an archive opened read-only: unlike zip_close(), zip_discard() writes nothing and can't
// fail and leave the handle open.
struct ZipCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// One entry of the central directory, checked.
struct ListedEntry
{
    zip_uint64_t index = 0;
    // The archive's own normalization ("\" to "/", trimmed).
    QString path;
    // "./a//b" as "a/b": what the entry is extracted as.
    QString canonicalPath;
    // Directories keep an empty canonicalPath and a size of 0, since list() stores them before
    // those are filled in.
    bool directory = false;
    qint64 size = 0;
};

// Opens and lists the archive in the constructor, so a finished object holds entries that passed
// the checks. An entry's index belongs to this archive, so it must go to read() of the same
// object.
class ZipReader
{
public:
    ZipReader(const QString &path, const VrmaReadLimits &limits)
    {
        int code = 0;
        // ZIP_CHECKCONS adds libzip's consistency checks. When opening fails there is no archive
        // to ask for its error, so the text comes from the code.
        _archive.reset(
            zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
        if (!_archive)
            failArchive(u"VRMA archive is not a valid zip: "_s + libzipOpenErrorText(code));
        list(limits);
    }

    const QList<ListedEntry> &entries() const { return _entries; }

    // Streams the entry's bytes to `sink` in pieces; fails when it inflates
    // to more or fewer bytes than stated, or its checksum is wrong.
    template<typename Sink> void read(const ListedEntry &entry, Sink sink) const
    {
        std::unique_ptr<zip_file_t, ZipFileCloser> file(
            zip_fopen_index(_archive.get(), entry.index, 0));
        if (!file)
            failArchive(u"VRMA archive is not a valid zip: "_s + archiveError());
        QByteArray buffer(readPiece, Qt::Uninitialized);
        qint64 total = 0;
        for (;;) {
            // One byte past the stated size is enough to see a lie.
            const qint64 wanted = std::min<qint64>(readPiece, entry.size - total + 1);
            // For a stated size of 100 the first read asks for 101 bytes; once 100 have come, the
            // next asks for 1 and should get 0. Without the extra byte that last request would be
            // for 0 bytes and surplus data would go unseen. Reading on to the end also lets libzip
            // compare the checksum.
            const zip_int64_t got = zip_fread(file.get(), buffer.data(), zip_uint64_t(wanted));
            if (got < 0)
                failArchive(u"VRMA archive is not a valid zip: "_s +
                            QString::fromUtf8(zip_error_strerror(zip_file_get_error(file.get()))));
            if (got == 0)
                break;
            // Counted before the piece is handed on, so the sink doesn't get the piece that goes
            // over. Earlier pieces have already reached it, so its output counts only once read()
            // returns.
            total += got;
            if (total > entry.size)
                failArchive(u"VRMA archive entry is larger than its stated size: "_s + entry.path);
            sink(QByteArrayView(buffer.constData(), qsizetype(got)));
        }
        if (total != entry.size)
            failArchive(u"VRMA archive entry is shorter than its stated size: "_s + entry.path);
    }

private:
    QString archiveError() const
    {
        return QString::fromUtf8(zip_error_strerror(zip_get_error(_archive.get())));
    }

    void list(const VrmaReadLimits &limits)
    {
        const zip_int64_t count = zip_get_num_entries(_archive.get(), 0);
        if (count < 0)
            failArchive(u"VRMA archive is not a valid zip: "_s + archiveError());
        if (count > limits.maxEntries)
            failArchive(u"VRMA archive has more than %1 entries."_s.arg(limits.maxEntries));
        // Sums the stated sizes, which read() later holds the entries to, so the limit covers the
        // real bytes as well. With a limit of 100, two entries of 60 pass one by one but fail at a
        // total of 120.
        qint64 statedTotal = 0;
        QSet<QString> seen;
        for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(_archive.get(), index, 0, &stat) != 0 || !stat.name ||
                !(stat.valid & ZIP_STAT_SIZE))
                failArchive(u"VRMA archive is not a valid zip: "_s + archiveError());
            ListedEntry entry;
            entry.index = index;
            const QString name = QString::fromUtf8(stat.name);
            const auto normalized = normalizedEntryPath(name);
            const auto canonical = canonicalEntryPath(name);
            if (!normalized)
                failArchive(u"VRMA archive contains an unsafe entry path."_s);
            entry.path = *normalized;
            // Asked before directories are set apart, so a link whose name ends in a slash is
            // refused too.
            if (isLink(index))
                failArchive(u"VRMA archive contains a symbolic link: "_s + entry.path);
            entry.directory = entry.path.endsWith(u'/');
            if (entry.directory) {
                _entries.append(entry);
                continue;
            }
            if (!canonical)
                failArchive(u"VRMA archive contains an unsafe entry path."_s);
            entry.canonicalPath = *canonical;
            // Two spellings of one file would let the checked copy differ
            // from the one that is extracted last.
            if (seen.contains(entry.canonicalPath))
                failArchive(u"VRMA archive contains a duplicate entry path: "_s + entry.path);
            seen.insert(entry.canonicalPath);
            // Compared as unsigned before the cast: a size of 2^63 or more would turn negative as
            // qint64 and slip under the limit.
            if (stat.size > zip_uint64_t(limits.maxUnpackedBytes))
                failArchive(u"VRMA archive is too large when unpacked."_s);
            entry.size = qint64(stat.size);
            statedTotal += entry.size;
            if (statedTotal > limits.maxUnpackedBytes)
                failArchive(u"VRMA archive is too large when unpacked."_s);
            _entries.append(entry);
        }
    }

    // Zip tools on Unix keep the file mode in the upper 16 bits of the attributes. For 0xA1FF0000
    // the shift gives 0xA1FF, and masking with S_IFMT leaves 0xA000, which is S_IFLNK. For other
    // systems those bits don't have this meaning, hence the test of the system.
    bool isLink(zip_uint64_t index) const
    {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(_archive.get(), index, 0, &system, &attributes) != 0)
            return false;
        return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
    }

    std::unique_ptr<zip_t, ZipCloser> _archive;
    QList<ListedEntry> _entries;
};

Json documentObject(const QByteArray &bytes)
{
    const Json value = parseJson(bytes);
    if (!value.is_object())
        failArchive(u"VRMA metadata must be a JSON object."_s);
    return value;
}

// The folder itself is accepted as well, because files at the top of the archive have it as their
// parent.
bool isSamePathOrInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

// flush() hands Qt's buffer to the system and fsync() then forces it to disk; the other way round,
// the buffered bytes would miss the sync.
void syncAndClose(QFile &file, const QString &path)
{
    if (!file.flush() || ::fsync(file.handle()) != 0)
        throw FileSystemError(u"Cannot write the file: "_s + file.errorString(), path);
    file.close();
}

} // namespace

// Hashes a list of path, size and SHA-256 per entry. signature.json is left out because it can't
// contain a digest that covers itself. Sorting makes the result independent of the order in the
// archive: "B.js" comes before "a.js", as 0x42 is less than 0x61.
QString signedPayloadDigest(const QList<MiniAppArchiveEntry> &entries)
{
    QList<const MiniAppArchiveEntry *> payload;
    for (const MiniAppArchiveEntry &entry : entries) {
        if (entry.path != u"signature.json"_s)
            payload.append(&entry);
    }
    // Code-unit order, as the stable form sorts keys.
    std::stable_sort(payload.begin(), payload.end(),
                     [](const auto *a, const auto *b) { return a->path < b->path; });
    // The key names are hashed along with the values, so renaming or adding one changes the digest
    // of existing packages.
    Json list = Json::array();
    for (const MiniAppArchiveEntry *entry : payload)
        list.push_back(Json{
            {"path", entry->path}, {"sizeBytes", entry->sizeBytes}, {"sha256", entry->sha256}});
    return sha256Hex(stableJson(list));
}

VrmaArchiveReader::VrmaArchiveReader(VrmaReadLimits limits) : _limits(limits) {}

// The work is named before it is awaited: g++ 12 destroys a temporary
// closure inside a co_await expression twice.
QCoro::Task<VrmaArchiveBundle> VrmaArchiveReader::inspect(QString packageFile) const
{
    // Captures copies instead of this, so the job doesn't depend on the reader staying alive until
    // it ends.
    const auto work = [limits = _limits, packageFile] {
        return VrmaArchiveReader(limits).inspectNow(packageFile);
    };
    VrmaArchiveBundle bundle = co_await runInBackground(work);
    co_return bundle;
}

QCoro::Task<void> VrmaArchiveReader::extract(QString packageFile, QString destination) const
{
    const auto work = [limits = _limits, packageFile, destination] {
        VrmaArchiveReader(limits).extractNow(packageFile, destination);
    };
    co_await runInBackground(work);
}

VrmaArchiveBundle VrmaArchiveReader::inspectNow(const QString &packageFile) const
{
    VrmaArchiveBundle bundle;
    // Covers the package file as it stands, signature included, unlike signedPayloadSha256 below.
    bundle.archiveSha256 = QString::fromLatin1(crypto::sha256File(packageFile).toHex());
    const ZipReader reader(packageFile, _limits);
    std::optional<QByteArray> manifestBytes;
    std::optional<QByteArray> signatureBytes;
    for (const ListedEntry &listed : reader.entries()) {
        if (listed.directory)
            continue;
        const bool isManifest = listed.canonicalPath == u"manifest.json"_s;
        const bool isSignature = listed.canonicalPath == u"signature.json"_s;
        // Tested before reading, and read() refuses bytes past the stated size, so a document kept
        // in memory stays within maxDocumentBytes.
        if ((isManifest || isSignature) && listed.size > _limits.maxDocumentBytes)
            failArchive(u"VRMA metadata is too large: "_s + listed.path);
        // Files other than the two documents go through the hasher piece by piece without being
        // kept, so memory use doesn't grow with their size.
        crypto::Sha256Hasher hasher;
        QByteArray document;
        reader.read(listed, [&](QByteArrayView piece) {
            hasher.add(piece);
            if (isManifest || isSignature)
                document.append(piece);
        });
        bundle.entries.append(
            {listed.path, listed.size, QString::fromLatin1(hasher.finish().toHex())});
        if (isManifest)
            manifestBytes = document;
        else if (isSignature)
            signatureBytes = document;
    }
    // The optional tells a missing document from an empty one: an empty manifest.json has a value
    // and goes on to the JSON parser.
    if (!manifestBytes)
        failArchive(u"VRMA archive is missing manifest.json."_s);
    if (!signatureBytes)
        failArchive(u"VRMA archive is missing signature.json."_s);
    bundle.manifest = MiniAppManifest::fromJson(documentObject(*manifestBytes));
    bundle.signature = MiniAppSignature::fromJson(documentObject(*signatureBytes));
    bundle.signedPayloadSha256 = signedPayloadDigest(bundle.entries);
    return bundle;
}

// Writes over what is there: existing files are truncated, and files the archive doesn't name
// stay. A failure leaves what was written so far, so the destination is complete only when this
// returns.
void VrmaArchiveReader::extractNow(const QString &packageFile, const QString &destination) const
{
    const ZipReader reader(packageFile, _limits);
    ensureDirectory(destination);
    // Resolved after the folder is made, since canonicalFilePath() is empty for a path that
    // doesn't exist. The comparisons below need a root without links.
    const QString root = QFileInfo(destination).canonicalFilePath();
    if (root.isEmpty())
        throw FileSystemError(u"Cannot resolve the install folder."_s, destination);
    for (const ListedEntry &listed : reader.entries()) {
        // A directory entry without a canonical path gives an empty relative part, and cleanPath()
        // then reduces the target to the root itself.
        const QString relative = listed.directory
                                     ? canonicalEntryPath(listed.path).value_or(QString())
                                     : listed.canonicalPath;
        const QString target = QDir::cleanPath(root + u'/' + relative);
        if (!isSamePathOrInside(target, root))
            failArchive(u"VRMA archive entry escapes install directory: "_s + listed.path);
        if (listed.directory) {
            ensureDirectory(target);
            continue;
        }
        const QString parent = QFileInfo(target).path();
        ensureDirectory(parent);
        // The parent was made here from plain names, but check the real path
        // anyway: a link on the way would put the file elsewhere.
        if (!isSamePathOrInside(QFileInfo(parent).canonicalFilePath(), root))
            failArchive(u"VRMA archive entry escapes install directory: "_s + listed.path);
        // Opening a link would follow it and truncate the file it points to, even one outside the
        // folder.
        if (QFileInfo(target).isSymLink())
            failArchive(u"VRMA archive entry escapes install directory: "_s + listed.path);
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileSystemError(u"Cannot write the file: "_s + file.errorString(), target);
        reader.read(listed, [&](QByteArrayView piece) {
            if (file.write(piece.constData(), piece.size()) != piece.size())
                throw FileSystemError(u"Cannot write the file: "_s + file.errorString(), target);
        });
        // Reached only after read() has confirmed the size and checksum, so a damaged entry throws
        // before its file is synced.
        syncAndClose(file, target);
    }
}

} // namespace vantrel
