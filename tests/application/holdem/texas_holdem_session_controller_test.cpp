/*
 * Plays poker hands through TexasHoldemSessionController and checks what it reports: stacks,
 * action feed, audit log and per-viewer snapshots. The helpers build a table of numbered players,
 * and act() sends an action for whoever has the turn, so a test names only the actions. A hand
 * must be started before acting or taking a snapshot; a later startHand() settles a hand waiting
 * at showdown but drops one still in play. The snapshot tests also send the state through JSON and
 * check the error text for damaged documents.
 */
#include "application/holdem/texas_holdem_session_controller.h"
#include "platform/errors.h"
#include "platform/json.h"

#include "support/game_test_helpers.h"

#include <gtest/gtest.h>

#include <random>

using namespace vantrel;
using Type = TexasHoldemActionType;
using Street = TexasHoldemStreet;
using Feed = TexasHoldemActionFeedEventType;
using Audit = TexasHoldemAuditEventType;

namespace {

// Ten names for the largest table the controller accepts. roster() indexes this array directly, so
// its n must not exceed 10.
const char *const rosterNames[] = {"You", "Ming", "Kai", "Nora", "Ada",
                                   "Ben", "Cy",   "Dee", "Eli",  "Fox"};

// Ids count from 1 but seats from 0: the entry at i = 2 is participant-player-3 and player-3 in
// seat 2.
std::vector<TexasHoldemParticipant> roster(int n)
{
    std::vector<TexasHoldemParticipant> out;
    for (int i = 0; i < n; ++i) {
        out.push_back({QStringLiteral("participant-player-%1").arg(i + 1),
                       QStringLiteral("player-%1").arg(i + 1), QString::fromLatin1(rosterNames[i]),
                       i});
    }
    return out;
}

// Keys the amounts by the ids roster() gives, so {990, 1010, 1000} means 990 for player-1, 1010
// for player-2 and 1000 for player-3. Tests use it for starting stacks and for expected results.
QHash<QString, qint64> stacks(std::vector<qint64> amounts)
{
    QHash<QString, qint64> out;
    for (std::size_t i = 0; i < amounts.size(); ++i)
        out.insert(QStringLiteral("player-%1").arg(i + 1), amounts[i]);
    return out;
}

// An empty list gives everyone 1000 chips. The last constructor argument is the seat that deals
// the first hand: with n = 3 it is seat 2, player-3, and for n = 9 or 10 it stays at 7.
TexasHoldemSessionController table(int n, std::vector<qint64> amounts = {})
{
    if (amounts.empty())
        amounts.assign(std::size_t(n), 1000);
    return TexasHoldemSessionController(roster(n), stacks(amounts), 10, 20, std::min(n - 1, 7));
}

// Neither dereference is checked, so a hand must exist and somebody must have the turn. Loops test
// the street or the turn index before they call act().
QString acting(const TexasHoldemSessionController &controller)
{
    const auto &hand = *controller.currentHand();
    return hand.seats[std::size_t(*hand.currentTurnIndex)].player.id;
}

void act(TexasHoldemSessionController &controller, Type type, std::optional<qint64> target = {})
{
    controller.applyIntent({acting(controller), type, target});
}

// While a hand runs, its chips sit in the seats as stack plus committed chips, and
// stacksByPlayerId() still shows the amounts from before the hand. With no hand, or once it is
// settled, the stored stacks hold everything. Adding both would count chips twice.
qint64 chipsAtTable(const TexasHoldemSessionController &controller)
{
    qint64 total = 0;
    const auto stacksNow = controller.stacksByPlayerId();
    if (!controller.currentHand() || controller.settlement()) {
        for (qint64 stack : stacksNow)
            total += stack;
        return total;
    }
    for (const auto &seat : controller.currentHand()->seats)
        total += seat.stack + seat.committedChips;
    // A participant who was not dealt in has no seat, and seatOf gives a negative index. Their
    // stored stack is added so the total still covers the whole table.
    for (const auto &participant : controller.participants()) {
        if (controller.currentHand()->seatOf(participant.playerId) < 0)
            total += stacksNow.value(participant.playerId, 0);
    }
    return total;
}

std::vector<Feed> feedTypes(const TexasHoldemSessionController &controller)
{
    std::vector<Feed> out;
    for (const auto &event : controller.actionFeed())
        out.push_back(event.type);
    return out;
}

} // namespace

