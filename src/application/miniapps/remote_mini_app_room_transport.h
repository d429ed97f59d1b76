// Mini-app rooms on the room server: forwards create, join, message and poll
// to RemoteRoomClient and remembers the rooms it has seen (with their keys),
// so that later calls for a room need not carry its key again.
#pragma once

#include "domain/connection/remote_connection_room.h"
#include "platform/json.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class RemoteRoomClient;

class RemoteMiniAppRoomTransport
{
public:
    explicit RemoteMiniAppRoomTransport(std::shared_ptr<RemoteRoomClient> client);
    ~RemoteMiniAppRoomTransport();

    // Each fails with FormatError for a malformed answer or a room it cannot
    // find, with the client's failures otherwise.
    QCoro::Task<Json> createRoom(QString memberId);
    QCoro::Task<Json> joinRoom(QString memberId, QString roomId, std::optional<QString> roomKey);
    QCoro::Task<Json> sendMessage(QString memberId, Json payload, QString roomId,
                                  std::optional<QString> roomKey, QString type);
    QCoro::Task<Json> pollMessages(int limit, QString roomId, std::optional<QString> roomKey,
                                   qint64 since);

private:
    RemoteConnectionRoom roomFor(const QString &roomId, const std::optional<QString> &roomKey);
    void remember(const RemoteConnectionRoom &room);

    std::shared_ptr<RemoteRoomClient> _client;
    QHash<QString, RemoteConnectionRoom> _rooms;
    std::optional<RemoteConnectionRoom> _lastUsed;
};

} // namespace vantrel
