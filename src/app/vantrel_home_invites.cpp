// Group game invitations: starting a game in a group chat (the host opens its
// own invitation as every member would), and joining an invitation card.
#include "app/vantrel_home.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "domain/holdem/texas_holdem_table_snapshot.h"
#include "infrastructure/peer/remote_room_client.h"
#include "presentation/gamehub/game_home_strings.h"
#include "presentation/gamehub/game_invite_dialogs.h"
#include "presentation/texts/transfer_strings.h"

#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// What an invited person is told when the host's answer keeps its table from
// opening; nothing for an answer that does not.
std::optional<QString> invitedAnswerText(TransferLanguage language, LanGame game,
                                         std::optional<GameHubRooms::HostAnswer> answer)
{
    const GameHomeStrings strings(language);
    if (answer == GameHubRooms::HostAnswer::silent)
        return strings.invitedHostSilent();
    if (answer != GameHubRooms::HostAnswer::noTable)
        return std::nullopt;
    // Werewolf and Hold'em hosts open their table as they deal the first
    // round: one without a table may not have dealt yet.
    if (game == LanGame::werewolf || game == LanGame::texasHoldem)
        return strings.invitedTableNotOpen();
    return strings.invitedTableClosed();
}

QString werewolfVariantOf(const GameLaunchInvite &invite)
{
    if (invite.gameVariant && !invite.gameVariant->trimmed().isEmpty()) {
        const QString name = invite.gameVariant->trimmed();
        for (WerewolfGameVariant variant :
             {WerewolfGameVariant::werewolf, WerewolfGameVariant::mafia,
              WerewolfGameVariant::imposter}) {
            if (wireName(variant) == name)
                return name;
        }
        return wireName(WerewolfGameVariant::werewolf);
    }
    const QString text = (invite.roomTitle.value_or(QString()) + u' ' + invite.title).toLower();
    if (text.contains(u"imposter"_s) || text.contains(u"卧底"_s))
        return wireName(WerewolfGameVariant::imposter);
    if (text.contains(u"mafia"_s) || text.contains(u"黑手党"_s))
        return wireName(WerewolfGameVariant::mafia);
    return wireName(WerewolfGameVariant::werewolf);
}

