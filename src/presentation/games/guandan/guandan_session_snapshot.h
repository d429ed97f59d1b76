// Turns the session state of a Guandan table into the view model the table
// draws. Every label and flag the table shows is decided here; the mapping
// reads the state and a few fields of the session screen, nothing else.
#pragma once

#include "application/guandan/guandan_session_state.h"
#include "presentation/games/guandan/guandan_game_snapshot.h"

#include <QHash>
#include <QSet>

namespace vantrel {

// What the mapping reads of the session screen besides the state.
struct GuandanSnapshotInputs
{
    GuandanGameSurface surface = GuandanGameSurface::lobby;
    QStringList selectedCardIds;
    QSet<QString> delegatedPlayerIds;
    QSet<QString> robotPlayerIds;
    // Players whose device left or stopped answering: the host's robot plays
    // them, and every device shows them handed to the robot.
    QSet<QString> awayPlayerIds;
    QHash<QString, GuandanLobbyRoom> nearbyRoomsById;
    QHash<QString, QString> hostDeviceIdsByRoomId;
    // The current device, when there is an identity.
    QString localDeviceId;
    QString localDeviceName;
    std::optional<QString> localAvatarPath;
    std::optional<int> replayRoundNumber;
    std::optional<int> replayStepIndex;
    bool replayAutoPlaying = false;
    bool historySheetOpen = false;
};

GuandanGameSnapshot guandanSnapshotFromState(const GuandanSessionState &state,
                                             const GuandanSnapshotInputs &inputs);

// The pieces the session screen and the round history share.
QString guandanPhaseLabel(GuandanGamePhase phase);
QString guandanPlayPatternLabel(const std::optional<QString> &pattern);
QString guandanPlaceLabel(int place);
QString guandanCardLabel(const GuandanCard &card);
// "打 " and the rank's label.
QString guandanRankText(GuandanRank rank);
// The one name under which the table shows a participant: its trimmed name,
// unless that is empty, its id or a seat word; then "玩家1" … "玩家4" for the
// four player ids, else the name as stored.
QString guandanDisplayName(const GuandanParticipant &participant);
// "玩家1" … "玩家4" for "player-1" … "player-4".
std::optional<QString> guandanDefaultPlayerName(const QString &playerId);
// The table's title; the controller's default shows as "附近掼蛋".
QString guandanRoomTitleForState(const GuandanSessionState &state);
std::optional<QString> guandanLocalTeamId(const GuandanSessionState &state);
QList<GuandanTeamLevelHud> guandanTeamLevelHuds(const GuandanCounts &scores,
                                                const std::optional<QString> &localTeamId);
QString guandanHistoryEntryTitle(const GuandanRoundHistoryEntry &entry,
                                 const GuandanSessionState &state);
QString guandanHistoryEntrySubtitle(const GuandanRoundHistoryEntry &entry);
// A seat choice is open to the local player / the table still needs teams.
bool guandanNeedsSeatChoice(const GuandanSessionState &state);
bool guandanNeedsTeamChoice(const GuandanSessionState &state);

} // namespace vantrel
