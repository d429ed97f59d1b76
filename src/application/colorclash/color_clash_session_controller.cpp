/*
 * Runs one table by building a complete next state and swapping it in through publish, which is
 * also where changed() is emitted. Starting a game, match or round goes through startRound, which
 * deals and carries the totals over. An intent is tried on a copy of the state, and if accepted
 * the robots move on that same copy before it is published. When a robot run reaches its turn
 * limit, a zero-delay timer continues it from the event loop. The seed source is shared by deals,
 * intents and robot turns.
 */
#include "application/colorclash/color_clash_session_controller.h"

#include "domain/colorclash/color_clash_rules.h"
#include "domain/colorclash/color_clash_turns.h"
#include "platform/secure_random.h"

#include <QByteArray>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace vantrel {

namespace {

const QStringList robotNames{QStringLiteral("Nova"), QStringLiteral("Kai"), QStringLiteral("Mina"),
                             QStringLiteral("Sol"), QStringLiteral("Rin")};

} // namespace

// Returns the documented seed unchanged, so the same seed and settings are handed to the deal each
// time.
ColorClashSessionController::SeedSource ColorClashSessionController::documentedSeeds()
{
    return [](qint64 documented) { return documented; };
}

ColorClashSessionController::SeedSource ColorClashSessionController::secureSeeds()
{
    // The documented seed is ignored: eight random bytes are copied over the whole integer, so
    // negative seeds can occur too.
    return [](qint64) {
        const QByteArray bytes = secureRandomBytes(sizeof(qint64));
        qint64 seed = 0;
        std::memcpy(&seed, bytes.constData(), sizeof seed);
        return seed;
    };
}

// An empty seed source falls back to the secure one. The first game is dealt here, so the state
// already has seats before a caller can reach it.
ColorClashSessionController::ColorClashSessionController(const QString &roomId, SeedSource seeds,
                                                         QObject *parent)
    : QObject(parent), _roomId(roomId), _seeds(seeds ? std::move(seeds) : secureSeeds())
{
    startDemoGame(ColorClashRoomSettings());
}

QStringList ColorClashSessionController::availablePlayerIds() const
{
    QStringList ids;
    for (const ColorClashPlayer &player : _state.players)
        ids.append(player.id);
    return ids;
}

void ColorClashSessionController::startDemoGame(const ColorClashRoomSettings &settings)
{
    startRound({}, _seeds(baseSeed), settings);
}

void ColorClashSessionController::startNewMatch()
{
    // Must come before startRound, which raises the counter, so the new match's first round is
    // numbered 1.
    _roundCounter = 0;
    startRound({}, _seeds(baseSeed), std::nullopt);
}

bool ColorClashSessionController::startNextRound()
{
    if (_state.matchWinnerPlayerId)
        return false;
    // The counter still holds the round just played: after round 1 the seed passed in is 20260618
    // + 9973 = 20270591, and startRound then makes the counter 2.
    startRound(_state.scoresByPlayerId, _seeds(baseSeed + roundSeedStep * _roundCounter),
               std::nullopt);
    return true;
}

void ColorClashSessionController::startRound(const QList<std::pair<QString, int>> &previousTotals,
                                             qint64 seed,
                                             std::optional<ColorClashRoomSettings> settings)
{
    // Given settings win; otherwise the table keeps its current ones. The defaults serve only
    // while no seats have been dealt.
    const ColorClashRoomSettings chosen =
        settings ? *settings
                 : (_state.players.isEmpty() ? ColorClashRoomSettings() : _state.settings);
    // Validation throws before the counter or the state is touched here, so refused settings leave
    // the running game in place.
    chosen.validate();

    QList<ColorClashPlayer> seats{{QStringLiteral("player-1"), QStringLiteral("You"), false}};
    // Seat numbers follow the local player-1: with three bots, i = 0 to 2 gives player-2 to
    // player-4, named Nova, Kai and Mina. A sixth bot would be Nova again, so ids, not names, tell
    // seats apart.
    for (int i = 0; i < chosen.botCount; ++i) {
        seats.append({QStringLiteral("player-") + QString::number(i + 2),
                      robotNames[i % robotNames.size()], true});
    }
    ColorClashDeal deal = ColorClashRules::deal(seats, chosen.cardsPerPlayer, seed);
    ++_roundCounter;

    ColorClashSessionState next;
    next.players = seats;
    next.localPlayerId = seats.first().id;
    next.roomId = _roomId;
    next.roundNumber = _roundCounter;
    next.turnSequence = 0;
    next.hands = std::move(deal.hands);
    next.drawPile = std::move(deal.drawPile);
    next.discardPile = std::move(deal.discardPile);
    next.activeColor = deal.startingColor;
    next.settings = chosen;
    for (const ColorClashPlayer &seat : seats) {
        int total = 0;
        // Totals are matched by seat id, not position; a seat without an earlier total starts at
        // 0.
        for (const auto &[id, score] : previousTotals) {
            if (id == seat.id)
                total = score;
        }
        next.scoresByPlayerId.append({seat.id, total});
    }
    // The local seat always opens a round, so no robot moves here.
    publish(std::move(next));
}

