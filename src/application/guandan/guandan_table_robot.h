// Plays the turns of the players one device plays for at a Guandan table:
// robots after a wait (a short random one unless the owner gives its own),
// which is also how the host plays the seat of a device that went away, and
// the local player's delegated turns (stand-ins) at once. The cards are the
// controller's choice; this decides whose turn is played, when, and only
// once: each action is keyed by its player, phase, the table's last sequence
// and the action, and a wait is dropped when the table moved on during it.
// Runs on the clock, with or without a screen; the owner calls play() after
// every change of the table.
#pragma once

#include "application/guandan/guandan_session_state.h"
#include "platform/clock.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>

namespace vantrel {

class GuandanSessionController;

class GuandanTableRobot
{
public:
    using Delay = std::function<std::chrono::milliseconds()>;

    // Without a delay, robots wait randomDelay().
    GuandanTableRobot(std::shared_ptr<Clock> clock, Delay delay = {});
    ~GuandanTableRobot();
    GuandanTableRobot(const GuandanTableRobot &) = delete;
    GuandanTableRobot &operator=(const GuandanTableRobot &) = delete;

    // The controller in use; a wait under way for another is dropped.
    void setController(GuandanSessionController *controller);
    // Players played after a wait, and players played at once.
    void setRobots(QSet<QString> playerIds) { _robots = std::move(playerIds); }
    void setStandIns(QSet<QString> playerIds) { _standIns = std::move(playerIds); }
    const QSet<QString> &robots() const { return _robots; }
    const QSet<QString> &standIns() const { return _standIns; }
    bool playsFor(const QString &playerId) const
    {
        return _robots.contains(playerId) || _standIns.contains(playerId);
    }

    // Plays the next turn it plays for, after the wait a robot takes; again
    // after each action. Nothing while a wait runs.
    void play();
    // Plays the player's turn now, whoever plays its seat, and then goes on
    // as play() does; false when it is not that player's turn to play or
    // the turn has no move.
    bool playTurnNow(const QString &playerId);
    // Ends a wait under way without playing.
    void stop();
    // A new table: turns of the one before are forgotten.
    void forgetActions() { _actionKeys.clear(); }
    bool isWaiting() const { return bool(_delayTimer); }

    // 1000 ms plus a whole number of milliseconds up to 2000, at random.
    static std::chrono::milliseconds randomDelay();

private:
    bool mustWaitForRobot(const GuandanSessionState &state) const;
    std::optional<QString> delayKey(const GuandanSessionState &state) const;
    void runStep(GuandanGamePhase phase);
    // Runs one step on a copy of the table's state, the flag up meanwhile.
    bool act(const std::function<bool(const GuandanSessionState &)> &step);
    bool playTurn(const GuandanSessionState &state);
    bool playTurnOf(const GuandanSessionState &state, const QString &player);
    bool payTribute(const GuandanSessionState &state);
    QString actionKey(const GuandanSessionState &state, const QString &playerId,
                      const QString &action) const;

    std::shared_ptr<Clock> _clock;
    Delay _delay;
    QPointer<GuandanSessionController> _controller;
    QSet<QString> _robots;
    QSet<QString> _standIns;
    QSet<QString> _actionKeys;
    std::unique_ptr<ClockTimer> _delayTimer;
    bool _running = false;
};

} // namespace vantrel
