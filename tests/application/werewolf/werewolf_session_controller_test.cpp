/*
 * Plays Werewolf games straight on the session controller, with no network, and checks the state,
 * the notice, the returned flags and the change signal after its operations. Games made by
 * engine() are dealt from a fixed seed, and the tests look seats up by role with firstWith()
 * rather than naming them. A round goes from night to discussion to voting: the night resolves
 * once its choices are in, voting opens once the discussion is finished, and resolving the vote
 * leads to the next night or the end. The last test plays random moves and checks what each
 * viewer's snapshot gives away.
 */
#include "application/werewolf/werewolf_session_controller.h"
#include "platform/errors.h"
#include "platform/json.h"

#include "support/game_test_helpers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <random>

using namespace vantrel;
using Role = WerewolfRole;
using Phase = WerewolfPhase;
using Notice = WerewolfNotice;

namespace {

WerewolfRoomSettings settings(int players, bool seer = true, bool doctor = true)
{
    return {WerewolfGameVariant::werewolf, players, std::nullopt, seer, doctor};
}

quint64 demoSeed()
{
    return WerewolfRules::demoSeed;
}

std::unique_ptr<WerewolfSessionController> engine(int players = 6, bool seer = true,
                                                  bool doctor = true)
{
    return std::make_unique<WerewolfSessionController>(test::playerNames(players),
                                                       settings(players, seer, doctor), demoSeed);
}

// Goes through the players in seat order and returns a copy of the id, so a caller can keep it
// after the seat is eliminated. It is empty when no seat fits; callers that dereference it at once
// rely on such a seat being there.
std::optional<QString> firstWith(const WerewolfGameState &state, Role role, bool alive = true)
{
    for (const auto &player : state.players) {
        if (player.role == role && player.alive == alive)
            return player.id;
    }
    return std::nullopt;
}

// Finishes the discussion without hearing the speakers one by one, since beginVoting() is refused
// before that. A failed ASSERT here returns from this helper only, not from the test that called
// it.
void discussAndVote(WerewolfSessionController &game)
{
    ASSERT_TRUE(game.finishDiscussion());
    ASSERT_TRUE(game.beginVoting());
}

} // namespace

TEST(WerewolfSession, AutofillsAloneEndWithTheVillageWinning)
{
    auto game = engine(8);
    EXPECT_EQ(game->notice(), Notice::gameStarted);
    EXPECT_EQ(game->state().phase, Phase::night);
    EXPECT_EQ(game->seed(), WerewolfRules::demoSeed);
    QSignalSpy changes(game.get(), &WerewolfSessionController::changed);
    // The bound keeps a game that stops advancing from looping forever. Night, discussion and vote
    // take one step each, so 40 steps cover 13 full rounds.
    for (int step = 0; step < 40 && game->state().phase != Phase::resolved; ++step) {
        if (game->state().phase == Phase::night) {
            ASSERT_TRUE(game->autoFillNightActions());
            ASSERT_TRUE(game->state().canResolveNight());
            ASSERT_TRUE(game->resolveNight());
        } else if (game->state().phase == Phase::dayDiscussion) {
            discussAndVote(*game);
        } else {
            // Looked up before the vote is resolved, because firstWith() finds living seats only
            // and the vote may remove this wolf.
            const QString wolf = *firstWith(game->state(), Role::werewolf);
            ASSERT_TRUE(game->autoFillVotes());
            ASSERT_TRUE(game->resolveVote());
            // A vote may end with nobody out, but when a seat does leave it has to be the first
            // living wolf.
            if (game->state().lastVoteResult->eliminatedPlayerId) {
                EXPECT_EQ(*game->state().lastVoteResult->eliminatedPlayerId, wolf);
            }
        }
    }
    EXPECT_EQ(game->state().winner, WerewolfWinCondition::village);
    EXPECT_EQ(game->state().phase, Phase::resolved);
    const int before = changes.count();
    // Only a new game is accepted now.
    EXPECT_FALSE(game->autoFillNightActions());
    EXPECT_FALSE(game->beginVoting());
    game->castVote(QStringLiteral("player-1"), QStringLiteral("player-2"));
    EXPECT_EQ(game->notice(), Notice::invalidAction);
    // A refused operation still emits changed() once, so that its notice can be seen: two refusals
    // by return value and the refused vote make three.
    EXPECT_EQ(changes.count(), before + 3);
    game->startNewGame(test::playerNames(8), settings(8));
    EXPECT_EQ(game->state().phase, Phase::night);
    EXPECT_EQ(game->state().roundNumber, 1);
}

