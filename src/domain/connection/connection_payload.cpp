#include "domain/connection/connection_payload.h"

#include "platform/iso_time.h"
#include "platform/link_uri.h"

#include <QList>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

using Parameters = QList<std::pair<QString, QString>>;

// Every parameter the offer reader takes. A link naming one of them twice is
// ambiguous (which endpoint?) and is not read at all.
const QStringList offerParameterNames = {
    u"endpoint"_s,         u"host"_s,        u"port"_s,
    u"scheme"_s,           u"roomServer"_s,  u"roomId"_s,
    u"roomKey"_s,          u"expiresAt"_s,   u"deviceId"_s,
    u"deviceName"_s,       u"platform"_s,    u"publicKey"_s,
    u"signingPublicKey"_s, u"avatarEmoji"_s, u"avatarImageVersion"_s,
    u"instanceId"_s,       u"version"_s,
};

// Names and values are both encoded before joining, so a '&' or '=' inside a device name cannot
// split the query. The parameters keep the order of the list.
QString connectLink(const Parameters &parameters)
{
    QStringList pieces;
    pieces.reserve(parameters.size());
    for (const auto &[name, value] : parameters)
        pieces.append(encodeQueryComponent(name) + u'=' + encodeQueryComponent(value));
    return u"vantrel://connect?"_s + pieces.join(u'&');
}

// An absent value writes nothing, while a present but empty one is written as "name=", which the
// reader then takes as absent.
void addIfPresent(Parameters &parameters, const QString &name, const std::optional<QString> &value)
{
    if (value)
        parameters.append({name, *value});
}

