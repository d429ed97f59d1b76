/*
 * Converts chat messages to and from JSON, makes their ids and copies a message with a new image
 * note. The group fields are optional and the member list may be empty, so one-to-one and group
 * messages share one JSON form.
 */
#include "domain/core/incoming_message.h"

#include "domain/core/record_json.h"
#include "platform/json.h"
#include "platform/secure_random.h"

namespace vantrel {

IncomingMessage IncomingMessage::fromJson(const Json &json)
{
    requireObject(json, "message");
    IncomingMessage message;
    message.id = readString(json, "id");
    message.deviceId = readString(json, "deviceId");
    message.deviceName = readString(json, "deviceName");
    // A missing kind becomes an empty text, which matches no wire name and so reads as plain text.
    message.kind = messageKindFromWire(readOptionalString(json, "kind").value_or(QString()));
    message.content = readString(json, "content");
    message.receivedAt = readDateTime(json, "receivedAt");
    message.isOutbound = readOptionalBool(json, "isOutbound").value_or(false);
    message.groupId = readOptionalString(json, "groupId");
    message.groupName = readOptionalString(json, "groupName");
    message.groupMembers = GroupMember::listFromJson(json, "groupMembers");
    message.imageNote = readOptionalString(json, "imageNote").value_or(QString());
    return message;
}

Json IncomingMessage::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["deviceId"] = deviceId;
    json["deviceName"] = deviceName;
    json["kind"] = toWire(kind);
    json["content"] = content;
    json["receivedAt"] = receivedAt;
    json["isOutbound"] = isOutbound;
    // An absent group is written as null, so the object has the same keys for every message.
    json["groupId"] = nullableJson(groupId);
    json["groupName"] = nullableJson(groupName);
    json["groupMembers"] = GroupMember::listToJson(groupMembers);
    json["imageNote"] = imageNote;
    return json;
}

QString IncomingMessage::newId()
{
    return randomHex(8);
}

IncomingMessage IncomingMessage::copyWith(const Changes &changes) const
{
    // The copy starts from the whole object, so it keeps sealedWithKey, which a trip through JSON
    // would lose.
    IncomingMessage copy = *this;
    if (changes.imageNote)
        copy.imageNote = *changes.imageNote;
    return copy;
}

} // namespace vantrel
