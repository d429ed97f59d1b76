/*
 * Moves a chat group between memory and JSON, makes ids for new groups and copies a group with
 * changes. The reader and the writer share the same five keys, so a key renamed in one must be
 * renamed in the other. Members pass through the list helpers of GroupMember.
 */
#include "domain/core/group_conversation.h"

#include "platform/json.h"
#include "platform/secure_random.h"

namespace vantrel {

GroupConversation GroupConversation::fromJson(const Json &json)
{
    requireObject(json, "group");
    GroupConversation group;
    group.id = readString(json, "id");
    group.name = readOptionalString(json, "name").value_or(group.name);
    group.members = GroupMember::listFromJson(json, "members");
    group.createdAt = readDateTime(json, "createdAt");
    group.updatedAt = readDateTime(json, "updatedAt");
    return group;
}

Json GroupConversation::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["members"] = GroupMember::listToJson(members);
    json["createdAt"] = createdAt;
    json["updatedAt"] = updatedAt;
    return json;
}

QString GroupConversation::newId()
{
    return QStringLiteral("group-") + randomHex(8);
}

GroupConversation GroupConversation::copyWith(const Changes &changes) const
{
    GroupConversation copy = *this;
    // A set but empty list counts as a change and leaves the copy without members; an unset one
    // keeps them.
    if (changes.members)
        copy.members = *changes.members;
    if (changes.updatedAt)
        copy.updatedAt = *changes.updatedAt;
    return copy;
}

} // namespace vantrel
