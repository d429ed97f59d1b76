/*
 * Checks how a table state is cut down to what one viewer may see, written as JSON and turned back
 * into a state on the client. The path runs from snapshotFor through toJson and fromJson to
 * fromSnapshot; hidden cards travel only as counts, and the client fills them in with
 * placeholders. Valid snapshots have to come back unchanged, while broken or impossible ones have
 * to be refused with ArgumentError before a state is built from them. The JSON form of action
 * intents is covered too.
 */
#include "domain/colorclash/color_clash_action_intent.h"
#include "domain/colorclash/color_clash_table_snapshot.h"
#include "domain/colorclash/color_clash_tables.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/json_text.h"

#include "support/game_frames.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// The hands differ in size (3, 2, 4 and 1), so a count given to the wrong seat shows up. Index 1
// puts player-2 on turn.
ColorClashSessionState fourSeats()
{
    ColorClashSessionState state =
        table({cards({1, 2, 3}), cards({26, 27}), cards({51, 52, 53, 54}), cards({76})},
              cards({77, 13}), cards({80, 81, 82}), 1);
    state.scoresByPlayerId = {
        {u"player-1"_s, 10}, {u"player-2"_s, 0}, {u"player-3"_s, 30}, {u"player-4"_s, 0}};
    return state;
}

// Builds a fresh snapshot on each call, so a case can damage one key without affecting the next.
Json validSnapshot()
{
    return fourSeats().snapshotFor(u"player-2"_s).toJson();
}

} // namespace

TEST(ColorClashTableSnapshot, ASeatSeesItsOwnCardsAndOnlyCountsOfTheOthers)
{
    const ColorClashSessionState state = fourSeats();
    const Json json = state.snapshotFor(u"player-2"_s).toJson();
    EXPECT_EQ(compactJson(json["handCountsByPlayerId"]),
              R"({"player-1":3,"player-2":2,"player-3":4,"player-4":1})");
    EXPECT_EQ(json["viewerPlayerId"], "player-2");
    QSet<int> seen;
    collectCardIds(json, seen);
    // Card 77 under the top discard, 80 to 82 in the draw pile and the other hands must not turn
    // up in the JSON.
    EXPECT_EQ(seen, (QSet<int>{26, 27, 13})); // its hand and the top discard

    // Without a viewer both viewer keys are left out. An id that has no seat gets no hand either,
    // rather than an error.
    const Json open = state.snapshotFor(std::nullopt).toJson();
    EXPECT_FALSE(open.contains("viewerPlayerId"));
    EXPECT_FALSE(open.contains("viewerHand"));
    const Json stranger = state.snapshotFor(u"player-9"_s).toJson();
    EXPECT_FALSE(stranger.contains("viewerHand"));

    // Winners, lastAction and an empty actionLog leave no key; the written order is part of the
    // check.
    std::string keys;
    for (const auto &entry : json.items())
        keys += entry.key() + ",";
    EXPECT_EQ(keys, "roomId,roundNumber,turnSequence,players,handCountsByPlayerId,viewerPlayerId,"
                    "viewerHand,drawPileCount,discardCount,topDiscard,activeColor,currentPlayerId,"
                    "direction,phase,settings,roundScore,scoresByPlayerId,");
}

TEST(ColorClashTableSnapshot, LastActionFollowsTheNotice)
{
    // The last action is worked out from the notice. A refused play is no action, and only a
    // played card or a won round shows its card.
    const struct
    {
        ColorClashNotice notice;
        std::optional<ColorClashLastActionType> type;
        bool card;
    } cases[] = {
        {ColorClashNotice::none, std::nullopt, false},
        {ColorClashNotice::invalidPlay, std::nullopt, false},
        {ColorClashNotice::choseColor, ColorClashLastActionType::played, true},
        {ColorClashNotice::botPlayed, ColorClashLastActionType::played, true},
        {ColorClashNotice::drewCard, ColorClashLastActionType::drew, false},
        {ColorClashNotice::botDrew, ColorClashLastActionType::drew, false},
        {ColorClashNotice::passed, ColorClashLastActionType::passed, false},
        {ColorClashNotice::roundWon, ColorClashLastActionType::roundWon, true},
    };
    for (const auto &c : cases) {
        ColorClashSessionState state = fourSeats();
        state.notice = c.notice;
        state.lastActorPlayerId = u"player-3"_s;
        // Set for every row, so the draw and pass rows show that the card is dropped and not just
        // missing.
        state.lastCard = card(100);
        const auto last = state.snapshotFor(std::nullopt).lastAction;
        // Stops the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(last.has_value(), c.type.has_value()) << int(c.notice);
        if (!last)
            continue;
        EXPECT_EQ(last->type, *c.type);
        EXPECT_EQ(last->playerId, u"player-3"_s);
        EXPECT_EQ(last->card.has_value(), c.card);
        EXPECT_FALSE(last->effect.has_value());
    }
}