// With neither seer nor doctor in the deal, the wolves' target is the only choice a night needs,
// and nobody can be protected. The loop has no step bound: it ends because each night and each
// vote takes out a villager.
TEST(WerewolfSession, WolvesWinByKillingAndMisleadingTheVote)
{
    auto game = engine(6, false, false);
    while (game->state().phase != Phase::resolved) {
        const WerewolfGameState &state = game->state();
        const QString victim = *firstWith(state, Role::villager);
        if (state.phase == Phase::night) {
            game->chooseWerewolfTarget(victim);
            ASSERT_TRUE(game->resolveNight());
        } else if (state.phase == Phase::dayDiscussion) {
            discussAndVote(*game);
        } else {
            // Everyone living votes for the victim, who votes for a wolf instead. After the first
            // night five of six are left, so the victim goes out by 4 votes to 1.
            for (const auto &voter : state.alivePlayers())
                game->castVote(voter.id == victim ? *firstWith(state, Role::werewolf) : victim,
                               voter.id);
            ASSERT_TRUE(game->resolveVote());
        }
    }
    EXPECT_EQ(game->state().winner, WerewolfWinCondition::wolves);
}

TEST(WerewolfSession, EachOperationIsCheckedAgainstThePhase)
{
    auto game = engine(6);
    const WerewolfGameState &state = game->state();
    const QString seer = *firstWith(state, Role::seer);
    const QString doctor = *firstWith(state, Role::doctor);
    const QString wolf = *firstWith(state, Role::werewolf);

    game->chooseWerewolfTarget(doctor);
    EXPECT_FALSE(game->resolveNight()); // the seer has not chosen
    // An empty target is a choice too: it records that the seer checks nobody, which lets the
    // night resolve.
    game->chooseSeerTarget(std::nullopt);
    game->chooseDoctorProtection(doctor);
    EXPECT_TRUE(game->resolveNight());
    EXPECT_EQ(game->notice(), Notice::nightResolved);
    EXPECT_EQ(game->state().lastNightResult->eliminatedPlayerId,
              std::nullopt); // the doctor saved itself
    EXPECT_EQ(game->state().lastNightResult->seerTargetId, std::nullopt);
    EXPECT_FALSE(game->resolveNight()); // a second resolution of the same night
    EXPECT_EQ(game->state().discussionSpeakerIds.size(), 6);

    // Refused while the discussion is still open.
    EXPECT_FALSE(game->beginVoting());
    EXPECT_TRUE(game->markCurrentSpeakerHeard());
    EXPECT_EQ(game->state().discussionSpeakerIndex, 1);
    EXPECT_TRUE(game->finishDiscussion());
    EXPECT_TRUE(game->finishDiscussion()); // accepted, changes nothing
    EXPECT_FALSE(game->markCurrentSpeakerHeard());
    EXPECT_TRUE(game->beginVoting());
    EXPECT_TRUE(game->state().discussionSpeakerIds.isEmpty());

    // A tie: nobody leaves, the next night is round 2.
    const auto living = game->state().alivePlayers();
    // Even places vote for living[1] and odd places for living[0], so nobody votes for themselves
    // and six voters split 3 to 3.
    for (int i = 0; i < int(living.size()); ++i)
        game->castVote(living[i % 2 == 0 ? 1 : 0].id, living[i].id);
    // Moves the first voter away and back: the count goes from 3-3 to 2 for living[1], 3 for
    // living[0] and 1 for living[2], then returns to 3-3. Had the earlier votes been kept beside
    // the new one, the tie would be lost.
    game->castVote(living[2].id, living[0].id);
    game->castVote(living[1].id, living[0].id); // replaces, keeps its place
    EXPECT_EQ(game->state().votesByVoterId.keys().front(), living[0].id);
    EXPECT_TRUE(game->resolveVote());
    EXPECT_EQ(game->state().phase, Phase::night);
    EXPECT_EQ(game->state().roundNumber, 2);
    EXPECT_EQ(game->state().lastVoteResult->tiedPlayerIds.size(), 2);
    EXPECT_EQ(game->state().alivePlayers().size(), 6u);

    // A night that kills: an eliminated seat can no longer be chosen.
    game->chooseWerewolfTarget(seer);
    game->chooseSeerTarget(wolf);
    // Protecting nobody lets the kill go through. The seer is the target this time, and its check
    // of the wolf still counts in the same night.
    game->chooseDoctorProtection(std::nullopt);
    EXPECT_TRUE(game->resolveNight());
    EXPECT_EQ(game->state().lastNightResult->seerSawWerewolf, true);
    discussAndVote(*game);
    // The first argument is the target and the second the voter, so this is the eliminated seer
    // trying to vote.
    game->castVote(wolf, seer);
    EXPECT_EQ(game->notice(), Notice::invalidAction);
    EXPECT_FALSE(game->state().votesByVoterId.contains(seer));
    game->startNewGame(test::playerNames(6), settings(6));
    game->chooseWerewolfTarget(doctor);
    // A copy, taken with a night choice already pending, so the comparison at the end also notices
    // a refused deal that clears choices or replaces players.
    const WerewolfGameState kept = game->state();
    try {
        // Five names against settings for six must throw before anything in the running game
        // changes.
        game->startNewGame(test::playerNames(5), settings(6));
        ADD_FAILURE() << "dealt";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Player names must match the configured count."));
    }
    EXPECT_EQ(game->state(), kept);
}

