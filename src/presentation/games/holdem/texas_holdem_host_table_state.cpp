/*
 * Keeps the host's view of the running hand and turns the local player's choices into session
 * actions. The controller owns the hand and _state is a copy of it, so each path that changes the
 * hand copies it back before listeners hear of it. A local action goes to the controller, then the
 * robots play, then changed is sent, the sounds follow and stateChanged comes last. The raise
 * choice and the chip flight belong to this view alone and are cleared when the hand moves on.
 */
#include "presentation/games/holdem/texas_holdem_host_table_state.h"

#include "domain/holdem/texas_holdem_rules.h"
#include "domain/holdem/texas_holdem_settlement.h"
#include "platform/async.h"
#include "platform/errors.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// How long a chip flight stays set before the timer clears it and sends changed again.
constexpr auto chipFlightDuration = std::chrono::milliseconds(620);

// Preflop and a completed hand have no phrase, so a change to either of them is not announced.
std::optional<QString> voicePhraseForStreet(TexasHoldemStreet street)
{
    switch (street) {
    case TexasHoldemStreet::flop:
        return u"voice_flop"_s;
    case TexasHoldemStreet::turn:
        return u"voice_turn"_s;
    case TexasHoldemStreet::river:
        return u"voice_river"_s;
    case TexasHoldemStreet::showdown:
        return u"voice_showdown"_s;
    case TexasHoldemStreet::preflop:
    case TexasHoldemStreet::handComplete:
        break;
    }
    return std::nullopt;
}

} // namespace

// Takes over a hand already in progress if the controller has one, and deals a new one otherwise.
// No signal is sent for this first state.
TexasHoldemHostTableState::TexasHoldemHostTableState(TexasHoldemSessionController &controller,
                                                     Inputs inputs, QObject *parent)
    : QObject(parent), _controller(controller), _inputs(std::move(inputs))
{
    _chipFlightTimer.setSingleShot(true);
    _chipFlightTimer.setInterval(chipFlightDuration);
    connect(&_chipFlightTimer, &QTimer::timeout, this, [this] {
        _chipFlight.reset();
        Q_EMIT changed();
    });
    if (const auto &hand = _controller.currentHand())
        _state = *hand;
    else
        startNewHand();
    if (_inputs.sounds)
        play(_inputs.sounds->playTableMusic());
}

TexasHoldemHostTableState::~TexasHoldemHostTableState()
{
    if (_inputs.sounds)
        play(_inputs.sounds->dispose());
}

// Every sound goes through here and no caller awaits the task, so playing one is never a step the
// hand depends on.
void TexasHoldemHostTableState::play(QCoro::Task<void> task)
{
    spawn(std::move(task), u"holdem sound"_s);
}

// A negative result means that the local player has no seat in the shown hand; callers test for it
// before using it as an index.
int TexasHoldemHostTableState::localSeatIndex() const
{
    return _state.seatOf(_inputs.localPlayerId);
}

// currentTurnIndex may be empty when nobody is to act, and an empty optional equals no seat.
bool TexasHoldemHostTableState::isLocalTurn() const
{
    const int seat = localSeatIndex();
    return seat >= 0 && _state.currentTurnIndex == seat;
}

// The session's stack decides if it lists the player. Otherwise the seat in the shown hand does,
// and a player found in neither place counts as out.
bool TexasHoldemHostTableState::isLocalPlayerEliminated() const
{
    const auto stacks = _controller.stacksByPlayerId();
    if (const auto stack = stacks.constFind(_inputs.localPlayerId); stack != stacks.constEnd())
        return *stack <= 0;
    const int seat = localSeatIndex();
    return seat < 0 || _state.seats.at(std::size_t(seat)).stack <= 0;
}

bool TexasHoldemHostTableState::canStartNextHand() const
{
    return !_controller.tableComplete() && !isLocalPlayerEliminated();
}

