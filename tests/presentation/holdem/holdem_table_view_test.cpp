#include "presentation/games/holdem/holdem_table_view.h"

#include "application/holdem/texas_holdem_session_controller.h"
#include "domain/holdem/texas_holdem_action_intent.h"
#include "domain/holdem/texas_holdem_rules.h"
#include "platform/json.h"
#include "presentation/games/holdem/holdem_action_panel.h"
#include "presentation/games/holdem/holdem_table_art.h"
#include "presentation/games/holdem/holdem_table_items.h"

#include "support/game_test_helpers.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;
using Type = TexasHoldemActionType;

namespace {

// A snapshot as a client receives it: written to JSON and read back.
TexasHoldemTableSnapshot overTheWire(const TexasHoldemTableSnapshot &snapshot)
{
    return TexasHoldemTableSnapshot::fromJson(Json::parse(snapshot.toJson().dump()));
}

QString partText(HoldemTable *table, const QString &key)
{
    auto *item = qobject_cast<HoldemPaintedItem *>(table->part(key));
    return item ? item->text() : u"(none)"_s;
}

struct Recorder
{
    std::vector<TexasHoldemAction> actions;
    HoldemTableViewCallbacks callbacks()
    {
        HoldemTableViewCallbacks c;
        c.onAction = [this](const TexasHoldemAction &action) { actions.push_back(action); };
        return c;
    }
};

TexasHoldemSessionController threeSeatTable(std::vector<qint64> stacks)
{
    std::vector<TexasHoldemParticipant> participants{
        {u"a"_s, u"player-1"_s, u"You"_s, 0},
        {u"b"_s, u"player-2"_s, u"Ming"_s, 1},
        {u"c"_s, u"player-3"_s, u"Kai"_s, 2},
    };
    return TexasHoldemSessionController(participants, test::holdemStacks(stacks, u"player-"_s, 1),
                                        10, 20, 0);
}

// The middle seat of a fresh three-seat hand, as a marker shows it.
HoldemSeatLook middleSeatLook(qreal depth)
{
    const TexasHoldemHandState hand = TexasHoldemRules::startHand(
        test::holdemPlayers(3), 0, 10, 20, test::holdemStacks({500, 500, 500}), 4);
    HoldemSeatLook look;
    look.seat = hand.seats[1];
    look.depth = depth;
    look.width = 128;
    return look;
}

} // namespace

// A whole hand, deal to showdown with a main and a side pot, fed to the view
// as the viewer's snapshots; the viewer acts through the panel's buttons.
TEST(HoldemTableView, ShowsAScriptedHandFromDealToSettledSidePots)
{
    TexasHoldemSessionController session = threeSeatTable({100, 300, 1000});
    session.startHand(2026);
    HoldemTableView view;
    Recorder recorder;
    view.setCallbacks(recorder.callbacks());
    view.resize(1280, 820);
    view.show();
    HoldemTable *table = view.table();
    const QString viewer = u"player-1"_s;

    int steps = 0;
    int sidePotsShown = 0;
    while (session.currentHand()->currentTurnIndex && steps++ < 10) {
        view.setSnapshot(overTheWire(session.snapshotFor(viewer)), viewer);
        const TexasHoldemHandState &hand = *session.currentHand();
        // Every bet of the round the engine holds is on the table, and the pot
        // adds up the whole hand.
        for (const TexasHoldemSeatState &seat : hand.seats) {
            if (seat.currentBet > 0) {
                EXPECT_EQ(partText(table, u"texas-holdem-seat-bet-"_s + seat.player.id),
                          QString::number(seat.currentBet));
            }
        }
        EXPECT_TRUE(partText(table, u"texas-holdem-pot-badge"_s)
                        .startsWith(QString::number(hand.potTotal())));
        // A side pot begins where a player still in the hand is all in.
        if (holdemPotSegments(hand).size() >= 2) {
            ++sidePotsShown;
            EXPECT_TRUE(table->part(u"texas-holdem-pot-breakdown"_s));
            EXPECT_TRUE(table->part(u"texas-holdem-side-pot-chip-1"_s));
        }
        const TexasHoldemSeatState &actor = hand.seats[std::size_t(*hand.currentTurnIndex)];
        if (actor.player.id == viewer) {
            QTest::mouseClick(view.actionPanel()->allInButton(), Qt::LeftButton);
            ASSERT_EQ(recorder.actions.size(), 1u);
            EXPECT_EQ(recorder.actions.back().type, Type::allIn);
            session.applyIntent({viewer, Type::allIn, std::nullopt});
        } else {
            // Not the viewer's turn: the panel offers nothing.
            EXPECT_FALSE(view.actionPanel()->foldButton()->isActionEnabled());
            EXPECT_FALSE(view.actionPanel()->allInButton()->isActionEnabled());
            session.applyIntent({actor.player.id, Type::allIn, std::nullopt});
        }
    }
    ASSERT_EQ(session.currentHand()->street, TexasHoldemStreet::showdown);
    const TexasHoldemSettlementResult settlement = session.settleCurrentHand();
    view.setSnapshot(overTheWire(session.snapshotFor(viewer)), viewer);
    table->finishAnimations();

    // The pot is paid: it leaves the middle, and the stacks hold every chip
    // of the table again, the big stack's uncalled rest included.
    EXPECT_EQ(sidePotsShown, 1);
    const TexasHoldemHandState &hand = *session.currentHand();
    EXPECT_FALSE(table->part(u"texas-holdem-pot-badge"_s)->isVisible());
    EXPECT_FALSE(table->part(u"texas-holdem-pot-breakdown"_s));
    EXPECT_TRUE(view.topBar()->hiddenTokens().contains(u"Pot 0"_s));
    qint64 shown = 0;
    for (const TexasHoldemSeatState &seat : hand.seats)
        shown += holdemShownStack(seat, table->award());
    EXPECT_EQ(shown, 100 + 300 + 1000);
    for (int i = 0; i < 5; ++i) {
        auto *card = qobject_cast<HoldemBoardCardItem *>(
            table->part(u"texas-holdem-community-card-%1"_s.arg(i)));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->card(), hand.communityCards[std::size_t(i)]);
    }
    // Bets gave way to the award; each opponent's stack line shows what the
    // engine settled, winners are tagged. What a seat won leaves out the rest
    // of the big stack nobody called, which comes back to it.
    ASSERT_TRUE(table->award());
    const InsertionOrderedMap<qint64> won = holdemWonChips(hand, settlement.winnings);
    EXPECT_LT(won.valueOr(u"player-3"_s, 0), settlement.winnings.valueOr(u"player-3"_s, 0));
    EXPECT_FALSE(table->part(u"texas-holdem-seat-bet-player-3"_s));
    for (int i = 1; i < 3; ++i) {
        auto *seat = qobject_cast<HoldemSeatItem *>(table->part(u"texas-holdem-seat-%1"_s.arg(i)));
        ASSERT_TRUE(seat);
        const QString id = hand.seats[std::size_t(i)].player.id;
        EXPECT_TRUE(seat->isVisible());
        EXPECT_EQ(seat->stackText(), QString::number(*settlement.finalStacks.value(id)))
            << id.toStdString();
        EXPECT_EQ(seat->look().chipGain, won.valueOr(id, 0));
        EXPECT_EQ(seat->look().showHoleCards, true);
        if (settlement.showdown->winnerIds.contains(id)) {
            EXPECT_EQ(seat->statusText(), u"Winner"_s);
        } else if (won.valueOr(id, 0) <= 0) {
            EXPECT_EQ(seat->statusText(), u"All-in"_s);
        }
    }
    // The viewer's own seat is the tray, not a marker.
    EXPECT_FALSE(table->part(u"texas-holdem-seat-0"_s)->isVisible());
    const qint64 viewerWon = won.valueOr(viewer, 0);
    const auto summary = view.actionPanel()->shownSummary();
    ASSERT_TRUE(summary);
    if (viewerWon > 0) {
        EXPECT_EQ(summary->label, u"You win "_s + QString::number(viewerWon));
        EXPECT_TRUE(summary->handLine.startsWith(u"Winning hand: "_s));
    } else {
        // All in with the smallest stack and lost: out of chips, no next hand.
        EXPECT_EQ(*summary, holdemOutOfChipsSummary());
    }

    // The first winner sees the snapshot's own result texts and may ask the
    // host for the next hand.
    const QString winner = settlement.showdown->winnerIds.first();
    bool asked = false;
    HoldemTableViewCallbacks callbacks = recorder.callbacks();
    callbacks.onNextHand = [&asked] { asked = true; };
    view.setCallbacks(callbacks);
    view.setSnapshot(overTheWire(session.snapshotFor(winner)), winner);
    HoldemResultPanel *result = view.actionPanel()->snapshotResultPanel();
    ASSERT_TRUE(result->isVisibleTo(view.actionPanel()));
    EXPECT_EQ(result->summary().label, u"You win "_s + QString::number(won.valueOr(winner, 0)));
    EXPECT_TRUE(result->summary().handLine.startsWith(u"Winning hand: "_s));
    ASSERT_TRUE(result->nextHandButton());
    EXPECT_EQ(qobject_cast<QPushButton *>(result->nextHandButton())->text(), u"Request"_s);
    QTest::mouseClick(result->nextHandButton(), Qt::LeftButton);
    EXPECT_TRUE(asked);
}

