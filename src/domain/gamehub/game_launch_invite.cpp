/*
 * Carries an invitation between its struct and the JSON text of a message. On the way out
 * toContent compacts what toJson builds; on the way in tryParseContent parses the text, passes an
 * object to fromJson and turns an exception into no invitation. fromJson itself throws on wrongly
 * typed fields, so callers reading message text go through tryParseContent. Time is passed in as
 * `now`, both for missing times and for the expiry check.
 */
#include "domain/gamehub/game_launch_invite.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/errors.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/secure_random.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Thirty minutes, used only when an invitation brings no readable expiry of its own.
constexpr qint64 kValiditySeconds = 1800;

// The text when it is one and not blank, unchanged; a value of another type
// fails the read.
std::optional<QString> nonBlankText(const Json &object, const char *key)
{
    std::optional<QString> text = gamejson::optionalStringField(object, key);
    if (text && text->trimmed().isEmpty())
        return std::nullopt;
    // The text keeps its outer spaces: " Den " is returned as it stands, and displayTitle trims
    // the room title later.
    return text;
}

std::optional<QDateTime> timeOf(const Json &object, const char *key)
{
    // frameText gives nothing for a value that is not a text, so a number as "createdAt" leads to
    // the default instead of failing the read.
    const std::optional<QString> text = gamejson::frameText(object, key);
    return text ? parseIso8601(*text) : std::nullopt;
}

} // namespace

QString toWire(GameLaunchInviteRuntime runtime)
{
    return runtime == GameLaunchInviteRuntime::vrma ? u"vrma"_s : u"nativeBuiltIn"_s;
}

GameLaunchInvite GameLaunchInvite::fromJson(const Json &json, const QDateTime &now)
{
    requireObject(json, "game invite");
    GameLaunchInvite invite;
    // An invitation without an id gets a random one at each read, so parsing the same content
    // twice gives two unequal invitations.
    invite.id = nonBlankText(json, "id").value_or(newId());
    // An empty optional never equals a text, so a missing, blank or unknown runtime falls to
    // nativeBuiltIn.
    invite.runtime = nonBlankText(json, "runtime") == u"vrma"_s
                         ? GameLaunchInviteRuntime::vrma
                         : GameLaunchInviteRuntime::nativeBuiltIn;
    invite.packageId = nonBlankText(json, "packageId").value_or(QString());
    invite.packageVersion = nonBlankText(json, "packageVersion");
    invite.packageFormat =
        gamePackageFormatFromWire(nonBlankText(json, "packageFormat").value_or(QString()));
    invite.title = nonBlankText(json, "title").value_or(u"Game"_s);
    invite.roomId = nonBlankText(json, "roomId").value_or(QString());
    invite.roomTitle = nonBlankText(json, "roomTitle");
    invite.roomKey = nonBlankText(json, "roomKey");
    invite.roomServerUrl = nonBlankText(json, "roomServerUrl");
    invite.gameVariant = nonBlankText(json, "gameVariant");
    invite.hostDeviceId = nonBlankText(json, "hostDeviceId").value_or(QString());
    invite.hostName = nonBlankText(json, "hostName").value_or(u"Vantrel"_s);
    invite.groupId = nonBlankText(json, "groupId").value_or(QString());
    invite.createdAt = timeOf(json, "createdAt").value_or(now);
    // The default expiry counts from the time of reading, not from createdAt.
    invite.expiresAt = timeOf(json, "expiresAt").value_or(now.addSecs(kValiditySeconds));
    invite.artifactSha256 = nonBlankText(json, "artifactSha256");
    invite.contentHash = nonBlankText(json, "contentHash");
    invite.maxPlayers = gamejson::optionalIntField(json, "maxPlayers");
    return invite;
}

Json GameLaunchInvite::toJson() const
{
    // Plain texts are written even when empty, and fromJson then applies its defaults: an empty
    // title comes back as "Game".
    Json json = Json::object();
    json["id"] = id;
    json["runtime"] = toWire(runtime);
    json["packageId"] = packageId;
    if (packageVersion)
        json["packageVersion"] = *packageVersion;
    json["packageFormat"] = toWire(packageFormat);
    json["title"] = title;
    json["roomId"] = roomId;
    if (roomTitle)
        json["roomTitle"] = *roomTitle;
    if (roomKey)
        json["roomKey"] = *roomKey;
    if (roomServerUrl)
        json["roomServerUrl"] = *roomServerUrl;
    if (gameVariant)
        json["gameVariant"] = *gameVariant;
    json["hostDeviceId"] = hostDeviceId;
    json["hostName"] = hostName;
    json["groupId"] = groupId;
    json["createdAt"] = formatIso8601(createdAt);
    json["expiresAt"] = formatIso8601(expiresAt);
    if (artifactSha256)
        json["artifactSha256"] = *artifactSha256;
    if (contentHash)
        json["contentHash"] = *contentHash;
    if (maxPlayers)
        json["maxPlayers"] = *maxPlayers;
    return json;
}

QString GameLaunchInvite::toContent() const
{
    return QString::fromUtf8(compactJson(toJson()));
}

std::optional<GameLaunchInvite> GameLaunchInvite::tryParseContent(const QString &content,
                                                                  const QDateTime &now)
{
    try {
        const Json json = parseJson(content.toUtf8());
        if (!json.is_object())
            return std::nullopt;
        return fromJson(json, now);
    } catch (const std::exception &) {
        // One wrongly typed field discards the whole invitation; no partly filled one is returned.
        return std::nullopt;
    }
}

QString GameLaunchInvite::newId()
{
    // The argument counts bytes, each giving two digits.
    return u"game-invite-"_s + randomHex(8);
}

QString GameLaunchInvite::displayTitle() const
{
    // fromJson already drops blank room titles, but the field can also be set directly.
    if (roomTitle && !roomTitle->trimmed().isEmpty())
        return roomTitle->trimmed();
    return title;
}

bool GameLaunchInvite::isExpired(const QDateTime &now) const
{
    return !(now < expiresAt);
}

} // namespace vantrel
