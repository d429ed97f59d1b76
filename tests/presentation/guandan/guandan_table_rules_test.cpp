#include "presentation/games/guandan/guandan_table_rules.h"
#include "presentation/guandan/guandan_test_cards.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::guandan_table;
using namespace vantrel::guandan_test;
using namespace Qt::StringLiterals;

namespace {

// The id doubles as the name, and passing no seat makes a player who has joined but not sat down.
// Ten cards left means the player counts as dealt in unless a test sets it to zero.
GuandanPlayerHud seatAt(const QString &id, std::optional<GuandanSeat> seat)
{
    GuandanPlayerHud p;
    p.id = id;
    p.name = id;
    p.seat = seat;
    p.cardsLeft = 10;
    return p;
}

TEST(GuandanTableRulesTest, RelativeSeatsPutThePartnerAcross)
{
    GuandanGameSnapshot s;
    s.localPlayerId = u"me"_s;
    s.players = {seatAt(u"n"_s, GuandanSeat::north), seatAt(u"me"_s, GuandanSeat::east),
                 seatAt(u"w"_s, GuandanSeat::west)};
    const RelativeSeats seats = relativeSeats(s);
    EXPECT_EQ(seats.local.id, u"me"_s);
    EXPECT_EQ(seats.partner.id, u"w"_s);
    EXPECT_EQ(seats.right.id, u"n"_s);
    EXPECT_EQ(seats.left.id, u"empty-south"_s);
    EXPECT_EQ(seats.left.name, u"待入座"_s);
    EXPECT_EQ(seats.left.teamLabel, u"对手"_s);
}

// Turns go north, east, south, west: every device shows the next player on
// the same side, as the shared table's compass turned to its own seat.
TEST(GuandanTableRulesTest, TheNextPlayerInTurnSitsOnTheLeftOfEverySeat)
{
    const struct
    {
        GuandanSeat own;
        const char *partner, *left, *right;
    } cases[] = {
        {GuandanSeat::north, "s", "e", "w"},
        {GuandanSeat::east, "w", "s", "n"},
        {GuandanSeat::south, "n", "w", "e"},
        {GuandanSeat::west, "e", "n", "s"},
    };
    for (const auto &c : cases) {
        GuandanGameSnapshot s;
        s.players = {seatAt(u"n"_s, GuandanSeat::north), seatAt(u"e"_s, GuandanSeat::east),
                     seatAt(u"s"_s, GuandanSeat::south), seatAt(u"w"_s, GuandanSeat::west)};
        // Indexing by the enum's value works because the list above is in the same order as the
        // seats: north 0, east 1, south 2, west 3. Reordering either would pick the wrong local
        // player.
        s.localPlayerId = s.players[int(c.own)].id;
        const RelativeSeats seats = relativeSeats(s);
        SCOPED_TRACE(s.localPlayerId.toStdString());
        EXPECT_TRUE(seats.seated);
        EXPECT_EQ(seats.local.id, s.localPlayerId);
        // For south, the partner is north, west is on the left and east on the right; west is also
        // the next to play after south.
        EXPECT_EQ(seats.partner.id, QString::fromLatin1(c.partner));
        EXPECT_EQ(seats.left.id, QString::fromLatin1(c.left));
        EXPECT_EQ(seats.right.id, QString::fromLatin1(c.right));
    }
}

// A watcher, or a player who has not sat yet, sees every seated player
// where the shared table shows them, south at the bottom.
TEST(GuandanTableRulesTest, AViewerWithoutASeatSeesAllFourPlayersWhereTheySit)
{
    GuandanGameSnapshot s;
    s.players = {seatAt(u"n"_s, GuandanSeat::north), seatAt(u"e"_s, GuandanSeat::east),
                 seatAt(u"s"_s, GuandanSeat::south), seatAt(u"w"_s, GuandanSeat::west)};
    // Two ways to be without a seat: an id missing from the players, and a listed player whose
    // seat is empty. Both must give the same view.
    for (const QString &viewer : {u"spectator-x"_s, u"loose"_s}) {
        SCOPED_TRACE(viewer.toStdString());
        GuandanGameSnapshot seen = s;
        seen.localPlayerId = viewer;
        if (viewer == u"loose"_s)
            seen.players.append(seatAt(viewer, std::nullopt));
        const RelativeSeats seats = relativeSeats(seen);
        EXPECT_FALSE(seats.seated);
        // The order compared is local, partner, left, right, so the view is the one south would
        // have, while seated stays false to tell the viewer from the player there.
        EXPECT_EQ(QStringList({seats.local.id, seats.partner.id, seats.left.id, seats.right.id}),
                  (QStringList{u"s"_s, u"n"_s, u"w"_s, u"e"_s}));
    }
    // A free south seat stays one to choose.
    s.players.removeAt(2);
    s.localPlayerId = u"loose"_s;
    s.players.append(seatAt(u"loose"_s, std::nullopt));
    const RelativeSeats seats = relativeSeats(s);
    EXPECT_EQ(seats.local.id, u"empty-south"_s);
    EXPECT_EQ(seatChoiceFor(seats.local), GuandanSeat::south);
}

TEST(GuandanTableRulesTest, TabletSeatsDrawEveryPlayerOnce)
{
    GuandanGameSnapshot s;
    // North sits at list position 1; east is free. The north player must
    // not also stand in for east (a player is drawn at one seat only).
    s.players = {seatAt(u"s"_s, GuandanSeat::south), seatAt(u"n"_s, GuandanSeat::north),
                 seatAt(u"loose"_s, std::nullopt)};
    EXPECT_EQ(tabletPlayerForSeat(s, GuandanSeat::north).id, u"n"_s);
    const GuandanPlayerHud east = tabletPlayerForSeat(s, GuandanSeat::east);
    EXPECT_EQ(east.id, u"empty-1"_s);
    EXPECT_EQ(east.name, u"空位"_s);
    EXPECT_EQ(east.teamLabel, u"待入座"_s);
    EXPECT_TRUE(isEmptyTabletSeat(east));
    // South is position 2, where the unseated player stands, but someone who really sits south
    // comes first.
    EXPECT_EQ(tabletPlayerForSeat(s, GuandanSeat::south).id, u"s"_s);
    // A player without a seat is found by its list position.
    EXPECT_EQ(tabletPlayerForSeat(s, GuandanSeat::west).id, u"empty-3"_s);
    // The new entry lands at index 3, west's position. It has no seat, so it now fills the place
    // that was empty a moment ago.
    s.players.append(seatAt(u"late"_s, std::nullopt));
    EXPECT_EQ(tabletPlayerForSeat(s, GuandanSeat::west).id, u"late"_s);
}

TEST(GuandanTableRulesTest, PhoneSeatTilesAndTheirLines)
{
    GuandanGameSnapshot s;
    s.localPlayerId = u"me"_s;
    GuandanPlayerHud me = seatAt(u"me"_s, std::nullopt);
    me.isLocal = true;
    me.teamLabel = u"本队"_s;
    // No cards left marks the time before the deal, when the line speaks of readiness instead of a
    // card count.
    me.cardsLeft = 0;
    s.players = {me};
    const GuandanPlayerHud south = phonePlayerForSeat(s, GuandanSeat::south);
    EXPECT_EQ(south.id, u"me"_s) << "an unseated local player is drawn south";
    // Being drawn south is not the same as sitting there: the tile still offers the seat to
    // choose.
    EXPECT_EQ(seatChoiceFor(south), GuandanSeat::south);
    EXPECT_EQ(phoneSeatLine(south, true), u"本队 · 未准备"_s) << "never 点此入座";

    // Once the local player sits, the free seat across is labelled as the partner's and takes the
    // local team's name, while a side seat stays a plain empty one.
    s.players[0].seat = GuandanSeat::south;
    const GuandanPlayerHud north = phonePlayerForSeat(s, GuandanSeat::north);
    EXPECT_EQ(north.seatLabel, u"队友"_s);
    EXPECT_EQ(north.teamLabel, u"本队"_s);
    const GuandanPlayerHud east = phonePlayerForSeat(s, GuandanSeat::east);
    EXPECT_EQ(east.seatLabel, u"空位"_s);
    EXPECT_EQ(east.teamLabel, u"等待玩家"_s);
    // The second argument decides between inviting a tap on a free seat and merely describing it.
    EXPECT_EQ(phoneSeatLine(east, true), u"点此入座"_s);
    EXPECT_EQ(phoneSeatLine(east, false), u"等待玩家 · 未准备"_s);

    GuandanPlayerHud robot = seatAt(u"r"_s, GuandanSeat::west);
    robot.isDelegated = true;
    robot.cardsLeft = 12;
    robot.isReady = true;
    EXPECT_EQ(phoneSeatLine(robot, false), u"机器人托管 · 12 张"_s) << "dealt: no ready word";
    // A finishing place takes over from both the delegation and the card count, leaving the line
    // empty.
    robot.placeLabel = u"二游"_s;
    EXPECT_EQ(phoneSeatLine(robot, false), QString()) << "only the place chip shows";
}

TEST(GuandanTableRulesTest, WhenTheReadyAndTurnButtonsShow)
{
    // The centred Ready needs the waiting phase and a player who is not ready. The turn actions
    // need play in progress, a ready player, that player's turn and the play label; the fourth and
    // fifth rows each break just one of these.
    const struct
    {
        QString phase;
        bool ready, turn;
        QString primary;
        bool centeredReady, turnActions;
    } cases[] = {
        {u"等待入座"_s, false, false, u"出牌"_s, true, false},
        {u"准备完成"_s, true, false, u"出牌"_s, false, false},
        {u"对局中"_s, true, true, u"出牌"_s, false, true},
        {u"对局中"_s, true, true, u"等待"_s, false, false},
        {u"对局中"_s, false, true, u"出牌"_s, false, false},
        {u"进贡"_s, true, false, u"进贡"_s, false, false},
    };
    for (const auto &c : cases) {
        GuandanGameSnapshot s;
        s.phaseLabel = c.phase;
        s.primaryActionLabel = c.primary;
        s.localPlayerId = u"me"_s;
        GuandanPlayerHud me = seatAt(u"me"_s, GuandanSeat::south);
        me.isReady = c.ready;
        me.isCurrentTurn = c.turn;
        s.players = {me};
        EXPECT_EQ(shouldShowCenteredReadyButton(s), c.centeredReady) << c.phase.toStdString();
        EXPECT_EQ(shouldShowLandscapeTurnActions(s), c.turnActions) << c.phase.toStdString();
    }
    // The turn panel with a tribute label shows only the primary button.
    const ActionButtons tribute =
        landscapeActionButtons(1, true, true, false, true, u"进贡"_s, true, true);
    EXPECT_FALSE(tribute.pass);
    EXPECT_FALSE(tribute.hint);
    EXPECT_TRUE(tribute.primaryEnabled);
    // With no card selected, pass and hint stay available, but the main button is disabled since
    // there is nothing to play.
    const ActionButtons nothingSelected =
        landscapeActionButtons(0, true, true, true, true, u"出牌"_s, true, false);
    EXPECT_TRUE(nothingSelected.pass && nothingSelected.hint);
    EXPECT_FALSE(nothingSelected.primaryEnabled);
    // The dock counts the selection only before play.
    EXPECT_TRUE(
        landscapeActionButtons(2, false, false, false, false, u"出牌"_s, false, false).counter);
    // The selection is two cards in both calls; they differ in the second and seventh arguments,
    // which are false before play and true during it.
    EXPECT_FALSE(
        landscapeActionButtons(2, true, false, false, false, u"出牌"_s, true, false).counter);
}

TEST(GuandanTableRulesTest, LandscapeSizes)
{
    const struct
    {
        // The height grows by 34 between 300 and 400 but by only 2 between 400 and 500, so it is
        // held at an upper limit.
        qreal value, expected;
    } hand[] = {{300, 118}, {400, 152}, {500, 154}},
      counter[] = {{1000, 560}, {700, 440}, {300, 132}};
    for (const auto &c : hand)
        EXPECT_DOUBLE_EQ(landscapeHandHeight(c.value), c.expected) << c.value;
    for (const auto &c : counter)
        EXPECT_DOUBLE_EQ(landscapeCounterMaxWidth(c.value), c.expected) << c.value;
    EXPECT_DOUBLE_EQ(gameAccessoryWidth(300, true), 264);
    EXPECT_DOUBLE_EQ(gameAccessoryWidth(1000, true), 360);
    EXPECT_DOUBLE_EQ(gameAccessoryWidth(1000, false), 64);

    // Many cards in a narrow spot: the box takes the maximum width.
    const PlayedStrip narrow = playedCardsNearSeat(10, 44, 200);
    // The numbers fit 8 px of spacing per card. Two cards of 44 need 88 + 16 = 104, within 400.
    // Ten in 200 leave 200 - 80 = 120, or 12 each. Thirty would need 240 for spacing alone, so the
    // width stops at 1 instead of going negative.
    EXPECT_DOUBLE_EQ(narrow.width, 200);
    EXPECT_DOUBLE_EQ(narrow.cardWidth, 12);
    EXPECT_DOUBLE_EQ(playedCardsNearSeat(30, 44, 200).cardWidth, 1) << "never below 1";
    EXPECT_DOUBLE_EQ(playedCardsNearSeat(2, 44, 400).width, 104);
}

TEST(GuandanTableRulesTest, ScoreboardAndSettlementGeometry)
{
    const QSizeF board(scoreboardWidth, scoreboardHeight);
    EXPECT_NEAR(scoreboardHeight, 48.69, 0.01);
    const ScoreboardSlot second = teamLevelTextSlots(board, 1);
    // The slots are shares of the board's width of 92: the label starts at 53.82 and the rank at
    // 48.3. The rank's width of about 35.8 ends it near 84.1, inside the board.
    EXPECT_DOUBLE_EQ(second.label.left(), 0.585 * 92);
    EXPECT_DOUBLE_EQ(second.rank.left(), 0.525 * 92);
    EXPECT_DOUBLE_EQ(second.rank.width(), 0.389 * 92);
    EXPECT_EQ(scoreboardAccessibleName({{u"我方"_s, u"2"_s, true}, {u"对方"_s, u"10"_s, false}}),
              u"我方2，对方10"_s);

    // The limit steps at 560 instead of growing smoothly, so both sides of it are checked.
    EXPECT_DOUBLE_EQ(settlementPanelMaxWidth(559), 420);
    EXPECT_DOUBLE_EQ(settlementPanelMaxWidth(560), 620);
    EXPECT_DOUBLE_EQ(settlementPanelMinWidth(300), 272);
    EXPECT_EQ(settlementGridColumns(519), 2);
    // Two columns with one gap of 8 give (519 - 8) / 2 = 255.5. One pixel more fits four columns
    // and three gaps: (520 - 24) / 4 = 124.
    EXPECT_DOUBLE_EQ(settlementTileWidth(519), 255.5);
    EXPECT_DOUBLE_EQ(settlementTileWidth(520), 124);
    EXPECT_DOUBLE_EQ(replayMiniCardsWidth(7), 90);
    EXPECT_DOUBLE_EQ(replayMiniCardsWidth(2), 50);
}

TEST(GuandanTableRulesTest, CardFaceSizing)
{
    // A width of 29 is enough for the mini face however tall the card is, while 30 by 44 already
    // gets the full one.
    EXPECT_TRUE(usesMiniFace({29, 60}));
    EXPECT_FALSE(usesMiniFace({30, 44}));
    EXPECT_TRUE(usesMiniFace({28, 40}));
    // The width depends on the text as well as the font size of 10: two digits need more than one
    // letter, and the two characters of a joker more again. The last argument is the room
    // available and caps the result.
    EXPECT_DOUBLE_EQ(cornerRankBoxWidth(u"10"_s, 10, 100), 14.5);
    EXPECT_DOUBLE_EQ(cornerRankBoxWidth(u"A"_s, 10, 100), 8.2);
    EXPECT_DOUBLE_EQ(cornerRankBoxWidth(u"小王"_s, 10, 100), 17.5);
    EXPECT_DOUBLE_EQ(cornerRankBoxWidth(u"10"_s, 10, 6), 6) << "never wider than the room left";
    EXPECT_EQ(cardRankText(GuandanRank::smallJoker), u"小王"_s);
    EXPECT_EQ(cardRankText(GuandanRank::bigJoker), u"大王"_s);
    EXPECT_EQ(cardRankText(GuandanRank::ten), u"10"_s);
}

} // namespace
