// The local sample catalog: packs the sample mini apps into VRMA packages,
// serves them from a loopback HTTP server and answers a catalog whose
// artifact URLs point there, so they install like any other package. The
// server and the cache folder live as long as the client; the application
// makes one client for its whole life.
#pragma once

#include "infrastructure/miniapps/mini_app_center_catalog_client.h"
#include "platform/async.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace vantrel {

class HttpServer;

struct LocalSampleMiniAppDefinition
{
    QString slug;
    QString folderName;
    QString coverAsset;
    QString signatureValue;
    QStringList files;
};

// The eight samples, in catalog order.
const QList<LocalSampleMiniAppDefinition> &localSampleMiniApps();

// Copies a sample's files out of the program's resources (`bundledRoot`,
// one folder per sample) into `target`; none when one of them is missing or
// cannot be written.
std::optional<QString>
materializeBundledMiniAppSample(const LocalSampleMiniAppDefinition &sample, const QString &target,
                                const QString &bundledRoot = QStringLiteral(":/samples/mini_apps"));

class LocalSampleMiniAppCenterCatalogClient : public MiniAppCenterCatalogSnapshotClient
{
public:
    // The samples' source folders are looked for in `samplesRoot` (when not
    // empty), else copied out of `bundledRoot`, the program's resources
    // (never the working folder).
    explicit LocalSampleMiniAppCenterCatalogClient(
        QString samplesRoot = {}, QString bundledRoot = QStringLiteral(":/samples/mini_apps"));
    ~LocalSampleMiniAppCenterCatalogClient() override;

    // Fails with the packager's failure when a sample cannot be packed.
    QCoro::Task<MiniAppCenterCatalogSnapshot> loadCatalog(GameCatalogContext context) override;

    // 0 until the first load.
    quint16 port() const;
    // Empty until the first load.
    QString cacheFolder() const;

private:
    QCoro::Task<MiniAppCenterCatalogSnapshot> packSamples();
    std::optional<QString> sampleSourceDirectory(const LocalSampleMiniAppDefinition &sample) const;
    std::optional<QString> materializeBundledSample(const LocalSampleMiniAppDefinition &sample);
    QCoro::Task<std::optional<GamePackageManifest>>
    packageLocalSample(LocalSampleMiniAppDefinition sample, QString folder);
    void ensureServer();
    QString ensureCacheDirectory();

    QString _samplesRoot;
    QString _bundledRoot;
    // URL path -> package bytes; shared with the server's handler.
    std::shared_ptr<QHash<QString, QByteArray>> _servedArtifacts;
    std::unique_ptr<HttpServer> _server;
    std::unique_ptr<QTemporaryDir> _cache;
    // The load under way, while one is.
    std::optional<Completer<MiniAppCenterCatalogSnapshot>> _running;
};

} // namespace vantrel
