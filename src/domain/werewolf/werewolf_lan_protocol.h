// What Werewolf adds to the LAN game-room protocol: every frame carries
// "packageId" "werewolf" and the game's "variant" before the room keys, and a
// received frame counts only when it is of protocol 1 and names no other package.
#pragma once

#include "domain/werewolf/werewolf_enums.h"
#include "platform/json_fwd.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace vantrel {

class WerewolfLanProtocol
{
public:
    // "type", "protocolVersion" 1, "packageId" "werewolf", "variant" (when
    // given), "roomId", "roomToken".
    static Json frameHeader(QStringView type, const QString &roomId, const QString &roomToken,
                            std::optional<WerewolfGameVariant> variant);
    static bool isCurrentProtocolFrame(const Json &frame);
    // The room token of a room opened from a chat game invite, which both
    // sides derive without a frame: "public-" and the trimmed room id.
    static QString publicInviteRoomToken(const QString &roomId);
};

} // namespace vantrel
