/*
 * Forwards mini-app room calls to the room client and keeps every room it has dealt with, so that
 * a caller may leave the key out later. Join, send and poll first resolve the room from its id and
 * optional key, then wait for the client, then mark the room as last used. Creating a room skips
 * the lookup and stores what the server returned.
 */
#include "application/miniapps/remote_mini_app_room_transport.h"

#include "infrastructure/peer/remote_room_client.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vantrel {

RemoteMiniAppRoomTransport::RemoteMiniAppRoomTransport(std::shared_ptr<RemoteRoomClient> client)
    : _client(std::move(client))
{
}

RemoteMiniAppRoomTransport::~RemoteMiniAppRoomTransport() = default;

// An entry with the same room id is replaced, so the key seen last is the one used when a caller
// gives none.
void RemoteMiniAppRoomTransport::remember(const RemoteConnectionRoom &room)
{
    _rooms.insert(room.roomId, room);
    _lastUsed = room;
}

RemoteConnectionRoom RemoteMiniAppRoomTransport::roomFor(const QString &roomId,
                                                         const std::optional<QString> &roomKey)
{
    // Without a key from the caller, a remembered room fits by its id alone; with one, the
    // remembered key must be equal, or the search goes on.
    const auto fits = [&roomKey](const RemoteConnectionRoom &room) {
        return !roomKey || room.roomKey == roomKey;
    };
    const auto known = _rooms.constFind(roomId);
    if (known != _rooms.cend() && fits(*known))
        return *known;
    if (_lastUsed && _lastUsed->roomId == roomId && fits(*_lastUsed))
        return *_lastUsed;
    if (!roomKey)
        throw FormatError(u"Remote roomKey is required for this room."_s);
    // A room not remembered with this key is taken to live on the client's own server. It is
    // stored before the server has confirmed it.
    RemoteConnectionRoom room;
    room.serverUrl = _client->baseUri().toString();
    room.roomId = roomId;
    room.roomKey = roomKey;
    remember(room);
    return room;
}

QCoro::Task<Json> RemoteMiniAppRoomTransport::createRoom(QString memberId)
{
    const RemoteConnectionRoom room = co_await _client->createMiniAppRoom(memberId);
    remember(room);
    Json answer = Json::object();
    answer["roomId"] = room.roomId;
    // The key is present even when the room has none, then as null; "expiresAt" is left out
    // instead.
    answer["roomKey"] = room.roomKey ? Json(*room.roomKey) : Json(nullptr);
    answer["serverUrl"] = room.serverUrl;
    answer["memberId"] = memberId;
    answer["members"] = Json::array({Json(memberId)});
    if (room.expiresAt)
        answer["expiresAt"] = *room.expiresAt;
    co_return answer;
}

QCoro::Task<Json> RemoteMiniAppRoomTransport::joinRoom(QString memberId, QString roomId,
                                                       std::optional<QString> roomKey)
{
    // A copy, not a reference into the hash, because other calls may change the hash while this
    // one waits. A FormatError from the lookup surfaces when the task is awaited.
    const RemoteConnectionRoom room = roomFor(roomId, roomKey);
    Json answer = co_await _client->joinMiniAppRoom(room, memberId);
    remember(room);
    co_return answer;
}

QCoro::Task<Json> RemoteMiniAppRoomTransport::sendMessage(QString memberId, Json payload,
                                                          QString roomId,
                                                          std::optional<QString> roomKey,
                                                          QString type)
{
    const RemoteConnectionRoom room = roomFor(roomId, roomKey);
    Json answer =
        co_await _client->sendMiniAppRoomMessage(room, memberId, std::move(payload), type);
    remember(room);
    co_return answer;
}

QCoro::Task<Json> RemoteMiniAppRoomTransport::pollMessages(int limit, QString roomId,
                                                           std::optional<QString> roomKey,
                                                           qint64 since)
{
    const RemoteConnectionRoom room = roomFor(roomId, roomKey);
    Json answer = co_await _client->pollMiniAppRoomMessages(room, limit, since);
    remember(room);
    co_return answer;
}

} // namespace vantrel
