// What one seat of a Werewolf game may know at one moment: the public table
// plus its own role, its fellow wolves or its seer check, and every role once
// the game has ended.
#pragma once

#include "domain/werewolf/werewolf_game_state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

struct WerewolfPublicPlayer
{
    QString id;
    QString name;
    bool alive = true;
    bool isBot = true;
    // Only where the viewer may see it.
    std::optional<WerewolfRole> role;

    Json toJson() const;
    static WerewolfPublicPlayer fromJson(const Json &json);

    bool operator==(const WerewolfPublicPlayer &) const = default;
};

struct WerewolfSeerResultSnapshot
{
    // The round of the night of the check.
    int roundNumber = 1;
    QString targetPlayerId;
    bool sawWerewolf = false;

    Json toJson() const;
    static WerewolfSeerResultSnapshot fromJson(const Json &json);

    bool operator==(const WerewolfSeerResultSnapshot &) const = default;
};

struct WerewolfTableSnapshot
{
    WerewolfGameVariant variant = WerewolfGameVariant::werewolf;
    WerewolfPhase phase = WerewolfPhase::night;
    int roundNumber = 1;
    QList<WerewolfPublicPlayer> players;
    int alivePlayerCount = 0;
    // Only once resolved.
    std::optional<int> aliveWerewolfCount;
    std::optional<int> aliveVillageCount;
    std::optional<QString> viewerPlayerId;
    std::optional<WerewolfRole> viewerRole;
    // Every werewolf seat, for a werewolf viewer only.
    QStringList knownWerewolfPlayerIds;
    QStringList discussionSpeakerIds;
    int discussionSpeakerIndex = 0;
    std::optional<QString> lastNightEliminatedPlayerId;
    std::optional<WerewolfVoteResult> lastVoteResult;
    // The viewer's last check, for a seer viewer only.
    std::optional<WerewolfSeerResultSnapshot> seerResult;
    std::optional<WerewolfWinCondition> winner;

    bool discussionComplete() const;
    std::optional<QString> currentDiscussionSpeakerId() const;

    // The privacy projection: nothing of the night's pending choices, the
    // votes being cast or the roles of others reaches the viewer.
    static WerewolfTableSnapshot fromState(const WerewolfGameState &state,
                                           const std::optional<QString> &viewerPlayerId);
    Json toJson() const;
    // Strict reader; it also refuses counts, positions and seat ids that no
    // game of 5 to 10 seats can have.
    static WerewolfTableSnapshot fromJson(const Json &json);

    bool operator==(const WerewolfTableSnapshot &) const = default;
};

} // namespace vantrel
