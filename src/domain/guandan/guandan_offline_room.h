// The advert of a hosted Guandan table, shared by the nearby link's hello,
// the LAN room frames and the game hub's room list.
#pragma once

#include "domain/guandan/guandan_room_assist_settings.h"
#include "platform/json_fwd.h"

#include <QString>
#include <optional>

namespace vantrel {

struct GuandanOfflineRoom
{
    QString id;
    QString title = QStringLiteral("附近掼蛋");
    QString hostName = QStringLiteral("Vantrel");
    QString levelLabel = QStringLiteral("打 2");
    QString statusLabel = QStringLiteral("等人");
    int playerCount = 0;
    int capacity = 4;
    std::optional<QString> hostDeviceId;
    std::optional<QString> joinChallengeNonce;
    GuandanRoomAssistSettings assistSettings;
    // A round has been dealt at the table ("started", written only then).
    bool started = false;

    // Texts and integers must have their JSON types (integers strictly, and
    // counts within 0..64); assistSettings that are not an object read as
    // the defaults. Throws FormatError.
    static GuandanOfflineRoom fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const GuandanOfflineRoom &, const GuandanOfflineRoom &) = default;
};

} // namespace vantrel
