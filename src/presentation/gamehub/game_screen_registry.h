// Where each game's screen makes itself known to the game hub: the hub's game
// window asks the registry for the screen of a game id and, for an id with no
// screen, shows one that says the game is not available yet.
#pragma once

#include "presentation/texts/transfer_language.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class TransferAppController;

// A LAN room the screen opens straight into (from an invitation card or a
// room list entry) instead of its own launch choice.
struct GameRoomLaunch
{
    QString roomId;
    QString hostDeviceId;
    // The invitation's room secret; empty for an open room.
    QString secret;
    // The opening of the room the host announced; empty where only the
    // invitation names the room (its token follows from the room id).
    QString roomToken;

    // A room rebuilt from an invitation before its host's own frame was
    // seen: what the invitation tells of it. The game fills in the rest
    // with its defaults (one player, the host; its default settings).
    struct Invited
    {
        QString title;
        QString hostName;
        // The invitation's seat limit; none takes the game's.
        std::optional<int> maxPlayers;

        bool operator==(const Invited &) const = default;
    };
    std::optional<Invited> invited;

    bool operator==(const GameRoomLaunch &) const = default;
};

struct GameScreenContext
{
    // Null where a screen is shown without a running controller (screenshots,
    // layout tests); a screen then offers only what needs no network.
    TransferAppController *controller = nullptr;
    TransferLanguage language = TransferLanguage::english;
    std::optional<GameRoomLaunch> joinRoom;
    // The screen asks its window to close (after its own exit confirmation).
    std::function<void()> requestClose;
    // The screen's one-line state for the hub's minimised chip ("Your turn"...).
    std::function<void(const QString &)> setChipText;
    // Hides the window and keeps the screen running; the hub resumes it.
    std::function<void()> minimize;
    // Whether this device now holds a LAN room of the game (the hub lists a
    // running session while it does).
    std::function<void(bool active)> setRoomActive;
    // Whether the screen now sits at another device's table: leaving then
    // gives up that seat and closes no room others sit in, and the window's
    // exit confirmation says so.
    std::function<void(bool seated)> setSeatedAtOtherTable;
    // The window draws its own exit button at the screen's top left corner,
    // so the screen keeps that corner free.
    bool windowExitAtTopLeft = false;
    // The window lays its own controls over the screen's top right corner
    // (a 36-pixel button 10 from the edges) while it fills the view, so the
    // screen keeps that corner free.
    bool windowControlsAtTopRight = false;
    // A room the screen hosts under these ids: a group invitation this device
    // sent (`secret` is the invitation's room key).
    std::optional<GameRoomLaunch> hostRoom;
    QString hostRoomTitle;
    // The variant's wire name where a game has variants ("mafia"...), when
    // an invitation chose one.
    QString variant;
};

// A screen that can host a room other devices sit in. Its own exit asks its
// user first while they do, and so does the home before it replaces the
// screen with another room's.
class HostedRoomScreen
{
public:
    virtual ~HostedRoomScreen() = default;
    // Whether closing the screen now closes a room other devices sit in.
    virtual bool hostsOtherDevices() const = 0;
    // The game's exit confirmation; true when the user chose to close.
    virtual QCoro::Task<bool> confirmClosingRoom() = 0;
};

// Runs `close`, which closes the room `screen` hosts, at once when no other
// device sits in it or the screen is hidden; otherwise once its host agreed,
// and only while the screen still stands.
void closeHostedRoomOnceAgreed(QWidget *screen, HostedRoomScreen &hosted,
                               std::function<void()> close);

using GameScreenFactory = std::function<QWidget *(const GameScreenContext &, QWidget *parent)>;

// Game ids are the catalog's ("color_clash", "werewolf", ...). Registering an
// id again replaces its factory.
void registerGameScreen(const QString &gameId, GameScreenFactory factory);
// Empty when no screen has been registered for the id.
GameScreenFactory gameScreenFactory(const QString &gameId);

} // namespace vantrel