// Both ends are total bets for the round, not amounts added. With a current bet of 40, a minimum
// raise of 20 and a local player who has bet 10 and holds 200, the range is 60 to 210.
std::optional<HoldemRaiseBounds> TexasHoldemHostTableState::raiseBounds() const
{
    const int seat = localSeatIndex();
    if (seat < 0 || !isLocalTurn() ||
        !TexasHoldemRules::isLegal(_state, TexasHoldemActionType::raise))
        return std::nullopt;
    const TexasHoldemSeatState &local = _state.seats.at(std::size_t(seat));
    const HoldemRaiseBounds bounds{_state.currentBet + _state.minRaise,
                                   local.currentBet + local.stack};
    // A short stack cannot reach the minimum raise: with 30 instead of 200 the highest is 40,
    // below 60, so no raise is offered.
    if (bounds.highest < bounds.lowest)
        return std::nullopt;
    return bounds;
}

// Fits the choice to the bounds at every read, so a choice made earlier cannot leave the present
// range. Without a choice the lowest raise is used.
qint64 TexasHoldemHostTableState::raiseTarget() const
{
    const auto bounds = raiseBounds();
    if (!bounds)
        return _state.currentBet + _state.minRaise;
    return holdemSnapRaiseTarget(_chosenRaiseTarget.value_or(bounds->lowest), *bounds,
                                 _state.bigBlind);
}

void TexasHoldemHostTableState::setRaiseTarget(qint64 value)
{
    const auto bounds = raiseBounds();
    if (!bounds)
        return;
    _chosenRaiseTarget = holdemSnapRaiseTarget(value, *bounds, _state.bigBlind);
    Q_EMIT changed();
}

// The acting player is read from the controller's hand, not from _state. Throws StateError if
// there is no hand or nobody is to act.
TexasHoldemHandState TexasHoldemHostTableState::applySessionAction(const TexasHoldemAction &action)
{
    const auto &hand = _controller.currentHand();
    if (!hand || !hand->currentTurnIndex)
        throw StateError(u"No player is currently acting."_s);
    const QString playerId = hand->seats.at(std::size_t(*hand->currentTurnIndex)).player.id;
    return _controller.applyIntent({playerId, action.type, action.targetBet});
}

// The robots act on the controller, so the hand must be copied back afterwards or the view would
// stop at the local player's move.
void TexasHoldemHostTableState::advanceRobots()
{
    playHoldemRobotTurns(_controller, _inputs.canAutoActForPlayer, _inputs.localPlayerId);
    if (const auto &hand = _controller.currentHand())
        _state = *hand;
}

// Does nothing out of turn or after the hand is complete, so a late click is harmless to the hand.
void TexasHoldemHostTableState::applyLocal(TexasHoldemActionType type,
                                           std::optional<qint64> raiseTo)
{
    if (!isLocalTurn() || _state.street == TexasHoldemStreet::handComplete)
        return;
    if (raiseTo)
        _chosenRaiseTarget = raiseTo;
    const int seat = localSeatIndex();
    const qint64 committedBefore = _state.seats.at(std::size_t(seat)).committedChips;
    const TexasHoldemStreet streetBefore = _state.street;
    TexasHoldemAction action{type, std::nullopt};
    // Has to be read before the action is applied, because the bounds exist only while it is the
    // local player's turn.
    if (type == TexasHoldemActionType::raise)
        action.targetBet = raiseTarget();
    _state = applySessionAction(action);
    // Measured before the robots move, so it holds this action alone. Going from 20 to 60
    // committed chips gives 40; a fold or a check gives 0 and starts no flight.
    const qint64 rise = _state.seats.at(std::size_t(seat)).committedChips - committedBefore;
    advanceRobots();
    _chosenRaiseTarget.reset();
    _chipFlight.reset();
    if (rise > 0) {
        // A fresh id tells two flights apart even when seat and amount are the same.
        _chipFlight = HoldemChipFlight{_nextChipFlightId++, seat, rise};
        _chipFlightTimer.start();
    }
    Q_EMIT changed();
    playSoundForAction(type);
    // Passing true means the turn cue is repeated only if the street has changed since the action.
    playStateVoiceCues(streetBefore, true);
    playResultSoundIfNeeded();
    playAwardSoundIfNeeded();
    Q_EMIT stateChanged();
}

// Returns false only when the controller hands back the hand already shown and the table is
// complete. It sends no signal; that is left to the caller.
bool TexasHoldemHostTableState::startNewHand()
{
    const std::optional<qint64> seed = _inputs.seedSource ? _inputs.seedSource() : std::nullopt;
    const TexasHoldemHandState before = _state;
    // The hand dealt is the one shown, also to a local player out of chips
    // who watches the others play it.
    const TexasHoldemHandState hand = _controller.startHand(seed);
    const bool started = hand != before || !_controller.tableComplete();
    if (started) {
        _state = hand;
        advanceRobots();
    }
    return started;
}

