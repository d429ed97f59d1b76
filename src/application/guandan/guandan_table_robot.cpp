/*
 * Plays turns and settles tributes for the players this object acts for, through the session
 * controller. play() looks at the current state and either runs a step at once or, when a robot is
 * due, waits first; a step that acted leads back to play() until nothing is left to do. The
 * _running flag is up during both the wait and the action, so changes reported meanwhile start no
 * second step. _actionKeys remembers what was already done at a given log sequence, so the same
 * action is not repeated there.
 */
#include "application/guandan/guandan_table_robot.h"

#include "application/guandan/guandan_session_controller.h"
#include "platform/logging.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace vantrel {

// A null clock or an empty delay function selects the default, so a caller can supply its own time
// and waits.
GuandanTableRobot::GuandanTableRobot(std::shared_ptr<Clock> clock, Delay delay)
    : _clock(clock ? std::move(clock) : Clock::system()),
      _delay(delay ? std::move(delay) : Delay(randomDelay))
{
}

GuandanTableRobot::~GuandanTableRobot() = default;

std::chrono::milliseconds GuandanTableRobot::randomDelay()
{
    // One generator for the whole program, seeded by the system.
    static QRandomGenerator generator = QRandomGenerator::securelySeeded();
    // The bound is exclusive: bounded(2001) gives 0 to 2000, so the wait lasts 1000 to 3000 ms,
    // both ends included.
    return std::chrono::milliseconds(1000 + generator.bounded(2001));
}

void GuandanTableRobot::setController(GuandanSessionController *controller)
{
    // Setting the same controller again must not cut short a wait under way. A different one ends
    // the wait first, because the wait's key was taken from the old table.
    if (controller == _controller)
        return;
    stop();
    _controller = controller;
}

void GuandanTableRobot::stop()
{
    // Dropping the timer alone would leave the flag up and block every later play(). The recorded
    // action keys stay.
    _delayTimer.reset();
    _running = false;
}

bool GuandanTableRobot::mustWaitForRobot(const GuandanSessionState &state) const
{
    if (_robots.isEmpty())
        return false;
    if (state.phase == GuandanGamePhase::playing)
        return state.currentTurnPlayerId && _robots.contains(*state.currentTurnPlayerId);
    for (const auto &player : state.playersBySeat()) {
        if (_robots.contains(player.id) &&
            (state.pendingTributeTargetsByPlayerId.contains(player.id) ||
             state.pendingReturnTargetsByPlayerId.contains(player.id)))
            return true;
    }
    return false;
}

// Sums up the situation a wait was started for, so that its end can tell whether the table has
// moved on. Room r1 with p2 to play on a lead by p1, one pass made and 12 cards in hand gives
// "r1|playing|p2|p1|1|12". Changes to other fields leave the key alike and do not upset the wait.
std::optional<QString> GuandanTableRobot::delayKey(const GuandanSessionState &state) const
{
    const QString room = state.roomId.value_or(QString());
    if (state.phase == GuandanGamePhase::playing && state.currentTurnPlayerId) {
        return QStringList{room,
                           u"playing"_s,
                           *state.currentTurnPlayerId,
                           state.activeTrickLead ? state.activeTrickLead->playerId : QString(),
                           QString::number(state.consecutivePassCount),
                           QString::number(state.handCountFor(*state.currentTurnPlayerId))}
            .join(u'|');
    }
    if (state.phase == GuandanGamePhase::tribute) {
        const auto pairs = [](const GuandanTextMap &map) {
            QStringList list;
            for (const auto &[from, to] : map)
                list.append(from + u'>' + to);
            // Sorted so that equal maps give equal text whatever order they are walked in.
            list.sort();
            return list.join(u',');
        };
        return QStringList{room, u"tribute"_s, pairs(state.pendingTributeTargetsByPlayerId),
                           pairs(state.pendingReturnTargetsByPlayerId)}
            .join(u'|');
    }
    return std::nullopt;
}

void GuandanTableRobot::play()
{
    // Safe to call after any change: it returns without effect while a wait or an action is under
    // way.
    if (!_controller || (_robots.isEmpty() && _standIns.isEmpty()) || _running)
        return;
    const auto &state = _controller->state();
    if (state.role == GuandanParticipantRole::tableDisplay)
        return;
    if (state.phase != GuandanGamePhase::playing && state.phase != GuandanGamePhase::tribute)
        return;
    const auto key = delayKey(state);
    const GuandanGamePhase phase = state.phase;
    _running = true;
    if (!mustWaitForRobot(state)) {
        runStep(phase);
        return;
    }
    // The wait runs with the flag up: a change during it starts no other.
    _delayTimer = _clock->startTimer(_delay(), false, [this, key, phase] {
        // Dropped first, because play() below may store a new timer in the same member.
        _delayTimer.reset();
        if (!_controller) {
            _running = false;
            return;
        }
        if (delayKey(_controller->state()) != key) {
            // The table moved on during the wait: the robot's turn is gone,
            // and the turn it moved to (changes during the wait found the
            // flag up) is looked at now.
            _running = false;
            play();
            return;
        }
        // The key contains the phase, so an equal key means the phase captured before the wait
        // still holds.
        runStep(phase);
    });
}

// Plays the turn of the given player without a wait and without asking playsFor, so it also serves
// players who are not automated. A pending wait gives way to it, while an action in progress does
// not. The result tells only whether this turn was taken, not what play() does afterwards.
bool GuandanTableRobot::playTurnNow(const QString &playerId)
{
    if (!_controller || (_running && !isWaiting()))
        return false;
    const auto &state = _controller->state();
    if (state.role == GuandanParticipantRole::tableDisplay ||
        state.phase != GuandanGamePhase::playing || state.currentTurnPlayerId != playerId)
        return false;
    // A wait under way was for a turn gone by; play() looks again after.
    stop();
    const bool acted = act([&](const auto &now) { return playTurnOf(now, playerId); });
    play();
    return acted;
}

