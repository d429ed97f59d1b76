// The room methods of MiniAppRuntimeController: one in-memory room of this
// page, or rooms on the room server through RemoteMiniAppRoomTransport.
#include "application/miniapps/mini_app_runtime_controller.h"
#include "application/miniapps/mini_app_runtime_values.h"
#include "application/miniapps/remote_mini_app_room_transport.h"
#include "platform/errors.h"
#include "platform/iso_time.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Both the local and the remote methods refuse with this text, so the page sees the same answer
// for a bad id whether or not a room server is in use.
const QString invalidRoomIdText = u"Room id must be 1-120 safe characters."_s;
// A request that names no usable member acts as this one, so a page that never sends a member id
// stays a single member across create, join and message.
const QString defaultMemberId = u"local-player"_s;

// Gives nothing both for a missing id and for an unusable one. Callers run hasInvalidRoomId first;
// otherwise a mistyped id would quietly fall back to the current or default room.
std::optional<QString> roomIdIn(const Json &params)
{
    return runtime::readSafeText(params, "roomId", 120);
}

// A "roomId" that is present, not null and unusable.
bool hasInvalidRoomId(const Json &params)
{
    const auto found = params.find("roomId");
    return found != params.end() && !found->is_null() && !roomIdIn(params);
}

// Unlike a bad room id, a bad member id is not refused: it counts as absent and the caller's next
// choice applies. The limit of 80 is the one readMembers puts on the server's ids.
std::optional<QString> memberIdIn(const Json &params, std::string_view key)
{
    return runtime::readSafeText(params, key, 80);
}

// Join and message read "memberId", else "playerId".
QString joiningMemberId(const Json &params)
{
    return memberIdIn(params, "memberId")
        .value_or(memberIdIn(params, "playerId").value_or(defaultMemberId));
}

// Only the remote methods read the key. An unusable key counts as none, so the call goes out
// without it instead of being refused here.
std::optional<QString> roomKeyIn(const Json &params)
{
    return runtime::readSafeText(params, "roomKey", 160);
}

// The first of "payload", "message" and "text" that is present: a text as it
// is, anything else as a copy; an empty object when none is.
Json roomPayload(const Json &params)
{
    // A null counts as absent, so {"payload": null, "text": "hi"} gives "hi". The order of the
    // names decides when several are present.
    for (const char *key : {"payload", "message", "text"}) {
        const auto found = params.find(key);
        if (found != params.end() && !found->is_null())
            return *found;
    }
    return Json::object();
}

// Measures the serialized form, so quotes, braces and escapes count towards maxRoomPayloadBytes:
// the text hi takes 4, not 2.
qint64 payloadBytes(const Json &payload)
{
    return compactJson(payload).size();
}

// The sequence number after which messages are wanted. A readable "cursor" wins over "since", and
// an unreadable one falls through to it. The last resort, 0, means from the start, because the
// first local message has sequence 1.
qint64 pollSince(const Json &params)
{
    if (const auto cursor = params.find("cursor"); cursor != params.end()) {
        if (const auto value = runtime::readCursor(*cursor))
            return *value;
    }
    if (const auto since = params.find("since"); since != params.end()) {
        if (const auto value = runtime::readInt(*since))
            return *value;
    }
    return 0;
}

int pollLimit(const Json &params)
{
    qint64 limit = 20;
    if (const auto found = params.find("limit"); found != params.end())
        limit = runtime::readInt(*found).value_or(20);
    // Clamped while still 64 bits wide, so a huge number cannot wrap when it becomes an int: 0
    // gives 1, 500 gives 50. The lower bound of 1 lets each poll move forward when a message is
    // waiting.
    return int(std::clamp<qint64>(limit, 1, 50));
}

// Room refusals share the status invalidRequest, failed calls of the room server included, so the
// page can tell them apart only by the message.
MiniAppBridgeResponse refuseRoom(const QString &id, const QString &message)
{
    return MiniAppBridgeResponse::failure(id, MiniAppBridgeStatus::invalidRequest, message);
}

// The reply to a failed call of the room server.
MiniAppBridgeResponse remoteFailure(const QString &id, const std::exception &error)
{
    if (const auto *format = dynamic_cast<const FormatError *>(&error))
        return refuseRoom(id, format->text());
    // HTTP errors, time-outs and unreachable servers alike: the page learns
    // nothing of the server's own answer.
    return refuseRoom(id, u"Remote room request failed."_s);
}