std::optional<QString> blankToNone(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

QCoro::Task<void> VantrelHome::startGroupGame(GroupConversation group)
{
    const QPointer<QObject> self(&_lifetime);
    auto waiting = currentSnapshot();
    const std::optional<GameHomeSnapshot> snapshot = co_await waiting;
    if (!self)
        co_return;
    QList<GamePackageManifest> candidates;
    if (snapshot) {
        for (const GamePackageManifest &package : snapshot->runnablePackages()) {
            if (package.runtime == GamePackageRuntime::nativeBuiltIn ||
                package.packageFormat == GamePackageFormat::vrma)
                candidates.append(package);
        }
    }
    if (candidates.isEmpty()) {
        showMessage(u"No playable games are available."_s);
        co_return;
    }
    auto picking = pickGroupGamePackage(this, candidates, language());
    const std::optional<GamePackageManifest> package = co_await picking;
    if (!self || !package)
        co_return;
    std::optional<QString> variant;
    if (package->id == u"werewolf"_s) {
        auto choosing = pickWerewolfVariant(this, language());
        const std::optional<WerewolfGameVariant> chosen = co_await choosing;
        if (!self || !chosen)
            co_return;
        variant = wireName(*chosen);
    }
    auto creating = createGameLaunchInvite(variant, group, *package);
    const GameLaunchInvite invite = co_await creating;
    if (!self || !_inputs.controller)
        co_return;
    std::optional<QString> missed;
    try {
        auto sending = _inputs.controller->sendGroupMessage(invite.toContent(), group,
                                                            MessageKind::gameInvite);
        co_await sending;
    } catch (const GroupDeliveryError &error) {
        // Members who got it can join: the host's room opens all the same.
        // The person reads who missed it in words (the controller logged why).
        if (error.deliveredCount <= 0)
            throw;
        missed = TransferStrings(language()).failureText(error);
    }
    if (!self)
        co_return;
    auto opening = openGameInvitePackage(*package, invite);
    co_await opening;
    if (missed && self)
        showMessage(*missed);
}

QCoro::Task<GameLaunchInvite> VantrelHome::createGameLaunchInvite(std::optional<QString> variant,
                                                                  GroupConversation group,
                                                                  GamePackageManifest package)
{
    TransferAppController *controller = _inputs.controller;
    if (!controller || !controller->identity())
        throw StateError(u"Local identity is not ready yet."_s);
    const DeviceIdentity identity = *controller->identity();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString provisional = GameLaunchInvite::newId();
    GameLaunchInvite invite;
    invite.roomId = provisional;
    invite.expiresAt = now.addSecs(1800);
    const bool vrma = package.packageFormat == GamePackageFormat::vrma;
    if (!vrma) {
        if (package.id == u"color_clash"_s || package.id == u"werewolf"_s)
            invite.roomKey = GameLaunchInvite::newId();
    } else {
        std::optional<RemoteConnectionRoom> room;
        const QString address = controller->roomServerUrl().trimmed();
        const QUrl url(address);
        if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()) {
            RemoteRoomClient client(address);
            auto creating = client.createMiniAppRoom(identity.id);
            room = co_await creating;
        }
        if (room) {
            invite.roomId = room->roomId;
            invite.roomKey = room->roomKey;
            invite.roomServerUrl = room->serverUrl;
            if (room->expiresAt)
                invite.expiresAt = *room->expiresAt;
        } else {
            invite.roomId = u"vrma-"_s + package.id + u'-' + provisional.mid(12);
        }
    }
    const GameHomeStrings strings(language());
    const QString title =
        package.id == u"werewolf"_s
            ? strings.werewolfVariantTitle(werewolfVariantFromWireName(variant.value_or(QString())))
            : strings.packageTitle(package);
    invite.id = GameLaunchInvite::newId();
    invite.runtime = vrma ? GameLaunchInviteRuntime::vrma : GameLaunchInviteRuntime::nativeBuiltIn;
    invite.packageId = package.id;
    invite.packageVersion = package.version;
    invite.packageFormat = package.packageFormat;
    invite.title = title;
    invite.roomTitle = group.name + u" · "_s + title;
    invite.gameVariant = variant;
    invite.hostDeviceId = identity.id;
    invite.hostName = identity.name;
    invite.groupId = group.id;
    invite.createdAt = now;
    invite.artifactSha256 = package.artifactSha256;
    invite.contentHash = package.contentHash;
    co_return invite;
}

void VantrelHome::joinGameInvite(const GameLaunchInvite &invite)
{
    spawn(joinGameInviteAsync(invite), u"join game invite"_s);
}

QCoro::Task<void> VantrelHome::joinGameInviteAsync(GameLaunchInvite invite)
{
    const QPointer<QObject> self(&_lifetime);
    if (invite.isExpired()) {
        showMessage(u"Game invite has expired."_s);
        co_return;
    }
    auto waiting = currentSnapshot();
    const std::optional<GameHomeSnapshot> snapshot = co_await waiting;
    if (!self)
        co_return;
    // Only a package the hub itself would open: approved, signed, in the
    // region and not revoked.
    std::optional<GamePackageManifest> package;
    if (snapshot) {
        package = snapshot->catalog.packageWithId(invite.packageId);
        if (package && !snapshot->isRunnable(*package))
            package.reset();
    }
    if (!package) {
        showMessage(u"Game package is not available."_s);
        co_return;
    }
    auto opening = openGameInvitePackage(*package, invite);
    co_await opening;
}

