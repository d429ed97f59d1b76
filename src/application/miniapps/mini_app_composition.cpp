/*
 * Builds the shell's mini-app objects from the build settings and merges the catalog into the hub
 * snapshot. The install controller gets its store, download client and validation policy here,
 * with the download cache kept inside the store's root folder. The choice of catalog client rests
 * first on the sample flag and then on the endpoint, and can end in a null pointer. The snapshot
 * loader waits for the base snapshot before it asks the client, because the base's market region
 * is part of the request.
 */
#include "application/miniapps/mini_app_composition.h"

#include "application/miniapps/mini_app_build_settings.h"
#include "domain/miniapps/mini_app_semver.h"
#include "infrastructure/miniapps/local_sample_mini_app_center_catalog_client.h"
#include "infrastructure/miniapps/mini_app_install_store.h"
#include "infrastructure/miniapps/remote_mini_app_center_catalog_client.h"
#include "infrastructure/miniapps/vrma_download_client.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The text as a URL with both a scheme and a host, else none. Any scheme passes here, so the
// caller tests for HTTPS itself.
std::optional<QUrl> validEndpoint(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Strict parsing turns malformed text into an invalid URL, where the tolerant mode would try
    // to repair it.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().trimmed().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

QSet<QString> defaultMiniAppDeveloperAllowlist()
{
    return {QString::fromUtf16(firstPartyMiniAppDeveloperId), u"vantrel-partner-preview-studio"_s};
}

QSet<QString> miniAppDeveloperAllowlistFromCsv(const QString &csv)
{
    QSet<QString> ids;
    for (const QString &part : csv.split(u',')) {
        if (!part.trimmed().isEmpty())
            ids.insert(part.trimmed());
    }
    // The defaults replace an empty result and are not added to a filled one: "a, ,b,a" gives just
    // a and b, while " , " gives the default pair.
    return ids.isEmpty() ? defaultMiniAppDeveloperAllowlist() : ids;
}

std::shared_ptr<MiniAppInstallController>
createMiniAppInstallController(const QString &supportFolder)
{
    const QString root = QDir(supportFolder).filePath(u"mini_apps"_s);
    auto store = std::make_shared<MiniAppInstallStore>(root, std::make_shared<VrmaArchiveReader>(),
                                                       Clock::system());
    return std::make_shared<MiniAppInstallController>(
        std::move(store), std::make_shared<VrmaDownloadClient>(), root + u"/cache"_s,
        miniAppSystemValidationPolicy(
            miniAppDeveloperAllowlistFromCsv(QString::fromUtf8(miniappbuild::developerAllowlist))));
}

MiniAppCatalogSettings builtMiniAppCatalogSettings()
{
    return {QString::fromUtf8(miniappbuild::localSampleFlag),
            QString::fromUtf8(miniappbuild::catalogEndpoint),
            QString::fromUtf8(miniappbuild::samplesRoot)};
}

std::shared_ptr<MiniAppCenterCatalogSnapshotClient>
createMiniAppCenterCatalogClient(const QString &appVersion, const MiniAppCatalogSettings &settings)
{
    // The static below is set up by the first call that gets here, so the samplesRoot of a later
    // call has no effect.
    if (miniAppBuildFlagEnabled(settings.localSampleFlag)) {
        // One sample server and cache folder for the program's life.
        static const auto samples =
            std::make_shared<LocalSampleMiniAppCenterCatalogClient>(settings.samplesRoot);
        return samples;
    }
    const auto endpoint = validEndpoint(settings.endpoint);
    const auto defaultEndpoint = validEndpoint(QString::fromUtf8(miniappbuild::catalogEndpoint));
    // Scheme and host are what counts: a setting may name another path on the built-in endpoint's
    // host, but another host yields no client.
    if (!endpoint || endpoint->scheme() != u"https"_s || !defaultEndpoint ||
        endpoint->host() != defaultEndpoint->host())
        return nullptr;
    return std::make_shared<RemoteMiniAppCenterCatalogClient>(*endpoint,
                                                              miniAppSemverPrefix(appVersion));
}

QCoro::Task<GameHomeSnapshot>
loadMiniAppCenterGameHomeSnapshot(QCoro::Task<GameHomeSnapshot> snapshot,
                                  std::shared_ptr<MiniAppCenterCatalogSnapshotClient> client)
{
    // Awaited outside the try, so a failed base snapshot reaches the caller, while a failed
    // catalog load or merge ends in the unchanged base.
    const GameHomeSnapshot base = co_await snapshot;
    try {
        GameCatalogContext context;
        context.marketRegion = base.marketRegion;
        // The client must not be null. createMiniAppCenterCatalogClient can return null, so that
        // case has to be settled before this call.
        const MiniAppCenterCatalogSnapshot catalog = co_await client->loadCatalog(context);
        co_return mergeMiniAppCenterPackages(base, catalog.packages, catalog.revokedPackageIds);
    } catch (const std::exception &error) {
        qCDebug(lcVantrel).noquote()
            << u"Mini App Center catalog failed; using bundled game catalog.\n"_s +
                   errorText(error);
    }
    co_return base;
}

} // namespace vantrel
