/*
 * Reads and writes group members as JSON, singly or as lists, and turns a member into a device
 * record that can be addressed. Only the id is demanded on reading; the other fields fall back to
 * defaults, so a sparse record still loads.
 */
#include "domain/core/group_member.h"

#include "domain/core/record_json.h"
#include "platform/json.h"

namespace vantrel {

GroupMember GroupMember::fromJson(const Json &json)
{
    requireObject(json, "group member");
    GroupMember member;
    member.id = readString(json, "id");
    member.name = readOptionalString(json, "name").value_or(member.name);
    member.platform = readOptionalString(json, "platform").value_or(member.platform);
    member.host = readOptionalString(json, "host").value_or(QString());
    member.port = readOptionalInt32(json, "port").value_or(0);
    member.publicKey = readOptionalString(json, "publicKey").value_or(QString());
    member.avatarEmoji = readOptionalString(json, "avatarEmoji").value_or(member.avatarEmoji);
    return member;
}

Json GroupMember::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["platform"] = platform;
    json["host"] = host;
    json["port"] = port;
    json["publicKey"] = publicKey;
    json["avatarEmoji"] = avatarEmoji;
    return json;
}

QList<GroupMember> GroupMember::listFromJson(const Json &object, std::string_view key)
{
    // One bad element fails the whole list, since the exception leaves before anything is
    // returned.
    return readRecordList<GroupMember>(object, key, &GroupMember::fromJson);
}

Json GroupMember::listToJson(const QList<GroupMember> &members)
{
    Json list = Json::array();
    for (const GroupMember &member : members)
        list.push_back(member.toJson());
    return list;
}

RemoteDevice GroupMember::toRemoteDevice() const
{
    // What is not copied keeps the defaults of RemoteDevice: scheme "http", source "lan", version
    // 1, no signing key, and a last-seen time equal to the moment of this call.
    RemoteDevice device;
    device.id = id;
    device.name = name;
    device.platform = platform;
    device.host = host;
    device.port = port;
    device.publicKey = publicKey;
    device.avatarEmoji = avatarEmoji;
    return device;
}

} // namespace vantrel
