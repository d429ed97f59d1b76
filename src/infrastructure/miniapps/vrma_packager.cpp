/*
 * Turns a source folder into a ZIP package whose bytes depend on the content and not on file times
 * or permissions. The manifest is parsed and rewritten as stable JSON, the other files are
 * collected and hashed in path order, and the signature document is built from those digests.
 * ZipWriter then writes everything to a ".packing" file, which is renamed to the output after the
 * archive closes. The source files are read twice, for hashing and for writing, so the folder must
 * not change while packing runs.
 */
#include "infrastructure/miniapps/vrma_packager.h"

#include "domain/miniapps/mini_app_errors.h"
#include "domain/miniapps/mini_app_json.h"
#include "domain/miniapps/mini_app_package_validator.h"
#include "domain/miniapps/mini_app_paths.h"
#include "infrastructure/miniapps/libzip_error.h"
#include "infrastructure/miniapps/vrma_archive_reader.h"
#include "platform/background.h"
#include "platform/crypto.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/sha256_hasher.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Fixed entry times keep a package of the same files byte for byte the same.
constexpr time_t entryTime = 1577836800; // 2020-01-01T00:00:00Z
// ZIP keeps the Unix mode in the upper 16 bits of the external attributes: a regular file with
// mode 0644 is 0x81A4, which becomes 0x81A40000.
constexpr zip_uint32_t fileAttributes = zip_uint32_t(S_IFREG | 0644) << 16;

[[noreturn]] void failPackaging(const QString &message)
{
    throw VrmaPackagerException(message);
}

// The size and digest found by hashFile, with the resolved path from which ZipWriter reads the
// content again.
struct SourceFile
{
    QString realPath;
    qint64 size = 0;
    QString sha256;
};

// Reads in pieces of 65536 bytes, so memory use does not grow with the file. The size is the sum
// of the bytes read, not the file system's figure, and so describes the same bytes as the digest.
// A file of 100000 bytes is read as 65536 and then 34464.
SourceFile hashFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(u"Cannot open file for reading: "_s + file.errorString(), path);
    crypto::Sha256Hasher hasher;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        // A negative count is a read error and zero is the end; mixing them up would pass a
        // cut-off file as complete.
        if (got < 0)
            throw FileSystemError(u"Cannot read the file: "_s + file.errorString(), path);
        if (got == 0)
            break;
        hasher.add(QByteArrayView(buffer.constData(), got));
        size += got;
    }
    return {path, size, QString::fromLatin1(hasher.finish().toHex())};
}

// The two documents are skipped at the package root only, because packDirectoryNow writes its own;
// "sub/manifest.json" is kept. The macOS side files are matched by last name in any folder, so
// "a/._icon.png" is skipped.
bool isSkipped(const QString &packagePath)
{
    if (packagePath == u"manifest.json"_s || packagePath == u"signature.json"_s)
        return true;
    const QString name = packagePath.section(u'/', -1);
    return name == u".DS_Store"_s || name.startsWith(u"._"_s);
}

// Package path -> file, in code-unit order.
std::map<QString, SourceFile> collectFiles(const QString &sourceFolder)
{
    // Resolved once so that it can be compared with the resolved path of each file.
    const QString root = QFileInfo(sourceFolder).canonicalFilePath();
    std::map<QString, SourceFile> files;
    // Links are followed, and Hidden brings in dot files. Qt lists links with a missing target
    // only when System is set, and the check below needs to see them.
    QDirIterator it(sourceFolder,
                    QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // exists() follows the link, so this catches links that lead nowhere. A link to a file
        // inside the folder passes and is stored as that file.
        if (info.isSymLink() && !info.exists())
            failPackaging(u"Symbolic links are not allowed in VRMA packages: "_s + path);
        // Folders get no entry of their own, so an empty folder leaves no trace in the package.
        if (info.isDir())
            continue;
        const QString realPath = info.canonicalFilePath();
        // The added slash stops a sibling with the same prefix: with the root "/work/app",
        // "/work/app2/a.js" is refused.
        if (!realPath.startsWith(root + u'/'))
            failPackaging(u"Package file escapes source directory: "_s + path);
        // Skips the root and its slash: "/work/app/js/a.js" becomes "js/a.js". The name comes from
        // the resolved path, so a file reached directly and through a link fills one map slot and
        // is packed once.
        const QString packagePath = realPath.mid(root.size() + 1);
        if (isSkipped(packagePath))
            continue;
        if (!isSafeRelativePath(packagePath))
            failPackaging(u"Unsafe package file path: "_s + packagePath);
        files[packagePath] = hashFile(realPath);
    }
    return files;
}

// Owns an open libzip archive. Entries are only registered by the add methods; libzip reads their
// sources and writes the file in close(). Without a successful close() the destructor discards
// everything.
struct ZipWriter
{
    zip_t *archive = nullptr;
    QString path;

