/*
 * Builds table snapshots from a few plain fields and checks what they derive from them: the level
 * rank, the local player, the action on offer, seat counts and the last trick's label. Most
 * answers depend on exact Chinese label texts, so the tables of cases pair each input text with
 * its result. Each test starts from a default snapshot and sets just what it needs, which also
 * pins the defaults. Ids tie the local player to the player list, and card lists tie a trick to
 * whoever played it.
 */
#include "presentation/games/guandan/guandan_game_snapshot.h"
#include "presentation/guandan/guandan_test_cards.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::guandan_test;
using namespace Qt::StringLiterals;

namespace {

// The id doubles as the name, and fields not set here keep their defaults. A test that needs cards
// or an action label adds them afterwards.
GuandanPlayerHud hudPlayer(const QString &id, bool turn = false, bool ready = false)
{
    GuandanPlayerHud p;
    p.id = id;
    p.name = id;
    p.isCurrentTurn = turn;
    p.isReady = ready;
    return p;
}

TEST(GuandanGameSnapshotTest, LevelRankIsReadFromTheLabel)
{
    // One leading 打 and the spaces around it are dropped, and the rest must name a rank exactly.
    // 打打 5 leaves 打 5, which is no rank, so it falls back to two, as do lower-case a, 十 and an
    // empty label.
    const struct
    {
        QString label;
        GuandanRank rank;
    } cases[] = {
        {u"打 10"_s, GuandanRank::ten},        {u"打10"_s, GuandanRank::ten},
        {u"  打  10 "_s, GuandanRank::ten},    {u"10"_s, GuandanRank::ten},
        {u"打 A"_s, GuandanRank::ace},         {u"打 a"_s, GuandanRank::two},
        {u"打 十"_s, GuandanRank::two},        {u""_s, GuandanRank::two},
        {u"打 SJ"_s, GuandanRank::smallJoker}, {u"打打 5"_s, GuandanRank::two},
        {u"打 7"_s, GuandanRank::seven},
    };
    for (const auto &c : cases)
        EXPECT_EQ(guandanLevelRankFromLabel(c.label), c.rank) << c.label.toStdString();
}

TEST(GuandanGameSnapshotTest, MissingLocalPlayerGivesThePlaceholder)
{
    GuandanGameSnapshot s;
    s.localPlayerId = u"player-9"_s;
    // The one player listed is on turn and ready, yet has another id than the local one. Neither
    // flag may leak into the placeholder.
    s.players = {hudPlayer(u"player-1"_s, true, true)};
    const GuandanPlayerHud me = s.me();
    EXPECT_EQ(me.id, u"me"_s);
    EXPECT_EQ(me.name, u"我"_s);
    EXPECT_EQ(me.seatLabel, u"我"_s);
    EXPECT_EQ(me.teamLabel, u"本队"_s);
    EXPECT_TRUE(me.isLocal);
    EXPECT_FALSE(me.seat);
    EXPECT_FALSE(s.isLocalTurn());
    EXPECT_FALSE(s.meIsReady());
    EXPECT_FALSE(s.shouldShowLocalActions());
    s.primaryActionLabel = u"进贡"_s;
    EXPECT_TRUE(s.shouldShowLocalActions()) << "a tribute is owed out of turn";
    EXPECT_EQ(s.currentTurnPlayer()->id, u"player-1"_s);
}

TEST(GuandanGameSnapshotTest, EffectiveActionFollowsTheLabelContract)
{
    // A play label gives way in the tribute phase: to 还贡 if the notice mentions it, otherwise to
    // 进贡. 等待 is kept even then, and hides the actions although it is the local turn. Tribute
    // actions show out of turn; a plain play does not.
    const struct
    {
        QString primary;
        QString notice;
        QString phase;
        bool localTurn;
        QString effective;
        bool tribute;
        bool showActions;
    } cases[] = {
        {u"出牌"_s, u""_s, u"对局中"_s, true, u"出牌"_s, false, true},
        {u"出牌"_s, u""_s, u"对局中"_s, false, u"出牌"_s, false, false},
        {u"出牌"_s, u"请选择一张牌还贡"_s, u"进贡"_s, false, u"还贡"_s, true, true},
        {u"出牌"_s, u""_s, u"进贡"_s, false, u"进贡"_s, true, true},
        {u"等待"_s, u"请选择一张牌还贡"_s, u"进贡"_s, true, u"等待"_s, false, false},
        {u"还贡"_s, u""_s, u"进贡"_s, false, u"还贡"_s, true, true},
    };
    for (const auto &c : cases) {
        GuandanGameSnapshot s;
        s.localPlayerId = u"p"_s;
        s.players = {hudPlayer(u"p"_s, c.localTurn)};
        s.primaryActionLabel = c.primary;
        s.notice = c.notice;
        s.phaseLabel = c.phase;
        EXPECT_EQ(s.effectivePrimaryActionLabel(), c.effective) << c.primary.toStdString();
        EXPECT_EQ(s.isTributeAction(), c.tribute) << c.primary.toStdString();
        EXPECT_EQ(s.shouldShowLocalActions(), c.showActions) << c.primary.toStdString();
    }
}

TEST(GuandanGameSnapshotTest, CountsAndTeamLevels)
{
    GuandanGameSnapshot s;
    s.levelLabel = u"打 Q"_s;
    EXPECT_EQ(s.seatedPlayerCount(), 0);
    EXPECT_EQ(s.missingPlayerCount(), 4);
    EXPECT_EQ(s.readyPlayerCount(), 0);
    const QList<GuandanTeamLevelHud> made = {{u"我方"_s, u"Q"_s, true}, {u"对方"_s, u"Q"_s, false}};
    EXPECT_EQ(s.effectiveTeamLevels(), made);

    // Players 0, 2 and 4 are ready. Six players would leave 4 - 6 = -2 seats missing, so the
    // seated count stops at four and the missing count at zero.
    for (int i = 0; i < 6; ++i)
        s.players.append(hudPlayer(u"p"_s + QString::number(i), false, i % 2 == 0));
    EXPECT_EQ(s.seatedPlayerCount(), 4);
    EXPECT_EQ(s.missingPlayerCount(), 0);
    EXPECT_EQ(s.readyPlayerCount(), 3) << "ready players are not capped";

    // Given levels replace the pair made from the level label, and a third entry is cut off.
    s.teamLevels = {{u"我方"_s, u"5"_s, true}, {u"对方"_s, u"8"_s, false}, {u"x"_s, u"2"_s, false}};
    EXPECT_EQ(s.effectiveTeamLevels(), s.teamLevels.mid(0, 2));
}

TEST(GuandanGameSnapshotTest, LastTrickLabelComesFromTheFirstLabelledMatch)
{
    const QList<GuandanCard> trick = {card(GuandanSuit::hearts, GuandanRank::five),
                                      card(GuandanSuit::spades, GuandanRank::five, 1)};
    GuandanGameSnapshot s;
    EXPECT_EQ(s.lastTrickActionLabel(), QString());
    s.lastTrickCards = trick;
    GuandanPlayerHud unlabelled = hudPlayer(u"a"_s);
    // The whole trick in reverse order but without a label: the search must go on past this
    // player.
    unlabelled.cards = {trick.at(1), trick.at(0)};
    GuandanPlayerHud partial = hudPlayer(u"b"_s);
    // Holding one of the trick's two cards is no match, so 单张 must not be taken.
    partial.cards = {trick.at(0)};
    partial.actionLabel = u"单张"_s;
    GuandanPlayerHud first = hudPlayer(u"c"_s);
    first.cards = trick;
    first.actionLabel = u"对子"_s;
    // This copy matches the trick as well, so list order decides between 对子 and 炸弹.
    GuandanPlayerHud second = first;
    second.id = u"d"_s;
    second.actionLabel = u"炸弹"_s;
    s.players = {unlabelled, partial, first, second};
    EXPECT_EQ(s.lastTrickActionLabel(), u"对子"_s);
    s.players = {unlabelled, partial};
    EXPECT_EQ(s.lastTrickActionLabel(), QString());
}

TEST(GuandanGameSnapshotTest, UpgradeLabelAndCopyWith)
{
    GuandanTableRoundSettlement settlement;
    // The comma expression sets the steps before the label is read, so one settlement serves both
    // values.
    for (int steps : {0, -2})
        EXPECT_EQ((settlement.upgradeSteps = steps, settlement.upgradeLabel()), u"未升级"_s);
    settlement.upgradeSteps = 3;
    EXPECT_EQ(settlement.upgradeLabel(), u"升 3 级"_s);

    GuandanGameSnapshot s;
    s.title = u"附近掼蛋"_s;
    s.selectedCardIds = {u"0_hearts_10"_s};
    s.settlement = settlement;
    const GuandanGameSnapshot copy = s.copyWith(-4);
    EXPECT_EQ(copy.remainingSeconds, -4) << "the copy keeps a negative count";
    // The time was never set in s, so going back to 20 expects that as the default, and the other
    // compared fields to have survived two copies.
    EXPECT_EQ(copy.copyWith(20), s);
}

} // namespace
