// The moves of a Color Clash round as pure steps on a state: intents, card
// effects and penalties, drawing with discard recycling, and the robots'
// turns. The engine runs them on a working copy and publishes the result.
#pragma once

#include "domain/colorclash/color_clash_action_intent.h"
#include "domain/colorclash/color_clash_session_state.h"

#include <QSet>
#include <functional>

namespace vantrel {

class ColorClashTurns
{
public:
    // The seed used for a documented seed (the recycle shuffle's is 1).
    using Seeds = std::function<qint64(qint64 documentedSeed)>;
    static constexpr qint64 recycleSeed = 1;

    // Applies one intent in place. A refused intent changes only the notice,
    // its actor and (for a card that does not fit) the last card.
    static bool applyIntent(ColorClashSessionState &state, const ColorClashActionIntent &intent,
                            const Seeds &seeds);
    // Robots move until a person's or another device's seat is on turn, the
    // round ends or `limit` turns were taken; answers the turns taken. The
    // moves on `standIns` seats (people's seats the robot plays while their
    // devices are away) are logged as the robot's for them.
    static int runRobots(ColorClashSessionState &state, const QSet<QString> &remoteControlled,
                         int limit, const Seeds &seeds, const QSet<QString> &standIns = {});
    static bool robotMayMove(const ColorClashSessionState &state,
                             const QSet<QString> &remoteControlled);
    // The seat on turn moves as a robot would: its first playable card
    // (coloured before wild, lowest id first), else a draw. `forPerson`
    // logs it as the robot's move for the seat's person.
    static void playRobotTurn(ColorClashSessionState &state, const Seeds &seeds, bool forPerson);

    // The card leaves the hand for the discard pile; its effect applies, or
    // the round is won when the hand is empty.
    static void playCard(ColorClashSessionState &state, const ColorClashCard &card,
                         ColorClashColor activeColor, ColorClashNotice notice,
                         const QString &playerId, const Seeds &seeds);
    // One card at a time; recycles the discard pile (all but its top) when
    // the draw pile is empty; stops when both are dry.
    static void drawCards(ColorClashSessionState &state, const QString &playerId, int count,
                          const Seeds &seeds);

private:
    static void applyCardEffect(ColorClashSessionState &state, const ColorClashCard &card,
                                ColorClashLastActionSnapshot entry, const Seeds &seeds);
    static void advanceTurn(ColorClashSessionState &state, int steps);
};

} // namespace vantrel
