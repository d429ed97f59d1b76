// A small room server for tests, on a loopback QTcpServer. It keeps
// connection rooms (the offers of their members) and mini-app rooms (members
// and numbered messages) and answers the requests of RemoteRoomClient:
//   POST <base>/rooms                      -> {"roomId", "roomKey", "expiresAt"[, "serverUrl"]}
//   POST <base>/rooms/<id>/join            -> {"peers": [offers]} or the mini-app room
//   POST <base>/rooms/<id>/messages        -> {"status": "sent", "seq", "queued", "roomId",
//                                              "cursor" (text), "sequence"}
//   POST <base>/rooms/<id>/messages/poll   -> {"messages": [...], "cursor", "nextCursor"
//                                              (text), "nextSince", "members"}
// An unknown room answers 404 "no room", a wrong key 403. A test can replace
// any answer (malformed bodies, statuses) or make the server stay silent.
#pragma once

#include "platform/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel::test {

struct RoomServerRequest
{
    QByteArray method;
    // The request target as sent, still percent-encoded.
    QByteArray target;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    Json json() const { return parseJson(body); }
};

struct RoomServerReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;
};

class RoomServerFixture : public QObject
{
public:
    // `basePath` is the path part of the server's address ("" or "/api").
    explicit RoomServerFixture(QString basePath = {});
    ~RoomServerFixture() override;

    quint16 port() const;
    // "http://127.0.0.1:<port><basePath>"
    QString url() const;

    // Answers a request instead of the rooms when it gives a reply.
    using Override = std::function<std::optional<RoomServerReply>(const RoomServerRequest &)>;
    void setOverride(Override override) { _override = std::move(override); }
    // Accepts connections and reads requests but never answers.
    void setSilent(bool silent) { _silent = silent; }
    // Sent as "serverUrl" in create answers when set.
    void setAdvertisedServerUrl(std::optional<QString> url)
    {
        _advertisedServerUrl = std::move(url);
    }
    // Room ids are this prefix and a counter ("room-1").
    void setRoomIdPrefix(QString prefix) { _roomIdPrefix = std::move(prefix); }

    // Puts an offer into a connection room as if another device had joined.
    void addOffer(const QString &roomId, const Json &offer);

    const QList<RoomServerRequest> &requests() const { return _requests; }

private:
    struct Room
    {
        QString key;
        bool miniApp = false;
        QList<Json> offers;
        QStringList members;
        QList<Json> messages;
    };

    void onConnection();
    RoomServerReply answer(const RoomServerRequest &request);
    RoomServerReply answerRooms(const RoomServerRequest &request, const QString &relative);

    QTcpServer _server;
    QString _basePath;
    Override _override;
    bool _silent = false;
    std::optional<QString> _advertisedServerUrl;
    QString _roomIdPrefix = QStringLiteral("room-");
    int _nextRoom = 1;
    QHash<QString, Room> _rooms;
    QList<RoomServerRequest> _requests;
};

} // namespace vantrel::test