TEST(WerewolfSession, NightAutofillSavesTheDoctorWhenItIsTheFirstTarget)
{
    // Find a deal whose first non-wolf seat is the doctor.
    for (quint64 seed = 1; seed < 200; ++seed) {
        WerewolfSessionController game(test::playerNames(6), settings(6), [seed] { return seed; });
        if (game.selectableNightTargets().front().role != Role::doctor)
            continue;
        ASSERT_TRUE(game.autoFillNightActions());
        ASSERT_TRUE(game.resolveNight());
        EXPECT_EQ(game.state().lastNightResult->eliminatedPlayerId, std::nullopt);
        return;
    }
    FAIL() << "no such deal";
}

// No seed source is passed here, unlike in engine(). Two controllers with equal names and settings
// must still get different seeds; equal ones could come up only by chance.
TEST(WerewolfSession, DealsDrawTheirSeedFromTheSecureSourceByDefault)
{
    WerewolfSessionController a(test::playerNames(10), settings(10));
    WerewolfSessionController b(test::playerNames(10), settings(10));
    EXPECT_NE(a.seed(), b.seed());
    EXPECT_NE(a.seed(), WerewolfRules::demoSeed);
}

// Random games: every seat's snapshot at every step keeps the roles of others,
// the night's choices and the votes to itself, and reads back from its JSON.
TEST(WerewolfSession, SnapshotPrivacyOverRandomGames)
{
    // The fixed seed makes a failing game come up again on the next run. Deals and moves draw from
    // this one generator, so an added or removed draw changes everything after it.
    std::mt19937 random(5);
    for (int game = 0; game < 30; ++game) {
        // Table size and roles repeat together every six games: five players always play with a
        // doctor and no seer, eight with neither, seven and nine with both. Thirty games play each
        // combination five times.
        const int n = 5 + game % 6;
        WerewolfSessionController engine(test::playerNames(n),
                                         settings(n, game % 3 != 0, game % 2 == 0),
                                         [&] { return quint64(random()); });
        // Random moves are often refused, so a game may not finish; the bound ends it anyway.
        for (int step = 0; step < 80 && engine.state().phase != Phase::resolved; ++step) {
            const WerewolfGameState &state = engine.state();
            // The extra pass with v == n asks for the snapshot of a viewer without a seat. The v <
            // n tests below keep that pass from indexing past the players.
            for (int v = 0; v <= n; ++v) {
                const std::optional<QString> viewer =
                    v < n ? std::optional(state.players[v].id) : std::nullopt;
                const WerewolfTableSnapshot snapshot = engine.snapshotFor(viewer);
                const Json json = snapshot.toJson();
                const std::string text = compactJson(json).toStdString();
                ASSERT_EQ(WerewolfTableSnapshot::fromJson(parseJson(compactJson(json))), snapshot);
                for (int p = 0; p < n; ++p) {
                    const bool mayKnow =
                        p == v || (v < n && state.players[v].role == Role::werewolf &&
                                   state.players[p].role == Role::werewolf);
                    // A role is shown for the viewer's own seat only. Even a wolf learns of its
                    // fellow wolves through knownWerewolfPlayerIds and not through their roles.
                    ASSERT_EQ(snapshot.players[p].role.has_value(), p == v);
                    if (!mayKnow && v < n) {
                        ASSERT_FALSE(snapshot.knownWerewolfPlayerIds.contains(state.players[p].id));
                    }
                }
                ASSERT_FALSE(snapshot.aliveWerewolfCount);
                // Searching the whole JSON text also catches a private field nested somewhere the
                // snapshot type would not show it.
                ASSERT_EQ(text.find("werewolfTarget"), std::string::npos);
                ASSERT_EQ(text.find("votesBy"), std::string::npos);
                if (snapshot.seerResult) {
                    ASSERT_EQ(state.players[v].role, Role::seer);
                }
            }
            // Moves are drawn without regard to the phase, and eliminated seats can be picked too.
            // Results are ignored on purpose: a refused move must leave the next snapshots just as
            // private.
            switch (random() % 6) {
            case 0:
                engine.chooseWerewolfTarget(state.players[random() % n].id);
                break;
            case 1:
                engine.chooseSeerTarget(state.players[random() % n].id);
                break;
            case 2:
                engine.autoFillNightActions();
                break;
            case 3:
                engine.resolveNight();
                break;
            case 4:
                // Called together because voting opens only after the discussion is finished;
                // drawn singly, the game would seldom get that far.
                engine.markCurrentSpeakerHeard();
                engine.finishDiscussion();
                engine.beginVoting();
                break;
            default:
                engine.castVote(state.players[random() % n].id, state.players[random() % n].id);
                // Half of these draws fill in the missing votes, while the others try to resolve
                // with whatever has been cast so far.
                if (random() % 2)
                    engine.autoFillVotes();
                engine.resolveVote();
            }
        }
    }
}
