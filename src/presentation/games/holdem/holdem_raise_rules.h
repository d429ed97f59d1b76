// What the Hold'em betting controls offer for one seat, derived from the
// engine's legal actions so that no control can offer a bet the rules refuse.
// The raise target is always the total the seat's bet reaches in this round.
#pragma once

#include "domain/holdem/texas_holdem_hand_state.h"

#include <QSizeF>
#include <optional>

namespace vantrel {

struct HoldemRaiseBounds
{
    qint64 lowest = 0;
    qint64 highest = 0;

    bool operator==(const HoldemRaiseBounds &) const = default;
};

// The four action buttons: what each would do and whether it may be pressed.
struct HoldemActionChoices
{
    qint64 toCall = 0;
    // The total the seat's bet reaches when it goes all-in.
    qint64 allInTotal = 0;
    bool canFold = false;
    bool canCheckOrCall = false;
    bool canRaise = false;
    bool canAllIn = false;
    std::optional<HoldemRaiseBounds> raiseBounds;
};

// What calling costs the seat: the amount to call, but never more than the
// stack (a short stack calls all it has).
qint64 holdemCallAmount(const TexasHoldemHandState &state, int seatIndex);

// `mayAct` is true when the seat is the one to act.
HoldemActionChoices holdemActionChoices(const TexasHoldemHandState &state, int seatIndex,
                                        bool mayAct);

// Targets lie on a grid of `step` chips counted from the lowest target;
// halves round up and the highest target is reached when rounding passes it.
qint64 holdemSnapRaiseTarget(qint64 value, const HoldemRaiseBounds &bounds, qint64 step);

// What the raise control shows for a stored target; without bounds every
// part of it is unavailable.
struct HoldemRaiseControlModel
{
    std::optional<HoldemRaiseBounds> bounds;
    qint64 lowest = 0;
    qint64 highest = 0;
    qint64 shownValue = 0;
    qint64 step = 1;
    qint64 divisions = 1;
    qint64 halfPotTarget = 0;
    qint64 potTarget = 0;
    bool minusEnabled = false;
    bool plusEnabled = false;
    bool quickEnabled = false;
    // What minus and plus report; the owner snaps it before storing.
    qint64 minusValue() const { return shownValue - step; }
    qint64 plusValue() const { return shownValue + step; }
};

HoldemRaiseControlModel holdemRaiseControl(qint64 raiseTarget,
                                           const std::optional<HoldemRaiseBounds> &bounds,
                                           qint64 step, qint64 pot);

// Sizes and spacing shrink on a small screen; behaviour stays the same.
bool holdemIsCompactPhoneSize(QSizeF screen);

} // namespace vantrel
