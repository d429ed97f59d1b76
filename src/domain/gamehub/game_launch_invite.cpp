#include "domain/gamehub/game_launch_invite.h"

#include "platform/errors.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/secure_random.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qint64 kValiditySeconds = 1800;

const Json *presentOrNull(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char *key, const Json &value)
{
    throw FormatError(u"Expected \"%1\" to be a string but found %2."_s.arg(
        QLatin1String(key), QLatin1String(jsonTypeName(value))));
}

// The text when it is one and not blank; a value of another type fails.
std::optional<QString> nonBlankText(const Json &object, const char *key)
{
    const Json *value = presentOrNull(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, *value);
    QString text = value->get<QString>();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QDateTime> timeOf(const Json &object, const char *key)
{
    const Json *value = presentOrNull(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return parseIso8601(value->get<QString>());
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
    invite.id = nonBlankText(json, "id").value_or(newId());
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
    invite.expiresAt = timeOf(json, "expiresAt").value_or(now.addSecs(kValiditySeconds));
    invite.artifactSha256 = nonBlankText(json, "artifactSha256");
    invite.contentHash = nonBlankText(json, "contentHash");
    if (const Json *players = presentOrNull(json, "maxPlayers")) {
        if (!players->is_number_integer()) {
            throw FormatError(u"Expected \"maxPlayers\" to be an integer but found %1."_s.arg(
                QLatin1String(jsonTypeName(*players))));
        }
        invite.maxPlayers = players->get<qint64>();
    }
    return invite;
}

Json GameLaunchInvite::toJson() const
{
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
        return std::nullopt;
    }
}

QString GameLaunchInvite::newId()
{
    return u"game-invite-"_s + randomHex(8);
}

QString GameLaunchInvite::displayTitle() const
{
    if (roomTitle && !roomTitle->trimmed().isEmpty())
        return roomTitle->trimmed();
    return title;
}

bool GameLaunchInvite::isExpired(const QDateTime &now) const
{
    return !(now < expiresAt);
}

} // namespace vantrel
