/*
 * Checks the werewolf game rules and the table view derived from a game state. The rules tests
 * deal or seat players, run a night or a vote and compare the returned results; refused input is
 * matched by its error text. The snapshot tests fill a state by hand, derive what one viewer may
 * see with fromState(), and pass it through JSON, since the reader has to accept what toJson()
 * writes and refuse damaged copies.
 */
#include "domain/werewolf/werewolf_rules.h"
#include "domain/werewolf/werewolf_table_snapshot.h"
#include "platform/errors.h"
#include "platform/json.h"

#include "support/game_test_helpers.h"

#include <gtest/gtest.h>

using namespace vantrel;
using Role = WerewolfRole;

namespace {

// Seats with the given roles, all alive, ids player-1...
WerewolfPlayers seats(std::initializer_list<Role> roles)
{
    WerewolfPlayers out;
    int i = 0;
    for (Role role : roles) {
        ++i;
        // Seat 1 is the human, the others are bots. Ids start at 1 while the list starts at 0, so
        // players[4] is id(5).
        out.push_back(
            {QStringLiteral("player-%1").arg(i), QStringLiteral("P%1").arg(i), role, true, i != 1});
    }
    return out;
}

QString id(int seat)
{
    return QStringLiteral("player-%1").arg(seat);
}

} // namespace

TEST(WerewolfRules, SettingsValidation)
{
    struct Case
    {
        int players;
        std::optional<int> wolves;
        int resolved;
        const char *error; // nullptr: valid
    };
    // With no wolf count given, 5 players get 1, 6 and 7 get 2, 8 and 10 get 3. A given count must
    // stay below half: 3 of 7 passes, 3 of 6 is exactly half and fails.
    const Case cases[] = {
        {5, {}, 1, nullptr},
        {6, {}, 2, nullptr},
        {7, {}, 2, nullptr},
        {8, {}, 3, nullptr},
        {10, {}, 3, nullptr},
        {5, 2, 2, nullptr},
        {7, 3, 3, nullptr},
        {6, 3, 3, "Werewolf count must be at least 1 and below half."},
        {8, 4, 4, "Werewolf count must be at least 1 and below half."},
        {6, 0, 0, "Werewolf count must be at least 1 and below half."},
        {4, {}, 1, "Werewolf supports 5 to 10 players."},
        {11, 1, 1, "Werewolf supports 5 to 10 players."},
    };
    for (const Case &c : cases) {
        const WerewolfRoomSettings settings{WerewolfGameVariant::werewolf, c.players, c.wolves,
                                            true, true};
        // Also checked for refused settings: a given count comes back unchanged, even 0, and
        // refusing it is left to validate().
        EXPECT_EQ(settings.resolvedWerewolfCount(), c.resolved);
        EXPECT_EQ(test::errorText<ArgumentError>([&] { settings.validate(); }),
                  c.error ? QString::fromLatin1(c.error) : QStringLiteral("(no error)"));
    }
}

TEST(WerewolfRules, DealIsFixedBySeedAndFillsNames)
{
    const WerewolfRoomSettings settings{WerewolfGameVariant::mafia, 8, {}, true, false};
    QStringList given = test::playerNames(8);
    // A blank name is replaced by the seat's default; other names lose their outer spaces and keep
    // the inner ones.
    given[2] = QStringLiteral("   ");
    given[3] = QStringLiteral("  Ann  Lee ");
    const WerewolfPlayers a = WerewolfRules::deal(given, settings, WerewolfRules::demoSeed);
    EXPECT_EQ(a, WerewolfRules::deal(given, settings, WerewolfRules::demoSeed));
    EXPECT_EQ(a[2].name, QStringLiteral("Player 3"));
    EXPECT_EQ(a[3].name, QStringLiteral("Ann  Lee"));
    EXPECT_FALSE(a[0].isBot);
    EXPECT_TRUE(a[7].isBot);
    EXPECT_EQ(a[7].id, QStringLiteral("player-8"));
    int wolves = 0, seers = 0, doctors = 0;
    for (const auto &p : a) {
        wolves += p.role == Role::werewolf;
        seers += p.role == Role::seer;
        doctors += p.role == Role::doctor;
    }
    EXPECT_EQ(wolves, 3);
    EXPECT_EQ(seers, 1);
    EXPECT_EQ(doctors, 0);
    // Different seeds seat the roles differently (some seed among a few does).
    bool differs = false;
    for (quint64 seed = 1; seed < 6 && !differs; ++seed)
        differs = WerewolfRules::deal(given, settings, seed) != a;
    EXPECT_TRUE(differs);
    EXPECT_EQ(test::errorText<ArgumentError>(
                  [&] { WerewolfRules::deal(test::playerNames(7), settings, 1); }),
              QStringLiteral("Player names must match the configured count."));
}

