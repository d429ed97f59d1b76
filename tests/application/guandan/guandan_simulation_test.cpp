// Whole games: four devices, or one device with three robots, play from the
// room to "finished" and end with the same table everywhere.
#include "domain/guandan/guandan_deal_seed_proof.h"
#include "platform/json.h"
#include "support/guandan_table_harness.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

TEST(GuandanSimulation, FourDevicesPlayAWholeGameToTheSameFinishedTable)
{
    GuandanTableHarness table({u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s});
    table.seatAndReady();
    ASSERT_TRUE(table.playToFinish()) << table.problems().join(u'\n').toStdString();
    const Json expected = guandanPublicTable(table.controller(0).state());
    EXPECT_EQ(expected["phase"], "finished");
    EXPECT_EQ(expected["levelRank"], "A");
    for (qsizetype i = 1; i < table.deviceCount(); ++i)
        EXPECT_EQ(guandanPublicTable(table.controller(i).state()).dump(), expected.dump()) << i;

    // No device's log holds a hand it may not see: each deal carries only
    // the receiver's own hand, except on the host, which dealt it.
    for (qsizetype i = 0; i < table.deviceCount(); ++i) {
        const auto &state = table.controller(i).state();
        for (const auto &event : state.events) {
            const auto *deal = event->as<GuandanDealEvent>();
            if (!deal || i == 0)
                continue;
            EXPECT_EQ(deal->handsByPlayerId.keys(), QStringList{*state.localPlayerId});
        }
    }
    // Cut for a viewer at the table without a seat of its own, the host's log
    // shows no hand at all.
    for (const auto &event : table.controller(0).state().events) {
        const auto cut = table.controller(0).publicEventForViewer(event, u"watcher"_s);
        if (const auto *deal = cut->as<GuandanDealEvent>()) {
            EXPECT_TRUE(deal->handsByPlayerId.isEmpty());
        }
    }

    // The first deal was proved: every reveal opens its commitment and the
    // seed hash covers all four.
    for (qsizetype i = 0; i < table.deviceCount(); ++i) {
        const auto &state = table.controller(i).state();
        const GuandanDealEvent *first = nullptr;
        for (const auto &event : state.events) {
            if ((first = event->as<GuandanDealEvent>()))
                break;
        }
        ASSERT_TRUE(first);
        ASSERT_EQ(first->roundId, u"round-1-2"_s);
        ASSERT_EQ(first->seedRevealsByPlayerId.size(), 4);
        for (const auto &[player, nonce] : first->seedRevealsByPlayerId) {
            EXPECT_TRUE(
                GuandanDealSeedProof::verifies(first->seedCommitmentsByPlayerId.valueOr(player, {}),
                                               nonce, player, table.roomId(), *first->roundId));
        }
        EXPECT_EQ(first->seedHash,
                  GuandanDealSeedProof::seedHashFor(first->seedRevealsByPlayerId, table.roomId(),
                                                    *first->roundId));
    }
}

TEST(GuandanSimulation, OneDeviceWithThreeRobotsFinishesAndReplaysTheSameGame)
{
    const auto play = [] {
        GuandanTableHarness table({u"player-1"_s}, {u"player-2"_s, u"player-3"_s, u"player-4"_s});
        table.seatAndReady();
        EXPECT_TRUE(table.playToFinish()) << table.problems().join(u'\n').toStdString();
        return guandanPublicTable(table.controller(0).state());
    };
    const Json first = play();
    EXPECT_EQ(first["phase"], "finished");
    // Derived seeds and the same commands give the same game.
    EXPECT_EQ(play()["rounds"].dump(), first["rounds"].dump());
}