void GuandanTableRobot::runStep(GuandanGamePhase phase)
{
    const bool acted = act([&](const auto &state) {
        return phase == GuandanGamePhase::tribute ? payTribute(state) : playTurn(state);
    });
    // Looks again only after a step that acted; repeating one that found nothing to do would
    // recurse without end.
    if (acted)
        play();
}

bool GuandanTableRobot::act(const std::function<bool(const GuandanSessionState &)> &step)
{
    // The flag is up while the controller takes the action: the changes it
    // makes start no other.
    _running = true;
    bool acted = false;
    try {
        // The step works on a copy, so its view stays the same while the controller changes its
        // own state during the action.
        acted = step(GuandanSessionState(_controller->state()));
    } catch (...) {
        // Lowered before rethrowing, or the flag would stay up and play() would keep returning
        // early.
        _running = false;
        throw;
    }
    _running = false;
    return acted;
}

// The log sequence makes the key new as soon as another event is accepted. For p2 at sequence 41
// the key joins p2, the phase's wire name, 41 and the action with colons.
QString GuandanTableRobot::actionKey(const GuandanSessionState &state, const QString &playerId,
                                     const QString &action) const
{
    return QStringList{playerId, toWire(state.phase), QString::number(state.lastSequence), action}
        .join(u':');
}

bool GuandanTableRobot::playTurn(const GuandanSessionState &state)
{
    return state.currentTurnPlayerId && playsFor(*state.currentTurnPlayerId) &&
           playTurnOf(state, *state.currentTurnPlayerId);
}

// Tries to play the recommended cards and passes when there are none or the controller throws.
// Returns false when nothing was done, including when the player's hand is unknown or empty.
bool GuandanTableRobot::playTurnOf(const GuandanSessionState &state, const QString &player)
{
    if (!state.localPlayerId)
        return false;
    const QString playKey = actionKey(state, player, u"play"_s);
    const QString passKey = actionKey(state, player, u"pass"_s);
    if ((_actionKeys.contains(playKey) && _actionKeys.contains(passKey)) ||
        state.handsByPlayerId.valueOr(player, {}).isEmpty())
        return false;
    const bool isLocal = player == state.localPlayerId;
    if (!_actionKeys.contains(playKey)) {
        try {
            const auto cards = _controller->recommendedPlayCardsForPlayer(player);
            if (cards && !cards->isEmpty()) {
                if (isLocal)
                    _controller->playLocalCards(*cards);
                else
                    _controller->playCardsForPlayer(*cards, player);
                // Recorded only after the controller call has returned, so a play that threw is
                // not marked as done.
                _actionKeys.insert(playKey);
                qCInfo(lcVantrel) << "Guandan auto-played" << cards->size() << "cards for"
                                  << player;
                return true;
            }
        } catch (const std::exception &) {
            // Falls through to passing.
        }
    }
    // Passing needs a lead made by someone else; a player who opens the trick, or whose own play
    // still holds it, cannot pass.
    if (!state.activeTrickLead || state.activeTrickLead->playerId == player ||
        _actionKeys.contains(passKey))
        return false;
    try {
        if (isLocal)
            _controller->passLocalTurn();
        else
            _controller->passTurnForPlayer(player);
    } catch (const std::exception &) {
        // No key is recorded, so a later play() may try this pass again.
        return false;
    }
    _actionKeys.insert(passKey);
    qCInfo(lcVantrel) << "Guandan auto-passed for" << player;
    return true;
}

// Makes at most one payment per call, going by seat; runStep then calls play() to look for the
// next. An open return is tried before an open tribute of the same player.
bool GuandanTableRobot::payTribute(const GuandanSessionState &state)
{
    if (!state.localPlayerId)
        return false;
    for (const auto &player : state.playersBySeat()) {
        const QString id = player.id;
        if (!playsFor(id))
            continue;
        const bool isLocal = id == *state.localPlayerId;
        const auto hand = state.handsByPlayerId.valueOr(id, {});
        if (const auto receiver = state.pendingReturnTargetsByPlayerId.value(id)) {
            const QString key = actionKey(state, id, u"return"_s);
            if (!_actionKeys.contains(key) && !hand.isEmpty()) {
                if (const auto card = _controller->preferredReturnCard(hand)) {
                    try {
                        if (isLocal)
                            _controller->returnLocalCard(*card);
                        else
                            _controller->returnCardForPlayer(*card, id, *receiver);
                        _actionKeys.insert(key);
                        qCInfo(lcVantrel) << "Guandan auto-returned for" << id;
                        return true;
                    } catch (const std::exception &) {
                        // Tries the open tribute next.
                    }
                } else {
                    // Without a card to return, this player is skipped altogether, the open
                    // tribute included.
                    continue;
                }
            }
        }
        if (const auto receiver = state.pendingTributeTargetsByPlayerId.value(id)) {
            const QString key = actionKey(state, id, u"tribute"_s);
            if (_actionKeys.contains(key) || hand.isEmpty())
                continue;
            const auto card = _controller->highestTributeCard(hand);
            if (!card)
                continue;
            try {
                if (isLocal)
                    _controller->tributeLocalCard(*card);
                else
                    _controller->tributeCardForPlayer(*card, id, *receiver);
                _actionKeys.insert(key);
                qCInfo(lcVantrel) << "Guandan auto-tribute for" << id;
                return true;
            } catch (const std::exception &) {
                // A refused payment does not hold up the players after this one, and its key stays
                // free for another attempt.
                continue;
            }
        }
    }
    return false;
}

} // namespace vantrel