// A big blind folding against an all-in for less: only the called chips fly
// to the winner, its uncalled chips fly back to it, and both stacks read what
// the engine settled, so no chip leaves the table.
TEST(HoldemTableView, AwardCarriesOnlyTheChipsTheEngineAwards)
{
    TexasHoldemHandState hand = TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 10, 20,
                                                            test::holdemStacks({15, 200}), 9);
    hand = TexasHoldemRules::applyAction(hand, {Type::allIn, std::nullopt});
    hand = TexasHoldemRules::applyAction(hand, {Type::fold, std::nullopt});
    const TexasHoldemSettlementResult settled = TexasHoldemRules::settleHand(hand);
    ASSERT_EQ(settled.returnedChips.valueOr(u"p1"_s, 0), 5);

    HoldemTable table;
    table.resize(1280, 720);
    table.show();
    HoldemTableModel model;
    model.state = hand;
    model.localPlayerId = u"p1"_s;
    table.apply(model);
    table.finishAnimations();
    ASSERT_TRUE(table.award());
    EXPECT_EQ(table.award()->totalWinnings(), 30);
    EXPECT_EQ(partText(&table, u"texas-holdem-settlement-chip-p0"_s), u"30"_s);
    EXPECT_EQ(partText(&table, u"texas-holdem-settlement-chip-p1"_s), u"5"_s);
    auto *winner = qobject_cast<HoldemSeatItem *>(table.part(u"texas-holdem-seat-0"_s));
    ASSERT_TRUE(winner);
    EXPECT_EQ(winner->stackText(), QString::number(*settled.finalStacks.value(u"p0"_s)));
    // The viewer's tray: cards | title | stack | call pill | current bet.
    EXPECT_EQ(partText(&table, u"texas-holdem-metrics-tray"_s).split(u" | "_s).value(2),
              QString::number(*settled.finalStacks.value(u"p1"_s)));
    EXPECT_FALSE(table.part(u"texas-holdem-pot-badge"_s)->isVisible());
    // Two seats: the dealer posts the small blind; the opponent sits upper left.
    EXPECT_EQ(winner->look().roleLabels, (QStringList{u"D"_s, u"SB"_s}));
    EXPECT_EQ(table.part(u"texas-holdem-seat-role-p0-sb"_s), winner);
    EXPECT_EQ(table.part(u"texas-holdem-winner-chip-gain"_s), winner);
    EXPECT_FALSE(table.part(u"texas-holdem-seat-role-p1-bb"_s)) << "the viewer's seat is no marker";
    EXPECT_EQ(winner->pos(), holdemReferenceSeatSlot(0, QSizeF(1280, 720)).rect().topLeft());
}

// Chips in motion paint only inside their bounds: whatever they paint past
// them stays on the felt as a trail once they have moved on.
TEST(HoldemTableView, MovingChipsPaintInsideTheirBounds)
{
    // 630 takes three stacks (500, 100, 25) beside each other.
    TexasHoldemHandState hand = TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 10, 20,
                                                            test::holdemStacks({315, 1000}), 9);
    hand = TexasHoldemRules::applyAction(hand, {Type::allIn, std::nullopt});
    hand = TexasHoldemRules::applyAction(hand, {Type::call, std::nullopt});
    ASSERT_EQ(hand.street, TexasHoldemStreet::showdown);

    HoldemTable table;
    table.resize(1280, 720);
    table.show();
    HoldemTableModel model;
    model.state = hand;
    model.localPlayerId = u"p1"_s;
    model.chipFlight = HoldemChipFlight{1, 0, 625};
    table.apply(model);
    table.finishAnimations();
    QStringList moving{u"texas-holdem-chip-flight"_s};
    for (const QString &player : {u"p0"_s, u"p1"_s}) {
        if (table.part(u"texas-holdem-settlement-chip-"_s + player))
            moving.append(u"texas-holdem-settlement-chip-"_s + player);
    }
    ASSERT_EQ(moving.size(), 2) << "one flight and the paid pot";
    for (const QString &key : moving) {
        SCOPED_TRACE(key.toStdString());
        QGraphicsItem *item = table.part(key);
        ASSERT_TRUE(item);
        const QRectF bounds = item->boundingRect();
        constexpr int margin = 100;
        QImage canvas((bounds.size() + QSizeF(2 * margin, 2 * margin)).toSize(),
                      QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            painter.translate(-bounds.topLeft() + QPointF(margin, margin));
            item->paint(&painter, nullptr, nullptr);
        }
        const QRect inside = bounds.translated(-bounds.topLeft() + QPointF(margin, margin))
                                 .toAlignedRect()
                                 .adjusted(-1, -1, 1, 1);
        int outside = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (qAlpha(canvas.pixel(x, y)) > 0 && !inside.contains(x, y))
                    ++outside;
            }
        }
        EXPECT_EQ(outside, 0);
    }
}

