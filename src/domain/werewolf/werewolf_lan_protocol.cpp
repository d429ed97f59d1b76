/*
 * Adds the Werewolf package to the shared LAN frame header and to the check of incoming frames,
 * leaving the common part of both to LanGameProtocol.
 */
#include "domain/werewolf/werewolf_lan_protocol.h"

#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/json.h"

namespace vantrel {

Json WerewolfLanProtocol::frameHeader(QStringView type, const QString &roomId,
                                      const QString &roomToken,
                                      std::optional<WerewolfGameVariant> variant)
{
    Json game = Json::object();
    game["packageId"] = "werewolf";
    if (variant)
        game["variant"] = wireName(*variant);
    return LanGameProtocol::frameHeader(type, roomId, roomToken, game);
}

bool WerewolfLanProtocol::isCurrentProtocolFrame(const Json &frame)
{
    if (!LanGameProtocol::isCurrentProtocolFrame(frame))
        return false;
    // A frame without a package passes. One whose package is not a text is refused, and is_string
    // has to come before get, which would throw on another kind.
    const Json *package = gamejson::fieldValue(frame, "packageId");
    return !package || (package->is_string() && package->get<QString>() == u"werewolf");
}

QString WerewolfLanProtocol::publicInviteRoomToken(const QString &roomId)
{
    const QString trimmed = roomId.trimmed();
    // " r1 " gives "public-r1"; a blank id gives the fixed token, so both sides still arrive at
    // the same one.
    return trimmed.isEmpty() ? QStringLiteral("public-werewolf-room")
                             : QStringLiteral("public-") + trimmed;
}

} // namespace vantrel