TEST(WerewolfRules, NightVoteEliminationAndWinner)
{
    const WerewolfPlayers players =
        seats({Role::werewolf, Role::seer, Role::doctor, Role::villager, Role::villager});
    // The first three values are the targets of wolves, seer and doctor. Wolves and doctor both
    // pick player-4, so the attack is recorded but nobody is eliminated.
    const auto saved =
        WerewolfRules::resolveNight({id(4), std::nullopt, id(4), false, true}, players, 2);
    EXPECT_EQ(saved.werewolfTargetId, id(4));
    EXPECT_EQ(saved.eliminatedPlayerId, std::nullopt);
    EXPECT_EQ(saved.seerTargetId, std::nullopt);
    EXPECT_EQ(saved.seerSawWerewolf, std::nullopt);
    const auto seen =
        WerewolfRules::resolveNight({id(5), id(1), std::nullopt, true, false}, players, 1);
    EXPECT_EQ(seen.eliminatedPlayerId, id(5));
    EXPECT_EQ(seen.seerSawWerewolf, true);
    EXPECT_EQ(test::errorText<ArgumentError>([&] { WerewolfRules::resolveNight({}, players, 1); }),
              QStringLiteral("Werewolves must choose a target."));
    // Returns a changed copy: players keeps all five alive and is used again below. An unknown id
    // is ignored here, whereas resolveNight() throws for a dead target.
    const WerewolfPlayers withDead = WerewolfRules::applyElimination(id(5), players);
    EXPECT_FALSE(withDead[4].alive);
    EXPECT_EQ(WerewolfRules::applyElimination(QStringLiteral("nobody"), players), players);
    EXPECT_EQ(test::errorText<ArgumentError>([&] {
                  WerewolfRules::resolveNight({id(5), std::nullopt, std::nullopt, false, false},
                                              withDead, 1);
              }),
              QStringLiteral("Unknown or eliminated player."));

    // 2-2-1 ties; 3-1-1 eliminates the leader.
    InsertionOrderedMap<QString> tie{
        {id(1), id(2)}, {id(2), id(1)}, {id(3), id(2)}, {id(4), id(1)}, {id(5), id(3)}};
    // Player-1 and player-2 have 2 votes each, player-3 has 1. The tied list follows seat order,
    // although the first vote went to player-2.
    const auto tied = WerewolfRules::tallyVotes(players, 3, tie);
    EXPECT_EQ(tied.tiedPlayerIds, (QStringList{id(1), id(2)}));
    EXPECT_EQ(tied.eliminatedPlayerId, std::nullopt);
    // Living players without votes are listed with 0; the fallback of -1 below would expose a
    // missing key.
    EXPECT_EQ(tied.voteCountsByPlayerId.keys(), (QStringList{id(1), id(2), id(3), id(4), id(5)}));
    EXPECT_EQ(tied.voteCountsByPlayerId.valueOr(id(4), -1), 0);
    InsertionOrderedMap<QString> lead{
        {id(1), id(2)}, {id(2), id(1)}, {id(3), id(2)}, {id(4), id(2)}, {id(5), id(5)}};
    const auto led = WerewolfRules::tallyVotes(players, 3, lead);
    // Player-2 leads with 3 votes. A sole leader is still in tiedPlayerIds, so a non-empty list
    // alone does not mean a tie.
    EXPECT_EQ(led.tiedPlayerIds, QStringList{id(2)});
    EXPECT_EQ(led.eliminatedPlayerId, id(2));
    InsertionOrderedMap<QString> missing = lead;
    missing.remove(id(5));
    EXPECT_EQ(
        test::errorText<ArgumentError>([&] { WerewolfRules::tallyVotes(players, 1, missing); }),
        QStringLiteral("Every living player must vote."));
    InsertionOrderedMap<QString> fromDead = lead;
    fromDead.remove(id(5));
    EXPECT_EQ(test::errorText<ArgumentError>([&] {
                  InsertionOrderedMap<QString> votes = fromDead;
                  // Player-5 is dead in withDead and casts no vote, while the four living players
                  // all do, so what gets refused is player-4's vote for a dead target.
                  votes.insert(id(4), id(5));
                  WerewolfRules::tallyVotes(withDead, 1, votes);
              }),
              QStringLiteral("Votes must come from and target living players."));

    EXPECT_EQ(WerewolfRules::winnerFor(seats({Role::werewolf, Role::villager})),
              WerewolfWinCondition::wolves);
    auto none = seats({Role::werewolf, Role::villager});
    none[0].alive = false;
    none[1].alive = false;
    // Wolves win once they equal the rest, as in the one against one above. With nobody alive, 0
    // against 0 is equal too, so having no wolves left must decide first.
    EXPECT_EQ(WerewolfRules::winnerFor(none), WerewolfWinCondition::village);
    EXPECT_EQ(WerewolfRules::winnerFor(players), std::nullopt);
}

