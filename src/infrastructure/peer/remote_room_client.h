// The client of the optional room server through which devices that cannot
// find each other on the local network still meet: connection rooms (offers
// exchanged to reach a device) and mini-app rooms (messages sent and polled).
//
// Every request is a POST of a JSON object whose answer must be a JSON object.
// Each request uses its own network manager: no proxy, no redirects, a
// connect time-out and an overall deadline. Nothing is kept between calls, so
// calls may overlap and a task outlives the client that started it.
#pragma once

#include "domain/connection/connection_offer.h"
#include "domain/connection/remote_connection_room.h"
#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "platform/errors.h"
#include "platform/json_fwd.h"
#include "platform/link_uri.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

// "Remote room request failed with HTTP <status>: <body>", with the address.
class RemoteRoomHttpError : public HttpStatusError
{
public:
    RemoteRoomHttpError(int statusCode, const QString &body, const QString &address)
        : HttpStatusError(QStringLiteral("Remote room request"), statusCode, body),
          _address(address)
    {
    }
    const QString &address() const { return _address; }

private:
    QString _address;
};

// The room server may sit beyond the local network: generous, but bounded.
struct RemoteRoomTimeouts
{
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds overall{30000};
};

class RemoteRoomClient
{
public:
    // Looks up the identity at a peer's endpoint with a signed challenge
    // (TransferClient::fetchIdentity); failures pass on.
    using IdentityLookup = std::function<QCoro::Task<RemoteDevice>(QString endpoint)>;

    using Timeouts = RemoteRoomTimeouts;

    // The address is trimmed; throws FormatError when it does not parse.
    explicit RemoteRoomClient(const QString &baseAddress, IdentityLookup identityLookup = {},
                              Timeouts timeouts = {});

    const LinkUri &baseUri() const { return _baseUri; }

    QCoro::Task<RemoteConnectionRoom> createRoom(DeviceIdentity identity,
                                                 std::optional<QString> localEndpoint);
    // The first other, unexpired device in the room, proven by the identity
    // challenge at its endpoint. Throws RemoteRoomEmptyError without one.
    QCoro::Task<RemoteDevice> joinRoom(RemoteConnectionRoom room, DeviceIdentity identity,
                                       std::optional<QString> localEndpoint);

    QCoro::Task<RemoteConnectionRoom> createMiniAppRoom(QString memberId);
    QCoro::Task<Json> joinMiniAppRoom(RemoteConnectionRoom room, QString memberId);
    QCoro::Task<Json> sendMiniAppRoomMessage(RemoteConnectionRoom room, QString memberId,
                                             Json payload, QString type);
    QCoro::Task<Json> pollMiniAppRoomMessages(RemoteConnectionRoom room, int limit, qint64 since);

    // Path joining of request addresses: "/api/" and "rooms" give "/api/rooms".
    static QString joinPath(const QString &basePath, const QString &relativePath);
    LinkUri roomCollectionUri() const;
    static LinkUri roomJoinUri(const RemoteConnectionRoom &room);
    static LinkUri roomMessagesUri(const RemoteConnectionRoom &room);
    static LinkUri roomMessagesPollUri(const RemoteConnectionRoom &room);
    // The local device's own offer: the same id or public key and, when both
    // name one, the same instance id.
    static bool isOwnOffer(const ConnectionOffer &offer, const DeviceIdentity &identity);

private:
    LinkUri _baseUri;
    IdentityLookup _identityLookup;
    Timeouts _timeouts;
};

} // namespace vantrel