TEST(ColorClashTableSnapshot, ClientStateHasPlaceholdersForWhatItMayNotSee)
{
    ColorClashSessionState host =
        table({cards({1, 2, 3, 4, 5, 6, 7}), cards({26, 27, 28, 29, 30, 31}),
               cards({51, 52, 53, 54, 55}), cards({76, 77, 78, 79, 80, 81, 82})},
              cards({90, 13}), cards({91, 92, 93}), 2);
    host.notice = ColorClashNotice::botPlayed;
    host.lastActorPlayerId = u"player-2"_s;
    host.lastCard = card(13);
    // Passing through JSON ensures that the client state is built from nothing but the fields that
    // were written.
    const ColorClashTableSnapshot snapshot =
        ColorClashTableSnapshot::fromJson(overTheWire(host.snapshotFor(u"player-3"_s).toJson()));
    const ColorClashSessionState client = ColorClashSessionState::fromSnapshot(snapshot);
    EXPECT_EQ(client.localPlayerId, u"player-3"_s);
    EXPECT_EQ(idsOf(client.localHand()), (QList<int>{51, 52, 53, 54, 55}));
    // Hidden cards count down from -100000, one id per card, so they can't clash with the deck ids
    // 0 to 107.
    EXPECT_EQ(idsOf(client.handFor(u"player-2"_s)),
              (QList<int>{-100000, -100001, -100002, -100003, -100004, -100005}));
    EXPECT_EQ(client.handCountFor(u"player-1"_s), 7);
    EXPECT_EQ(client.handCountFor(u"player-4"_s), 7);
    // The draw pile starts from -100000 again, so placeholder ids repeat between piles and can't
    // identify a card across the table.
    EXPECT_EQ(idsOf(client.drawPile), (QList<int>{-100000, -100001, -100002}));
    // Only the top discard is rebuilt; card 90 beneath it is not known to the client.
    EXPECT_EQ(idsOf(client.discardPile), (QList<int>{13}));
    EXPECT_TRUE(client.isLocalTurn());
    EXPECT_EQ(client.notice, ColorClashNotice::botPlayed);
    EXPECT_EQ(client.lastCard->id, 13);
    // The client's own list has to match what the rules give for the host's real hand.
    EXPECT_EQ(idsOf(client.playableLocalCards()),
              idsOf(ColorClashRules::playableCards(host.activeColor, host.handFor(u"player-3"_s),
                                                   card(13))));

    Json strange = host.snapshotFor(std::nullopt).toJson();
    strange["currentPlayerId"] = "player-9";
    const ColorClashSessionState spectator =
        ColorClashSessionState::fromSnapshot(ColorClashTableSnapshot::fromJson(strange));
    // A current player without a seat falls back to index 0, and without a viewer the first seat
    // becomes the local one.
    EXPECT_EQ(spectator.currentPlayerIndex, 0);
    EXPECT_EQ(spectator.localPlayerId, u"player-1"_s);
    // The local seat gets the viewer's hand and no placeholders, so it is empty here although
    // player-1 holds seven cards on the host.
    EXPECT_TRUE(spectator.localHand().isEmpty());
}