// Bets stand at the seats only for the round they were made in: once the
// round ends they are in the pot, and the next round's bets stand alone.
TEST(HoldemTableView, BetsOfAFinishedRoundAreInThePot)
{
    TexasHoldemHandState hand = TexasHoldemRules::startHand(test::holdemPlayers(3), 0, 10, 20,
                                                            test::holdemStacks({500, 500, 500}), 4);
    while (hand.street == TexasHoldemStreet::preflop) {
        const int turn = *hand.currentTurnIndex;
        hand = TexasHoldemRules::applyAction(
            hand, {hand.callAmountFor(turn) > 0 ? Type::call : Type::check, std::nullopt});
    }
    ASSERT_EQ(hand.street, TexasHoldemStreet::flop);
    HoldemTable table;
    table.resize(1280, 720);
    table.show();
    HoldemTableModel model;
    model.state = hand;
    model.localPlayerId = u"p0"_s;
    table.apply(model);
    for (const QString &id : {u"p0"_s, u"p1"_s, u"p2"_s})
        EXPECT_FALSE(table.part(u"texas-holdem-seat-bet-"_s + id)) << id.toStdString();
    EXPECT_EQ(partText(&table, u"texas-holdem-pot-badge"_s), u"60 | Main 60"_s);

    const int bettor = *hand.currentTurnIndex;
    hand = TexasHoldemRules::applyAction(hand, {Type::raise, 40});
    model.state = hand;
    table.apply(model);
    const QString bettorId = hand.seats[std::size_t(bettor)].player.id;
    EXPECT_EQ(partText(&table, u"texas-holdem-seat-bet-"_s + bettorId), u"40"_s);
    for (const TexasHoldemSeatState &seat : hand.seats) {
        if (seat.player.id != bettorId) {
            EXPECT_FALSE(table.part(u"texas-holdem-seat-bet-"_s + seat.player.id));
        }
    }
    EXPECT_EQ(partText(&table, u"texas-holdem-pot-badge"_s), u"100 | Main 100"_s);
}

// A viewer out of chips has no seat: its tray holds no one else's cards or
// stack, its panel no one else's amounts, and another seat's win is not its.
TEST(HoldemTableView, AViewerWithoutASeatHoldsNothing)
{
    TexasHoldemSessionController session = threeSeatTable({1000, 1000, 1000});
    session.startHand(2026);
    HoldemTableView view;
    view.resize(1280, 820);
    view.show();
    TexasHoldemTableSnapshot snapshot = overTheWire(session.snapshotFor(u"player-9"_s));
    view.setSnapshot(snapshot, u"player-9"_s);
    ASSERT_EQ(view.viewerSeatIndex(), -1);
    const QStringList tray = partText(view.table(), u"texas-holdem-metrics-tray"_s).split(u" | "_s);
    EXPECT_EQ(tray.value(0), QString()) << "no cards";
    EXPECT_EQ(tray.value(2), u"0"_s) << "no stack";
    // Nothing to call and no bet of its own: only its name and its stack.
    EXPECT_EQ(tray.size(), 3) << tray.join(u" | "_s).toStdString();
    EXPECT_FALSE(view.table()->part(u"texas-holdem-hole-card-0"_s)) << "not even card backs";
    EXPECT_EQ(view.actionPanel()->allInButton()->amountText(), u"0"_s);

    // The first seat wins by folds; the seatless viewer did not.
    while (session.currentHand()->currentTurnIndex) {
        const auto &hand = *session.currentHand();
        const int turn = *hand.currentTurnIndex;
        const QString id = hand.seats[std::size_t(turn)].player.id;
        const Type own = hand.callAmountFor(turn) > 0 ? Type::call : Type::check;
        session.applyIntent({id, id == u"player-1"_s ? own : Type::fold, std::nullopt});
    }
    session.settleCurrentHand();
    ASSERT_GT(session.settlement()->winnings.valueOr(u"player-1"_s, 0), 0);
    const auto model = HoldemTableView::modelForSnapshot(
        overTheWire(session.snapshotFor(u"player-9"_s)), u"player-9"_s);
    ASSERT_TRUE(model.snapshotSummary);
    EXPECT_EQ(model.snapshotSummary->label, u"Hand complete"_s);
}

// A seat that cannot raise is offered no raise figure at all: no target and
// no top of the range (not the current bet plus the minimum raise).
TEST(HoldemTableView, WithoutRaiseBoundsTheRaiseControlShowsNoFigures)
{
    TexasHoldemHandState hand = TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 10, 20,
                                                            test::holdemStacks({1000, 60}), 5);
    hand = TexasHoldemRules::applyAction(hand, {Type::raise, 60});
    HoldemTableView view;
    view.resize(1280, 820);
    view.show();
    HoldemTableViewModel model;
    model.table.state = hand;
    model.table.localPlayerId = u"p1"_s;
    view.apply(model);
    HoldemRaiseControl *control = view.actionPanel()->raiseControl();
    const auto *highest = control->findChild<QLabel *>(u"texas-holdem-raise-highest"_s);
    ASSERT_TRUE(highest);
    ASSERT_FALSE(view.raiseBounds()) << "40 behind, 40 to call";
    EXPECT_TRUE(view.actionPanel()->allInButton()->isActionEnabled());
    EXPECT_EQ(control->shownValueText(), u"--"_s);
    EXPECT_EQ(highest->text(), u"--"_s);

    // The raiser's view, one step earlier, offers its whole stack as the top.
    model.table.state = TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 10, 20,
                                                    test::holdemStacks({1000, 60}), 5);
    model.table.localPlayerId = u"p0"_s;
    view.apply(model);
    ASSERT_TRUE(view.raiseBounds());
    EXPECT_EQ(highest->text(), QString::number(view.raiseBounds()->highest));
}

