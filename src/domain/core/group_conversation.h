// A named chat group of peers.
#pragma once

#include "domain/core/group_member.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

struct GroupConversation
{
    // "group-" and 16 lowercase hexadecimal digits.
    QString id;
    QString name = QStringLiteral("Group");
    QList<GroupMember> members;
    QDateTime createdAt;
    QDateTime updatedAt;

    // "id", "createdAt" and "updatedAt" are required (FormatError).
    static GroupConversation fromJson(const Json &json);
    Json toJson() const;
    static QString newId();

    qsizetype memberCount() const { return members.size(); }

    struct Changes
    {
        std::optional<QList<GroupMember>> members;
        std::optional<QDateTime> updatedAt;
    };
    GroupConversation copyWith(const Changes &changes) const;

    bool operator==(const GroupConversation &) const = default;
};

} // namespace vantrel
