// The catalog server's client: GET of the endpoint with the hub's catalog
// context, five seconds to connect and to get an answer, a fresh HTTP
// client per load. 204 and 404 mean an empty catalog.
#pragma once

#include "infrastructure/miniapps/mini_app_center_catalog_client.h"

#include <QUrl>
#include <chrono>
#include <optional>

namespace vantrel {

class RemoteMiniAppCenterCatalogClient : public MiniAppCenterCatalogSnapshotClient
{
public:
    static constexpr std::chrono::milliseconds connectTimeout{5000};
    // The answer's body is read whole; this bounds a server that trickles.
    static constexpr std::chrono::milliseconds deadline{30000};

    // `appVersion`: the version prefix of the application's version.
    RemoteMiniAppCenterCatalogClient(QUrl endpoint, std::optional<QString> appVersion);

    const QUrl &endpoint() const { return _endpoint; }
    const std::optional<QString> &appVersion() const { return _appVersion; }

    // Throws HttpStatusError for a status outside 200 to 299 (204 and 404
    // excepted), FormatError for a body of the wrong shape, and the HTTP
    // client's failures.
    QCoro::Task<MiniAppCenterCatalogSnapshot> loadCatalog(GameCatalogContext context) override;

private:
    QUrl _endpoint;
    std::optional<QString> _appVersion;
};

} // namespace vantrel
