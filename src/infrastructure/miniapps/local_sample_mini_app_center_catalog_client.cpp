/*
 * Packs a fixed list of sample mini apps into .vrma archives and offers them as catalog packages
 * whose URLs point to a loopback HTTP server. A load goes through the samples in turn: it finds a
 * source folder, or writes one out from the bundled files, packs it into the cache folder and
 * stores the archive's bytes under their URL path. The server answers from that same map of paths
 * to bytes. The cache folder and the server come into being on first use, and overlapping loads
 * share one run.
 */
#include "infrastructure/miniapps/local_sample_mini_app_center_catalog_client.h"

#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_server.h"
#include "infrastructure/miniapps/vrma_packager.h"
#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

// Stays outside the namespace because Q_INIT_RESOURCE declares a function that would otherwise be
// looked up inside vantrel and fail to link. The explicit call matters when the resources sit in a
// static library, where the linker may drop their automatic registration.
static void initMiniAppSampleResources()
{
    Q_INIT_RESOURCE(miniapp_samples);
}

namespace vantrel {

namespace {

// The header and icon are paths inside the sample's folder and join the files to write out. The
// cover is a separate path that only goes into the catalog entry.
LocalSampleMiniAppDefinition sample(const char16_t *slug, const char16_t *folder,
                                    const char16_t *cover, const char16_t *signature,
                                    const char16_t *header, const char16_t *icon)
{
    const QString headerFile = QString::fromUtf16(header);
    const QString iconFile = QString::fromUtf16(icon);
    return {QString::fromUtf16(slug),
            QString::fromUtf16(folder),
            QString::fromUtf16(cover),
            QString::fromUtf16(signature),
            {u"README.md"_s, headerFile, iconFile, u"assets/style.css"_s, u"manifest.json"_s,
             u"pages/index/index.js"_s}};
}

} // namespace

// The list order is the order of packages in the catalog. The slug names the archive and the
// folder name finds the source: "tap-race" gives tap-race-0.1.0.vrma, read from tap_race.
const QList<LocalSampleMiniAppDefinition> &localSampleMiniApps()
{
    static const QList<LocalSampleMiniAppDefinition> samples{
        sample(u"5-second-challenge", u"5_second_challenge",
               u"samples/mini_apps/5_second_challenge/assets/challenge-header.webp",
               u"sample-five-second-challenge-v1", u"assets/challenge-header.webp",
               u"assets/challenge-icon.png"),
        sample(u"activity-suite", u"activity_suite",
               u"samples/mini_apps/activity_suite/assets/activity-suite-header.webp",
               u"sample-activity-suite-v1", u"assets/activity-suite-header.webp",
               u"assets/activity-suite-icon.png"),
        sample(u"heads-up-charades", u"heads_up_charades",
               u"samples/mini_apps/heads_up_charades/assets/heads-up-charades-header.webp",
               u"sample-heads-up-charades-v1", u"assets/heads-up-charades-header.webp",
               u"assets/heads-up-charades-icon.png"),
        sample(u"lucky-draw", u"lucky_draw",
               u"samples/mini_apps/lucky_draw/assets/lucky-draw-header.webp",
               u"sample-lucky-draw-v1", u"assets/lucky-draw-header.webp",
               u"assets/lucky-draw-icon.png"),
        sample(u"safe-fill-blank-comedy", u"safe_fill_blank_comedy",
               u"samples/mini_apps/safe_fill_blank_comedy/assets/"
               u"safe-fill-blank-comedy-header.webp",
               u"sample-safe-fill-blank-comedy-v1", u"assets/safe-fill-blank-comedy-header.webp",
               u"assets/safe-fill-blank-comedy-icon.png"),
        sample(u"signal-grid", u"signal_grid",
               u"samples/mini_apps/signal_grid/assets/signal-grid-table-bg.webp",
               u"sample-signal-grid-v1", u"assets/signal-grid-table-bg.webp",
               u"assets/signal-grid-icon.webp"),
        sample(u"tap-race", u"tap_race", u"samples/mini_apps/tap_race/assets/tap-race-header.webp",
               u"sample-tap-race-v1", u"assets/tap-race-header.webp", u"assets/tap-race-icon.png"),
        sample(u"would-you-rather", u"would_you_rather",
               u"assets/images/mini_apps/would_you_rather/would_you_rather_cover_v1.webp",
               u"sample-would-you-rather-v1", u"assets/would-you-rather-header.webp",
               u"assets/would-you-rather-icon.png"),
    };
    return samples;
}

// Returns the target only when all listed files were copied. A failure midway gives nullopt and
// leaves the files written so far, which the next attempt truncates and writes again.
std::optional<QString> materializeBundledMiniAppSample(const LocalSampleMiniAppDefinition &sample,
                                                       const QString &target,
                                                       const QString &bundledRoot)
{
    // Repeated here because this free function can run without a client having been constructed.
    initMiniAppSampleResources();
    try {
        for (const QString &file : sample.files) {
            QFile asset(bundledRoot + u'/' + sample.folderName + u'/' + file);
            if (!asset.open(QIODevice::ReadOnly))
                return std::nullopt;
            const QString path = target + u'/' + file;
            // QFile does not create missing parent folders, so pages/index must exist before
            // pages/index/index.js can be opened.
            ensureDirectory(QFileInfo(path).path());
            QFile out(path);
            // QFile buffers its writes, so a full disk may show only at the flush.
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                out.write(asset.readAll()) < 0 || !out.flush())
                return std::nullopt;
        }
    } catch (const FileSystemError &) {
        return std::nullopt;
    }
    return target;
}