// The valid member ids of a list, without repeats, in order.
QStringList readMembers(const Json &answer)
{
    QStringList members;
    const auto found = answer.find("members");
    if (found == answer.end() || !found->is_array())
        return members;
    for (const Json &member : *found) {
        // A bad or repeated entry is skipped without rejecting the rest: ["a", "b", "a"] gives a,
        // b.
        const auto id = runtime::readText(member);
        if (id && id->size() <= 80 && runtime::isSafeText(*id) && !members.contains(*id))
            members.append(*id);
    }
    return members;
}

// Gives nothing for an answer that is no object or has no usable id; the callers then keep the
// room id they worked out before the call.
std::optional<QString> answerRoomId(const Json &answer)
{
    return answer.is_object() ? roomIdIn(answer) : std::nullopt;
}

} // namespace

Json MiniAppRuntimeController::LocalRoomMessage::toJson() const
{
    // Must stay the same form as the "messageId" that roomMessage returns, so that the page can
    // match a polled message with the one it sent: sequence 3 in room r gives "r:3".
    const QString messageId = roomId + u':' + QString::number(sequence);
    const QString at = formatIso8601(createdAt);
    Json json = Json::object();
    json["id"] = messageId;
    json["messageId"] = messageId;
    // The sequence as text, which a page can send back as the "cursor" of a later poll to get what
    // follows this message.
    json["cursor"] = QString::number(sequence);
    json["sequence"] = sequence;
    // Local messages carry this type whatever the request says; roomMessageRemote falls back to
    // the same one.
    json["type"] = "game.event";
    json["roomId"] = roomId;
    json["senderId"] = senderId;
    json["memberId"] = senderId;
    json["payload"] = payload;
    json["sentAt"] = at;
    json["receivedAt"] = at;
    json["createdAt"] = at;
    return json;
}

QString MiniAppRuntimeController::defaultRoomId() const
{
    // Built from the package id, so a page that names no room still gets a stable one of its own.
    return u"local."_s + _package.manifest.id;
}

QString MiniAppRuntimeController::roomIdOrCurrent(const Json &params) const
{
    return roomIdIn(params).value_or(_currentRoomId.value_or(defaultRoomId()));
}

void MiniAppRuntimeController::addMember(const QString &memberId)
{
    if (!_transport && _standIn && *_standIn != memberId) {
        // Emptying _standIn here makes the swap happen once; members added later are simply
        // appended.
        const qsizetype at = _members.indexOf(*std::exchange(_standIn, std::nullopt));
        if (at >= 0)
            _members.removeAt(at);
        if (!_members.contains(memberId))
            _members.insert(at >= 0 ? at : _members.size(), memberId);
        return;
    }
    if (!_members.contains(memberId))
        _members.append(memberId);
}

QString MiniAppRuntimeController::serverMemberId(const QString &memberId)
{
    if (!_standIn || memberId == *_standIn)
        return memberId;
    if (!_pageMember)
        _pageMember = memberId;
    return memberId == *_pageMember ? *_standIn : memberId;
}

// The reverse of serverMemberId, done in place. Without an invitation, or before the page has used
// an id of its own, the answer stays as it came.
void MiniAppRuntimeController::showPageMember(Json &answer) const
{
    if (!_standIn || !_pageMember || !answer.is_object())
        return;
    const Json device(*_standIn);
    const Json page(*_pageMember);
    const auto swap = [&](Json &object, const char *key) {
        const auto found = object.find(key);
        if (found != object.end() && *found == device)
            *found = page;
    };
    swap(answer, "memberId");
    if (const auto members = answer.find("members");
        members != answer.end() && members->is_array()) {
        // Built anew because the swap can create a repeat: with guest shown as ann, a server list
        // [guest, ann, bob] becomes [ann, bob].
        Json shown = Json::array();
        for (const Json &member : *members) {
            const Json &one = member == device ? page : member;
            if (std::find(shown.begin(), shown.end(), one) == shown.end())
                shown.push_back(one);
        }
        *members = std::move(shown);
    }
    if (const auto messages = answer.find("messages");
        messages != answer.end() && messages->is_array()) {
        // Only the two id fields are translated, so the page recognises its own messages; a
        // payload that mentions the id is left alone.
        for (Json &message : *messages) {
            if (message.is_object()) {
                swap(message, "senderId");
                swap(message, "memberId");
            }
        }
    }
}

