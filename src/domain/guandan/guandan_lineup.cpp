/*
 * Checks a table by counting its distinct seats and the members of each team id.
 */
#include "domain/guandan/guandan_lineup.h"

#include <QHash>
#include <QSet>

namespace vantrel {

bool guandanLineupIsComplete(const QList<GuandanParticipant> &players)
{
    if (players.size() != 4)
        return false;
    QSet<int> seats;
    QHash<QString, int> teams;
    for (const auto &player : players) {
        if (!player.seat || !player.teamId)
            return false;
        seats.insert(int(*player.seat));
        ++teams[*player.teamId];
    }
    if (seats.size() != 4 || teams.size() != 2)
        return false;
    // Two team ids alone are not enough: a split of three and one also has two.
    for (const int members : std::as_const(teams)) {
        if (members != 2)
            return false;
    }
    return true;
}

} // namespace vantrel
