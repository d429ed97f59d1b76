// What Color Clash adds to the LAN game-room protocol: its room ids, the
// token of an invitation room and the quick-reaction ids.
#pragma once

#include <QString>
#include <optional>

namespace vantrel {

class ColorClashLanProtocol
{
public:
    static inline const QString packageId = QStringLiteral("color_clash");
    static inline const QString defaultRoomId = QStringLiteral("local-color-clash");

    // "public-<trimmed room id>", or "public-color-clash-room" for a blank id.
    static QString publicInviteRoomToken(const QString &roomId);
};

class ColorClashReactionIds
{
public:
    static inline const QString nice = QStringLiteral("nice");
    static inline const QString oops = QStringLiteral("oops");
    static inline const QString lastCard = QStringLiteral("last-card");

    static bool isKnown(const std::optional<QString> &reactionId);
};

} // namespace vantrel