LocalSampleMiniAppCenterCatalogClient::LocalSampleMiniAppCenterCatalogClient(QString samplesRoot,
                                                                             QString bundledRoot)
    : _samplesRoot(std::move(samplesRoot)), _bundledRoot(std::move(bundledRoot)),
      _servedArtifacts(std::make_shared<QHash<QString, QByteArray>>())
{
    initMiniAppSampleResources();
}

LocalSampleMiniAppCenterCatalogClient::~LocalSampleMiniAppCenterCatalogClient() = default;

// Gives 0 until the first sample to be packed has started the server.
quint16 LocalSampleMiniAppCenterCatalogClient::port() const
{
    return _server ? _server->port() : 0;
}

QString LocalSampleMiniAppCenterCatalogClient::cacheFolder() const
{
    return _cache ? _cache->path() : QString();
}

QCoro::Task<MiniAppCenterCatalogSnapshot>
LocalSampleMiniAppCenterCatalogClient::loadCatalog(GameCatalogContext)
{
    // Every load packs into the same cache files, so one that comes while
    // another packs takes that one's answer (the window's start and its first
    // activation each ask).
    if (_running) {
        // Takes its own future first, because the running load clears _running before it
        // completes.
        auto waiting = _running->future();
        MiniAppCenterCatalogSnapshot shared = co_await waiting;
        co_return shared;
    }
    Completer<MiniAppCenterCatalogSnapshot> done;
    _running = done;
    try {
        auto packing = packSamples();
        MiniAppCenterCatalogSnapshot snapshot = co_await packing;
        // Cleared before completing, so that a load started by a resumed waiter begins a new run
        // instead of joining the finished one.
        _running.reset();
        done.complete(snapshot);
        co_return snapshot;
    } catch (...) {
        // A failure also ends the run: the waiters receive the same exception as the caller, and
        // the next load packs afresh.
        _running.reset();
        done.completeError(std::current_exception());
        throw;
    }
}

// A sample without a usable folder is left out and the rest still appear, but an exception from
// packing ends the whole load.
QCoro::Task<MiniAppCenterCatalogSnapshot> LocalSampleMiniAppCenterCatalogClient::packSamples()
{
    MiniAppCenterCatalogSnapshot snapshot;
    for (const LocalSampleMiniAppDefinition &sample : localSampleMiniApps()) {
        std::optional<QString> folder = sampleSourceDirectory(sample);
        // A folder under the samples root wins over the bundled copy, which is written out only
        // when there is none.
        if (!folder)
            folder = materializeBundledSample(sample);
        if (!folder)
            continue;
        if (auto package = co_await packageLocalSample(sample, *folder))
            snapshot.packages.append(std::move(*package));
    }
    co_return snapshot;
}

std::optional<QString> LocalSampleMiniAppCenterCatalogClient::sampleSourceDirectory(
    const LocalSampleMiniAppDefinition &sample) const
{
    // An empty path would make QDir look in the current directory, so a blank root counts as no
    // root.
    if (_samplesRoot.trimmed().isEmpty())
        return std::nullopt;
    const QString folder = QDir(_samplesRoot).filePath(sample.folderName);
    return QFileInfo(folder).isDir() ? std::optional<QString>(folder) : std::nullopt;
}