bool VantrelHome::isLocalGameInviteHost(const GameLaunchInvite &invite) const
{
    TransferAppController *controller = _inputs.controller;
    if (!controller || !controller->identity() || controller->identity()->id != invite.hostDeviceId)
        return false;
    // Content alone can name any host: the invitation must be one this
    // device sent.
    for (const IncomingMessage &message : controller->messages()) {
        if (!message.isOutbound || message.kind != MessageKind::gameInvite)
            continue;
        const auto sent = GameLaunchInvite::tryParseContent(message.content);
        if (sent && sent->id == invite.id)
            return true;
    }
    return false;
}

QCoro::Task<VantrelHome::InviteRoom> VantrelHome::roomForInvite(LanGame game,
                                                                GameLaunchInvite invite)
{
    const QPointer<QObject> self(&_lifetime);
    const std::optional<QString> secret = blankToNone(invite.roomKey);
    // A member's lookup names the host too; the invitation's key is the secret.
    const auto look = [&]() -> std::optional<GameRoomLaunch> {
        const auto room = _rooms->listedRoom(game, invite.roomId, invite.hostDeviceId);
        if (!room)
            return std::nullopt;
        return GameRoomLaunch{room->roomId, room->hostDeviceId,
                              game == LanGame::guandan ? QString()
                                                       : invite.roomKey.value_or(QString()),
                              room->roomToken};
    };
    if (auto found = look())
        co_return InviteRoom{found};
    // The host is asked first: its answer lists its table at once, or says
    // at once that it runs none, so nobody waits on a join to a table that
    // is gone. Only a host that can't be asked leaves the nearby rooms to look.
    auto asking = _rooms->askHost(game, invite.hostDeviceId);
    const GameHubRooms::HostAnswer answer = co_await asking;
    if (!self)
        co_return InviteRoom{};
    if (auto found = look())
        co_return InviteRoom{found};
    if (answer == GameHubRooms::HostAnswer::noTable)
        co_return InviteRoom{std::nullopt, answer};
    // A listed host that does not answer would leave a join waiting for
    // nothing.
    if (answer == GameHubRooms::HostAnswer::silent)
        co_return InviteRoom{std::nullopt, answer};
    auto refreshing = _rooms->refresh(game);
    co_await refreshing;
    if (!self)
        co_return InviteRoom{};
    if (auto found = look())
        co_return InviteRoom{found};
    // The room rebuilt from the invitation: the host and every member derive
    // the same one, given the room key where the game needs one.
    // Drawing Telephone's screen asks the host itself for the room's opening.
    if (game == LanGame::drawingTelephone)
        co_return InviteRoom{GameRoomLaunch{invite.roomId, invite.hostDeviceId, {}}};
    GameRoomLaunch::Invited invited{invite.displayTitle(), invite.hostName, std::nullopt};
    // A seat limit from outside stays one a table can have.
    if (invite.maxPlayers)
        invited.maxPlayers = int(std::clamp<qint64>(*invite.maxPlayers, 2, 10));
    if (game == LanGame::guandan)
        co_return InviteRoom{GameRoomLaunch{invite.roomId, invite.hostDeviceId, {}, {}, invited}};
    if (!secret)
        co_return InviteRoom{};
    co_return InviteRoom{GameRoomLaunch{invite.roomId, invite.hostDeviceId, *secret, {}, invited}};
}

