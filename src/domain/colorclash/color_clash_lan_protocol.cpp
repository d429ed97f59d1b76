/*
 * Builds the token of an invitation room and matches quick-reaction ids, case and all, against the
 * three known ones.
 */
#include "domain/colorclash/color_clash_lan_protocol.h"

namespace vantrel {

QString ColorClashLanProtocol::publicInviteRoomToken(const QString &roomId)
{
    // Trimming comes first, so an id of blanks counts as empty.
    const QString trimmed = roomId.trimmed();
    return QStringLiteral("public-") +
           (trimmed.isEmpty() ? QStringLiteral("color-clash-room") : trimmed);
}

bool ColorClashReactionIds::isKnown(const std::optional<QString> &reactionId)
{
    return reactionId && (*reactionId == nice || *reactionId == oops || *reactionId == lastCard);
}

} // namespace vantrel