void ColorClashSessionController::publish(ColorClashSessionState next)
{
    _state = std::move(next);
    Q_EMIT changed();
}

// A refused intent is published as well, because the working copy can carry the notice of the
// refusal; the robots then don't move.
bool ColorClashSessionController::applyIntent(const ColorClashActionIntent &intent)
{
    ColorClashSessionState next = _state;
    const bool accepted = ColorClashTurns::applyIntent(next, intent, _seeds);
    if (accepted)
        runRobotsAndPublish(std::move(next));
    else
        publish(std::move(next));
    return accepted;
}

void ColorClashSessionController::runRobotsAndPublish(ColorClashSessionState next)
{
    const int turns =
        ColorClashTurns::runRobots(next, _remoteControlled, robotTurnLimit, _seeds, _standIns);
    publish(std::move(next));
    // Reaching the limit may mean a robot is still on turn, so a continuation is considered only
    // then, and after publishing, because the check reads _state.
    if (turns >= robotTurnLimit)
        scheduleRobotResumeIfStuck();
}

bool ColorClashSessionController::playCard(int cardId, std::optional<ColorClashColor> declaredColor)
{
    // The id is derived from the published turn sequence: at sequence 4 the action is "local-5".
    return applyIntent(ColorClashActionIntent::play(QStringLiteral("player-1"),
                                                    QStringLiteral("local-") +
                                                        QString::number(_state.turnSequence + 1),
                                                    cardId, declaredColor));
}

bool ColorClashSessionController::drawCard()
{
    return applyIntent(ColorClashActionIntent::draw(QStringLiteral("player-1"),
                                                    QStringLiteral("local-") +
                                                        QString::number(_state.turnSequence + 1)));
}

bool ColorClashSessionController::passTurn()
{
    return applyIntent(ColorClashActionIntent::pass(QStringLiteral("player-1"),
                                                    QStringLiteral("local-") +
                                                        QString::number(_state.turnSequence + 1)));
}

void ColorClashSessionController::setRemoteControlledPlayerIds(const QSet<QString> &playerIds)
{
    _remoteControlled = playerIds;
}

void ColorClashSessionController::setStandInPlayerIds(const QSet<QString> &playerIds)
{
    _standIns = playerIds;
}

bool ColorClashSessionController::playStoodTurn(const QString &playerId)
{
    // Refused unless the round is being played and this very seat is on turn; the local seat is
    // never played this way.
    const ColorClashPlayer *current = _state.currentPlayer();
    if (_state.phase != ColorClashPhase::playing || !current || current->id != playerId ||
        playerId == _state.localPlayerId)
        return false;
    ColorClashSessionState next = _state;
    ColorClashTurns::playRobotTurn(next, _seeds, true);
    runRobotsAndPublish(std::move(next));
    return true;
}

bool ColorClashSessionController::resumeRobots()
{
    if (!ColorClashTurns::robotMayMove(_state, _remoteControlled))
        return false;
    // The state is passed by value, so the robots work on a copy and _state changes only in
    // publish.
    runRobotsAndPublish(_state);
    return true;
}

void ColorClashSessionController::scheduleRobotResumeIfStuck()
{
    // A long robot run yields to the event loop before it goes on, so one
    // intent never blocks it for long and no robot is left on turn for good.
    if (_resumeScheduled || !ColorClashTurns::robotMayMove(_state, _remoteControlled))
        return;
    // Keeps at most one continuation queued, however many runs reach the limit before it fires.
    _resumeScheduled = true;
    // With this as the timer's context, the call is dropped if the controller is destroyed first.
    // The flag is cleared before resuming so that another full run can queue the next
    // continuation; resumeRobots checks the turn again, since the state may have changed
    // meanwhile.
    QTimer::singleShot(0, this, [this] {
        _resumeScheduled = false;
        resumeRobots();
    });
}

} // namespace vantrel