Json MiniAppRuntimeController::membersJson() const
{
    return Json(_members);
}

MiniAppBridgeResponse MiniAppRuntimeController::roomCreate(const Request &request)
{
    if (hasInvalidRoomId(request.params))
        return refuseRoom(request.id, invalidRoomIdText);
    // Falls back to the default room, not to the current one as join, message and poll do.
    const QString roomId = roomIdIn(request.params).value_or(defaultRoomId());
    const QString memberId = memberIdIn(request.params, "memberId").value_or(defaultMemberId);
    _currentRoomId = roomId;
    // Creating starts over: the creator is the only member, old messages go, and numbering
    // restarts so the next message is 1. Cursors handed out before do not fit the new numbering.
    _members = QStringList{memberId};
    _standIn.reset();
    _roomMessages.clear();
    _sequence = 0;
    record(u"room.create"_s, u"Room created."_s);
    return MiniAppBridgeResponse::success(
        request.id, Json{{"roomId", roomId}, {"memberId", memberId}, {"members", membersJson()}});
}

MiniAppBridgeResponse MiniAppRuntimeController::roomJoin(const Request &request)
{
    if (hasInvalidRoomId(request.params))
        return refuseRoom(request.id, invalidRoomIdText);
    const QString roomId = roomIdOrCurrent(request.params);
    const QString memberId = joiningMemberId(request.params);
    // Joining another room keeps the messages and members. Messages carry their room id and are
    // filtered by it in roomPoll, while the member list is one for the whole controller.
    _currentRoomId = roomId;
    addMember(memberId);
    record(u"room.join"_s, u"Room joined."_s);
    return MiniAppBridgeResponse::success(
        request.id, Json{{"roomId", roomId}, {"memberId", memberId}, {"members", membersJson()}});
}

MiniAppBridgeResponse MiniAppRuntimeController::roomMessage(const Request &request)
{
    if (hasInvalidRoomId(request.params))
        return refuseRoom(request.id, invalidRoomIdText);
    const QString roomId = roomIdOrCurrent(request.params);
    const QString memberId = joiningMemberId(request.params);
    Json payload = roomPayload(request.params);
    // Checked before anything is changed, so a refused message uses up no sequence number and
    // leaves the current room and the members as they were.
    if (payloadBytes(payload) > maxRoomPayloadBytes)
        return refuseRoom(request.id, u"Room message payload must be concise."_s);
    _currentRoomId = roomId;
    addMember(memberId);
    // Raised before use, so sequences begin at 1 and a cursor of 0 lies before every message.
    ++_sequence;
    LocalRoomMessage message{_sequence, roomId, memberId, std::move(payload),
                             QDateTime::currentDateTimeUtc()};
    _roomMessages.append(std::move(message));
    // The oldest go first and numbering runs on: the 101st message drops the first, and cursors
    // already handed out keep their meaning. The limit covers the messages of all rooms together.
    while (_roomMessages.size() > maxRoomMessages)
        _roomMessages.removeFirst();
    const QString cursor = QString::number(_sequence);
    record(u"room.message"_s, u"Room message queued."_s,
           Json{{"queued", true}, {"cursor", cursor}, {"sequence", _sequence}});
    return MiniAppBridgeResponse::success(request.id,
                                          Json{{"queued", true},
                                               {"roomId", roomId},
                                               {"messageId", QString(roomId + u':' + cursor)},
                                               {"cursor", cursor},
                                               {"sequence", _sequence}});
}