TEST(ColorClashTableSnapshot, WritingAndReadingBackKeepsEveryField)
{
    ColorClashSessionState state = fourSeats();
    // The draw puts an entry in the action log; the winners and the score are then set by hand so
    // that those fields are written with real values too.
    ASSERT_TRUE(ColorClashTurns::applyIntent(
        state, ColorClashActionIntent::draw(u"player-2"_s, u"a"_s), documentedSeeds()));
    state.winnerPlayerId = u"player-3"_s;
    state.matchWinnerPlayerId = u"player-3"_s;
    state.roundScore = 12;
    const ColorClashTableSnapshot cut = state.snapshotFor(u"player-2"_s);
    const ColorClashTableSnapshot read =
        ColorClashTableSnapshot::fromJson(overTheWire(cut.toJson()));
    EXPECT_EQ(compactJson(read.toJson()), compactJson(cut.toJson()));
    ASSERT_EQ(read.actionLog.size(), 1);
    EXPECT_EQ(*read.actionLog.first(), *cut.actionLog.first());

    ColorClashLastActionSnapshot entry;
    entry.type = ColorClashLastActionType::played;
    entry.playerId = u"p"_s;
    entry.card = card(104);
    entry.effect = ColorClashActionEffect::drawPenalty;
    entry.affectedPlayerId = u"q"_s;
    entry.drawCount = 4;
    entry.directionAfter = -1;
    EXPECT_EQ(ColorClashLastActionSnapshot::fromJson(overTheWire(entry.toJson())), entry);
    const auto intent =
        ColorClashActionIntent::play(u"p"_s, u"r-action-1"_s, 104, ColorClashColor::green);
    EXPECT_EQ(
        compactJson(intent.toJson()),
        R"({"playerId":"p","actionId":"r-action-1","type":"play","cardId":104,"declaredColor":"green"})");
    EXPECT_EQ(ColorClashActionIntent::fromJson(overTheWire(intent.toJson())), intent);
}

TEST(ColorClashTableSnapshot, ReaderDefaultsAndErrors)
{
    Json lean = validSnapshot();
    // Missing scores are tolerated and read as zero and an empty map, unlike the required keys in
    // the table below.
    lean.erase("roundScore");
    lean.erase("scoresByPlayerId");
    const ColorClashTableSnapshot read = ColorClashTableSnapshot::fromJson(lean);
    EXPECT_EQ(read.roundScore, 0);
    EXPECT_TRUE(read.scoresByPlayerId.isEmpty());

    Json longLog = validSnapshot();
    longLog["actionLog"] = Json::array();
    // Fifteen entries against a limit of 12: p0 to p2 are dropped from the old end, leaving p3
    // first.
    for (int i = 0; i < 15; ++i) {
        ColorClashLastActionSnapshot entry;
        entry.type = ColorClashLastActionType::passed;
        entry.playerId = u"p"_s + QString::number(i);
        longLog["actionLog"].push_back(entry.toJson());
    }
    const ColorClashTableSnapshot trimmed = ColorClashTableSnapshot::fromJson(longLog);
    ASSERT_EQ(trimmed.actionLog.size(), 12);
    EXPECT_EQ(trimmed.actionLog.first()->playerId, u"p3"_s);

    // An empty name gives the same error as a missing one, and an empty phase is refused too.
    // Errors from nested readers, such as those for settings and cards, come through with their
    // own text.
    const struct
    {
        const char *key;
        Json value; // null: the key is removed
        QString error;
    } cases[] = {
        {"handCountsByPlayerId", nullptr, u"Expected map field handCountsByPlayerId."_s},
        {"handCountsByPlayerId", parse(R"({"player-1":"3"})"),
         u"Expected integer value in handCountsByPlayerId.player-1."_s},
        {"players", parse(R"([{"id":"player-1","name":""}])"), u"Expected string field name."_s},
        {"players", parse(R"([{"id":"player-1"}])"), u"Expected string field name."_s},
        {"players", parse(R"([{"id":"player-1","name":"A","isBot":"no"}])"),
         u"Expected boolean field isBot."_s},
        {"players", parse(R"([1])"), u"Expected object entries in players."_s},
        {"players", parse(R"({})"), u"Expected list field players."_s},
        {"roundNumber", Json(1.5), u"Expected integer field roundNumber."_s},
        {"activeColor", Json("mauve"), u"Unknown activeColor value: mauve."_s},
        {"phase", Json(""), u"Expected string field phase."_s},
        {"viewerPlayerId", Json(5), u"Expected string field viewerPlayerId."_s},
        {"topDiscard", Json("red"), u"Expected object field topDiscard."_s},
        {"settings", parse(R"({"botCount":9})"), u"Color Clash supports 2 to 6 total players."_s},
        {"viewerHand", parse(R"([{"id":1}])"), u"Missing enum field color."_s},
    };
    for (const auto &c : cases) {
        Json json = validSnapshot();
        if (c.value.is_null())
            json.erase(c.key);
        else
            json[c.key] = c.value;
        EXPECT_EQ(errorText<ArgumentError>([&] { ColorClashTableSnapshot::fromJson(json); }),
                  c.error)
            << c.key;
    }
}