// The street and turn are noted before dealing, because the voice cues compare the new hand with
// them.
void TexasHoldemHostTableState::resetHand()
{
    const TexasHoldemStreet streetBefore = _state.street;
    const bool wasLocalTurn = isLocalTurn();
    const bool started = startNewHand();
    _chipFlight.reset();
    _chipFlightTimer.stop();
    _chosenRaiseTarget.reset();
    // Forgetting the last award also lets the shown hand's award sound again below when no new
    // hand was dealt.
    _lastAwardId.reset();
    Q_EMIT changed();
    if (started) {
        if (_inputs.sounds)
            play(_inputs.sounds->playDeal());
        playStateVoiceCues(streetBefore, wasLocalTurn);
    } else {
        playAwardSoundIfNeeded();
    }
    Q_EMIT stateChanged();
}

// Adopts the controller's present hand without letting robots act. It sends changed but not
// stateChanged, and plays no voice cues.
void TexasHoldemHostTableState::refresh()
{
    const auto &hand = _controller.currentHand();
    if (!hand)
        return;
    _state = *hand;
    _chosenRaiseTarget.reset();
    _chipFlight.reset();
    _chipFlightTimer.stop();
    Q_EMIT changed();
    playAwardSoundIfNeeded();
}

void TexasHoldemHostTableState::considerOpeningCue()
{
    if (_openingCueConsidered)
        return;
    // Set even if no cue is played, so a later call cannot play it in the middle of a hand.
    _openingCueConsidered = true;
    if (isLocalTurn() && _inputs.sounds)
        play(_inputs.sounds->playVoice(u"voice_your_turn"_s, _inputs.localeTag));
}

void TexasHoldemHostTableState::playSoundForAction(TexasHoldemActionType type)
{
    if (!_inputs.sounds)
        return;
    switch (type) {
    case TexasHoldemActionType::call:
    case TexasHoldemActionType::check:
    case TexasHoldemActionType::raise:
        play(_inputs.sounds->playChipPlace());
        break;
    case TexasHoldemActionType::allIn:
        play(_inputs.sounds->playAllIn(_inputs.localeTag));
        break;
    case TexasHoldemActionType::fold:
        break;
    }
}

// Compares only the street before with the street now. If the robots carry the hand from flop to
// river, the river alone is announced.
void TexasHoldemHostTableState::playStateVoiceCues(TexasHoldemStreet previousStreet,
                                                   bool wasLocalTurn)
{
    if (!_inputs.sounds)
        return;
    const bool streetChanged = _state.street != previousStreet;
    if (streetChanged) {
        if (const auto phrase = voicePhraseForStreet(_state.street))
            play(_inputs.sounds->playVoice(*phrase, _inputs.localeTag));
    }
    if (isLocalTurn() && (!wasLocalTurn || streetChanged))
        play(_inputs.sounds->playVoice(u"voice_your_turn"_s, _inputs.localeTag));
}

void TexasHoldemHostTableState::playResultSoundIfNeeded()
{
    if (!_inputs.sounds || _state.street != TexasHoldemStreet::showdown)
        return;
    bool won = false;
    try {
        won = TexasHoldemRules::showdown(_state).winnerIds.contains(_inputs.localPlayerId);
    } catch (const VantrelError &) {
    }
    if (won)
        play(_inputs.sounds->playWin(_state.potTotal() >= bigPotThreshold));
    else
        play(_inputs.sounds->playLoss());
}

// Remembers the award's id so that repeated calls for the same hand collect the coins once. The id
// is stored even when there are no sounds.
void TexasHoldemHostTableState::playAwardSoundIfNeeded()
{
    const auto award = holdemTableAwardForState(_state, std::nullopt);
    if (!award || award->id == _lastAwardId)
        return;
    _lastAwardId = award->id;
    if (_inputs.sounds)
        play(_inputs.sounds->playCoinCollect(award->totalWinnings() >= bigPotThreshold));
}

} // namespace vantrel