MiniAppBridgeResponse MiniAppRuntimeController::roomPoll(const Request &request)
{
    if (hasInvalidRoomId(request.params))
        return refuseRoom(request.id, invalidRoomIdText);
    const QString roomId = roomIdOrCurrent(request.params);
    const qint64 since = pollSince(request.params);
    const int limit = pollLimit(request.params);
    Json messages = Json::array();
    // Starts at the caller's own position, so a poll that finds nothing returns the same cursor
    // and the page can repeat it.
    qint64 next = since;
    // The list is in sequence order, so stopping at the limit leaves the later messages for the
    // next poll. With 4, 5 and 6 stored, since 4 and limit 1 give message 5, cursor 5 and hasMore
    // true.
    for (const LocalRoomMessage &message : std::as_const(_roomMessages)) {
        if (int(messages.size()) >= limit)
            break;
        if (message.roomId == roomId && message.sequence > since) {
            messages.push_back(message.toJson());
            next = message.sequence;
        }
    }
    bool hasMore = false;
    for (const LocalRoomMessage &message : std::as_const(_roomMessages))
        hasMore = hasMore || (message.roomId == roomId && message.sequence > next);
    const QString nextCursor = QString::number(next);
    // Logged before the answer is built, because the answer moves the messages away and their
    // count would be lost.
    record(u"room.poll"_s, u"Room messages polled."_s,
           Json{{"messageCount", messages.size()},
                {"nextCursor", nextCursor},
                {"nextCursorAdvanced", since < next}});
    return MiniAppBridgeResponse::success(request.id, Json{{"roomId", roomId},
                                                           {"messages", std::move(messages)},
                                                           {"nextCursor", nextCursor},
                                                           {"nextSince", next},
                                                           {"hasMore", hasMore},
                                                           {"members", membersJson()}});
}

QCoro::Task<MiniAppBridgeResponse> MiniAppRuntimeController::dispatchRoomAsync(Request request)
{
    // The remote methods are static and take this guarded pointer, since the controller may be
    // destroyed while a call waits for the server.
    const QPointer<MiniAppRuntimeController> self(this);
    if (request.method == u"room.create"_s)
        co_return co_await roomCreateRemote(self, std::move(request));
    if (request.method == u"room.join"_s)
        co_return co_await roomJoinRemote(self, std::move(request));
    if (request.method == u"room.message"_s)
        co_return co_await roomMessageRemote(self, std::move(request));
    // Whatever is not one of the three above is polled, so callers must pass room methods only.
    co_return co_await roomPollRemote(self, std::move(request));
}

QCoro::Task<MiniAppBridgeResponse>
MiniAppRuntimeController::roomCreateRemote(QPointer<MiniAppRuntimeController> self, Request request)
{
    if (hasInvalidRoomId(request.params))
        co_return refuseRoom(request.id, invalidRoomIdText);
    // createRoom is not given this id; it only becomes the current room when the answer names no
    // usable one. Using self unchecked is fine up to the first co_await, because a QCoro task runs
    // at once until it suspends.
    const QString requested = roomIdIn(request.params).value_or(self->defaultRoomId());
    const QString memberId = memberIdIn(request.params, "memberId").value_or(defaultMemberId);
    const QString serverMember = self->serverMemberId(memberId);
    // The transport outlives the controller while the call runs.
    const std::shared_ptr<RemoteMiniAppRoomTransport> transport = self->_transport;
    Json answer;
    try {
        answer = co_await transport->createRoom(serverMember);
    } catch (const std::exception &error) {
        // A failed call leaves the current room, the members and the log untouched.
        co_return remoteFailure(request.id, error);
    }
    // The controller may have gone during the wait. The answer is then returned as the server gave
    // it, with nothing stored.
    if (self) {
        self->showPageMember(answer);
        self->_currentRoomId = answerRoomId(answer).value_or(requested);
        self->_members = readMembers(answer);
        self->addMember(memberId);
        self->record(u"room.create"_s, u"Remote room created."_s);
    }
    co_return MiniAppBridgeResponse::success(request.id, std::move(answer));
}

QCoro::Task<MiniAppBridgeResponse>
MiniAppRuntimeController::roomJoinRemote(QPointer<MiniAppRuntimeController> self, Request request)
{
    if (hasInvalidRoomId(request.params))
        co_return refuseRoom(request.id, invalidRoomIdText);
    const QString roomId = self->roomIdOrCurrent(request.params);
    const auto roomKey = roomKeyIn(request.params);
    const QString memberId = joiningMemberId(request.params);
    const QString serverMember = self->serverMemberId(memberId);
    const std::shared_ptr<RemoteMiniAppRoomTransport> transport = self->_transport;
    Json answer;
    try {
        answer = co_await transport->joinRoom(serverMember, roomId, roomKey);
    } catch (const std::exception &error) {
        co_return remoteFailure(request.id, error);
    }
    if (self) {
        self->showPageMember(answer);
        // The server's room id wins over the requested one, so later requests without an id go to
        // the room actually joined.
        self->_currentRoomId = answerRoomId(answer).value_or(roomId);
        self->_members = readMembers(answer);
        self->addMember(memberId);
        self->record(u"room.join"_s, u"Remote room joined."_s);
    }
    co_return MiniAppBridgeResponse::success(request.id, std::move(answer));
}