TEST(TexasHoldemSession, ThreeHandsRotateTheDealerAndConserveChips)
{
    TexasHoldemSessionController controller = table(3);
    // Reading before the first startHand() is an error, not an empty snapshot.
    EXPECT_EQ(test::errorText<StateError>([&] { controller.snapshotFor(std::nullopt); }),
              QStringLiteral("Start a hand before reading or applying actions."));

    // Hand 1: player-3 deals; everybody folds to the big blind (player-2).
    controller.startHand(2026);
    // With three players, player-1 and player-2 post the blinds, so the dealer is also the first
    // to act before the flop.
    EXPECT_EQ(controller.actionFeed().front().dealerPlayerId, QStringLiteral("player-3"));
    EXPECT_EQ(acting(controller), QStringLiteral("player-3"));
    // An intent sent out of turn throws and leaves the turn with player-3, whose fold follows.
    EXPECT_EQ(test::errorText<StateError>([&] {
                  controller.applyIntent({QStringLiteral("player-1"), Type::fold, {}});
              }),
              QStringLiteral("It is player-3 turn, not player-1."));
    act(controller, Type::fold);
    act(controller, Type::fold);
    // The second fold leaves one player, and that same call settles the hand; settleCurrentHand()
    // is not needed here.
    ASSERT_TRUE(controller.settlement());
    EXPECT_EQ(feedTypes(controller),
              (std::vector<Feed>{Feed::handStarted, Feed::playerAction, Feed::playerAction,
                                 Feed::streetAdvanced, Feed::handSettled}));
    EXPECT_EQ(controller.actionFeed()[3].street, Street::handComplete);
    // The pot contested: the big blind's 10 nobody matched goes back to it.
    EXPECT_EQ(controller.actionFeed()[3].potTotal, 20);
    // player-2 posted 20, wins the pot of 20 and gets the unmatched 10 back: 1000 - 20 + 20 + 10 =
    // 1010. player-1 loses its blind of 10.
    EXPECT_EQ(controller.stacksByPlayerId(), stacks({990, 1010, 1000}));

    // Hand 2: player-1 deals; a raise, calls, then checks to the showdown.
    controller.startHand(2027);
    EXPECT_EQ(controller.handNumber(), 2);
    EXPECT_EQ(controller.actionFeed().front().dealerPlayerId, QStringLiteral("player-1"));
    // The feed starts over with each hand, so its sequence is 1 again, while the audit log runs
    // on.
    EXPECT_EQ(controller.actionFeed().front().sequence, 1);
    // A raise target is the total the bet reaches, not the amount added. The dealer has nothing in
    // yet, so here the two are equal.
    act(controller, Type::raise, 60);
    EXPECT_EQ(controller.actionFeed().back().chipDelta, 60);
    act(controller, Type::call);
    EXPECT_EQ(controller.actionFeed().back().chipDelta, 50); // the small blind had 10 in
    act(controller, Type::call);
    // Three checks each finish the flop, turn and river. The last total is taken at showdown,
    // where settlement() is still empty and the 180 chips of the pot are counted in the seats.
    while (controller.currentHand()->street != Street::showdown) {
        act(controller, Type::check);
        EXPECT_EQ(chipsAtTable(controller), 3000);
    }
    EXPECT_FALSE(controller.settlement());
    // The controller has not settled yet, but the snapshot already carries the settlement and the
    // revealed shuffle proof. Nobody folded, so player-2 sees the cards of all seats.
    const TexasHoldemTableSnapshot atShowdown = controller.snapshotFor(QStringLiteral("player-2"));
    ASSERT_TRUE(atShowdown.settlement);
    ASSERT_TRUE(atShowdown.shuffleProof && atShowdown.shuffleProof->isRevealed());
    EXPECT_TRUE(atShowdown.shuffleProof->verify());
    for (const auto &seat : atShowdown.seats)
        EXPECT_EQ(seat.holeCards.size(), 2u);

    // Hand 3 settles hand 2 first, then player-2 deals.
    const qsizetype auditBefore = controller.auditLog().size();
    controller.startHand();
    const auto audit = controller.auditLog();
    // auditBefore is the index of the first entry that startHand() wrote. The pending settlement
    // and its proof come before the new hand, and the settlement keeps number 2.
    EXPECT_EQ(audit[auditBefore].type, Audit::handSettled);
    EXPECT_EQ(audit[auditBefore].handNumber, 2);
    EXPECT_EQ(audit[auditBefore + 1].type, Audit::shuffleProofRevealed);
    EXPECT_EQ(audit[auditBefore + 2].type, Audit::handStarted);
    EXPECT_EQ(controller.actionFeed().front().dealerPlayerId, QStringLiteral("player-2"));
    EXPECT_EQ(controller.actionFeed().size(), 1);
    for (qsizetype i = 0; i < audit.size(); ++i)
        EXPECT_EQ(audit[i].sequence, i + 1);
    EXPECT_EQ(chipsAtTable(controller), 3000);
    EXPECT_EQ(controller.handNumber(), 3);
}

