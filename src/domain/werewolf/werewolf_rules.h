// The static rules of Werewolf: deal, night, vote, elimination and the win
// test. Pure: nothing is kept between calls.
#pragma once

#include "domain/werewolf/werewolf_game_state.h"

#include <QStringList>
#include <optional>

namespace vantrel {

class WerewolfRules
{
public:
    // The demonstration seed: a game dealt with it and played through the
    // autofills runs the same way every time.
    static constexpr quint64 demoSeed = 20260618;

    // Validates the settings, then deals the roles shuffled by a generator
    // seeded with `seed` (the same seed always gives the same seats).
    static WerewolfPlayers deal(const QStringList &names, const WerewolfRoomSettings &settings,
                                quint64 seed);
    static WerewolfNightResult resolveNight(const WerewolfNightActions &actions,
                                            const WerewolfPlayers &players, int roundNumber);
    static WerewolfVoteResult tallyVotes(const WerewolfPlayers &players, int roundNumber,
                                         const InsertionOrderedMap<QString> &votesByVoterId);
    static WerewolfPlayers applyElimination(const std::optional<QString> &playerId,
                                            const WerewolfPlayers &players);
    static std::optional<WerewolfWinCondition> winnerFor(const WerewolfPlayers &players);
};

} // namespace vantrel
