/*
 * Registers how the game hub creates the Hold'em screen. For each opening the factory gathers what
 * the gate needs from the hub's context, creates the gate, and then routes the app controller's
 * game frames and device changes to it. The controller may be absent; the gate is then built
 * without a link or identity source and receives no signals.
 */
#include "application/holdem/asset_texas_holdem_sound_effects.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/holdem/texas_holdem_home_gate.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The hub names a room by its id and host; the host's room frame says the rest.
std::optional<TexasHoldemLanRoomAnnouncement> joinRoomOf(const GameScreenContext &context)
{
    if (!context.joinRoom)
        return std::nullopt;
    // Only the ids are filled in; title, capacity and the other fields keep their defaults. The
    // host id goes into both the announcement and the room inside it, so code reading either one
    // finds it.
    TexasHoldemLanRoomAnnouncement room;
    room.room.id = context.joinRoom->roomId;
    room.hostDeviceId = context.joinRoom->hostDeviceId;
    room.room.hostDeviceId = context.joinRoom->hostDeviceId;
    return room;
}

} // namespace

void registerTexasHoldemGameScreen()
{
    registerGameScreen(u"texas_holdem"_s, [](const GameScreenContext &context, QWidget *parent) {
        TexasHoldemHomeGate::Dependencies dependencies;
        TransferAppController *controller = context.controller;
        if (controller) {
            dependencies.link = &controller->gameLink(LanGame::texasHoldem);
            // The lambda can outlive the controller. The guarded pointer turns null when that
            // happens, and the identity is then reported as missing instead of being read through
            // a dangling pointer.
            const QPointer<TransferAppController> guarded(controller);
            dependencies.identity =
                [guarded]() -> std::optional<TexasHoldemSessionState::Identity> {
                // Asked on each call rather than copied at creation, so an identity that becomes
                // available later is picked up.
                if (!guarded || !guarded->identity())
                    return std::nullopt;
                const auto &identity = *guarded->identity();
                return TexasHoldemSessionState::Identity{identity.id, identity.name,
                                                         identity.publicKey};
            };
        }
        dependencies.windowExitAtTopLeft = context.windowExitAtTopLeft;
        dependencies.onSeatedAtOtherTable = context.setSeatedAtOtherTable;
        // A factory rather than a ready object, so the sound effects are created when the gate's
        // side asks for them.
        dependencies.sessionInputs.makeSounds = [] {
            return std::make_shared<AssetTexasHoldemSoundEffects>();
        };
        auto *gate = new TexasHoldemHomeGate(std::move(dependencies), joinRoomOf(context),
                                             context.setRoomActive, context.requestClose, parent);
        if (controller) {
            // With the gate as context, Qt drops both connections when the gate is destroyed, so
            // the captured raw pointer is not used after that.
            QObject::connect(controller, &TransferAppController::gameFrameReceived, gate,
                             [gate](LanGame game, const LanGameFrame &frame) {
                                 // The signal carries the game along with the frame. The check has
                                 // to come before the conversion, which is meant only for a
                                 // Hold'em frame.
                                 if (game == LanGame::texasHoldem)
                                     gate->handleFrame(lanFrameAs<TexasHoldemLanFrame>(frame));
                             });
            QObject::connect(controller, &TransferAppController::changed, gate,
                             [gate] { gate->handleDevicesChanged(); });
        }
        return gate;
    });
}

} // namespace vantrel