    explicit ZipWriter(const QString &target) : path(target)
    {
        int code = 0;
        archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive)
            failPackaging(u"Cannot create the package: "_s + libzipOpenErrorText(code));
    }
    ~ZipWriter()
    {
        if (archive)
            zip_discard(archive);
    }

    // Reads the error kept in the archive, so it may be called only while `archive` is open.
    [[noreturn]] void failHere() const
    {
        failPackaging(u"Cannot write the package: "_s +
                      QString::fromUtf8(zip_error_strerror(zip_get_error(archive))));
    }

    // Takes over `source`. After zip_file_add succeeds the archive owns it; on failure it is still
    // ours and must be freed, while freeing it later would release it twice.
    void add(const QString &name, zip_source_t *source)
    {
        if (!source)
            failHere();
        const zip_int64_t index =
            zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            failHere();
        }
        // Replaces the time and mode that could otherwise differ between machines packing the same
        // files.
        if (zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             fileAttributes) != 0 ||
            zip_file_set_mtime(archive, zip_uint64_t(index), entryTime, 0) != 0)
            failHere();
    }

    // The bytes must stay alive until close().
    void addBytes(const QString &name, const QByteArray &bytes)
    {
        add(name, zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0));
    }
    void addFile(const QString &name, const QString &file)
    {
        // Start 0 and length -1 mean the whole file.
        add(name, zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1));
    }

    void close()
    {
        // A failed zip_close leaves the archive open, so failHere can still read the error and the
        // destructor discards it. After success the handle is gone, and clearing it keeps the
        // destructor away.
        if (zip_close(archive) != 0)
            failHere();
        archive = nullptr;
    }
};

} // namespace

QCoro::Task<VrmaPackageResult> VrmaPackager::packDirectory(VrmaPackagerOptions options,
                                                           QString outputFile,
                                                           QString sourceFolder) const
{
    // Named: g++ 12 destroys a temporary closure inside co_await twice.
    const auto work = [options, outputFile, sourceFolder] {
        return VrmaPackager().packDirectoryNow(options, outputFile, sourceFolder);
    };
    VrmaPackageResult result = co_await runInBackground(work);
    co_return result;
}

VrmaPackageResult VrmaPackager::packDirectoryNow(const VrmaPackagerOptions &options,
                                                 const QString &outputFile,
                                                 const QString &sourceFolder) const
{
    if (!QFileInfo(sourceFolder).isDir())
        failPackaging(u"Source directory does not exist: "_s + sourceFolder);
    const QString manifestFile = sourceFolder + u"/manifest.json"_s;
    if (!QFileInfo(manifestFile).isFile())
        failPackaging(u"Source directory must contain manifest.json."_s);
    const Json manifestJson = parseJson(readWholeFile(manifestFile));
    if (!manifestJson.is_object())
        failPackaging(u"manifest.json must be a JSON object."_s);
    VrmaPackageResult result;
    result.manifest = MiniAppManifest::fromJson(manifestJson);
    // These normalized bytes are what gets packed and hashed, not the text of the source file.
    const QByteArray manifestBytes = stableJson(result.manifest.toJson());

    std::map<QString, SourceFile> files = collectFiles(sourceFolder);
    // collectFiles leaves the manifest out, so an entry naming it needs this exception.
    if (result.manifest.entry != u"manifest.json"_s && !files.contains(result.manifest.entry))
        failPackaging(u"Manifest entry file is missing: "_s + result.manifest.entry);

    // The signature document is not listed, as it carries this list's digest itself. The order
    // here is free because signedPayloadDigest sorts by path.
    QList<MiniAppArchiveEntry> payload;
    payload.append({u"manifest.json"_s, manifestBytes.size(), sha256Hex(manifestBytes)});
    for (const auto &[path, file] : files)
        payload.append({path, file.size, file.sha256});
    result.payloadSha256 = signedPayloadDigest(payload);
    result.signature = {u"vantrel-miniapp-beta"_s, u"vantrel-ed25519-v1"_s,
                        result.manifest.canonicalSha256(), result.payloadSha256,
                        options.signatureValue};
    const QByteArray signatureBytes = stableJson(result.signature.toJson());

    // The map is sorted, and "manifest.json" takes its place among the files.
    ensureDirectory(QFileInfo(outputFile).absolutePath());
    const QString temporary = outputFile + u".packing"_s;
    QFile::remove(temporary);
    try {
        // `manifestBytes` and `signatureBytes` are declared before the writer and so outlive it,
        // as addBytes requires.
        ZipWriter writer(temporary);
        bool manifestAdded = false;
        for (const auto &[path, file] : files) {
            // Puts the manifest before the first path that sorts after it: among "index.html",
            // "js/a.js" and "style.css" it goes before "style.css".
            if (!manifestAdded && u"manifest.json"_s < path) {
                writer.addBytes(u"manifest.json"_s, manifestBytes);
                manifestAdded = true;
            }
            writer.addFile(path, file.realPath);
        }
        // Reached when no path sorts after the manifest, or when there are no other files.
        if (!manifestAdded)
            writer.addBytes(u"manifest.json"_s, manifestBytes);
        writer.addBytes(u"signature.json"_s, signatureBytes);
        writer.close();
        // QFile::rename does not overwrite, so the old package is removed first, after the new one
        // has been closed without error.
        if (QFile::exists(outputFile) && !QFile::remove(outputFile))
            throw FileSystemError(u"Cannot replace the package."_s, outputFile);
        if (!QFile::rename(temporary, outputFile))
            throw FileSystemError(u"Cannot replace the package."_s, outputFile);
    } catch (...) {
        // Unwinding has already destroyed the writer, so the archive is no longer open when its
        // file is removed.
        QFile::remove(temporary);
        throw;
    }
    // Taken from the finished file; the archive's own digest cannot be stored inside it.
    result.archiveSha256 = QString::fromLatin1(crypto::sha256File(outputFile).toHex());
    result.archiveSizeBytes = QFileInfo(outputFile).size();
    return result;
}

} // namespace vantrel