// The trimmed value of a parameter; a blank value counts as absent.
std::optional<QString> cleaned(const LinkUri &uri, const QString &name)
{
    const auto value = uri.uniqueQueryValue(name);
    if (!value)
        return std::nullopt;
    QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Text that is no decimal number or does not fit an int gives nothing, so each caller picks its
// own fallback: a bad port drops the endpoint, a bad version becomes 1.
std::optional<int> readInteger(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool isUsablePort(qint64 port)
{
    return port >= 1 && port <= 65535;
}

// A trailing ":<digits>" outside 1..65535 names no reachable service.
bool hasUnusablePort(const QString &endpoint)
{
    // The last colon starts a port only when no ']' follows it: in "[::1]" it belongs to the
    // address, in "[::1]:70000" it does not, and 70000 is then refused.
    const qsizetype colon = endpoint.lastIndexOf(u':');
    if (colon < 0 || endpoint.indexOf(u']', colon) >= 0)
        return false;
    const QStringView tail = QStringView(endpoint).sliced(colon + 1);
    // "host:" and "host:abc" name no numeric port, so this check lets them pass; it refuses only
    // digits that are out of range.
    if (tail.isEmpty())
        return false;
    for (const QChar c : tail) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // The length is tested first, so at most five digits are converted and the number cannot
    // overflow. Leading zeros count towards the length: "000080" is refused.
    return tail.size() > 5 || !isUsablePort(tail.toLongLong());
}

// Without brackets the colons of an IPv6 address would run into the port: "fe80::1" with port 8080
// has to become "[fe80::1]:8080". A host already in brackets is kept.
QString bracketedHost(const QString &host)
{
    return host.contains(u':') && !host.startsWith(u'[') ? QString(u'[' + host + u']') : host;
}

std::optional<QString> decodeEndpointParameter(const LinkUri &uri)
{
    // "endpoint" wins over "host" and "port". If its port is unusable the result is empty at once,
    // with no fallback to the separate parameters.
    if (auto endpoint = cleaned(uri, u"endpoint"_s)) {
        if (hasUnusablePort(*endpoint))
            return std::nullopt;
        return endpoint;
    }
    const auto host = cleaned(uri, u"host"_s);
    const auto portText = cleaned(uri, u"port"_s);
    if (!host || !portText)
        return std::nullopt;
    const auto port = readInteger(*portText);
    if (!port || !isUsablePort(*port))
        return std::nullopt;
    const QString hostAndPort = bracketedHost(*host) + u':' + QString::number(*port);
    const auto scheme = cleaned(uri, u"scheme"_s);
    // An absent scheme compares unequal to both texts, so it is dereferenced only when set. Any
    // other scheme is dropped and the plain host and port are returned.
    if (scheme == u"http"_s || scheme == u"https"_s)
        return *scheme + u"://"_s + hostAndPort;
    return hostAndPort;
}

// A missing and an unparsable time both read as no expiry; neither makes the link unreadable.
std::optional<QDateTime> decodeExpiresAt(const LinkUri &uri)
{
    const auto text = cleaned(uri, u"expiresAt"_s);
    return text ? parseIso8601(*text) : std::nullopt;
}

// A room needs both server and id; with one of them missing the other is ignored. The key is
// optional. The link has a single "expiresAt", so the room gets the same time as the offer.
std::optional<RemoteConnectionRoom> decodeRoom(const LinkUri &uri)
{
    const auto serverUrl = cleaned(uri, u"roomServer"_s);
    const auto roomId = cleaned(uri, u"roomId"_s);
    if (!serverUrl || !roomId)
        return std::nullopt;
    return RemoteConnectionRoom{*serverUrl, *roomId, cleaned(uri, u"roomKey"_s),
                                decodeExpiresAt(uri)};
}

bool hasDuplicatedOfferParameter(const LinkUri &uri)
{
    QStringList seen;
    for (const auto &parameter : uri.queryParameters()) {
        // Unknown names such as "v" may repeat, since nothing is read from them. Known names count
        // even when their value is blank, so "endpoint=&endpoint=a:1" is refused.
        if (!offerParameterNames.contains(parameter.name))
            continue;
        if (seen.contains(parameter.name))
            return true;
        seen.append(parameter.name);
    }
    return false;
}

std::optional<ConnectionOffer> decodeConnectLink(const LinkUri &uri)
{
    if (hasDuplicatedOfferParameter(uri))
        return std::nullopt;
    ConnectionOffer offer;
    offer.endpoint = decodeEndpointParameter(uri);
    offer.room = decodeRoom(uri);
    // Without an endpoint or a room there is nothing to connect to, however many device details
    // the link holds.
    if (!offer.endpoint && !offer.room)
        return std::nullopt;
    offer.expiresAt = decodeExpiresAt(uri);
    offer.deviceId = cleaned(uri, u"deviceId"_s);
    offer.deviceName = cleaned(uri, u"deviceName"_s);
    offer.platform = cleaned(uri, u"platform"_s);
    offer.publicKey = cleaned(uri, u"publicKey"_s);
    offer.signingPublicKey = cleaned(uri, u"signingPublicKey"_s);
    offer.avatarEmoji = cleaned(uri, u"avatarEmoji"_s);
    offer.avatarImageVersion = cleaned(uri, u"avatarImageVersion"_s);
    offer.instanceId = cleaned(uri, u"instanceId"_s);
    const auto versionText = cleaned(uri, u"version"_s);
    // The version falls back to 1 when missing or not a number; only "version" is read here, not
    // the "v" that encodeOffer writes.
    offer.version = versionText ? readInteger(*versionText).value_or(1) : 1;
    return offer;
}

// A loose test for "host:port": a colon is required, while a "://" or any white space rules the
// text out. The port's range is checked separately by hasUnusablePort.
bool looksLikeEndpoint(const QString &text)
{
    if (!text.contains(u':') || text.contains(u"://"_s))
        return false;
    for (const QChar c : text) {
        if (c.isSpace())
            return false;
    }
    return true;
}

bool isHttpScheme(const QString &scheme)
{
    return scheme == u"http"_s || scheme == u"https"_s;
}

ConnectionOffer endpointOnlyOffer(const QString &endpoint)
{
    ConnectionOffer offer;
    offer.endpoint = endpoint;
    offer.version = 2;
    return offer;
}

} // namespace

QString ConnectionPayload::encodeOffer(const ConnectionOffer &offer)
{
    Parameters parameters{{u"v"_s, u"2"_s}};
    addIfPresent(parameters, u"endpoint"_s, offer.endpoint);
    if (offer.room) {
        parameters.append({u"roomServer"_s, offer.room->serverUrl});
        parameters.append({u"roomId"_s, offer.room->roomId});
        addIfPresent(parameters, u"roomKey"_s, offer.room->roomKey);
    }
    // One expiry is written for the offer and its room together, and decoding gives that time to
    // both.
    if (const auto expiry = offer.effectiveExpiry())
        parameters.append({u"expiresAt"_s, formatIso8601(*expiry)});
    addIfPresent(parameters, u"deviceId"_s, offer.deviceId);
    addIfPresent(parameters, u"deviceName"_s, offer.deviceName);
    addIfPresent(parameters, u"platform"_s, offer.platform);
    addIfPresent(parameters, u"publicKey"_s, offer.publicKey);
    addIfPresent(parameters, u"signingPublicKey"_s, offer.signingPublicKey);
    addIfPresent(parameters, u"avatarEmoji"_s, offer.avatarEmoji);
    addIfPresent(parameters, u"avatarImageVersion"_s, offer.avatarImageVersion);
    parameters.append({u"version"_s, QString::number(offer.version)});
    // A blank instance id is left out, and others are written trimmed, the form in which the
    // reader would return them.
    if (offer.instanceId && !offer.instanceId->trimmed().isEmpty())
        parameters.append({u"instanceId"_s, offer.instanceId->trimmed()});
    return connectLink(parameters);
}

QString ConnectionPayload::encodeLocalOffer(const QString &endpoint, const DeviceIdentity &identity,
                                            const QString &instanceId,
                                            std::optional<QDateTime> expiresAt)
{
    ConnectionOffer offer = ConnectionOffer::ofIdentity(identity, endpoint, instanceId);
    // Set after ofIdentity so that this expiry is the one that counts. Without an argument, an
    // offer made at 12:00:00 UTC expires at 12:15:00 UTC.
    offer.expiresAt = expiresAt
                          ? *expiresAt
                          : QDateTime::currentDateTimeUtc().addSecs(localOfferLifetime.count());
    return encodeOffer(offer);
}

// No "version" is written, so such a link reads back as version 1, whereas a bare endpoint text
// reads as version 2.
QString ConnectionPayload::encodeEndpoint(const QString &endpoint, const QDateTime &expiresAt)
{
    return connectLink({{u"endpoint"_s, endpoint}, {u"expiresAt"_s, formatIso8601(expiresAt)}});
}

std::optional<ConnectionOffer> ConnectionPayload::decodeOffer(const QString &text)
{
    // The length limit applies to the trimmed text, so surrounding white space does not count
    // towards it.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxTextLength)
        return std::nullopt;

    if (const auto uri = LinkUri::parse(trimmed)) {
        if (uri->scheme == u"vantrel"_s) {
            // Under a host other than "connect" the link's path is itself the endpoint and the
            // query is ignored. An empty host is still read as a connect link.
            if (!uri->host.isEmpty() && uri->host != u"connect"_s) {
                const QString path = uri->path.trimmed();
                if (path.isEmpty())
                    return std::nullopt;
                return endpointOnlyOffer(path);
            }
            return decodeConnectLink(*uri);
        }
        if (isHttpScheme(uri->scheme) && !uri->host.isEmpty()) {
            // Only scheme, host and port are kept from the URL. Without an explicit port it falls
            // through to the endpoint test below, where its "://" makes it fail.
            if (ConnectionOffer::hasExplicitPort(*uri))
                return endpointOnlyOffer(uri->scheme + u"://"_s + uri->hostAndPort());
        }
    }

    // Whether or not "localhost:8080" parses as a link with the scheme "localhost", no branch
    // above returns for it, so it is recognised here.
    if (looksLikeEndpoint(trimmed) && !hasUnusablePort(trimmed))
        return endpointOnlyOffer(trimmed);
    return std::nullopt;
}

std::optional<QString> ConnectionPayload::decodeEndpoint(const QString &text)
{
    const auto offer = decodeOffer(text);
    // An offer with only a room is readable but has no endpoint to give.
    if (!offer || !offer->endpoint)
        return std::nullopt;
    const auto uri = LinkUri::parse(*offer->endpoint);
    if (uri && isHttpScheme(uri->scheme) && !uri->host.isEmpty() &&
        ConnectionOffer::hasExplicitPort(*uri))
        return uri->hostAndPort();
    // Endpoints that are not http URLs, and http URLs without an explicit port, are returned
    // unchanged.
    return offer->endpoint;
}

} // namespace vantrel
