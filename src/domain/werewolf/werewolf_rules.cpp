/*
 * Works out the steps of a game from the player list and the choices handed in, and returns each
 * outcome as a new value. deal builds the seats; resolveNight and tallyVotes name who is to go,
 * but only applyElimination marks that player dead, and winnerFor then judges the list it returns.
 * The caller has to carry that list on, because the inputs stay unchanged. Eliminated players keep
 * their place with alive set to false.
 */
#include "domain/werewolf/werewolf_rules.h"

#include "domain/gamehub/seeded_random.h"
#include "platform/errors.h"

#include <algorithm>
#include <vector>

namespace vantrel {

namespace {

// The reference points into `players` and holds as long as that list does. An unknown id and an
// eliminated player give the same error.
const WerewolfPlayer &alivePlayerById(const WerewolfPlayers &players, const QString &id)
{
    for (const WerewolfPlayer &player : players) {
        if (player.id == id && player.alive)
            return player;
    }
    throw ArgumentError(QStringLiteral("Unknown or eliminated player."));
}

bool isAlive(const WerewolfPlayers &players, const QString &id)
{
    return std::any_of(players.begin(), players.end(),
                       [&](const WerewolfPlayer &p) { return p.alive && p.id == id; });
}

} // namespace

WerewolfPlayers WerewolfRules::deal(const QStringList &names, const WerewolfRoomSettings &settings,
                                    quint64 seed)
{
    settings.validate();
    // The seat loop below indexes names by seat, so the sizes have to agree.
    if (names.size() != settings.playerCount)
        throw ArgumentError(QStringLiteral("Player names must match the configured count."));
    // Wolves come first, then the special roles, and villagers fill the rest: 6 default seats give
    // 2 wolves, a seer, a doctor and 2 villagers. As validated wolves stay below half, the roles
    // never outnumber the seats; the tightest case is 5 seats with 2 wolves, seer and doctor. The
    // order before the shuffle matters too, since changing it changes what a seed deals.
    std::vector<WerewolfRole> roles(std::size_t(settings.resolvedWerewolfCount()),
                                    WerewolfRole::werewolf);
    if (settings.includeSeer)
        roles.push_back(WerewolfRole::seer);
    if (settings.includeDoctor)
        roles.push_back(WerewolfRole::doctor);
    while (int(roles.size()) < settings.playerCount)
        roles.push_back(WerewolfRole::villager);
    SeededRandom{qint64(seed)}.shuffle(roles);

    WerewolfPlayers players;
    for (int i = 0; i < settings.playerCount; ++i) {
        const QString name = names.at(i).trimmed();
        // Ids count from 1 while the index counts from 0. A blank name in the third seat becomes
        // "Player 3", and the first seat is the one not marked as a bot.
        players.push_back({QStringLiteral("player-%1").arg(i + 1),
                           name.isEmpty() ? QStringLiteral("Player %1").arg(i + 1) : name,
                           roles[std::size_t(i)], true, i != 0});
    }
    return players;
}

WerewolfNightResult WerewolfRules::resolveNight(const WerewolfNightActions &actions,
                                                const WerewolfPlayers &players, int roundNumber)
{
    if (!actions.werewolfTargetId)
        throw ArgumentError(QStringLiteral("Werewolves must choose a target."));
    const WerewolfPlayer &target = alivePlayerById(players, *actions.werewolfTargetId);
    // Called for its check alone: it throws when the protected player is unknown or dead.
    if (actions.doctorProtectedId)
        alivePlayerById(players, *actions.doctorProtectedId);
    const WerewolfPlayer *checked =
        actions.seerTargetId ? &alivePlayerById(players, *actions.seerTargetId) : nullptr;
    WerewolfNightResult result;
    result.roundNumber = roundNumber;
    result.werewolfTargetId = target.id;
    // An absent protection never equals an id, so the target dies. If both chose player-3, nobody
    // is eliminated, yet werewolfTargetId still records player-3.
    if (actions.doctorProtectedId != target.id)
        result.eliminatedPlayerId = target.id;
    result.seerTargetId = actions.seerTargetId;
    if (checked)
        result.seerSawWerewolf = checked->role == WerewolfRole::werewolf;
    return result;
}

WerewolfVoteResult WerewolfRules::tallyVotes(const WerewolfPlayers &players, int roundNumber,
                                             const InsertionOrderedMap<QString> &votesByVoterId)
{
    WerewolfVoteResult result;
    result.roundNumber = roundNumber;
    // Runs before the votes are looked at, so a missing vote is reported ahead of an invalid one.
    for (const WerewolfPlayer &player : players) {
        if (player.alive && !votesByVoterId.contains(player.id))
            throw ArgumentError(QStringLiteral("Every living player must vote."));
    }
    // Starting at 0 gives living players without votes an entry as well.
    for (const WerewolfPlayer &player : players) {
        if (player.alive)
            result.voteCountsByPlayerId.insert(player.id, 0);
    }
    for (const auto &[voter, target] : votesByVoterId) {
        if (!isAlive(players, voter) || !isAlive(players, target))
            throw ArgumentError(QStringLiteral("Votes must come from and target living players."));
        // Counts on insert replacing the number already held under that id.
        result.voteCountsByPlayerId.insert(target,
                                           result.voteCountsByPlayerId.valueOr(target, 0) + 1);
    }
    qint64 top = 0;
    for (const auto &[id, count] : result.voteCountsByPlayerId)
        top = std::max(top, count);
    // Collects whoever reached the top, a sole leader included. Counts of 3, 1 and 1 leave one id,
    // who is eliminated; 2, 2 and 1 leave two, and nobody goes.
    for (const auto &[id, count] : result.voteCountsByPlayerId) {
        if (count == top)
            result.tiedPlayerIds.append(id);
    }
    if (result.tiedPlayerIds.size() == 1)
        result.eliminatedPlayerId = result.tiedPlayerIds.front();
    return result;
}

WerewolfPlayers WerewolfRules::applyElimination(const std::optional<QString> &playerId,
                                                const WerewolfPlayers &players)
{
    // Works on a copy. Without an id, or with one that matches nobody, the list comes back as it
    // was.
    WerewolfPlayers next = players;
    if (!playerId)
        return next;
    for (WerewolfPlayer &player : next) {
        if (player.id == *playerId)
            player.alive = false;
    }
    return next;
}

std::optional<WerewolfWinCondition> WerewolfRules::winnerFor(const WerewolfPlayers &players)
{
    int wolves = 0;
    int village = 0;
    for (const WerewolfPlayer &player : players) {
        if (!player.alive)
            continue;
        if (player.role == WerewolfRole::werewolf)
            ++wolves;
        else
            ++village;
    }
    // Tested first because with nobody alive the next test would hold too (0 >= 0). Seer and
    // doctor count as village, so 2 wolves against 3 others play on, while 2 against 2 end the
    // game.
    if (wolves == 0)
        return WerewolfWinCondition::village;
    if (wolves >= village)
        return WerewolfWinCondition::wolves;
    return std::nullopt;
}

} // namespace vantrel
