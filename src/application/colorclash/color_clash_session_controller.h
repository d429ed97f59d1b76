// The engine of one Color Clash table: deals rounds, accepts or refuses the
// seats' intents, applies card effects and penalties, lets robots take their
// turns, scores rounds and ends the match. It never raises for a rule
// violation: it refuses the intent, records a notice and reports false.
// Every operation publishes one new immutable state and emits changed() once.
#pragma once

#include "domain/colorclash/color_clash_action_intent.h"
#include "domain/colorclash/color_clash_session_state.h"
#include "domain/colorclash/color_clash_turns.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>

namespace vantrel {

class ColorClashSessionController : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 baseSeed = 20260618;
    static constexpr qint64 roundSeedStep = 9973;
    static constexpr int robotTurnLimit = 80;

    // Turns the documented seed of a deal or a discard recycle into the seed
    // used. Hidden hands must not be computable by another device, so a table
    // that others join deals from the secure source; the documented seeds
    // stay available for tests and replays.
    using SeedSource = ColorClashTurns::Seeds;
    static SeedSource documentedSeeds();
    static SeedSource secureSeeds();

    // Deals a first game with the default settings at once.
    explicit ColorClashSessionController(const QString &roomId, SeedSource seeds = secureSeeds(),
                                         QObject *parent = nullptr);

    const ColorClashSessionState &state() const { return _state; }
    QStringList availablePlayerIds() const;
    int seatCapacity() const { return int(_state.players.size()); }

    // A new game: the given settings (validated first; ArgumentError), totals
    // back to none, dealt with the base seed. The round counter goes on.
    void startDemoGame(const ColorClashRoomSettings &settings);
    // A new match with the current settings: round 1, totals back to none.
    void startNewMatch();
    // The next round of the match; false once the match has a winner.
    bool startNextRound();

    // Applies one intent, lets the robots play when it was accepted, notifies.
    bool applyIntent(const ColorClashActionIntent &intent);
    // The local seat's actions, with action ids "local-<turnSequence + 1>".
    bool playCard(int cardId, std::optional<ColorClashColor> declaredColor = std::nullopt);
    bool drawCard();
    bool passTurn();

    // Seats whose turns belong to other devices. Neither notifies nor moves.
    void setRemoteControlledPlayerIds(const QSet<QString> &playerIds);
    const QSet<QString> &remoteControlledPlayerIds() const { return _remoteControlled; }
    // People's seats the robots play while their devices are away: the log
    // says the robot moved for them. Neither notifies nor moves.
    void setStandInPlayerIds(const QSet<QString> &playerIds);
    // The robot plays the one turn a person let stand on their seat; the seat
    // stays theirs, so the next turn that comes to it is theirs again. The
    // robots after it move as after any move. Notifies; false when that seat
    // is not on turn.
    bool playStoodTurn(const QString &playerId);
    // Lets a robot on turn move when nothing else would start it: a seat whose
    // device left while on turn, or a robot still on turn after the limit of
    // one run. Notifies and answers true when anything moved.
    bool resumeRobots();

Q_SIGNALS:
    void changed();

private:
    void startRound(const QList<std::pair<QString, int>> &previousTotals, qint64 seed,
                    std::optional<ColorClashRoomSettings> settings);
    void publish(ColorClashSessionState next);
    // Robots move on the working state, then it is published.
    void runRobotsAndPublish(ColorClashSessionState next);
    void scheduleRobotResumeIfStuck();

    ColorClashSessionState _state;
    QString _roomId;
    int _roundCounter = 0;
    QSet<QString> _remoteControlled;
    QSet<QString> _standIns;
    SeedSource _seeds;
    bool _resumeScheduled = false;
};

} // namespace vantrel