TEST(TexasHoldemSession, TheLastBustEndsTheTableAndAnUnfinishedHandIsDiscarded)
{
    TexasHoldemSessionController controller = table(3, {1000, 1000, 1000});
    // A hand abandoned in play leaves stacks and dealer as they were.
    controller.startHand(1);
    act(controller, Type::call);
    // The argument is not the hand number: passing 1 twice still makes this hand 2. The call had
    // committed chips in the dropped hand, so the unchanged stacks below show that nothing is
    // taken from them before settlement.
    controller.startHand(1);
    EXPECT_EQ(controller.handNumber(), 2);
    EXPECT_EQ(controller.actionFeed().front().dealerPlayerId, QStringLiteral("player-3"));
    EXPECT_EQ(controller.stacksByPlayerId(), stacks({1000, 1000, 1000}));

    // Both go all in, but only 100 of the 300 can be matched. The first decided hand therefore
    // ends at 0 and 400 or at 200 and 200, and from equal stacks the next decided hand busts a
    // player. A tie changes nothing, hence the loop, with 50 hands as its limit.
    TexasHoldemSessionController headsUp = table(2, {100, 300});
    for (qint64 hand = 0; hand < 50 && !headsUp.tableComplete(); ++hand) {
        headsUp.startHand(100 + hand);
        while (headsUp.currentHand()->currentTurnIndex)
            act(headsUp, Type::allIn);
        // Reaching showdown does not pay the stacks, so the hand is settled here before the loop
        // asks whether the table is complete.
        headsUp.settleCurrentHand();
    }
    ASSERT_TRUE(headsUp.tableComplete());
    const qint64 number = headsUp.handNumber();
    // On a finished table startHand() deals nothing: it returns the last hand and keeps the hand
    // number.
    const auto last = headsUp.startHand();
    EXPECT_EQ(headsUp.handNumber(), number);
    EXPECT_EQ(last, *headsUp.currentHand());
    EXPECT_EQ(headsUp.auditLog().back().type, Audit::tableComplete);
    EXPECT_EQ(headsUp.actionFeed().back().type, Feed::tableComplete);
    EXPECT_EQ(headsUp.eliminatedPlayerIds().size(), 1);

    // Only one player has chips and no hand was ever played, so there is no last hand to return
    // and startHand() throws.
    TexasHoldemSessionController broke(roster(2), stacks({0, 50}), 10, 20, 0);
    EXPECT_EQ(test::errorText<StateError>([&] { broke.startHand(); }),
              QStringLiteral("Texas Holdem table is complete."));
}

TEST(TexasHoldemSession, FoldPlayerRecordsOnlyRealFolds)
{
    TexasHoldemSessionController controller = table(4);
    controller.startHand(9);
    const qsizetype feed = controller.actionFeed().size();
    // player-9 does not sit at this table of four; the call is ignored without an error.
    controller.foldPlayer(QStringLiteral("player-9"));
    EXPECT_EQ(controller.actionFeed().size(), feed);
    // Seat 3 deals, so player-1 is the small blind and player-3 has the turn. Unlike
    // applyIntent(), foldPlayer() works out of turn. The second call finds the seat already folded
    // and adds no event.
    controller.foldPlayer(QStringLiteral("player-1"));
    controller.foldPlayer(QStringLiteral("player-1"));
    EXPECT_EQ(controller.actionFeed().size(), feed + 1);
    EXPECT_EQ(controller.actionFeed().back().actionType, Type::fold);
    EXPECT_EQ(controller.actionFeed().back().chipDelta, 0);
}