QCoro::Task<MiniAppBridgeResponse>
MiniAppRuntimeController::roomMessageRemote(QPointer<MiniAppRuntimeController> self,
                                            Request request)
{
    if (hasInvalidRoomId(request.params))
        co_return refuseRoom(request.id, invalidRoomIdText);
    const QString roomId = self->roomIdOrCurrent(request.params);
    const auto roomKey = roomKeyIn(request.params);
    const QString memberId = joiningMemberId(request.params);
    Json payload = roomPayload(request.params);
    if (payloadBytes(payload) > maxRoomPayloadBytes)
        co_return refuseRoom(request.id, u"Room message payload must be concise."_s);
    const auto typeText = runtime::readText(request.params, "type");
    // A type that is missing or no dotted name is replaced, not refused.
    const QString type = typeText && runtime::isDottedName(*typeText) ? *typeText : u"game.event"_s;
    const QString serverMember = self->serverMemberId(memberId);
    const std::shared_ptr<RemoteMiniAppRoomTransport> transport = self->_transport;
    Json answer;
    try {
        answer = co_await transport->sendMessage(serverMember, std::move(payload), roomId, roomKey,
                                                 type);
    } catch (const std::exception &error) {
        co_return remoteFailure(request.id, error);
    }
    if (self) {
        self->showPageMember(answer);
        self->_currentRoomId = answerRoomId(answer).value_or(roomId);
        // Only the sender is added; unlike create and join, this does not replace the member list
        // from the answer.
        self->addMember(memberId);
        Json details = Json::object();
        const auto queued = answer.find("queued");
        // The log takes just the fields that have the expected type, so an odd answer still gives
        // a well-formed entry. Anything but a true boolean is logged as not queued.
        details["queued"] = queued != answer.end() && queued->is_boolean() && queued->get<bool>();
        if (const auto cursor = answer.find("cursor");
            cursor != answer.end() && cursor->is_string())
            details["cursor"] = *cursor;
        if (const auto sequence = answer.find("sequence");
            sequence != answer.end() && sequence->is_number_integer())
            details["sequence"] = *sequence;
        self->record(u"room.message"_s, u"Remote room message queued."_s, std::move(details));
    }
    co_return MiniAppBridgeResponse::success(request.id, std::move(answer));
}

QCoro::Task<MiniAppBridgeResponse>
MiniAppRuntimeController::roomPollRemote(QPointer<MiniAppRuntimeController> self, Request request)
{
    if (hasInvalidRoomId(request.params))
        co_return refuseRoom(request.id, invalidRoomIdText);
    const QString roomId = self->roomIdOrCurrent(request.params);
    const auto roomKey = roomKeyIn(request.params);
    const qint64 since = pollSince(request.params);
    const int limit = pollLimit(request.params);
    const std::shared_ptr<RemoteMiniAppRoomTransport> transport = self->_transport;
    Json answer;
    try {
        // A poll names no member, so serverMemberId is not needed, and it changes neither the
        // current room nor the members.
        answer = co_await transport->pollMessages(limit, roomId, roomKey, since);
    } catch (const std::exception &error) {
        co_return remoteFailure(request.id, error);
    }
    if (self) {
        self->showPageMember(answer);
        // "nextCursor" is preferred and "nextSince" is read only when that gives nothing. If
        // neither is readable, both cursor details are left out of the log entry.
        std::optional<qint64> next;
        if (const auto cursor = answer.find("nextCursor"); cursor != answer.end())
            next = runtime::readCursor(*cursor);
        if (const auto nextSince = answer.find("nextSince"); !next && nextSince != answer.end())
            next = runtime::readInt(*nextSince);
        const auto messages = answer.find("messages");
        Json details = Json::object();
        details["messageCount"] =
            messages != answer.end() && messages->is_array() ? messages->size() : 0;
        if (next) {
            details["nextCursor"] = QString::number(*next);
            details["nextCursorAdvanced"] = since < *next;
        }
        self->record(u"room.poll"_s, u"Remote room messages polled."_s, std::move(details));
    }
    co_return MiniAppBridgeResponse::success(request.id, std::move(answer));
}

} // namespace vantrel
