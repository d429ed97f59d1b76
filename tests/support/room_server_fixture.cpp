/*
 * Answers room requests over plain HTTP from memory. Bytes from a socket collect in a buffer of
 * its own until takeRequest() can cut out a whole request, which is stored for the test and passed
 * to answer(). There an override has the first say, then the method and path are checked, and
 * answerRooms() reads or changes the rooms. Each answer closes its connection. An exception thrown
 * while a room request is handled becomes a 400 that carries its text.
 */
#include "support/room_server_fixture.h"

#include "platform/iso_time.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vantrel::test {

namespace {

RoomServerReply jsonReply(int status, const Json &body)
{
    return {status, compactJson(body)};
}

RoomServerReply textReply(int status, const QByteArray &text)
{
    return {status, text, "text/plain"};
}

// Parses one complete request from the buffer; nothing while it is incomplete.
std::optional<RoomServerRequest> takeRequest(QByteArray &buffer)
{
    // The buffer is left untouched until the whole request has arrived, so the caller can append
    // more bytes and try again.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    RoomServerRequest request;
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    if (requestLine.size() >= 2) {
        request.method = requestLine[0];
        request.target = requestLine[1];
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 covers the blank line that ends the head. With headEnd at 40 and a content length of
    // 10, the request is complete at 54 bytes.
    if (buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.remove(0, headEnd + 4 + length);
    return request;
}

} // namespace

RoomServerFixture::RoomServerFixture(QString basePath) : _basePath(std::move(basePath))
{
    connect(&_server, &QTcpServer::newConnection, this, &RoomServerFixture::onConnection);
    // Port 0 lets the system pick a free port, so port() and url() have to be asked for the real
    // one.
    if (!_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("room server fixture cannot listen");
}

RoomServerFixture::~RoomServerFixture() = default;

quint16 RoomServerFixture::port() const
{
    return _server.serverPort();
}

QString RoomServerFixture::url() const
{
    return u"http://127.0.0.1:"_s + QString::number(port()) + _basePath;
}

// An unknown id creates a connection room with an empty key, which answerRooms() then lets in
// without a key check.
void RoomServerFixture::addOffer(const QString &roomId, const Json &offer)
{
    _rooms[roomId].offers.append(offer);
}

void RoomServerFixture::onConnection()
{
    // Several connections may be waiting behind one signal, so the queue is drained.
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        // Shared with the lambda so that the bytes outlive this function and carry over from one
        // readyRead to the next.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const auto request = takeRequest(*buffer);
            if (!request)
                return;
            // Stored before the silent check, so a test can see a request that gets no answer.
            _requests.append(*request);
            if (_silent)
                return;
            const RoomServerReply reply = answer(*request);
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
            out += "Content-Type: " + reply.contentType + "\r\n";
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            for (const auto &[name, value] : reply.headers)
                out += name + ": " + value + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += reply.body;
            socket->write(out);
            // Qt sends the written bytes before it closes the connection, so the reply is not cut
            // short.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

RoomServerReply RoomServerFixture::answer(const RoomServerRequest &request)
{
    // An override that returns nothing lets the request go on to the rooms.
    if (_override) {
        if (auto reply = _override(request))
            return *reply;
    }
    if (request.method != "POST")
        return textReply(405, "POST only");
    const QByteArray prefix = (_basePath + u"/rooms"_s).toUtf8();
    if (!request.target.startsWith(prefix))
        return textReply(404, "not found");
    try {
        // What follows the prefix is empty for a create request and "/room-1/join" for a join.
        return answerRooms(request, QString::fromUtf8(request.target.mid(prefix.size())));
    } catch (const std::exception &error) {
        return textReply(400, error.what());
    }
}

RoomServerReply RoomServerFixture::answerRooms(const RoomServerRequest &request,
                                               const QString &relative)
{
    const Json body = request.json();
    if (relative.isEmpty()) {
        // With the default prefix the first room is "room-1" and its key is "key-room-1".
        const QString id = _roomIdPrefix + QString::number(_nextRoom++);
        Room &room = _rooms[id];
        room.key = u"key-"_s + id;
        // A body without a kind makes a connection room, which must then bring an offer.
        room.miniApp = body.value("kind", std::string()) == "mini_app_room";
        if (room.miniApp)
            room.members.append(readString(body, "memberId"));
        else
            room.offers.append(body.at("offer"));
        Json answer = Json::object();
        answer["roomId"] = id;
        answer["roomKey"] = room.key;
        answer["expiresAt"] = formatIso8601(QDateTime::currentDateTimeUtc().addSecs(600));
        if (_advertisedServerUrl)
            answer["serverUrl"] = *_advertisedServerUrl;
        return jsonReply(200, answer);
    }

    // "/<id>/join", "/<id>/messages" or "/<id>/messages/poll"
    const QStringList parts = relative.mid(1).split(u'/');
    // Decoded only after the split, so an escaped slash inside an id does not break the path
    // apart. For "/room-1/messages/poll" the id is "room-1" and the action "messages/poll".
    const QString id = QUrl::fromPercentEncoding(parts.value(0).toUtf8());
    const QString action = parts.mid(1).join(u'/');
    const auto it = _rooms.find(id);
    if (it == _rooms.end())
        return textReply(404, "no room");
    Room &room = *it;
    // The conditional yields a temporary whose life the reference extends. A missing key becomes a
    // null value, which fails the string test below.
    const Json &key = body.contains("roomKey") ? body.at("roomKey") : Json();
    if (!room.key.isEmpty() &&
        (!key.is_string() || fromUtf8String(key.get<std::string>()) != room.key))
        return jsonReply(403, Json{{"error", "room_key_invalid"}});

    if (action == u"join"_s && !room.miniApp) {
        // The peers are collected before the new offer is stored, so a device never gets back the
        // offer it is just sending. If A created the room, B receives A, and C then receives A and
        // B.
        Json peers = Json::array();
        for (const Json &offer : room.offers)
            peers.push_back(offer);
        room.offers.append(body.at("offer"));
        return jsonReply(200, Json{{"peers", peers}});
    }
    if (action == u"join"_s) {
        const QString member = readString(body, "memberId");
        // Joining again does not list the member twice.
        if (!room.members.contains(member))
            room.members.append(member);
        return jsonReply(200,
                         Json{{"status", "joined"}, {"roomId", id}, {"members", room.members}});
    }
    if (action == u"messages"_s) {
        Json message = Json::object();
        // Numbers start at 1 and have no gaps, since messages are only ever appended. The size
        // read after the append is therefore the same number.
        message["seq"] = room.messages.size() + 1;
        message["memberId"] = readString(body, "memberId");
        message["type"] = readString(body, "type");
        message["payload"] = body.at("payload");
        room.messages.append(message);
        const qint64 sequence = room.messages.size();
        return jsonReply(200, Json{{"status", "sent"},
                                   {"seq", sequence},
                                   {"queued", true},
                                   {"roomId", id},
                                   {"cursor", QString::number(sequence)},
                                   {"sequence", sequence}});
    }
    if (action == u"messages/poll"_s) {
        const qint64 since = readInt(body, "since");
        const qint64 limit = readInt(body, "limit");
        Json messages = Json::array();
        // The cursor stays at since when nothing new is found, so the client can poll again from
        // the same place.
        qint64 cursor = since;
        for (const Json &message : room.messages) {
            const qint64 seq = message.at("seq").get<qint64>();
            // With messages 1 to 4, since 1 and limit 2, the answer holds 2 and 3 and the cursor
            // is 3; polling from 3 then yields 4.
            if (seq <= since || qint64(messages.size()) >= limit)
                continue;
            messages.push_back(message);
            cursor = seq;
        }
        return jsonReply(200, Json{{"messages", messages},
                                   {"cursor", cursor},
                                   {"nextCursor", QString::number(cursor)},
                                   {"nextSince", cursor},
                                   {"members", room.members}});
    }
    return textReply(404, "no such action");
}

} // namespace vantrel::test
