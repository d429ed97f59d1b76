// Which player ids a local Guandan table fills with robots. A build may fix
// the list (VANTREL_GUANDAN_ROBOT_PLAYER_IDS, comma-separated; empty in a
// release); otherwise the free ids of the four, as many as the table asks for.
#pragma once

#include <QStringList>

namespace vantrel {

// The build's list: entries trimmed, empty ones dropped.
QStringList guandanBuildRobotPlayerIds();
QStringList guandanParseRobotPlayerIds(const QString &text);

// The build's list when it has one or robots are off; else "player-1" …
// "player-4" without the local player id, the first `robotCount` of them.
QStringList guandanAutofillPlayerIds(const QStringList &buildList, bool robotsEnabled,
                                     const QString &localPlayerId, int robotCount);

} // namespace vantrel