TEST(HoldemTableView, TenSeatsShowSixOpponentsAndEveryBet)
{
    std::vector<qint64> stacks(10, 500);
    TexasHoldemHandState hand = TexasHoldemRules::startHand(test::holdemPlayers(10), 0, 10, 20,
                                                            test::holdemStacks(stacks), 3);
    for (int i = 0; i < 5; ++i)
        hand = TexasHoldemRules::applyAction(hand, {Type::call, std::nullopt});
    HoldemTable table;
    table.resize(1920, 1080);
    table.show();
    HoldemTableModel model;
    model.state = hand;
    model.localPlayerId = u"p4"_s;
    table.apply(model);
    EXPECT_EQ(table.displayedSeatIndexes(), (std::vector<int>{0, 1, 2, 3, 5, 6}));
    int visibleSeats = 0;
    for (int i = 0; i < 10; ++i)
        visibleSeats += table.part(u"texas-holdem-seat-%1"_s.arg(i))->isVisible();
    EXPECT_EQ(visibleSeats, 6);
    // Every bet stands at its spot, hidden seats' bets too.
    const auto spots = holdemDisplayBetSpotRects(table.layout(), 10, table.displayedSeatIndexes(),
                                                 hand.seatOf(u"p4"_s));
    for (const TexasHoldemSeatState &seat : hand.seats) {
        if (seat.currentBet > 0) {
            QGraphicsObject *bet = table.part(u"texas-holdem-seat-bet-"_s + seat.player.id);
            ASSERT_TRUE(bet) << seat.player.id.toStdString();
            EXPECT_TRUE(bet->isVisible());
            EXPECT_EQ(bet->pos(), spots[std::size_t(seat.player.seatIndex)].topLeft());
        }
    }
    // A new chip flight id starts a flight from the seat to the pot.
    model.chipFlight = HoldemChipFlight{1, 7, 20};
    table.apply(model);
    EXPECT_TRUE(table.isAnimating());
    EXPECT_EQ(partText(&table, u"texas-holdem-chip-flight-1"_s), u"20"_s);
    table.finishAnimations();
    EXPECT_FALSE(table.isAnimating());
}

// The roster calls the host's seat "You": only the host reads it so. Every
// other viewer, seated or not, sees that seat, its feed lines and its win as
// the host's.
TEST(HoldemTableView, OnlyTheViewerReadsASeatAsYou)
{
    TexasHoldemSessionController session = threeSeatTable({1000, 1000, 1000});
    session.startHand(2026);
    // Everyone calls or checks to the end, so the feed names every seat.
    for (int i = 0; i < 20 && session.currentHand()->currentTurnIndex; ++i) {
        const TexasHoldemHandState &hand = *session.currentHand();
        const int turn = *hand.currentTurnIndex;
        session.applyIntent({hand.seats[std::size_t(turn)].player.id,
                             hand.callAmountFor(turn) > 0 ? Type::call : Type::check,
                             std::nullopt});
    }
    session.settleCurrentHand();

    struct Case
    {
        QString viewer;
        QString hostSeatName;
    };
    for (const Case &c : {Case{u"player-1"_s, u"You"_s}, Case{u"player-2"_s, u"Host"_s},
                          Case{u"spectator"_s, u"Host"_s}}) {
        SCOPED_TRACE(c.viewer.toStdString());
        HoldemTableView view;
        view.resize(1280, 820);
        view.setSnapshot(overTheWire(session.snapshotFor(c.viewer)), c.viewer);
        const auto *host =
            qobject_cast<HoldemSeatItem *>(view.table()->part(u"texas-holdem-seat-0"_s));
        ASSERT_TRUE(host);
        EXPECT_EQ(host->look().seat.player.name, c.hostSeatName);
        const QString feed = view.feedStrip()->lines().join(u'\n');
        if (c.hostSeatName != u"You"_s) {
            EXPECT_FALSE(feed.contains(u"You"_s)) << feed.toStdString();
            EXPECT_TRUE(feed.contains(u"Host checks"_s)) << feed.toStdString();
        } else {
            // The viewer's own actions read in the second person.
            EXPECT_TRUE(feed.contains(u"You check"_s)) << feed.toStdString();
            EXPECT_FALSE(feed.contains(u"You checks"_s)) << feed.toStdString();
        }
    }
}

// Whatever is clicked, only actions the engine accepts leave the panel.
// A pot and the current bet read from the engine's own state: the raise is
// the current bet (not the minimum raise), and the levels the rules split off
// for a folded blind and a bet not called yet are one pot to the players.
TEST(HoldemTableView, PotAndCurrentBetFromTheEngine)
{
    std::vector<TexasHoldemParticipant> participants;
    for (int i = 0; i < 4; ++i) {
        const QString id = u"player-%1"_s.arg(i + 1);
        participants.push_back({u"p"_s + id, id, u"P%1"_s.arg(i + 1), i});
    }
    TexasHoldemSessionController session(
        participants, test::holdemStacks({1000, 1000, 1000, 1000}, u"player-"_s, 1), 10, 20, 0);
    session.startHand(2026);
    const auto actor = [&] {
        const TexasHoldemHandState &hand = *session.currentHand();
        return hand.seats[std::size_t(*hand.currentTurnIndex)].player.id;
    };
    HoldemTableView view;
    view.resize(1280, 820);
    view.show();
    HoldemTable *table = view.table();

    // The first to act raises to 70: the next one reads a bet of 70 to call
    // although the minimum raise is 50.
    session.applyIntent({actor(), Type::raise, 70});
    const QString caller = actor();
    view.setSnapshot(overTheWire(session.snapshotFor(caller)), caller);
    ASSERT_EQ(session.currentHand()->minRaise, 50);
    EXPECT_TRUE(partText(table, u"texas-holdem-metrics-tray"_s)
                    .endsWith(u" | To call 70 | Current bet 70"_s))
        << partText(table, u"texas-holdem-metrics-tray"_s).toStdString();

    // It calls and the small blind folds: three levels for the rules, one pot
    // on the table.
    session.applyIntent({caller, Type::call, std::nullopt});
    session.applyIntent({actor(), Type::fold, std::nullopt});
    const QString bigBlind = actor();
    view.setSnapshot(overTheWire(session.snapshotFor(bigBlind)), bigBlind);
    const TexasHoldemHandState &hand = *session.currentHand();
    ASSERT_GT(hand.pots().size(), 1u);
    EXPECT_EQ(partText(table, u"texas-holdem-pot-badge"_s), u"170 | Main 170"_s);
    EXPECT_FALSE(table->part(u"texas-holdem-pot-breakdown"_s));
    EXPECT_TRUE(partText(table, u"texas-holdem-metrics-tray"_s)
                    .endsWith(u" | To call 50 | Current bet 70"_s));
}

