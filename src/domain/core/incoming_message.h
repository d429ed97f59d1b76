// One chat message, inbound or outbound, one-to-one or in a group. For media
// kinds the content is the local path of the file.
#pragma once

#include "domain/core/group_member.h"
#include "domain/core/message_kind.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

struct IncomingMessage
{
    QString id;
    // The sender of an inbound message, the addressee of an outbound one; the
    // group's id for an outbound group message recorded by its sender.
    QString deviceId;
    QString deviceName;
    MessageKind kind = MessageKind::text;
    QString content;
    QDateTime receivedAt;
    bool isOutbound = false;
    std::optional<QString> groupId;
    std::optional<QString> groupName;
    QList<GroupMember> groupMembers;
    QString imageNote;
    // The sender's key that opened the sealed message on arrival; empty for a
    // plain one. Not part of the JSON form: a stored message proves nothing.
    QString sealedWithKey;

    // Strict reader: required keys and value kinds are checked (FormatError).
    static IncomingMessage fromJson(const Json &json);
    Json toJson() const;
    static QString newId();

    struct Changes
    {
        std::optional<QString> imageNote;
    };
    // The image note is the only part of a message that changes later.
    IncomingMessage copyWith(const Changes &changes) const;

    bool operator==(const IncomingMessage &) const = default;
};

} // namespace vantrel