// Writes to bundled-source/<folder name> in the cache, apart from the archives that lie directly
// in it.
std::optional<QString> LocalSampleMiniAppCenterCatalogClient::materializeBundledSample(
    const LocalSampleMiniAppDefinition &sample)
{
    return materializeBundledMiniAppSample(
        sample, ensureCacheDirectory() + u"/bundled-source/"_s + sample.folderName, _bundledRoot);
}

// Takes its arguments by value so that the coroutine keeps its own copies across the await.
QCoro::Task<std::optional<GamePackageManifest>>
LocalSampleMiniAppCenterCatalogClient::packageLocalSample(LocalSampleMiniAppDefinition sample,
                                                          QString folder)
{
    if (!QFileInfo(folder).isDir())
        co_return std::nullopt;
    // Must come before the URL is built, since port() is 0 without a server.
    ensureServer();
    // The name is the same on each load, so a later load writes to the same file.
    const QString output = ensureCacheDirectory() + u'/' + sample.slug + u"-0.1.0.vrma"_s;
    const VrmaPackager packager;
    const VrmaPackagerOptions options{u"vantrel-miniapp-beta"_s, u"vantrel-ed25519-v1"_s,
                                      sample.signatureValue};
    const VrmaPackageResult packed = co_await packager.packDirectory(options, output, folder);
    // The archive's hash is part of the path, so changed content gets a new URL, while entries
    // from earlier loads stay in the map and can still be fetched.
    const QString path = u"/mini-app-center/local-samples/"_s + packed.manifest.id + u'/' +
                         packed.manifest.version + u'/' + packed.archiveSha256 + u".vrma"_s;
    // The key must equal the path set in the URL below, as the server looks up the request path
    // exactly. Holding the bytes in memory keeps an older URL's content intact when the output
    // file is rewritten.
    _servedArtifacts->insert(path, readWholeFile(output));

    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(port());
    url.setPath(path);
    // Runtime, bridge version, review status and package format are fixed here rather than read
    // from the manifest. Two hashes are passed on: artifactSha256 is that of the archive,
    // contentHash that of the payload.
    GamePackageManifest package;
    package.id = packed.manifest.id;
    package.publisherId = packed.manifest.developerId;
    package.title = packed.manifest.name;
    package.version = packed.manifest.version;
    package.runtime = GamePackageRuntime::h5Canvas;
    package.entrypoint = packed.manifest.entry;
    package.bridgeApiVersion = 1;
    package.permissions = gamePermissionsFor(packed.manifest.permissions);
    package.reviewStatus = GamePackageReviewStatus::approved;
    package.packageFormat = GamePackageFormat::vrma;
    package.supportedPlatforms = gamePlatformsFor(packed.manifest.targetPlatforms);
    package.artifactUrl = url.toString(QUrl::FullyEncoded);
    package.artifactSha256 = packed.archiveSha256;
    package.artifactSizeBytes = packed.archiveSizeBytes;
    package.minVantrelVersion = packed.manifest.minVantrelVersion;
    package.releaseNotes = packed.manifest.releaseNotes;
    package.signature = packed.signature.value;
    package.contentHash = packed.payloadSha256;
    package.coverAsset = sample.coverAsset;
    co_return package;
}

void LocalSampleMiniAppCenterCatalogClient::ensureServer()
{
    if (_server)
        return;
    // The handler captures the shared map, not the client, so it keeps the map alive by itself and
    // sees archives inserted after the server started.
    auto served = _servedArtifacts;
    _server = std::make_unique<HttpServer>(
        [served](std::shared_ptr<HttpRequest> request,
                 std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
            const auto found = served->constFind(request->path());
            if (found == served->constEnd()) {
                reply->setStatus(404);
                reply->send({});
                co_return;
            }
            reply->setHeader("content-type", "application/vnd.vantrel.vrma");
            reply->send(*found);
        });
    _server->listenOnLoopback();
}

QString LocalSampleMiniAppCenterCatalogClient::ensureCacheDirectory()
{
    if (!_cache) {
        _cache = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                 u"/vantrel_mini_app_samples_XXXXXX"_s);
        // The folder stays on disk after this object is gone, so removing it is left to others,
        // who can learn its path from cacheFolder().
        _cache->setAutoRemove(false);
        if (!_cache->isValid())
            throw FileSystemError(u"Cannot create the sample cache folder."_s, QDir::tempPath());
    }
    return _cache->path();
}

} // namespace vantrel