// The tray and the room pill speak the viewer's language like the rest of
// the table; a name the host typed stays as typed.
TEST(HoldemTableView, TrayAndRoomPillFollowTheLocale)
{
    TexasHoldemSessionController session = threeSeatTable({1000, 1000, 1000});
    session.startHand(2026);
    const QString viewer = u"player-1"_s;
    struct Case
    {
        const char *locale;
        QString title;
        QString currentBet;
        QString tableName;
    };
    const Case cases[] = {
        {"en_US", u"You (on the button)"_s, u"Current bet"_s, u"Nearby Hold'em"_s},
        {"zh_CN", u"你（庄位后手）"_s, u"当前下注"_s, u"附近德州扑克"_s},
        {"zh_TW", u"你（莊位後手）"_s, u"當前下注"_s, u"附近德州撲克"_s},
        {"ru_RU", u"Вы (на баттоне)"_s, u"Текущая ставка"_s, u"Холдем рядом"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        QWidget scope;
        scope.setLocale(QLocale(QString::fromLatin1(c.locale)));
        scope.resize(1280, 820);
        HoldemTableView view(&scope);
        view.resize(1280, 820);
        scope.show();
        view.setSnapshot(overTheWire(session.snapshotFor(viewer)), viewer);
        const QStringList tray =
            partText(view.table(), u"texas-holdem-metrics-tray"_s).split(u" | "_s);
        ASSERT_EQ(tray.size(), 5);
        EXPECT_EQ(tray[1], c.title);
        EXPECT_TRUE(tray[4].startsWith(c.currentBet)) << tray[4].toStdString();
        // The room's default name comes over the network in Simplified Chinese.
        view.topBar()->setRoom(HoldemRoomLabel{u"附近德州扑克"_s, 2, 6});
        EXPECT_EQ(view.topBar()->roomPill()->text(), c.tableName + u" 2/6"_s);
        view.topBar()->setRoom(HoldemRoomLabel{u"周五夜局"_s, 2, 6});
        EXPECT_EQ(view.topBar()->roomPill()->text(), u"周五夜局 2/6"_s);
    }
}

// The tray names the viewer's own place in the hand, and shows what it has
// to call and the round's bet only while a round of betting runs for it.
TEST(HoldemTableView, TheTrayNamesTheViewersPlaceAndBetsOnlyWhileARoundRuns)
{
    TexasHoldemHandState hand = TexasHoldemRules::startHand(
        test::holdemPlayers(4), 0, 10, 20, test::holdemStacks({500, 500, 500, 500}), 7);
    HoldemTable table;
    table.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    table.resize(1280, 720);
    table.show();
    const auto trayOf = [&](const QString &viewer) {
        HoldemTableModel model;
        model.state = hand;
        model.localPlayerId = viewer;
        table.apply(model);
        return partText(&table, u"texas-holdem-metrics-tray"_s).split(u" | "_s);
    };
    const std::pair<QString, QString> places[] = {{u"p0"_s, u"You (on the button)"_s},
                                                  {u"p1"_s, u"You (small blind)"_s},
                                                  {u"p2"_s, u"You (big blind)"_s},
                                                  {u"p3"_s, u"You"_s}};
    for (const auto &[viewer, title] : places) {
        const QStringList tray = trayOf(viewer);
        ASSERT_EQ(tray.size(), 5) << viewer.toStdString();
        EXPECT_EQ(tray[1], title) << viewer.toStdString();
    }
    EXPECT_EQ(trayOf(u"p1"_s)[3], u"To call 10"_s);

    // Everybody folds to the big blind: the hand is over, nobody calls.
    while (hand.currentTurnIndex)
        hand = TexasHoldemRules::applyAction(hand, {Type::fold, std::nullopt});
    ASSERT_EQ(hand.street, TexasHoldemStreet::handComplete);
    for (const QString &viewer : {u"p1"_s, u"p2"_s}) {
        const QStringList tray = trayOf(viewer);
        EXPECT_EQ(tray.size(), 3) << tray.join(u" | "_s).toStdString();
    }
}

// A raise nobody calls: the raiser gets its own bet back, and wins only the
// pot the others put in with it.
TEST(HoldemTableView, ABetNobodyCalledComesBackAndIsNotCountedWon)
{
    TexasHoldemSessionController session = threeSeatTable({1000, 1000, 1000});
    session.startHand(2026);
    const auto toAct = [&] {
        const TexasHoldemHandState &hand = *session.currentHand();
        return hand.seats[std::size_t(*hand.currentTurnIndex)].player.id;
    };
    const QString raiser = toAct();
    session.applyIntent({raiser, Type::raise, 500});
    while (session.currentHand()->currentTurnIndex)
        session.applyIntent({toAct(), Type::fold, std::nullopt});
    const TexasHoldemHandState &hand = *session.currentHand();
    ASSERT_EQ(hand.potTotal(), 530);
    const auto uncalled = TexasHoldemRules::uncalledBet(hand);
    ASSERT_TRUE(uncalled);
    EXPECT_EQ(*uncalled, (std::pair{raiser, qint64(480)}));

    const auto model =
        HoldemTableView::modelForSnapshot(overTheWire(session.snapshotFor(raiser)), raiser);
    ASSERT_TRUE(model.snapshotSummary);
    EXPECT_EQ(model.snapshotSummary->label, u"You win 50"_s);
    EXPECT_TRUE(model.snapshotSummary->winnerLine.endsWith(u" +50"_s))
        << model.snapshotSummary->winnerLine.toStdString();
    const auto award = holdemTableAwardForState(hand, model.table.settlement);
    ASSERT_TRUE(award);
    EXPECT_EQ(award->winnings.valueOr(raiser, 0), 50);
    EXPECT_EQ(award->paidTo(raiser), 530);
    HoldemActionFeedStrip strip;
    strip.apply(session.actionFeed(), holdemPlayerNamesById(hand));
    EXPECT_TRUE(strip.lines().contains(u"Complete | Pot 50"_s))
        << strip.lines().join(u'\n').toStdString();
}

// A table that changes size looks like one made at that size: its kept table
// picture and brand mark follow the height, the width and the compact layout.
TEST(HoldemTableView, AResizedTableLooksLikeOneMadeAtItsSize)
{
    HoldemTableModel model;
    model.state = TexasHoldemRules::startHand(
        test::holdemPlayers(6), 0, 10, 20, test::holdemStacks({500, 500, 500, 500, 500, 500}), 4);
    model.localPlayerId = u"p0"_s;
    // The surface alone: a cached item moved with the layout lands on whole
    // pixels, where a new one may not.
    const auto surface = [](HoldemTable &table) {
        for (QGraphicsItem *item : table.scene()->items())
            item->hide();
        return table.grab().toImage();
    };
    HoldemTable resized;
    resized.resize(1280, 720);
    resized.apply(model);
    surface(resized);
    for (const QSize size :
         {QSize(1280, 820), QSize(1000, 820), QSize(430, 820), QSize(1280, 720)}) {
        resized.resize(size);
        const QImage shown = surface(resized);
        holdem_art::clearArt();
        HoldemTable fresh;
        fresh.resize(size);
        fresh.apply(model);
        EXPECT_EQ(shown, surface(fresh)) << size.width() << "x" << size.height();
    }
}

// Every seat all in before the flop, dealt out to the showdown.
HoldemTableModel allInShowdown(const std::vector<qint64> &stacks)
{
    const int seats = int(stacks.size());
    TexasHoldemHandState hand = TexasHoldemRules::startHand(test::holdemPlayers(seats), 0, 10, 20,
                                                            test::holdemStacks(stacks), seats - 1);
    for (int guard = 0; hand.currentTurnIndex && guard < 2 * seats; ++guard)
        hand = TexasHoldemRules::applyAction(hand, {Type::allIn, std::nullopt});
    HoldemTableModel model;
    model.state = hand;
    model.localPlayerId = u"p0"_s;
    model.showdown = TexasHoldemRules::showdown(hand);
    model.winningHandCards = holdemWinningHandCardsFromShowdown(model.showdown, hand);
    return model;
}

// At a showdown every shown marker, with its cards, tags and the role tags
// above it, stays clear of every other and inside the table, on a phone held
// upright as on a desktop.
TEST(HoldemTableView, AtAShowdownNoMarkerLiesOnAnother)
{
    for (const std::vector<qint64> &stacks : {std::vector<qint64>{150, 400, 900, 1500},
                                              std::vector<qint64>{150, 400, 900, 1500, 300, 700}}) {
        const HoldemTableModel model = allInShowdown(stacks);
        // A phone's Hold'em window leaves the table about 520 high.
        for (const QSize size :
             {QSize(430, 620), QSize(430, 520), QSize(390, 700), QSize(1280, 700)}) {
            SCOPED_TRACE(QStringLiteral("%1 seats, %2x%3")
                             .arg(stacks.size())
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            HoldemTable table;
            table.resize(size);
            table.show();
            table.apply(model);
            table.finishAnimations();
            std::vector<QRectF> markers;
            for (const int i : table.displayedSeatIndexes()) {
                auto *seat =
                    qobject_cast<HoldemSeatItem *>(table.part(u"texas-holdem-seat-%1"_s.arg(i)));
                ASSERT_TRUE(seat);
                markers.push_back(seat->mapRectToScene(seat->shownContentRect()));
                EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(size)).contains(markers.back()))
                    << "seat " << i;
            }
            for (std::size_t a = 0; a < markers.size(); ++a) {
                for (std::size_t b = a + 1; b < markers.size(); ++b)
                    EXPECT_FALSE(markers[a].intersects(markers[b])) << a << " and " << b;
            }
        }
    }
}

