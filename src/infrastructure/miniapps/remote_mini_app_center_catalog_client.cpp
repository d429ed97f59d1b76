/*
 * Fetches the mini app catalog over HTTP and turns the answer into a snapshot. loadCatalog()
 * checks the text, then the status, and parses the raw bytes last.
 */
#include "infrastructure/miniapps/remote_mini_app_center_catalog_client.h"

#include "infrastructure/peer/peer_http_client.h"
#include "platform/errors.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace vantrel {

RemoteMiniAppCenterCatalogClient::RemoteMiniAppCenterCatalogClient(
    QUrl endpoint, std::optional<QString> appVersion)
    : _endpoint(std::move(endpoint)), _appVersion(std::move(appVersion))
{
}

QCoro::Task<MiniAppCenterCatalogSnapshot>
RemoteMiniAppCenterCatalogClient::loadCatalog(GameCatalogContext context)
{
    // Copied before the await, so the rest doesn't touch this object again.
    const QUrl endpoint = _endpoint;
    const std::optional<QString> appVersion = _appVersion;
    PeerHttpClient client;
    client.setConnectTimeout(connectTimeout);
    client.setDeadline(deadline);
    const QUrl url = miniAppCatalogRequestUrl(endpoint, context);
    const PeerHttpResponse response = co_await client.get(url);
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding happens in the conversion to QString, so hasError() must be asked after it.
    const QString body = decoder.decode(response.body);
    if (decoder.hasError())
        throw FormatError(u"Mini App Center catalog is not UTF-8 text."_s);
    // Comes before isSuccess(), which would let a 204 through to the parser without a body.
    if (response.status == 404 || response.status == 204)
        co_return MiniAppCenterCatalogSnapshot{};
    if (!response.isSuccess())
        throw HttpStatusError(u"Mini App Center catalog request"_s, response.status, body);
    co_return parseMiniAppCenterCatalog(response.body, appVersion);
}

} // namespace vantrel