QCoro::Task<void> VantrelHome::openGameInvitePackage(GamePackageManifest package,
                                                     GameLaunchInvite invite)
{
    const QPointer<QObject> self(&_lifetime);
    if (package.packageFormat == GamePackageFormat::vrma) {
        TransferAppController *controller = _inputs.controller;
        if (!controller || !controller->identity())
            throw StateError(u"Local identity is not ready yet."_s);
        const GameRoomLaunch intent{invite.roomId, controller->identity()->id,
                                    invite.roomKey.value_or(QString())};
        auto opening = openMiniAppPackage(package, intent);
        co_await opening;
        co_return;
    }
    const std::optional<LanGame> game = lanGameForId(package.id);
    const bool host = isLocalGameInviteHost(invite);
    const QString roomTitle = invite.displayTitle();
    if (!game) {
        openGamePackage(package);
        co_return;
    }
    switch (*game) {
    case LanGame::guandan:
    case LanGame::drawingTelephone: {
        OpenOptions options;
        // The host opens the invited room under the invitation's id, unless
        // its Guandan lobby already lists that room.
        if (host && (*game != LanGame::guandan || !_rooms->guandanRoom(invite.roomId))) {
            options.hostRoom = GameRoomLaunch{invite.roomId, invite.hostDeviceId, {}};
            options.hostRoomTitle = roomTitle;
            openGame(*game, options);
            co_return;
        }
        auto finding = roomForInvite(*game, invite);
        const InviteRoom found = co_await finding;
        if (!self)
            co_return;
        if (const auto text = invitedAnswerText(language(), *game, found.answer)) {
            showMessage(*text);
            co_return;
        }
        options.joinRoom = found.room;
        openGame(*game, options);
        co_return;
    }
    case LanGame::texasHoldem: {
        OpenOptions options;
        auto room = _rooms->texasHoldemRoomFor(invite.roomId);
        // Every Hold'em table announces the same fixed room id, never the
        // invitation's: a member's invited table is the one its host runs.
        const auto hostsTable = [&] {
            return _rooms->texasHoldemRoomFor(QString::fromUtf16(texasHoldemRoomId),
                                              invite.hostDeviceId);
        };
        if (!room && !host && !invite.hostDeviceId.isEmpty()) {
            room = hostsTable();
            if (!room) {
                // Its host is asked: one that runs no table says so at once.
                auto asking = _rooms->askHost(LanGame::texasHoldem, invite.hostDeviceId);
                const GameHubRooms::HostAnswer answer = co_await asking;
                if (!self)
                    co_return;
                room = hostsTable();
                const auto text = invitedAnswerText(language(), LanGame::texasHoldem, answer);
                if (!room && text) {
                    showMessage(*text);
                    co_return;
                }
            }
        }
        if (room)
            options.joinRoom = GameRoomLaunch{room->room.id, room->hostDeviceId, {}};
        openGame(LanGame::texasHoldem, options);
        co_return;
    }
    case LanGame::colorClash:
    case LanGame::werewolf: {
        const bool werewolf = *game == LanGame::werewolf;
        OpenOptions options;
        if (werewolf)
            options.variant = werewolfVariantOf(invite);
        if (host) {
            // Nearby devices are looked for afresh, so the members hear of
            // the room at once.
            TransferAppController *controller = _inputs.controller;
            if (!werewolf && controller && (controller->isStarting() || controller->isStarted()))
                spawn(controller->refreshNearbyDevices(), u"nearby refresh"_s);
            // The screen derives the room's public token from its id.
            options.hostRoom = GameRoomLaunch{invite.roomId, invite.hostDeviceId,
                                              invite.roomKey.value_or(QString())};
            options.hostRoomTitle = roomTitle;
            openGame(*game, options);
            co_return;
        }
        auto finding = roomForInvite(*game, invite);
        const InviteRoom found = co_await finding;
        if (!self)
            co_return;
        if (const auto text = invitedAnswerText(language(), *game, found.answer)) {
            showMessage(*text);
            co_return;
        }
        const std::optional<GameRoomLaunch> &room = found.room;
        if (!room) {
            showMessage(werewolf ? u"Social deduction room is not available yet. Ask the host to "
                                   u"keep the game open."_s
                                 : GameHomeStrings(language()).colorClashRoomUnavailable());
            co_return;
        }
        options.joinRoom = room;
        openGame(*game, options);
        co_return;
    }
    }
}

} // namespace vantrel
