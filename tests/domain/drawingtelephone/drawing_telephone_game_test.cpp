/*
 * Plays Drawing Telephone rounds through the game's public calls and checks player order, chain
 * rotation, submission rules, text limits and the JSON reader. Submitting, handing in empty,
 * advancing and starting a new round each return a new game and leave the old one as it was, so
 * the tests reassign the result or compare it with its source. A round moves from prompting
 * through alternating drawing and guessing steps to the reveal, and goes on once the active step
 * of the chains has been handed in. Refusals arrive as exceptions, which the tests turn into text
 * to compare both the wording and which check came first.
 */
#include "domain/drawingtelephone/drawing_telephone_game.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Ids are p0, p1 and so on in input order. The game reorders players by a seeded hash, so tests
// must read the turn order from players() or look a player up by id; p0 need not own the first
// chain.
QList<DrawingTelephonePlayer> people(int count)
{
    QList<DrawingTelephonePlayer> players;
    for (int i = 0; i < count; ++i)
        players.append({u"p"_s + QString::number(i), u"Player "_s + QString::number(i)});
    return players;
}

QStringList idsOf(const QList<DrawingTelephonePlayer> &players)
{
    QStringList ids;
    for (const auto &player : players)
        ids.append(player.id);
    return ids;
}

// Everyone hands in their open step; the round then advances.
DrawingTelephoneGame playStep(const DrawingTelephoneGame &game)
{
    // Submissions pile up in this copy while the loop walks the player list of the unchanged
    // source game.
    DrawingTelephoneGame next = game;
    for (const DrawingTelephonePlayer &player : game.players()) {
        // Each player has one open step per phase, so one lookup per player covers the phase. The
        // result is dereferenced unchecked: the caller must pass a game that has not reached the
        // reveal, where the lookup gives an empty optional.
        const auto turn = next.currentAssignmentForPlayer(player.id);
        // Player and step number make the payloads distinct, such as "p2 at 0", so a mixed-up
        // chain would show in a comparison of whole games.
        const QString text = player.id + u" at "_s + QString::number(turn->stepIndex);
        switch (turn->kind) {
        case DrawingTelephoneStepKind::prompt:
            next = next.submitPrompt(turn->chainId, player.id, text);
            break;
        case DrawingTelephoneStepKind::drawing:
            next = next.submitDrawing(turn->chainId, player.id, u"{\"version\":1}"_s);
            break;
        case DrawingTelephoneStepKind::guess:
            next = next.submitGuess(turn->chainId, player.id, text);
            break;
        }
    }
    return next.advanceIfReady();
}

// Runs the call and gives back the display text of a VantrelError, including its leading kind such
// as "Bad state: ". A call that returns normally yields "(no error)", which lets accepted and
// refused inputs share one table. Exceptions of other types pass through and fail the test.
template<typename Call> QString errorOf(Call call)
{
    try {
        call();
    } catch (const VantrelError &error) {
        return error.displayText();
    }
    return u"(no error)"_s;
}

} // namespace

