/*
 * Hands the game hub a factory that builds a Color Clash screen for each launch and wires it to
 * the application controller. The factory first gathers the network link, the local identity and
 * the sounds, then launchInputs() turns the hub's context into the values the screen starts from,
 * and last the controller's signals are connected. Everything taken from the controller is
 * optional, so without one the screen gets its default name, no link and no frames.
 */
#include "application/colorclash/asset_color_clash_sound_effects.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/colorclash/color_clash_game_screen.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// With neither a host room nor a join room in the context, the result stays empty, which the
// screen rules read as a request for the mode picker.
ColorClashLaunchInputs launchInputs(const GameScreenContext &context)
{
    ColorClashLaunchInputs inputs;
    if (context.hostRoom) {
        // A room this device invited a group to, hosted under the
        // invitation's ids so the members' cards find it.
        inputs.hostRoomId = context.hostRoom->roomId;
        // The join path below derives a token by this same call from the same room id, so an
        // invited guest needs only the id and the secret.
        inputs.hostRoomToken =
            ColorClashLanProtocol::publicInviteRoomToken(context.hostRoom->roomId);
        // Blank values stay unset rather than becoming empty strings, because
        // hasExplicitHostIntent() tests for presence and not for content.
        if (!context.hostRoom->secret.isEmpty())
            inputs.hostJoinSecret = context.hostRoom->secret;
        if (!context.hostRoomTitle.isEmpty())
            inputs.hostRoomTitle = context.hostRoomTitle;
    }
    if (!context.joinRoom)
        return inputs;
    // The room as far as the launch names it; the host's room frame fills in
    // its token when neither the listing nor an invitation gave one.
    ColorClashLanRoomAnnouncement room;
    room.room.id = context.joinRoom->roomId;
    room.hostDeviceId = context.joinRoom->hostDeviceId;
    room.room.hostDeviceId = context.joinRoom->hostDeviceId;
    room.roomToken = context.joinRoom->roomToken;
    // The derived token belongs to invitations, so it is filled in only beside a secret and never
    // replaces one that was listed.
    if (!context.joinRoom->secret.isEmpty()) {
        room.joinSecret = context.joinRoom->secret;
        if (room.roomToken.isEmpty())
            room.roomToken = ColorClashLanProtocol::publicInviteRoomToken(context.joinRoom->roomId);
    }
    if (const auto &invited = context.joinRoom->invited) {
        // Rebuilt from an invitation: its host sits alone at a table of the
        // default settings until its own frame says more.
        room.room.title = invited->title;
        room.room.hostName = invited->hostName;
        room.hostName = invited->hostName;
        room.room.playerCount = 1;
        // An invitation without a player limit counts as a table of four.
        room.room.capacity = invited->maxPlayers.value_or(4);
        room.room.settings = ColorClashRoomSettings();
        room.playerDeviceIds = {{u"host"_s, context.joinRoom->hostDeviceId}};
    }
    inputs.joinRoom = room;
    return inputs;
}

} // namespace

void registerColorClashGameScreen()
{
    registerGameScreen(u"color_clash"_s, [](const GameScreenContext &context, QWidget *parent) {
        ColorClashScreenDependencies dependencies;
        TransferAppController *controller = context.controller;
        // The controller may be null; the screen then keeps the defaults of its dependencies.
        if (controller) {
            dependencies.link = &controller->gameLink(LanGame::colorClash);
            if (const auto &identity = controller->identity()) {
                dependencies.localDeviceId = identity->id;
                dependencies.localName = identity->name;
                dependencies.localPublicKey = identity->publicKey;
            }
            dependencies.refreshDevices = [controller]() -> QCoro::Task<void> {
                co_await controller->refreshNearbyDevices();
            };
        }
        dependencies.sounds = std::make_shared<AssetColorClashSoundEffects>();
        auto *screen =
            new ColorClashGameScreen(context.language, launchInputs(context),
                                     std::move(dependencies), context.requestClose, parent);
        screen->onChipText = context.setChipText;
        if (controller) {
            // Passing the screen as context object ends the connection when the screen is
            // destroyed, so the captured pointer is not used afterwards.
            QObject::connect(controller, &TransferAppController::gameFrameReceived, screen,
                             [screen](LanGame game, const LanGameFrame &frame) {
                                 // The signal carries the game as an argument, so frames of other
                                 // games must be dropped here.
                                 if (game == LanGame::colorClash)
                                     screen->handleLanFrame(frame);
                             });
            QObject::connect(controller, &TransferAppController::changed, screen,
                             [screen] { screen->handleDevicesChanged(); });
        }
        return screen;
    });
}

} // namespace vantrel