TEST(TexasHoldemSession, ConstructionRefusesBadRosters)
{
    // Two of these rosters break two rules at once, which pins the order of the checks:
    // participant ids before player ids, and player ids before seats.
    auto sameParticipant = roster(3);
    sameParticipant[2].participantId = sameParticipant[0].participantId;
    sameParticipant[2].playerId = sameParticipant[0].playerId;
    auto samePlayer = roster(3);
    samePlayer[2].playerId = samePlayer[0].playerId;
    samePlayer[2].seatIndex = 0;
    auto sameSeat = roster(3);
    sameSeat[2].seatIndex = 0;
    const std::pair<std::vector<TexasHoldemParticipant>, const char *> cases[] = {
        {roster(1), "Texas Holdem sessions require 2 to 10 players."},
        {sameParticipant, "Participant ids must be unique."},
        {samePlayer, "Player ids must be unique."},
        {sameSeat, "Seat indexes must be unique."},
    };
    for (const auto &[participants, text] : cases) {
        EXPECT_EQ(test::errorText<ArgumentError>([&] {
                      TexasHoldemSessionController(participants, stacks({1, 1, 1}), 10, 20, 0);
                  }),
                  QString::fromLatin1(text));
    }
}

// Snapshots of random sessions, for every viewer at every step: hidden cards
// stay hidden, the deck stays closed until settlement, and the JSON reads back.
TEST(TexasHoldemSnapshot, PrivacyAndRoundTripOverRandomSessions)
{
    // The C++ standard fixes the output of mt19937, so this seed gives the same numbers on each
    // platform. Taking a remainder below avoids the distribution classes, whose results differ
    // between libraries.
    std::mt19937 random(11);
    for (int session = 0; session < 40; ++session) {
        // Table sizes run from 2 to 10 and wrap: session 8 has 10 players, session 9 has 2 again.
        const int n = 2 + session % 9;
        TexasHoldemSessionController controller = table(n);
        for (int hand = 0; hand < 4 && !controller.tableComplete(); ++hand) {
            controller.startHand();
            // Snapshots are checked before the turn is tested, so the final state of a hand is
            // covered too. A hand still running after 60 steps is dropped by the next startHand().
            for (int step = 0; step < 60; ++step) {
                const auto &state = *controller.currentHand();
                // The extra round, v = n, is a viewer without a player id, who owns no seat.
                for (int v = 0; v <= n; ++v) {
                    const std::optional<QString> viewer =
                        v < n ? std::optional(QStringLiteral("player-%1").arg(v + 1))
                              : std::nullopt;
                    const TexasHoldemTableSnapshot snapshot = controller.snapshotFor(viewer);
                    const bool settled = snapshot.settlement.has_value();
                    // Settlement alone does not open the cards. When all but one fold, the street
                    // is handComplete, and the winner's cards stay hidden from the others although
                    // the shuffle proof is revealed.
                    const bool showdownReveal = settled && state.street == Street::showdown;
                    for (const auto &seat : snapshot.seats) {
                        const bool own = viewer && seat.playerId == *viewer;
                        const bool visible = own || (showdownReveal && !seat.hasFolded);
                        ASSERT_EQ(seat.holeCards.empty(), !visible);
                        ASSERT_EQ(seat.holeCardCount, 2);
                    }
                    ASSERT_EQ(snapshot.shuffleProof->isRevealed(), settled);
                    ASSERT_EQ(snapshot.shuffleProof->nonce.has_value(), settled);
                    const Json json = snapshot.toJson();
                    ASSERT_EQ(TexasHoldemTableSnapshot::fromJson(parseJson(compactJson(json))),
                              snapshot);
                }
                if (!state.currentTurnIndex)
                    break;
                const auto legal = TexasHoldemRules::legalActions(state);
                const Type type = legal[random() % legal.size()];
                std::optional<qint64> target;
                // With a current bet of 20 and a minimum raise of 20, the target is 40.
                if (type == Type::raise)
                    target = state.currentBet + state.minRaise;
                act(controller, type, target);
            }
        }
    }
}

