/*
 * Registers a factory under "guandan" that turns the game hub's context into a ready session
 * screen. It copies the controller, language and window callbacks into the inputs, adds the room
 * to join if there is one, and supplies the sound service. When the context names a room to host,
 * the factory also creates that room on the new screen before returning it.
 */
#include "application/guandan/asset_guandan_sound_effects.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace vantrel {

void registerGuandanGameScreen()
{
    registerGameScreen(u"guandan"_s, [](const GameScreenContext &context, QWidget *parent) {
        GuandanSessionScreenInputs inputs;
        inputs.controller = context.controller;
        inputs.language = context.language;
        inputs.onRoomActivityChanged = context.setRoomActive;
        inputs.onMinimize = context.minimize;
        inputs.windowControlsAtTopRight = context.windowControlsAtTopRight;
        if (context.joinRoom) {
            inputs.joinRoomId = context.joinRoom->roomId;
            inputs.joinRoomHostDeviceId = context.joinRoom->hostDeviceId;
            if (const auto &invited = context.joinRoom->invited) {
                // Rebuilt from an invitation: a table waiting for its players,
                // its host alone at it.
                GuandanLobbyRoom room;
                // Title, host name and seat limit come from the invitation and the id from the
                // join request; the remaining values set here are fixed.
                room.id = context.joinRoom->roomId;
                room.title = invited->title;
                room.hostName = invited->hostName;
                room.levelLabel = u"2"_s;
                room.statusLabel = u"等待入座"_s;
                room.playerCount = 1;
                // An invitation that names no seat limit counts as a table for four.
                room.capacity = invited->maxPlayers.value_or(4);
                room.allowHints = true;
                room.allowCardCounting = true;
                room.allowStrangers = true;
                room.requiresPassword = false;
                room.robotCount = 0;
                inputs.joinRoomFallback = room;
            }
        }
        GuandanSessionScreenServices services;
        // The locale is read when the sounds are made, not when the game is registered.
        services.makeSounds = [](GuandanSoundMuteMode mode) {
            return std::make_shared<AssetGuandanSoundEffects>(QLocale().bcp47Name(), mode);
        };
        // Inputs and services are moved from here, so they must be complete by this line.
        auto *screen = new GuandanSessionGameScreen(std::move(inputs), std::move(services), parent);
        // A group invitation sent from here: this device hosts the room the
        // members were invited to, under the invitation's title.
        if (context.hostRoom) {
            std::optional<QString> title;
            // An empty title is passed on as no title at all, not as an empty string.
            if (!context.hostRoomTitle.isEmpty())
                title = context.hostRoomTitle;
            screen->createLocalRoom(title, std::nullopt, std::nullopt, context.hostRoom->roomId);
        }
        return screen;
    });
}

} // namespace vantrel