// On a phone the viewer's tray still shows its stack beside its cards, and a
// seat that folded keeps showing its stack, with a "Fold" tag.
TEST(HoldemTableView, APhoneShowsTheViewersStackAndFoldedSeatsKeepTheirs)
{
    TexasHoldemHandState hand = TexasHoldemRules::startHand(
        test::holdemPlayers(4), 0, 10, 20, test::holdemStacks({1000, 800, 600, 1200}), 3);
    // The first to act calls, the next folds.
    hand = TexasHoldemRules::applyAction(hand, {Type::call, std::nullopt});
    const int folding = *hand.currentTurnIndex;
    hand = TexasHoldemRules::applyAction(hand, {Type::fold, std::nullopt});
    HoldemTable table;
    table.resize(430, 620);
    table.show();
    HoldemTableModel model;
    model.state = hand;
    // The viewer is a seat still in the hand.
    const int viewer = folding == 0 ? 1 : 0;
    model.localPlayerId = hand.seats[std::size_t(viewer)].player.id;
    table.apply(model);
    ASSERT_TRUE(table.layout().compact);
    EXPECT_EQ(table.part(u"texas-holdem-metric-stack"_s),
              table.part(u"texas-holdem-local-hole-cards-tray"_s));
    EXPECT_EQ(partText(&table, u"texas-holdem-local-hole-cards-tray"_s).split(u" | "_s).last(),
              QString::number(hand.seats[std::size_t(viewer)].stack));
    auto *folded =
        qobject_cast<HoldemSeatItem *>(table.part(u"texas-holdem-seat-%1"_s.arg(folding)));
    ASSERT_TRUE(folded && folded->isVisible());
    EXPECT_EQ(folded->stackText(), QString::number(hand.seats[std::size_t(folding)].stack));
    EXPECT_EQ(folded->statusText(), u"Fold"_s);
}

// A marker that changes look paints as one made with that look: the pictures
// it keeps (avatar round, glow, plate, gain badge) follow turn, win, gain,
// viewer and distance.
TEST(HoldemSeatItem, AChangedLookPaintsLikeANewMarker)
{
    HoldemSeatLook plain = middleSeatLook(0.8);
    plain.roleLabels = {u"SB"_s};
    HoldemSeatLook turn = plain;
    turn.isCurrentTurn = true;
    HoldemSeatLook winner = plain;
    winner.isWinner = true;
    winner.chipGain = 1200;
    HoldemSeatLook smallerGain = winner;
    smallerGain.chipGain = 80;
    HoldemSeatLook local = plain;
    local.isLocal = true;
    HoldemSeatLook far = plain;
    far.depth = 0.3;
    const auto paint = [](HoldemSeatItem &item) {
        QImage image(240, 360, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(40, 40);
        item.paint(&painter, nullptr, nullptr);
        return image;
    };
    const std::vector<std::pair<HoldemSeatLook, HoldemSeatLook>> changes{
        {plain, turn},  {turn, plain},  {plain, winner}, {winner, smallerGain},
        {turn, winner}, {plain, local}, {plain, far},    {far, plain}};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        HoldemSeatItem item;
        item.apply(changes[i].first, false);
        paint(item);
        item.apply(changes[i].second, false);
        const QImage changed = paint(item);
        holdem_art::clearArt();
        HoldemSeatItem fresh;
        fresh.apply(changes[i].second, false);
        EXPECT_EQ(changed, paint(fresh)) << "change " << i;
    }
}

