// The texts of the game hub, one per interface language.
#pragma once

#include "domain/gamehub/game_catalog.h"
#include "domain/werewolf/werewolf_enums.h"
#include "presentation/texts/transfer_language.h"

#include <QDateTime>
#include <QString>

#include <array>

namespace vantrel {

enum class GamePackageAccessStatus
{
    ready,
    comingSoon,
    unavailable,
};

// A catalog package with its state in the hub.
struct GamePackageAccess
{
    GamePackageManifest package;
    GamePackageAccessStatus status = GamePackageAccessStatus::ready;
};

// The hub state of a package: revoked or not signed or not available in the
// region is unavailable, not approved is coming soon.
GamePackageAccessStatus gamePackageAccessStatus(const GameHomeSnapshot &snapshot,
                                                const GamePackageManifest &package);

class GameHomeStrings
{
public:
    explicit GameHomeStrings(TransferLanguage language = TransferLanguage::chinese)
        : _language(language)
    {
    }
    TransferLanguage language() const { return _language; }

    QString catalogUnavailable() const;
    QString closeGameCenter() const;
    QString refreshGameCenter() const;
    QString lanConnected() const;
    QString activeTitle() const;
    QString activeSubtitle() const;
    QString noNearbyTables() const;
    QString noNearbyTablesHint() const;
    QString openGuandanTable() const;
    QString inProgress() const;
    // The state of a nearby table that has not dealt yet.
    QString waitingToStart() const;
    QString join() const;
    QString lanDevice() const;
    QString table() const;
    QString continueTable() const;
    QString reconnect() const;
    QString playersLabel() const;
    QString discoverMoreRooms() const;
    QString libraryTitle() const;
    QString librarySubtitle() const;
    QString moreGames() const;
    QString comingSoon() const;
    QString createTable() const;
    QString scanToJoin() const;
    QString lobby() const;
    QString scan() const;
    QString mine() const;
    QString enter() const;
    // Shown by a game window whose game has no screen in this build.
    QString gameNotAvailableYet() const;
    QString miniAppRuntimeNotAvailableYet() const;
    // A mini app whose install or update failed (the reason goes to the log).
    QString miniAppInstallFailed() const;
    QString back() const;

    QString colorClashTitle() const;
    QString drawingTelephoneTitle() const;
    QString werewolfTitle() const;
    QString colorClashRoomUnavailable() const;
    // A group invitation's Join when its host no longer runs that table.
    QString invitedTableClosed() const;
    // An invited table its host does not run now: closed, or not dealt yet
    // (games whose host opens the table after inviting).
    QString invitedTableNotOpen() const;
    // An invited table whose host is listed but does not answer.
    QString invitedHostSilent() const;
    // The Werewolf variants as an invitation names and offers them.
    QString werewolfVariantTitle(WerewolfGameVariant variant) const;
    QString werewolfVariantHint(WerewolfGameVariant variant) const;
    // The pickers of a group invitation: which game, which variant.
    QString startGroupGame() const;
    QString chooseVariant() const;
    QString cancel() const;
    // The kinds of game a picker row and an invitation card name.
    QString builtInGame() const;
    QString miniGamePackage() const;

    QString gameLobbyTitle(bool compact) const;
    QString lanConnectedRooms(int count) const;
    QString hostLine(const QString &hostName, const QString &deviceLabel) const;
    QString updatedLabel(const QDateTime &at,
                         const QDateTime &now = QDateTime::currentDateTime()) const;
    QString accessSubtitle(const GamePackageAccess &access, int tablesInPlay) const;
    QString accessStatusLabel(const GamePackageAccess &access) const;
    QString packageTitle(const GamePackageManifest &package) const;
    // A Color Clash room titled with any language's Color Clash title shows
    // this language's; every other title stays as it came.
    QString displayTitleForPackage(const QString &gameId, const QString &title) const;
    // The kind of device a room's host name suggests.
    QString hostDeviceLabel(const QString &hostName) const;

    bool operator==(const GameHomeStrings &) const = default;

private:
    bool isChinese() const { return _language == TransferLanguage::chinese; }
    // The text for this language from english, spanish, french, japanese,
    // korean, russian, chinese.
    QString inLanguage(const PerLanguage &texts) const;
    // The count in the language's text: English has its own words for one,
    // the other languages' texts read the same for every count.
    QString counted(int count, const char16_t *englishOne, const PerLanguage &texts) const;

    TransferLanguage _language;
};

} // namespace vantrel