TEST(TexasHoldemSnapshot, JsonShapeAndReaderErrors)
{
    TexasHoldemSessionController controller = table(3);
    controller.startHand(5);
    const Json json = controller.snapshotFor(QStringLiteral("player-1")).toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    // Order counts: the list is not alphabetical, so a Json type that sorted its keys would fail.
    // There is no settlement key while the hand is in play.
    EXPECT_EQ(keys, (std::vector<std::string>{"roomId", "handNumber", "street", "communityCards",
                                              "dealerIndex", "smallBlind", "bigBlind", "currentBet",
                                              "minRaise", "potTotal", "currentTurnPlayerId",
                                              "viewerPlayerId", "shuffleProof", "tableComplete",
                                              "eliminatedPlayerIds", "actionFeedEvents", "seats"}));
    // The viewer sits in seat 0. For other seats the key is left out, not written as an empty
    // list.
    EXPECT_FALSE(json["seats"][1].contains("holeCards"));
    EXPECT_EQ(json["seats"][0]["holeCards"].size(), 2u);
    EXPECT_FALSE(controller.snapshotFor(std::nullopt).toJson()["viewerPlayerId"].is_string());
    EXPECT_TRUE(controller.snapshotFor(std::nullopt).toJson()["viewerPlayerId"].is_null());

    // Every case changes its own copy of a valid document, so the error can come only from that
    // change.
    const auto with = [&](auto change) {
        Json copy = json;
        change(copy);
        return copy;
    };
    const std::pair<Json, const char *> cases[] = {
        {with([](Json &j) { j.erase("seats"); }), "Expected JSON object list."},
        {with([](Json &j) { j["handNumber"] = 1.5; }), "Expected int field handNumber."},
        {with([](Json &j) { j["roomId"] = ""; }), "Expected non-empty string field roomId."},
        {with([](Json &j) { j["street"] = "dealing"; }), "Unknown Holdem street dealing."},
        {with([](Json &j) { j["communityCards"] = Json::array({1}); }), "Expected a card list."},
        {with([](Json &j) { j["seats"][0]["holeCards"][0]["rank"] = "1"; }),
         "Unknown Holdem card rank 1."},
        {with([](Json &j) { j["seats"][0]["holeCards"][0]["suit"] = "X"; }),
         "Unknown Holdem card suit X."},
        {with([](Json &j) { j["seats"][0]["hasActed"] = "no"; }), "Expected bool field hasActed."},
        {with([](Json &j) { j["actionFeedEvents"][0]["actionType"] = "bet"; }),
         "Unknown Holdem action type bet."},
        {with([](Json &j) { j["actionFeedEvents"][0]["type"] = "deal"; }),
         "Unknown Holdem feed event type deal."},
        {with([](Json &j) { j["actionFeedEvents"] = Json::object(); }),
         "Expected action feed event list."},
        {with([](Json &j) { j["eliminatedPlayerIds"] = Json::array({3}); }), "Expected string."},
        {with([](Json &j) {
             j["shuffleProof"]["entropyContributions"] =
                 Json::array({Json{{"algorithm", "md5"}, {"sourceId", "a"}, {"commitment", "b"}}});
         }),
         "Unknown Holdem entropy algorithm md5."},
        {with([](Json &j) {
             // The empty winner list is acceptable; the text "x" in place of an amount is what the
             // reader rejects.
             j["settlement"] = Json{{"winnerPlayerIds", Json::array()},
                                    {"winningsByPlayerId", Json{{"player-1", "x"}}}};
         }),
         "Expected int map value."},
        {with([](Json &j) { j["viewerPlayerId"] = 3; }),
         "Expected optional string field viewerPlayerId."},
        // Bounds no table can exceed.
        {with([](Json &j) { j["dealerIndex"] = 3; }), "Value out of range for field dealerIndex."},
        {with([](Json &j) { j["seats"][0]["holeCardCount"] = 9; }),
         "Value out of range for field holeCardCount."},
        {with([](Json &j) {
             // Six well-formed cards, one more than a full board, so the count is at fault and not
             // a card. In the same way, dealerIndex 3 above is one past seats 0 to 2.
             j["communityCards"] = Json::array();
             for (int i = 0; i < 6; ++i)
                 j["communityCards"].push_back(Json{{"rank", "2"}, {"suit", "S"}});
         }),
         "Value out of range for field communityCards."},
    };
    for (const auto &[document, text] : cases) {
        EXPECT_EQ(
            test::errorText<FormatError>([&] { TexasHoldemTableSnapshot::fromJson(document); }),
            QString::fromLatin1(text));
    }
    // Optional parts read with their defaults.
    const Json minimal = with([](Json &j) {
        // Two keys are missing, while actionFeedEvents ends up present but null, which reads like
        // a missing one. An object in its place is an error, as a case above shows.
        j.erase("tableComplete");
        j.erase("eliminatedPlayerIds");
        j.erase("actionFeedEvents");
        j["actionFeedEvents"] = nullptr;
    });
    const auto read = TexasHoldemTableSnapshot::fromJson(minimal);
    EXPECT_FALSE(read.tableComplete);
    EXPECT_TRUE(read.eliminatedPlayerIds.isEmpty());
    EXPECT_TRUE(read.actionFeedEvents.isEmpty());
}