TEST(WerewolfSnapshot, PrivacyMatrix)
{
    WerewolfGameState state;
    state.players = seats(
        {Role::werewolf, Role::seer, Role::doctor, Role::villager, Role::werewolf, Role::villager});
    state.players[4].alive = false; // an exiled wolf
    state.phase = WerewolfPhase::dayDiscussion;
    state.roundNumber = 2;
    // Player-4 is named as the night's victim but keeps alive set, because the state is filled by
    // hand; the village count of 4 further down includes that seat.
    state.lastNightResult = WerewolfNightResult{2, id(4), id(4), id(1), true};
    state.discussionSpeakerIds = {id(1), id(2), id(3)};
    state.nightActions = {id(6), id(3), id(6), true, true}; // pending choices never show

    struct Row
    {
        std::optional<QString> viewer;
        int rolesShown;
        QStringList knownWolves;
        bool seerResult;
    };
    // Spectators and unknown ids see no roles; a seated viewer sees just his own. A wolf learns of
    // the other through the id list, which includes himself and the dead wolf, not through the
    // role fields.
    const Row rows[] = {
        {std::nullopt, 0, {}, false},
        {QStringLiteral("nobody"), 0, {}, false},
        {id(4), 1, {}, false},
        {id(3), 1, {}, false},
        {id(1), 1, {id(1), id(5)}, false},
        {id(2), 1, {}, true},
    };
    for (const Row &row : rows) {
        const WerewolfTableSnapshot snapshot = WerewolfTableSnapshot::fromState(state, row.viewer);
        int roles = 0;
        for (const auto &player : snapshot.players)
            roles += player.role.has_value();
        EXPECT_EQ(roles, row.rolesShown);
        EXPECT_EQ(snapshot.knownWerewolfPlayerIds, row.knownWolves);
        EXPECT_EQ(snapshot.seerResult.has_value(), row.seerResult);
        EXPECT_EQ(snapshot.lastNightEliminatedPlayerId, id(4));
        // Tests presence, not value, so a count of 0 would fail as well. During play the totals
        // would tell viewers how many wolves remain.
        EXPECT_FALSE(snapshot.aliveWerewolfCount || snapshot.aliveVillageCount);
        EXPECT_EQ(WerewolfTableSnapshot::fromJson(parseJson(compactJson(snapshot.toJson()))),
                  snapshot);
    }
    // Looks for the keys themselves, so a private field written as null or as an empty list would
    // fail too.
    const Json publicJson = WerewolfTableSnapshot::fromState(state, std::nullopt).toJson();
    EXPECT_FALSE(publicJson.contains("viewerPlayerId") || publicJson.contains("viewerRole") ||
                 publicJson.contains("knownWerewolfPlayerIds"));

    // Once the game is resolved, roles and totals are open even to a spectator. One of the two
    // wolves is dead, leaving 1; seats 2, 3, 4 and 6 make 4.
    state.phase = WerewolfPhase::resolved;
    state.winner = WerewolfWinCondition::village;
    state.discussionSpeakerIds.clear();
    const WerewolfTableSnapshot revealed = WerewolfTableSnapshot::fromState(state, std::nullopt);
    for (const auto &player : revealed.players)
        EXPECT_TRUE(player.role);
    EXPECT_EQ(revealed.aliveWerewolfCount, 1);
    EXPECT_EQ(revealed.aliveVillageCount, 4);
    const Json revealedJson = revealed.toJson();
    EXPECT_FALSE(revealedJson.contains("discussionSpeakerIds") ||
                 revealedJson.contains("discussionSpeakerIndex"));
}