// The tag under a marker's plate is painted whole whichever it is: a seat
// shown away has as much room for its tag as one that folded.
TEST(HoldemSeatItem, EveryStatusTagIsPaintedWhole)
{
    const HoldemSeatLook plain = middleSeatLook(0.8);
    // The lowest row the marker paints.
    const auto bottom = [](const HoldemSeatLook &look) {
        HoldemSeatItem item;
        item.apply(look, false);
        QImage image(240, 360, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(40, 40);
        item.paint(&painter, nullptr, nullptr);
        painter.end();
        for (int y = image.height() - 1; y >= 0; --y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 100)
                    return y;
            }
        }
        return -1;
    };
    HoldemSeatLook folded = plain;
    folded.seat.hasFolded = true;
    HoldemSeatLook winner = plain;
    winner.isWinner = true;
    HoldemSeatLook allIn = plain;
    allIn.seat.isAllIn = true;
    HoldemSeatLook away = plain;
    away.away = true;
    const int bare = bottom(plain);
    const int tagged = bottom(folded);
    EXPECT_GE(tagged, bare + 15) << "the tag hangs below the plate";
    for (const auto &[name, look] :
         {std::pair{"winner", winner}, std::pair{"all-in", allIn}, std::pair{"away", away}}) {
        EXPECT_NEAR(bottom(look), tagged, 1) << name;
    }
}

// On a screen of two pixels to the point, a leaning marker paints what it
// paints on one, only finer: not twice as large and cut off by its picture.
TEST(HoldemSeatItem, PaintsAtTheScreensPixelRatio)
{
    const HoldemSeatLook look = middleSeatLook(0.3);
    const auto paint = [&look](qreal dpr) {
        QImage image(QSize(240, 320) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(40, 40);
        HoldemSeatItem item;
        item.apply(look, false);
        item.paint(&painter, nullptr, nullptr);
        return image;
    };
    const QImage one = paint(1);
    const QImage two = paint(2).scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Where each is opaque, on average, beyond the finer edges and letters.
    double apart = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x)
            apart += std::abs(qAlpha(one.pixel(x, y)) - qAlpha(two.pixel(x, y)));
    }
    EXPECT_LT(apart / (one.width() * one.height()), 4.0);
}

