/*
 * Turns the hand state into what a seat may do and into the numbers its raise control shows.
 * holdemActionChoices asks the engine for the legal actions and derives the raise bounds;
 * holdemRaiseControl takes such bounds with the stored target, the step and the pot, and sends its
 * shown, half-pot and pot targets through holdemSnapRaiseTarget so that they share one grid.
 */
#include "presentation/games/holdem/holdem_raise_rules.h"

#include "domain/holdem/texas_holdem_rules.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

qint64 clampTo(qint64 x, qint64 low, qint64 high)
{
    return std::max(low, std::min(x, high));
}

} // namespace

qint64 holdemCallAmount(const TexasHoldemHandState &state, int seatIndex)
{
    if (seatIndex < 0 || seatIndex >= int(state.seats.size()))
        return 0;
    return std::min(state.callAmountFor(seatIndex), state.seats[std::size_t(seatIndex)].stack);
}

HoldemActionChoices holdemActionChoices(const TexasHoldemHandState &state, int seatIndex,
                                        bool mayAct)
{
    HoldemActionChoices choices;
    if (seatIndex < 0 || seatIndex >= int(state.seats.size()))
        return choices;
    const TexasHoldemSeatState &seat = state.seats[std::size_t(seatIndex)];
    // Both amounts are filled in before the turn checks, so a waiting seat still gets them while
    // its action flags stay false.
    choices.toCall = holdemCallAmount(state, seatIndex);
    choices.allInTotal = seat.currentBet + seat.stack;
    if (!mayAct)
        return choices;
    // The engine judges the seat to act; for any other seat nothing is offered.
    if (state.currentTurnIndex != seatIndex)
        return choices;
    const auto legal = TexasHoldemRules::legalActions(state);
    const auto has = [&legal](TexasHoldemActionType type) {
        return std::find(legal.begin(), legal.end(), type) != legal.end();
    };
    choices.canFold = has(TexasHoldemActionType::fold);
    choices.canCheckOrCall = has(TexasHoldemActionType::check) || has(TexasHoldemActionType::call);
    choices.canAllIn = has(TexasHoldemActionType::allIn);
    // With a table bet of 100, a seat bet of 40, 60 to call and a minimum raise of 50, the seat
    // needs 110 chips. Its bounds then start at 150 and end at 40 plus its stack. A shorter stack
    // gets no bounds, though all-in may still be offered.
    choices.canRaise =
        has(TexasHoldemActionType::raise) && seat.stack >= choices.toCall + state.minRaise;
    if (choices.canRaise)
        choices.raiseBounds =
            HoldemRaiseBounds{state.currentBet + state.minRaise, seat.currentBet + seat.stack};
    return choices;
}

qint64 holdemSnapRaiseTarget(qint64 value, const HoldemRaiseBounds &bounds, qint64 step)
{
    const qint64 s = std::max<qint64>(step, 1);
    const qint64 e = clampTo(value, bounds.lowest, bounds.highest);
    // With bounds 40 to 130 and step 20, 70 lies 1.5 steps up and snaps to 80. 130 lies 4.5 steps
    // up, rounds to 140 and is clamped back to 130.
    const double steps = std::round(double(e - bounds.lowest) / double(s));
    return clampTo(bounds.lowest + s * qint64(steps), bounds.lowest, bounds.highest);
}

HoldemRaiseControlModel holdemRaiseControl(qint64 raiseTarget,
                                           const std::optional<HoldemRaiseBounds> &bounds,
                                           qint64 step, qint64 pot)
{
    HoldemRaiseControlModel model;
    model.bounds = bounds;
    model.step = std::max<qint64>(step, 1);
    if (!bounds) {
        // Without bounds the numbers all repeat the stored target, and the enabled flags keep
        // their false defaults.
        model.lowest = model.highest = model.shownValue = raiseTarget;
        model.halfPotTarget = model.potTarget = raiseTarget;
        return model;
    }
    model.lowest = bounds->lowest;
    model.highest = bounds->highest;
    model.shownValue = holdemSnapRaiseTarget(raiseTarget, *bounds, model.step);
    // Whole steps only: 40 to 130 by 20 gives 4. A range shorter than one step still counts as one
    // division.
    model.divisions =
        std::max<qint64>(1, std::max<qint64>(0, model.highest - model.lowest) / model.step);
    // The pot is taken as the raise-to amount itself, not pot plus the call.
    model.halfPotTarget =
        holdemSnapRaiseTarget(std::max(model.lowest, pot / 2), *bounds, model.step);
    model.potTarget = holdemSnapRaiseTarget(std::max(model.lowest, pot), *bounds, model.step);
    model.minusEnabled = model.lowest < model.shownValue;
    model.plusEnabled = model.shownValue < model.highest;
    model.quickEnabled = true;
    return model;
}

bool holdemIsCompactPhoneSize(QSizeF screen)
{
    return std::min(screen.width(), screen.height()) < 430 || screen.height() < 720;
}

} // namespace vantrel