TEST(WerewolfSnapshot, ReaderErrorsAndBounds)
{
    WerewolfGameState state;
    state.players =
        seats({Role::werewolf, Role::seer, Role::doctor, Role::villager, Role::villager});
    // Player-1 gets 4 votes and player-2 gets 1. The result must be present because cases below
    // damage its fields.
    state.lastVoteResult = WerewolfRules::tallyVotes(
        state.players, 1,
        {{id(1), id(2)}, {id(2), id(1)}, {id(3), id(1)}, {id(4), id(1)}, {id(5), id(1)}});
    const Json json = WerewolfTableSnapshot::fromState(state, id(2)).toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    // Pins both the order of the keys and the absence of unset fields such as the winner.
    EXPECT_EQ(keys, (std::vector<std::string>{"variant", "phase", "roundNumber", "players",
                                              "alivePlayerCount", "viewerPlayerId", "viewerRole",
                                              "lastVoteResult"}));
    // Changes a copy of the valid document, so a case holds just its own fault and its message
    // cannot come from another.
    const auto with = [&](auto change) {
        Json copy = json;
        change(copy);
        return copy;
    };
    // Values are not converted: 1.5 and "1" are refused as integers, and enum names must match in
    // case. The bounds rows have the right types but fit no real table: player-9 has no seat, 6
    // alive exceeds 5 seats, and removing a seat leaves 4, below the minimum of 5.
    const std::pair<Json, const char *> cases[] = {
        {with([](Json &j) { j["roundNumber"] = 1.5; }), "Expected integer field roundNumber."},
        {with([](Json &j) { j["roundNumber"] = "1"; }), "Expected integer field roundNumber."},
        {with([](Json &j) { j["players"][0].erase("isBot"); }), "Expected boolean field isBot."},
        {with([](Json &j) { j["viewerRole"] = "wizard"; }), "Unknown viewerRole value: wizard."},
        {with([](Json &j) { j["phase"] = "Night"; }), "Unknown phase value: Night."},
        {with([](Json &j) { j["variant"] = "Mafia"; }), "Unknown Werewolf variant: Mafia."},
        {with([](Json &j) { j["lastVoteResult"].erase("tiedPlayerIds"); }),
         "Expected list field tiedPlayerIds."},
        {with([](Json &j) { j["lastVoteResult"]["voteCountsByPlayerId"]["player-1"] = true; }),
         "Expected string-to-int map field voteCountsByPlayerId."},
        {with([](Json &j) { j["players"] = Json::object(); }), "Expected list field players."},
        {with([](Json &j) { j["players"][1] = 2; }), "Expected object entry in players."},
        {with([](Json &j) { j["knownWerewolfPlayerIds"] = Json::array({1}); }),
         "Expected string entry in knownWerewolfPlayerIds."},
        {with([](Json &j) { j["seerResult"] = 3; }), "Expected object field seerResult."},
        // Bounds of a real table.
        {with([](Json &j) { j["viewerPlayerId"] = "player-9"; }),
         "Value out of range for field viewerPlayerId."},
        {with([](Json &j) { j["alivePlayerCount"] = 6; }),
         "Value out of range for field alivePlayerCount."},
        {with([](Json &j) { j["players"].erase(0); }), "Value out of range for field players."},
        {with([](Json &j) {
             // The base document has neither speaker key, so both are added; index 2 lies past a
             // list of one.
             j["discussionSpeakerIds"] = Json::array({"player-1"});
             j["discussionSpeakerIndex"] = 2;
         }),
         "Value out of range for field discussionSpeakerIndex."},
    };
    for (const auto &[document, text] : cases) {
        EXPECT_EQ(
            test::errorText<ArgumentError>([&] { WerewolfTableSnapshot::fromJson(document); }),
            QString::fromLatin1(text));
    }
    // A missing variant reads as werewolf, a null winner as no winner, and missing speaker keys as
    // an empty list at index 0.
    const auto defaults = WerewolfTableSnapshot::fromJson(with([](Json &j) {
        j.erase("variant");
        j["winner"] = nullptr;
    }));
    EXPECT_EQ(defaults.variant, WerewolfGameVariant::werewolf);
    EXPECT_EQ(defaults.discussionSpeakerIndex, 0);
    EXPECT_TRUE(defaults.discussionSpeakerIds.isEmpty());
    EXPECT_FALSE(defaults.winner);
}
