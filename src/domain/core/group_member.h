// One member of a chat group, with what is needed to address it.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "platform/json_fwd.h"

#include <QList>
#include <QString>
#include <string_view>

namespace vantrel {

struct GroupMember
{
    QString id;
    QString name = QStringLiteral("Unknown device");
    QString platform = QStringLiteral("unknown");
    QString host;
    int port = 0;
    QString publicKey;
    QString avatarEmoji = QString::fromUtf16(defaultAvatarEmoji);

    // "id" is required; a present value of the wrong kind fails (FormatError).
    static GroupMember fromJson(const Json &json);
    Json toJson() const;
    // The member list under `key` (missing or null: empty), and back.
    static QList<GroupMember> listFromJson(const Json &object, std::string_view key);
    static Json listToJson(const QList<GroupMember> &members);

    // A plain LAN device record to address the member.
    RemoteDevice toRemoteDevice() const;

    bool operator==(const GroupMember &) const = default;
};

} // namespace vantrel
