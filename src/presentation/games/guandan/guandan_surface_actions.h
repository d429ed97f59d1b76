// What the Guandan surfaces may do, handed down by the table screen: every
// user action ends in one of these, and an absent one hides or disables the
// controls that would call it.
#pragma once

#include "presentation/games/guandan/guandan_game_snapshot.h"

#include <functional>

class QWidget;

namespace vantrel {

struct GuandanSurfaceActions
{
    // Asks first, then leaves the room and shows the lobby.
    std::function<void()> leave;
    std::function<void(GuandanGameSurface)> setSurface;
    std::function<void(const GuandanCard &)> toggleCard;
    std::function<void(const GuandanCard &, bool)> setCardSelected;
    std::function<void()> markReady;
    std::function<void()> playSelected;
    std::function<void()> pass;
    std::function<void()> hint;
    std::function<void(GuandanSeat)> changeSeat;
    std::function<void()> openEffectsDebug;
    std::function<void()> createRoom;
    std::function<void(const GuandanLobbyRoom &)> joinRoom;
    std::function<void()> minimize;
};

// The views the session screen lays over the table; none when absent.
struct GuandanAccessories
{
    QWidget *lobby = nullptr;
    QWidget *game = nullptr;
    bool wideGameLayout = false;
    QWidget *bottom = nullptr;
    // The height of a band the upright phone layout keeps free under its top
    // bar, for buttons its owner floats there.
    int uprightTopBand = 0;
    // The width the window's own controls take at the screen's top right
    // corner; the surfaces' top bars end before it.
    int topRightCorner = 0;
};

} // namespace vantrel
