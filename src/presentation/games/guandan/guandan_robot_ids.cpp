/*
 * Parses the build's comma-separated robot ids and picks the ids that robots take at a local
 * table, preferring the build's list over the generated one.
 */
#include "presentation/games/guandan/guandan_robot_ids.h"

#ifndef VANTREL_GUANDAN_ROBOT_PLAYER_IDS
#define VANTREL_GUANDAN_ROBOT_PLAYER_IDS ""
#endif

using namespace Qt::StringLiterals;

namespace vantrel {

QStringList guandanParseRobotPlayerIds(const QString &text)
{
    QStringList ids;
    // For example "a, ,b" gives "a" and "b".
    for (const QString &entry : text.split(u',')) {
        if (const QString id = entry.trimmed(); !id.isEmpty())
            ids.append(id);
    }
    return ids;
}

QStringList guandanBuildRobotPlayerIds()
{
    // Parsed on the first call only; later calls return the same list.
    static const QStringList ids =
        guandanParseRobotPlayerIds(QString::fromUtf8(VANTREL_GUANDAN_ROBOT_PLAYER_IDS));
    return ids;
}

QStringList guandanAutofillPlayerIds(const QStringList &buildList, bool robotsEnabled,
                                     const QString &localPlayerId, int robotCount)
{
    // A build list is returned whole: neither robotCount nor the local player id trims it.
    if (!buildList.isEmpty() || !robotsEnabled)
        return buildList;
    QStringList ids;
    for (const QString &id : {u"player-1"_s, u"player-2"_s, u"player-3"_s, u"player-4"_s}) {
        if (id != localPlayerId)
            ids.append(id);
    }
    // Local "player-2" with a count of 2 gives "player-1" and "player-3". A negative count must
    // become 0, because mid() takes a negative length as "up to the end".
    return ids.mid(0, std::max(0, robotCount));
}

} // namespace vantrel