TEST(HoldemActionPanel, ClicksLeaveOnlyLegalActions)
{
    // The dealer acts first; the viewer sits in the small blind.
    TexasHoldemHandState hand = TexasHoldemRules::startHand(
        test::holdemPlayers(3), 0, 10, 20, test::holdemStacks({1000, 1000, 1000}), 4);
    HoldemTableView view;
    Recorder recorder;
    view.setCallbacks(recorder.callbacks());
    view.resize(1280, 820);
    view.show();
    HoldemTableViewModel model;
    model.table.state = hand;
    model.table.localPlayerId = u"p1"_s;
    view.apply(model);
    HoldemActionPanel *panel = view.actionPanel();

    // Not the viewer's turn: nothing is offered and clicks send nothing.
    EXPECT_EQ(panel->raiseControl()->shownValueText(), u"--"_s);
    EXPECT_EQ(panel->raiseControl()->hiddenToken(), u"Raise unavailable"_s);
    for (HoldemActionButton *button : {panel->foldButton(), panel->checkCallButton(),
                                       panel->raiseButton(), panel->allInButton()}) {
        EXPECT_FALSE(button->isActionEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_FALSE(panel->raiseControl()->slider()->isEnabled());
    EXPECT_TRUE(recorder.actions.empty());

    // The viewer's turn: a slider value off the grid is snapped, plus past
    // the top stops at all of the stack, and the raise the engine gets is legal.
    hand = TexasHoldemRules::applyAction(hand, {Type::call, std::nullopt});
    model.table.state = hand;
    view.apply(model);
    ASSERT_EQ(view.viewerSeatIndex(), 1);
    ASSERT_EQ(hand.currentTurnIndex, 1);
    EXPECT_EQ(view.raiseBounds(), (HoldemRaiseBounds{40, 1000}));
    panel->raiseControl()->slider()->setValue(133);
    EXPECT_EQ(view.raiseTarget(), 140);
    EXPECT_EQ(panel->raiseControl()->shownValueText(), u"140"_s);
    QTest::mouseClick(panel->raiseButton(), Qt::LeftButton);
    ASSERT_EQ(recorder.actions.size(), 1u);
    EXPECT_EQ(recorder.actions[0].type, Type::raise);
    EXPECT_EQ(recorder.actions[0].targetBet, 140);
    EXPECT_NO_THROW(TexasHoldemRules::applyAction(hand, recorder.actions[0]));
    QTest::mouseClick(panel->raiseControl()->quickButtons().last(), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QWidget *>(panel->raiseControl()->plusButton()), Qt::LeftButton);
    EXPECT_EQ(view.raiseTarget(), 1000);
    QTest::mouseClick(panel->checkCallButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.actions.back().type, Type::call);

    // 40 to call with 50 behind and a minimum raise of 40: no raise.
    TexasHoldemHandState shortStack = TexasHoldemRules::startHand(
        test::holdemPlayers(3), 0, 10, 20, test::holdemStacks({1000, 1000, 70}), 4);
    shortStack = TexasHoldemRules::applyAction(shortStack, {Type::raise, 60});
    shortStack = TexasHoldemRules::applyAction(shortStack, {Type::fold, std::nullopt});
    model.table.state = shortStack;
    model.table.localPlayerId =
        shortStack.seats[std::size_t(*shortStack.currentTurnIndex)].player.id;
    view.apply(model);
    const std::size_t before = recorder.actions.size();
    EXPECT_FALSE(panel->raiseButton()->isActionEnabled());
    QTest::mouseClick(panel->raiseButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.actions.size(), before);
    EXPECT_TRUE(panel->allInButton()->isActionEnabled());
    QTest::mouseClick(panel->allInButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.actions.back().type, Type::allIn);
}

TEST(HoldemActionPanel, LabelsFollowTheLocaleAndKeepTheEnglishTokens)
{
    TexasHoldemHandState hand = TexasHoldemRules::startHand(
        test::holdemPlayers(3), 0, 10, 20, test::holdemStacks({1000, 1000, 1000}), 4);
    struct Case
    {
        const char *locale;
        QString fold;
        QString call;
    };
    const Case cases[] = {
        {"en_US", u"Fold"_s, u"Call"_s},
        {"es_MX", u"Retirarse"_s, u"Igualar"_s},
        {"zh_TW", u"棄牌"_s, u"跟注"_s},
        {"de_DE", u"Fold"_s, u"Call"_s},
    };
    for (const Case &c : cases) {
        QWidget scope;
        scope.setLocale(QLocale(QString::fromLatin1(c.locale)));
        HoldemActionPanel panel(&scope);
        HoldemActionPanelModel model;
        model.state = hand;
        model.viewerSeatIndex = 0;
        model.mayAct = true;
        panel.apply(model);
        EXPECT_EQ(panel.foldButton()->mainText(), c.fold) << c.locale;
        EXPECT_EQ(panel.checkCallButton()->mainText(), c.call) << c.locale;
        EXPECT_EQ(panel.checkCallButton()->amountText(), u"20"_s);
        EXPECT_EQ(panel.checkCallButton()->token(), u"Call 20"_s);
        EXPECT_EQ(panel.foldButton()->hiddenToken(), c.fold == u"Fold"_s ? QString() : u"Fold"_s);
        EXPECT_EQ(panel.allInButton()->hiddenToken(), u"All-in"_s);
    }
}

TEST(HoldemTableModel, SeatTagsAvatarsAndFeedLines)
{
    TexasHoldemHandState heads = TexasHoldemRules::startHand(test::holdemPlayers(2), 1, 10, 20,
                                                             test::holdemStacks({100, 100}), 1);
    EXPECT_EQ(holdemSeatRoleLabels(heads, 1), (QStringList{u"D"_s, u"SB"_s}));
    EXPECT_EQ(holdemSeatRoleLabels(heads, 0), (QStringList{u"BB"_s}));

    const std::pair<QString, int> avatars[] = {
        {u"player-1"_s, 1}, {u"player-6"_s, 6},
        {u"player-7"_s, 1}, {u"player-10"_s, 4},
        {u"player-0"_s, 2}, {u"guest"_s, 1},
        {u"p3x"_s, 3},      {u"p99999999999999999999"_s, (112 + 20 * 57) % 6 + 1},
    };
    for (const auto &[id, number] : avatars)
        EXPECT_EQ(holdemAvatarNumberForPlayerId(id), number) << id.toStdString();

    QList<TexasHoldemActionFeedEvent> feed;
    auto add = [&feed](TexasHoldemActionFeedEventType type, auto fill) {
        TexasHoldemActionFeedEvent event;
        event.type = type;
        event.sequence = feed.size() + 1;
        event.handNumber = 4;
        fill(event);
        feed.append(event);
    };
    add(TexasHoldemActionFeedEventType::handStarted, [](auto &e) {
        e.smallBlind = 10;
        e.bigBlind = 20;
    });
    add(TexasHoldemActionFeedEventType::playerAction, [](auto &e) { e.actionType = Type::check; });
    add(TexasHoldemActionFeedEventType::playerAction, [](auto &e) {
        e.playerId = u"p1"_s;
        e.actionType = Type::call;
    });
    add(TexasHoldemActionFeedEventType::streetAdvanced, [](auto &e) {
        e.street = TexasHoldemStreet::flop;
        e.potTotal = 60;
    });
    add(TexasHoldemActionFeedEventType::handSettled, [](auto &) {});
    EXPECT_EQ(holdemActionFeedLine(feed[0], {}), u"Hand 4 | Blinds 10/20"_s);
    EXPECT_EQ(holdemActionFeedLine(feed[1], {}), u"Player checks"_s);
    HoldemActionFeedStrip strip;
    strip.apply(feed, {{u"p1"_s, u"Ada"_s}});
    EXPECT_EQ(strip.lines(),
              (QStringList{u"p1 calls 0"_s, u"Flop | Pot 60"_s, u"Pot awarded to winner"_s}));
    EXPECT_EQ(holdemWinnerNames({u"p1"_s, u"p9"_s}, {{u"p1"_s, u"Ada"_s}}), u"Ada / p9"_s);
}

// Every amount of the feed is the bet the seat then stands at, as its chips
// on the table read: a raise's target, and a call or an all-in with the
// blind it had in.
TEST(HoldemTableModel, FeedLinesTellTheBetEachSeatStandsAt)
{
    TexasHoldemSessionController session = threeSeatTable({1000, 1000, 1000});
    session.startHand(7);
    const std::vector<std::pair<Type, std::optional<qint64>>> moves{{Type::raise, 60},
                                                                    {Type::call, std::nullopt},
                                                                    {Type::allIn, std::nullopt},
                                                                    {Type::call, std::nullopt}};
    for (const auto &[type, target] : moves) {
        const int seat = *session.currentHand()->currentTurnIndex;
        session.applyIntent(
            {session.currentHand()->seats[std::size_t(seat)].player.id, type, target});
        const qint64 bet = session.currentHand()->seats[std::size_t(seat)].currentBet;
        const QString line = holdemPlayerActionFeedLine(session.actionFeed().back());
        EXPECT_TRUE(line.endsWith(u' ' + QString::number(bet)))
            << line.toStdString() << " while the chips read " << bet;
    }
}

TEST(HoldemTableModel, ResultTextsOfASplitAndOfAHandWonByFolds)
{
    TexasHoldemHandState hand = TexasHoldemRules::startHand(test::holdemPlayers(2), 0, 10, 20,
                                                            test::holdemStacks({100, 100}), 5);
    hand.seats[0].player.name = u"Ada"_s;
    hand.seats[1].player.name = u"Ben"_s;
    hand.seats[0].committedChips = hand.seats[1].committedChips = 60;
    TexasHoldemSettlementResult split;
    split.winnings = {{u"p0"_s, 60}, {u"p1"_s, 60}};
    HoldemResultSummary summary =
        holdemSummaryFromSettlement(false, hand.seats[0], split, hand, false);
    EXPECT_EQ(summary, (HoldemResultSummary{u"You win 60"_s, u"Ada split +60 / Ben split +60"_s,
                                            u"Winner takes the pot"_s}));

    // Folded to the big blind: its 10 nobody matched came back to it, and
    // what it won is the 20 contested.
    hand.seats[0].committedChips = 10;
    hand.seats[0].hasFolded = true;
    hand.seats[1].committedChips = 20;
    TexasHoldemSettlementResult folds;
    folds.winnings = {{u"p0"_s, 0}, {u"p1"_s, 30}};
    summary = holdemSummaryFromSettlement(false, hand.seats[0], folds, hand, false);
    EXPECT_EQ(summary, (HoldemResultSummary{u"Hand complete"_s, u"Ben wins +20"_s,
                                            u"Winner takes the pot"_s}));
    summary = holdemSummaryFromSettlement(true, hand.seats[0], folds, hand, true);
    EXPECT_EQ(summary.label, u"Table complete"_s);
    EXPECT_EQ(summary.handLine, u"Table complete"_s);

    // An eliminated viewer without a settlement: the out-of-chips texts, no button.
    HoldemActionPanel panel;
    HoldemActionPanelCallbacks callbacks;
    callbacks.onNextHand = [] {};
    panel.setCallbacks(callbacks);
    HoldemActionPanelModel model;
    model.state = hand;
    model.viewerEliminated = true;
    panel.apply(model);
    EXPECT_EQ(panel.shownSummary(), holdemOutOfChipsSummary());
    EXPECT_FALSE(panel.resultPanel()->nextHandButton());
}
