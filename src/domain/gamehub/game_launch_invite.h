// A game invitation: the small JSON document a group message of the kind
// "game_invite" carries, from which every member finds the same room.
#pragma once

#include "domain/gamehub/game_package_format.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

enum class GameLaunchInviteRuntime
{
    // A game built into the application.
    nativeBuiltIn,
    // A mini-app package.
    vrma,
};

struct GameLaunchInvite
{
    QString id;
    GameLaunchInviteRuntime runtime = GameLaunchInviteRuntime::nativeBuiltIn;
    QString packageId;
    std::optional<QString> packageVersion;
    GamePackageFormat packageFormat = GamePackageFormat::bundled;
    QString title = QStringLiteral("Game");
    QString roomId;
    std::optional<QString> roomTitle;
    // The room's join secret.
    std::optional<QString> roomKey;
    std::optional<QString> roomServerUrl;
    // The Werewolf variant by its wire name.
    std::optional<QString> gameVariant;
    QString hostDeviceId;
    QString hostName = QStringLiteral("Vantrel");
    QString groupId;
    QDateTime createdAt;
    QDateTime expiresAt;
    std::optional<QString> artifactSha256;
    std::optional<QString> contentHash;
    std::optional<qint64> maxPlayers;

    // Blank texts take their defaults; a present value of the wrong type
    // (a number as "title", a real as "maxPlayers") throws; times
    // that do not parse take their defaults (now, and now plus 1800 seconds).
    static GameLaunchInvite fromJson(const Json &json, const QDateTime &now);
    // Keys in their documented order; absent optional values are left out.
    Json toJson() const;
    // The compact JSON text carried as a message's content.
    QString toContent() const;
    // The invitation of a message's content; nothing when the content is not
    // a JSON object or cannot be read. Never throws.
    static std::optional<GameLaunchInvite>
    tryParseContent(const QString &content, const QDateTime &now = QDateTime::currentDateTime());
    // "game-invite-" and 16 lowercase hexadecimal digits.
    static QString newId();

    // The trimmed room title when not blank, else the title.
    QString displayTitle() const;
    // Expired from the expiry instant on.
    bool isExpired(const QDateTime &now = QDateTime::currentDateTime()) const;

    bool operator==(const GameLaunchInvite &) const = default;
};

// "nativeBuiltIn", "vrma".
QString toWire(GameLaunchInviteRuntime runtime);

} // namespace vantrel