TEST(ColorClashTableSnapshot, SnapshotsNoTableCanProduceAreRefused)
{
    // No single hand is too large in the row with 60 and 60, but 120 cards exceed the deck of 108.
    // 4294967296 is 2 to the power of 32 and would turn into 0 if cut to 32 bits before the check.
    const struct
    {
        const char *key;
        Json value;
    } cases[] = {
        {"players", parse(R"([{"id":"player-1","name":"A"}])")},
        {"players", parse(R"([{"id":"a","name":"A"},{"id":"b","name":"B"},{"id":"c","name":"C"},)"
                          R"({"id":"d","name":"D"},{"id":"e","name":"E"},{"id":"f","name":"F"},)"
                          R"({"id":"g","name":"G"}])")},
        {"players", parse(R"([{"id":"player-1","name":"A"},{"id":"player-1","name":"B"}])")},
        {"direction", Json(2)},
        {"direction", Json(0)},
        {"handCountsByPlayerId", parse(R"({"player-1":109})")},
        {"handCountsByPlayerId", parse(R"({"player-1":-1})")},
        {"handCountsByPlayerId", parse(R"({"player-1":60,"player-3":60})")},
        {"handCountsByPlayerId", parse(R"({"player-1":4294967296})")},
        {"drawPileCount", Json(-1)},
        {"drawPileCount", Json(100000000)},
        {"discardCount", Json(0)},
        {"turnSequence", Json(-5)},
    };
    for (const auto &c : cases) {
        Json json = validSnapshot();
        json[c.key] = c.value;
        EXPECT_THROW(ColorClashTableSnapshot::fromJson(json), ArgumentError)
            << c.key << " " << c.value.dump();
    }
    Json hand = validSnapshot();
    hand["viewerHand"] = Json::array();
    // The remainder wraps the 109th card round to id 0, because card(108) would be past the end of
    // the deck.
    for (int i = 0; i < 109; ++i)
        hand["viewerHand"].push_back(card(i % 108).toJson());
    EXPECT_THROW(ColorClashTableSnapshot::fromJson(hand), ArgumentError);
}

TEST(ColorClashActionIntent, ReaderReadsTheTypeFirst)
{
    // The type decides which fields matter: a draw is accepted with a string as cardId, while a
    // play needs an integer. A null declaredColor counts as not given, but an unknown name is
    // refused.
    const struct
    {
        const char *json;
        QString outcome;
    } cases[] = {
        {R"({"type":"draw","playerId":"p","actionId":"a","cardId":"x"})", u"draw"_s},
        {R"({"type":"play","playerId":"p","actionId":"a"})", u"Expected integer field cardId."_s},
        {R"({"type":"jump","playerId":"p","actionId":"a"})", u"Unknown type value: jump."_s},
        {R"({"playerId":"p","actionId":"a"})", u"Expected string field type."_s},
        {R"({"type":"pass","playerId":"","actionId":"a"})", u"Expected string field playerId."_s},
        {R"({"type":"play","playerId":"p","actionId":"a","cardId":3,"declaredColor":null})",
         u"play"_s},
        {R"({"type":"play","playerId":"p","actionId":"a","cardId":3,"declaredColor":"pink"})",
         u"Unknown declaredColor value: pink."_s},
    };
    for (const auto &c : cases) {
        QString outcome;
        try {
            outcome = colorclash::toWire(ColorClashActionIntent::fromJson(parse(c.json)).type);
        } catch (const ArgumentError &error) {
            outcome = error.text();
        }
        EXPECT_EQ(outcome, c.outcome) << c.json;
    }
}
