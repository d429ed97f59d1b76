// One moment of a Werewolf game and the values it is made of. Immutable: a
// change makes a new state.
#pragma once

#include "domain/werewolf/werewolf_room_settings.h"
#include "platform/insertion_ordered_map.h"
#include "platform/json_fwd.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vantrel {

struct WerewolfTableSnapshot;

struct WerewolfPlayer
{
    // "player-1" ... "player-10".
    QString id;
    QString name;
    WerewolfRole role = WerewolfRole::villager;
    bool alive = true;
    // False for the first seat only; never changes during a game.
    bool isBot = true;

    bool operator==(const WerewolfPlayer &) const = default;
};

using WerewolfPlayers = std::vector<WerewolfPlayer>;

struct WerewolfNightActions
{
    std::optional<QString> werewolfTargetId;
    std::optional<QString> seerTargetId;
    std::optional<QString> doctorProtectedId;
    // The seer or doctor chose a seat or chose to skip.
    bool seerSubmitted = false;
    bool doctorSubmitted = false;

    struct Changes
    {
        std::optional<QString> werewolfTargetId;
        std::optional<QString> seerTargetId;
        std::optional<QString> doctorProtectedId;
        std::optional<bool> seerSubmitted;
        std::optional<bool> doctorSubmitted;
        bool clearSeerTarget = false;
        bool clearDoctorProtected = false;
    };
    // The wolves' target can be replaced but not emptied.
    WerewolfNightActions copyWith(const Changes &changes) const;

    bool operator==(const WerewolfNightActions &) const = default;
};

struct WerewolfNightResult
{
    int roundNumber = 1;
    QString werewolfTargetId;
    // Absent when the doctor protected the attacked seat.
    std::optional<QString> eliminatedPlayerId;
    // Absent when the seer skipped or there was no seer.
    std::optional<QString> seerTargetId;
    // Present exactly when seerTargetId is.
    std::optional<bool> seerSawWerewolf;

    bool operator==(const WerewolfNightResult &) const = default;
};

struct WerewolfVoteResult
{
    int roundNumber = 1;
    // Every seat alive at the vote, in seat order, zero counts included.
    InsertionOrderedMap<qint64> voteCountsByPlayerId;
    // Every seat with the highest count, in seat order.
    QStringList tiedPlayerIds;
    // The leader when it leads alone.
    std::optional<QString> eliminatedPlayerId;

    Json toJson() const;
    static WerewolfVoteResult fromJson(const Json &json);

    bool operator==(const WerewolfVoteResult &) const = default;
};

struct WerewolfGameState
{
    WerewolfPlayers players;
    WerewolfPhase phase = WerewolfPhase::night;
    int roundNumber = 1;
    WerewolfRoomSettings settings;
    WerewolfNightActions nightActions;
    // Voter to target, in the order the votes were first cast.
    InsertionOrderedMap<QString> votesByVoterId;
    QStringList discussionSpeakerIds;
    int discussionSpeakerIndex = 0;
    std::optional<WerewolfNightResult> lastNightResult;
    std::optional<WerewolfVoteResult> lastVoteResult;
    std::optional<WerewolfWinCondition> winner;

    struct Changes
    {
        std::optional<WerewolfPlayers> players;
        std::optional<WerewolfPhase> phase;
        std::optional<int> roundNumber;
        std::optional<WerewolfNightActions> nightActions;
        std::optional<InsertionOrderedMap<QString>> votesByVoterId;
        std::optional<QStringList> discussionSpeakerIds;
        std::optional<int> discussionSpeakerIndex;
        std::optional<WerewolfNightResult> lastNightResult;
        std::optional<WerewolfVoteResult> lastVoteResult;
        std::optional<WerewolfWinCondition> winner;
        bool clearNightActions = false;
        bool clearVotes = false;
        bool clearDiscussion = false;
    };
    // Settings always stay; results and the winner can be replaced, never emptied.
    WerewolfGameState copyWith(const Changes &changes) const;

    WerewolfPlayers alivePlayers() const;
    WerewolfPlayers aliveVillage() const;
    WerewolfPlayers aliveWerewolves() const;
    bool canResolveNight() const;
    bool canAdvanceDiscussion() const;
    bool discussionComplete() const;
    std::optional<QString> currentDiscussionSpeakerId() const;
    bool canResolveVote() const;
    // The seat with that id; callers pass ids of this state's seats.
    const WerewolfPlayer &playerById(const QString &id) const;
    const WerewolfPlayer *findPlayer(const QString &id) const;
    WerewolfTableSnapshot snapshotFor(const std::optional<QString> &viewerPlayerId) const;

    bool operator==(const WerewolfGameState &) const = default;
};

} // namespace vantrel
