// A room on the optional room server through which a device can be reached.
#pragma once

#include "platform/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

struct RemoteConnectionRoom
{
    QString serverUrl;
    QString roomId;
    // The room's access key: a secret handed out by the room server.
    std::optional<QString> roomKey;
    std::optional<QDateTime> expiresAt;

    // {"serverUrl", "id", "key"?, "expiresAt"?}
    Json toJson() const;
    // "serverUrl" and "id" must be texts; "key" and "expiresAt" texts or
    // absent (an unparsable time reads as none). Throws FormatError.
    static RemoteConnectionRoom fromJson(const Json &json);

    bool operator==(const RemoteConnectionRoom &) const = default;
};

} // namespace vantrel