TEST(DrawingTelephoneGame, PlayersAreOrderedByTheSeededHash)
{
    // The hashed text joins seed, id and name with colons. Pinning the exact 32-bit values matters
    // because turn order depends on them: a changed hash would seat the same players differently
    // for the same seed.
    EXPECT_EQ(DrawingTelephoneGame::stableHash(u"42:a:Ann"_s), 0x8AAF59BFu);
    EXPECT_EQ(DrawingTelephoneGame::stableHash(u"42:b:Bo"_s), 0xA9087424u);
    EXPECT_EQ(DrawingTelephoneGame::stableHash(u"42:c:Cy"_s), 0x568D1762u);
    const QList<DrawingTelephonePlayer> players{
        {u"a"_s, u"Ann"_s}, {u"b"_s, u"Bo"_s}, {u"c"_s, u"Cy"_s}};
    const DrawingTelephoneGame game = DrawingTelephoneGame::createNewGame(players, 42);
    // Players sort by ascending hash: c (0x568D1762), then a (0x8AAF59BF), then b (0xA9087424).
    EXPECT_EQ(idsOf(game.players()), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    // The same people entered as c, a, b give the same order, so seating depends on the seed and
    // the players, not on the order in which they were listed.
    const QList<DrawingTelephonePlayer> shuffled{players[2], players[0], players[1]};
    EXPECT_EQ(DrawingTelephoneGame::createNewGame(shuffled, 42).players(), game.players());
    EXPECT_EQ(game.chains().first().id, u"chain-0-0"_s);
    EXPECT_EQ(game.chains().first().promptOwnerPlayerId, u"c"_s);

    // The first chain starts with its owner c and passes along the order: c prompts, a draws, b
    // guesses. With three players that third step is the last, and the reveal follows.
    DrawingTelephoneGame round = playStep(game);
    EXPECT_EQ(round.phase(), DrawingTelephonePhase::drawing);
    EXPECT_EQ(round.chains().first().steps[1].assignedPlayerId, u"a"_s);
    round = playStep(round);
    EXPECT_EQ(round.phase(), DrawingTelephonePhase::guessing);
    EXPECT_EQ(round.chains().first().steps[2].assignedPlayerId, u"b"_s);
    round = playStep(round);
    EXPECT_EQ(round.phase(), DrawingTelephonePhase::reveal);
    EXPECT_EQ(round.revealedChains().first().steps.last().kind, DrawingTelephoneStepKind::guess);
    // In the reveal a known player simply has no assignment, while an unknown id is still an
    // error.
    EXPECT_FALSE(round.currentAssignmentForPlayer(u"a"_s).has_value());
    EXPECT_EQ(errorOf([&] { round.currentAssignmentForPlayer(u"zed"_s); }),
              u"Invalid argument(s): Unknown player \"zed\"."_s);
}

TEST(DrawingTelephoneGame, ChainsRotateThroughEveryPlayerForThreeToEight)
{
    for (int count = 3; count <= 8; ++count) {
        DrawingTelephoneGame game =
            DrawingTelephoneGame::createNewGame(people(count), 1234 + count);
        int steps = 0;
        // The cap of 20 steps keeps a round that fails to reach its reveal from looping forever;
        // the check after the loop then reports the wrong step count.
        while (game.phase() != DrawingTelephonePhase::reveal && steps < 20) {
            game = playStep(game);
            ++steps;
        }
        ASSERT_EQ(steps, count);
        const QList<DrawingTelephonePlayer> &order = game.players();
        for (int i = 0; i < count; ++i) {
            const DrawingTelephoneChain &chain = game.revealedChains()[i];
            ASSERT_EQ(chain.steps.size(), count);
            QSet<QString> workers;
            for (int s = 0; s < count; ++s) {
                // Chain i is worked on at step s by the player at (i + s) % count. With four
                // players, chain 2 goes to positions 2, 3, 0, 1, so each player meets a chain once
                // and no two chains share a player in the same step.
                EXPECT_EQ(chain.steps[s].assignedPlayerId, order[(i + s) % count].id);
                workers.insert(chain.steps[s].submission->playerId);
            }
            EXPECT_EQ(workers.size(), count);
            // Step 0 is the prompt, odd steps are drawings and later even steps are guesses. The
            // last index is count - 1, so four players end on a drawing (index 3) and five on a
            // guess (index 4).
            EXPECT_EQ(chain.steps.last().kind, count % 2 == 0 ? DrawingTelephoneStepKind::drawing
                                                              : DrawingTelephoneStepKind::guess);
        }
        // A finished game travels whole and reads back equal.
        EXPECT_EQ(DrawingTelephoneGame::fromJson(test::overTheWire(game.toJson())), game);
        // A new round raises the round index, which is also the first number in its chain ids:
        // chain-0-0 belongs to round 0, chain-1-0 to round 1.
        const DrawingTelephoneGame next = game.newRound(99);
        EXPECT_EQ(next.roundIndex(), 1);
        EXPECT_TRUE(next.chains().first().id.startsWith(u"chain-1-"_s));
        EXPECT_EQ(next.phase(), DrawingTelephonePhase::prompting);
    }
    EXPECT_EQ(errorOf([] { DrawingTelephoneGame::createNewGame(people(2), 1); }),
              u"Invalid argument(s): Drawing Telephone supports 3 to 8 players."_s);
    EXPECT_EQ(errorOf([] { DrawingTelephoneGame::createNewGame(people(9), 1); }),
              u"Invalid argument(s): Drawing Telephone supports 3 to 8 players."_s);
}

TEST(DrawingTelephoneGame, PlayerChecks)
{
    // The first row is accepted although "a" and " a " differ only by spaces: uniqueness compares
    // ids as given, while the emptiness checks also refuse ids and names made of spaces alone.
    const struct
    {
        QList<DrawingTelephonePlayer> players;
        QString error;
    } cases[] = {
        {{{u"a"_s, u"A"_s}, {u" a "_s, u"B"_s}, {u"c"_s, u"C"_s}}, u"(no error)"_s},
        {{{u"a"_s, u"A"_s}, {u"  "_s, u"B"_s}, {u"c"_s, u"C"_s}},
         u"Invalid argument(s): Player id must not be empty."_s},
        {{{u"a"_s, u"A"_s}, {u"b"_s, u" "_s}, {u"c"_s, u"C"_s}},
         u"Invalid argument(s): Player name must not be empty."_s},
        {{{u"a"_s, u"A"_s}, {u"a"_s, u"B"_s}, {u"c"_s, u"C"_s}},
         u"Invalid argument(s): Player ids must be unique."_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf([&] { DrawingTelephoneGame::createNewGame(c.players, 7); }), c.error);
}

TEST(DrawingTelephoneGame, SubmissionsCheckTextThenPhaseThenAssignment)
{
    const DrawingTelephoneGame game = DrawingTelephoneGame::createNewGame(people(4), 5);
    const QString me = game.players()[0].id;
    const QString myChain = game.chains()[0].id;
    const QString otherChain = game.chains()[1].id;
    // Exactly 180 characters is the longest prompt taken with the default settings; one more is
    // refused.
    const QString limit(180, u'x');
    EXPECT_NO_THROW(game.submitPrompt(myChain, me, limit));
    EXPECT_EQ(errorOf([&] { game.submitPrompt(myChain, me, limit + u'x'); }),
              u"Invalid argument(s): prompt exceeds 180 characters."_s);
    EXPECT_EQ(errorOf([&] { game.submitPrompt(myChain, me, u"   "_s); }),
              u"Invalid argument(s): prompt must not be empty."_s);
    // A guess is also wrong in the prompting phase, yet the empty text is reported, which shows
    // that the text check runs before the phase check. The same holds for the blank drawing below;
    // with valid text, "cat", the phase error appears instead.
    EXPECT_EQ(errorOf([&] { game.submitGuess(myChain, me, u""_s); }),
              u"Invalid argument(s): guess must not be empty."_s);
    EXPECT_EQ(errorOf([&] { game.submitDrawing(myChain, me, u"  "_s); }),
              u"Invalid argument(s): drawing payload must not be empty."_s);
    EXPECT_EQ(errorOf([&] { game.submitGuess(myChain, me, u"cat"_s); }),
              u"Bad state: Cannot submit guess during prompting phase."_s);
    // Here text and phase are both right, so the last check speaks: this player opens chain 0, and
    // chain 1 belongs to the next player in the order.
    EXPECT_EQ(errorOf([&] { game.submitPrompt(otherChain, me, u"cat"_s); }),
              u"Invalid argument(s): Player \""_s + me + u"\" is not assigned to chain \""_s +
                  otherChain + u"\"."_s);
    const DrawingTelephoneGame once = game.submitPrompt(myChain, me, u"  a cat  "_s);
    EXPECT_EQ(once.chains()[0].steps[0].submission->payload, u"a cat"_s);
    EXPECT_EQ(errorOf([&] { once.submitPrompt(myChain, me, u"dog"_s); }),
              u"Bad state: Assignment is already complete."_s);
    // A finished step stays the player's current assignment until the round advances, so callers
    // must look at isComplete() to tell whether anything is left to do.
    EXPECT_EQ(once.currentAssignmentForPlayer(me)->currentStep.isComplete(), true);
    // One of four prompts is in. advanceIfReady() gives back an equal game in that case, whereas
    // advance() treats the same state as an error.
    EXPECT_EQ(once.advanceIfReady(), once);
    EXPECT_EQ(errorOf([&] { once.advance(); }),
              u"Bad state: All active assignments must be complete to advance."_s);

    DrawingTelephoneSettings untrimmed;
    // With trimming off, three spaces count as text: the prompt is accepted and stored unchanged,
    // where the default settings refuse it as empty.
    untrimmed.trimText = false;
    const DrawingTelephoneGame raw = DrawingTelephoneGame::createNewGame(people(3), 5, untrimmed);
    const QString rawPlayer = raw.players()[0].id;
    EXPECT_EQ(raw.submitPrompt(raw.chains()[0].id, rawPlayer, u"   "_s)
                  .chains()[0]
                  .steps[0]
                  .submission->payload,
              u"   "_s);
}

// A player who is not there has each open step handed in empty: the round
// reaches its reveal, and the game with its empty steps reads back whole.
TEST(DrawingTelephoneGame, AnAbsentPlayersStepsAreHandedInEmptyAndTheRoundReachesItsReveal)
{
    DrawingTelephoneGame game = DrawingTelephoneGame::createNewGame(people(3), 11);
    const QString away = game.players()[1].id;
    while (game.phase() != DrawingTelephonePhase::reveal) {
        // Empty hand-ins go through their own call because the submit calls refuse blank text. It
        // fills whichever step the player has open, whatever its kind, and a repeat changes
        // nothing, so it may be called more than once per phase.
        game = game.handInEmpty(away);
        EXPECT_EQ(game.handInEmpty(away), game) << "a step handed in stays as it is";
        for (const DrawingTelephonePlayer &player : game.players()) {
            const auto turn = game.currentAssignmentForPlayer(player.id);
            // The absent player's step is already filled at this point, and submitting to a
            // complete step would throw.
            if (player.id == away || turn->currentStep.isComplete())
                continue;
            if (turn->kind == DrawingTelephoneStepKind::drawing)
                game = game.submitDrawing(turn->chainId, player.id, u"{\"version\":1}"_s);
            else if (turn->kind == DrawingTelephoneStepKind::guess)
                game = game.submitGuess(turn->chainId, player.id, u"words"_s);
            else
                game = game.submitPrompt(turn->chainId, player.id, u"words"_s);
        }
        if (game.phase() == DrawingTelephonePhase::drawing) {
            EXPECT_EQ(errorOf([&] {
                          const auto turn = game.currentAssignmentForPlayer(away);
                          game.submitDrawing(turn->chainId, away, u" "_s);
                      }),
                      u"Invalid argument(s): drawing payload must not be empty."_s)
                << "a person still hands nothing in empty";
        }
        game = game.advanceIfReady();
    }
    // Three players make three chains of three steps. Rotation gives the absent player one step in
    // each chain, so three of the nine payloads are empty, and the loop checks that they are
    // exactly that player's.
    int empty = 0;
    for (const DrawingTelephoneChain &chain : game.chains()) {
        for (const DrawingTelephoneStep &step : chain.steps) {
            ASSERT_TRUE(step.submission);
            empty += step.submission->payload.isEmpty() ? 1 : 0;
            EXPECT_EQ(step.submission->payload.isEmpty(), step.assignedPlayerId == away);
        }
    }
    EXPECT_EQ(empty, 3);
    EXPECT_EQ(DrawingTelephoneGame::fromJson(game.toJson()), game);
    // After the reveal there is no open step left, and handing in empty returns an equal game
    // instead of throwing.
    EXPECT_EQ(game.handInEmpty(away), game);
}

TEST(DrawingTelephoneGame, TextLimitsCountCharactersAsPeopleSeeThem)
{
    const DrawingTelephoneGame game = DrawingTelephoneGame::createNewGame(people(4), 5);
    const QString me = game.players()[0].id;
    const QString chain = game.chains()[0].id;
    const auto repeated = [](const QString &piece, int times) {
        QString text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    const QString tooLong = u"Invalid argument(s): prompt exceeds 180 characters."_s;
    const QString taken = u"(no error)"_s;
    // An emoji takes two UTF-16 units, and so does an e with its combining accent, so 180 of
    // either is 360 units and still passes. The last row shows that the raw size is bounded as
    // well: its 4001 units look like a single character but are refused with the same message.
    const struct
    {
        const char *what;
        QString prompt;
        QString error;
    } cases[] = {
        {"180 emoji", repeated(u"😀"_s, 180), taken},
        {"181 emoji", repeated(u"😀"_s, 181), tooLong},
        {"180 accented letters", repeated(u"e\u0301"_s, 180), taken},
        {"one letter under thousands of marks", u"a"_s + QString(4000, QChar(0x0301)), tooLong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf([&] { game.submitPrompt(chain, me, c.prompt); }), c.error);
    }
}

TEST(DrawingTelephoneGame, DrawingsAreAlwaysTrimmedAndLimited)
{
    // One played step brings the game from prompting to drawing, the phase submitDrawing needs.
    DrawingTelephoneGame game = playStep(DrawingTelephoneGame::createNewGame(people(3), 5));
    ASSERT_EQ(game.phase(), DrawingTelephonePhase::drawing);
    const auto turn = game.currentAssignmentForPlayer(u"p0"_s);
    // The assignment carries the step before it, so the person drawing has the prompt to work
    // from.
    EXPECT_EQ(turn->previousStep->kind, DrawingTelephoneStepKind::prompt);
    const DrawingTelephoneGame drawn = game.submitDrawing(turn->chainId, u"p0"_s, u"  {} "_s);
    const auto handedIn = drawn.currentAssignmentForPlayer(u"p0"_s)->currentStep.submission;
    EXPECT_EQ(handedIn->payload, u"{}"_s);
    // One character above the default drawing limit of 250000.
    const QString huge(250001, u'x');
    EXPECT_EQ(errorOf([&] { game.submitDrawing(turn->chainId, u"p0"_s, huge); }),
              u"Invalid argument(s): drawing payload exceeds 250000 characters."_s);
    const QString json = QString::fromUtf8(compactJson(turn->toJson()));
    EXPECT_TRUE(json.startsWith(u"{\"playerId\":\"p0\",\"chainId\":"_s)) << json.toStdString();
    EXPECT_TRUE(json.contains(u"\"previousStep\""_s));
}

TEST(DrawingTelephoneGame, ReaderChecksTypesAndInvariants)
{
    const DrawingTelephoneGame game = DrawingTelephoneGame::createNewGame(people(3), 5);
    Json plain = game.toJson();
    EXPECT_EQ(
        compactJson(plain["settings"]),
        R"({"maxPromptLength":180,"maxGuessLength":160,"maxDrawingPayloadLength":250000,"trimText":true})");
    plain.erase("seed");
    EXPECT_FALSE(DrawingTelephoneGame::fromJson(plain).seed().has_value());
    EXPECT_FALSE(DrawingTelephoneGame::fromJson(plain).toJson().contains("seed"));

    // Each row breaks one field of an otherwise valid new game, addressed by JSON pointer. Some
    // rows have the wrong type; others are well formed but contradict the rest: "drawing" is a
    // known phase, but the active step is still a prompt, and "reveal" would need the steps to be
    // complete.
    const struct
    {
        const char *pointer;
        Json value;
        QString error;
    } cases[] = {
        {"/phase", Json("drawing"), u"Phase does not match the active step kind."_s},
        {"/phase", Json("thinking"), u"Unknown phase \"thinking\"."_s},
        {"/phase", Json("reveal"), u"Prior chain steps must be complete."_s},
        {"/chains/0/steps/0/stepIndex", Json(1.5), u"Expected integer field \"stepIndex\"."_s},
        {"/chains/0/steps/0/stepIndex", Json(1), u"Step indexes must be contiguous."_s},
        {"/chains/0/steps/0/kind", Json("guess"), u"Step kind does not match its turn index."_s},
        {"/chains/0/steps/0/kind", Json("doodle"), u"Unknown kind \"doodle\"."_s},
        {"/chains/1/id", Json("chain-0-0"), u"Chain ids must be unique."_s},
        {"/chains/0/promptOwnerPlayerId", Json("nobody"),
         u"Chain prompt owner must be an active player."_s},
        {"/chains/0/steps/0/assignedPlayerId", Json(toUtf8String(game.players()[1].id)),
         u"Step assignee does not match chain rotation."_s},
        {"/players/0/id", Json(5), u"Expected string field \"id\"."_s},
        {"/players/0", Json(5), u"Expected object field \"player\"."_s},
        {"/settings", Json(5), u"Expected object field \"settings\"."_s},
        {"/settings/trimText", Json("yes"), u"Expected boolean field \"trimText\"."_s},
        {"/settings/maxGuessLength", Json("x"), u"Expected integer field \"maxGuessLength\"."_s},
        {"/settings/maxGuessLength", Json(0), u"Guess length limit must be positive."_s},
        {"/chains/0/steps/0/submission", Json(1), u"Expected object field \"submission\"."_s},
        {"/seed", Json(1.5), u"Expected integer field \"seed\"."_s},
    };
    for (const auto &c : cases) {
        // A fresh copy per row keeps one broken field from causing the error expected of the next.
        Json json = game.toJson();
        json[Json::json_pointer(c.pointer)] = c.value;
        QString outcome;
        try {
            DrawingTelephoneGame::fromJson(json);
            outcome = u"(no error)"_s;
        } catch (const ArgumentError &error) {
            // text() is the bare message, without the "Invalid argument(s): " that displayText()
            // puts in front in the other tests.
            outcome = error.text();
        }
        EXPECT_EQ(outcome, c.error) << c.pointer;
    }
}
