// The round history sheet and its replay: filters by team, key plays and
// player over a known round, the moves and their limits, automatic stepping
// on a fake clock, and the replay banner of the table while the sheet is shut.
#include "guandan_session_fixture.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_history_sheet.h"
#include "support/guandan_cards.h"

#include <QLabel>
#include <QPushButton>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Builds one public action. Plays and passes name a player, while tribute and card return leave
// the player empty and name a giver and a receiver instead. All entries carry the same single
// card, so a bomb in these tests is known by its pattern and not by its cards.
GuandanRoundHistoryEntry historyEntry(GuandanGameEventType type, std::optional<QString> player,
                                      std::optional<QString> pattern = std::nullopt,
                                      std::optional<QString> from = std::nullopt,
                                      std::optional<QString> to = std::nullopt)
{
    GuandanRoundHistoryEntry e;
    e.eventType = type;
    e.playerId = std::move(player);
    e.pattern = std::move(pattern);
    e.fromPlayerId = std::move(from);
    e.toPlayerId = std::move(to);
    e.cards = {gdCard(u"S9")};
    return e;
}

// Round 3: "player-1" and "player-3" (the local player) against "player-2"
// and "player-4", seven public actions.
GuandanSessionState historyState()
{
    using T = GuandanGameEventType;
    // The local player is set, since the team filters need a side to start from; "player-3"
    // belongs to team-a.
    GuandanSessionState state;
    state.roomId = u"room"_s;
    state.localPlayerId = u"player-3"_s;
    state.participants = {seatedPlayer(1, u"team-a"_s), seatedPlayer(2, u"team-b"_s),
                          seatedPlayer(3, u"team-a"_s), seatedPlayer(4, u"team-b"_s)};
    GuandanRoundArchive archive;
    archive.summary.roundNumber = 3;
    // The level goes from five to seven, which agrees with the two upgrade steps; the sheet's
    // subtitle is checked against all three values.
    archive.summary.levelRank = GuandanRank::five;
    archive.summary.nextLevelRank = GuandanRank::seven;
    archive.summary.upgradeSteps = 2;
    archive.participants = state.participants;
    // The expected lists below use the positions 0 to 6 in this order, while the tiles and the
    // step counter start at 1.
    archive.entries = {
        historyEntry(T::play, u"player-1"_s, u"single"_s),
        historyEntry(T::pass, u"player-2"_s),
        historyEntry(T::play, u"player-3"_s, u"bomb"_s),
        historyEntry(T::tribute, std::nullopt, std::nullopt, u"player-4"_s, u"player-1"_s),
        historyEntry(T::cardReturn, std::nullopt, std::nullopt, u"player-1"_s, u"player-4"_s),
        historyEntry(T::play, u"player-2"_s, u"joker_bomb"_s),
        historyEntry(T::play, u"player-4"_s, u"straight_flush"_s),
    };
    state.roundArchives = {archive};
    return state;
}

// Puts a real replay and a real sheet over one known state, with a fake clock so that time moves
// only when a test advances it. Replay and sheet both receive a function that returns the state
// instead of a copy, so a test can change the state and see both react.
class GuandanHistorySheetTest : public ::testing::Test
{
protected:
    GuandanHistorySheetTest()
    {
        // The replay begins before the sheet is built, so the sheet finds it on the first entry
        // from the start.
        replay.begin(state.roundArchives.first());
        sheet = new GuandanHistorySheet(state.roundArchives.first(), &replay,
                                        [this]() -> const GuandanSessionState & { return state; });
        sheet->resize(480, 800);
    }
    // The sheet holds a pointer to the replay. The destructor body runs before the members are
    // destroyed, so the sheet goes first.
    ~GuandanHistorySheetTest() override { delete sheet; }

    QPushButton *button(const QString &key) const { return sheet->findChild<QPushButton *>(key); }
    QString text(const QString &key) const { return sheet->findChild<QLabel *>(key)->text(); }

    // Declared ahead of the replay: members are initialised in order of declaration, and the
    // replay's functions refer to the state.
    GuandanSessionState state = historyState();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    int rebuilds = 0;
    GuandanRoundReplay replay{clock, [this]() -> const GuandanSessionState & { return state; },
                              [this] { ++rebuilds; }};
    GuandanHistorySheet *sheet = nullptr;
};

TEST_F(GuandanHistorySheetTest, FiltersByTeamKeyPlaysAndPlayerKeepTheArchiveNumbers)
{
    using F = GuandanRoundHistoryFilter;
    struct Case
    {
        F filter;
        std::optional<QString> player;
        QList<int> shown;
    };
    // Team-a is "player-1" and "player-3". A tribute or return counts for both its giver and its
    // receiver, so entries 3 and 4 pass either team filter. Key plays are the bombs, the straight
    // flush and the two card exchanges; the single and the pass drop out. A player filter narrows
    // the other one further, so myTeam with "player-2" leaves nothing.
    const QList<Case> cases = {
        {F::all, std::nullopt, {0, 1, 2, 3, 4, 5, 6}},
        {F::myTeam, std::nullopt, {0, 2, 3, 4}},
        {F::opponents, std::nullopt, {1, 3, 4, 5, 6}},
        {F::keyPlays, std::nullopt, {2, 3, 4, 5, 6}},
        {F::all, u"player-4"_s, {3, 4, 6}},
        {F::myTeam, u"player-2"_s, {}},
    };
    for (const auto &c : cases) {
        sheet->setFilter(c.filter);
        if (c.player)
            sheet->togglePlayerFilter(*c.player);
        EXPECT_EQ(sheet->shownEntries(), c.shown) << int(c.filter);
        // A tile keeps its number from the archive under a filter: entry 3 is tile 4 even when it
        // is the first one shown.
        for (const int index : c.shown) {
            EXPECT_NE(button(u"guandan-round-history-entry-"_s + QString::number(index + 1)),
                      nullptr);
        }
        if (c.shown.isEmpty()) {
            EXPECT_EQ(text(u"guandan-round-history-empty"_s), u"没有符合筛选条件的记录"_s);
        }
        // The step counter counts every entry whatever is shown.
        EXPECT_EQ(text(u"guandan-replay-step"_s), u"第 3 局 · 当前步骤 1/7"_s);
        if (c.player) {
            // The selected chip again clears the player filter.
            sheet->togglePlayerFilter(*c.player);
            // Compared with the replay's own filtering without a player, so that the team or key
            // play filter is seen to survive. It also frees the sheet of the player for the next
            // case.
            EXPECT_EQ(sheet->shownEntries().size(),
                      GuandanRoundReplay::filteredEntries(state, state.roundArchives.first(),
                                                          c.filter, std::nullopt)
                          .size());
        }
    }
    // A spectator has no team: neither team filter shows anything.
    state.localPlayerId.reset();
    // The last case left the sheet on myTeam, so the first pass sets the same filter again and
    // must still take account of the changed state.
    for (const F filter : {F::myTeam, F::opponents}) {
        sheet->setFilter(filter);
        EXPECT_TRUE(sheet->shownEntries().isEmpty());
    }
    EXPECT_EQ(text(u"guandan-round-history-title"_s), u"第 3 局回看"_s);
    EXPECT_EQ(text(u"guandan-round-history-subtitle"_s), u"打 5 到 打 7 · 2 级"_s);
}

TEST_F(GuandanHistorySheetTest, MovesStopAtTheEdgesAndTheTilesFollow)
{
    struct Step
    {
        const char *button;
        int index;
        bool first, previous, next, last;
    };
    // The rows run in sequence from entry 0 of seven: next gives 1, last gives 6, previous gives
    // 5, first gives 0. The four flags say which buttons work afterwards: both backward moves are
    // off at 0 and both forward moves at 6.
    const QList<Step> steps = {
        {"guandan-replay-next", 1, true, true, true, true},
        {"guandan-replay-last", 6, true, true, false, false},
        {"guandan-replay-previous", 5, true, true, true, true},
        {"guandan-replay-first", 0, false, false, true, true},
    };
    for (const auto &s : steps) {
        button(QString::fromLatin1(s.button))->click();
        EXPECT_EQ(replay.stepIndex(), s.index) << s.button;
        EXPECT_EQ(button(u"guandan-replay-first"_s)->isEnabled(), s.first) << s.button;
        EXPECT_EQ(button(u"guandan-replay-previous"_s)->isEnabled(), s.previous) << s.button;
        EXPECT_EQ(button(u"guandan-replay-next"_s)->isEnabled(), s.next) << s.button;
        EXPECT_EQ(button(u"guandan-replay-last"_s)->isEnabled(), s.last) << s.button;
        EXPECT_TRUE(
            button(u"guandan-round-history-entry-"_s + QString::number(s.index + 1))->isChecked());
    }
    // A click on a tile jumps straight to its entry: tile 4 is entry 3, the tribute from
    // "player-4" to "player-1".
    button(u"guandan-round-history-entry-4"_s)->click();
    EXPECT_EQ(replay.stepIndex(), 3);
    EXPECT_EQ(text(u"guandan-replay-step-title"_s), u"P4 进贡给 P1"_s);
    EXPECT_NE(sheet->findChild<QLabel *>(u"guandan-replay-now-chip"_s), nullptr);
    // Five entries count as key plays, and the current one is among them. It carries the chip for
    // the current step, and four key chips remain.
    EXPECT_EQ(sheet->findChildren<QLabel *>(u"guandan-replay-key-chip"_s).size(), 4);

    // A replayed round that has left the state makes every move a no-op.
    const auto archives = state.roundArchives;
    state.roundArchives.clear();
    sheet->refresh();
    for (const char *key : {"guandan-replay-first", "guandan-replay-previous",
                            "guandan-replay-next", "guandan-replay-last"})
        EXPECT_FALSE(button(QString::fromLatin1(key))->isEnabled()) << key;
    // Called directly, past the disabled buttons, to show that the replay itself checks for the
    // round and keeps its position.
    replay.step(1);
    EXPECT_EQ(replay.stepIndex(), 3);
}

TEST_F(GuandanHistorySheetTest, AutomaticSteppingRunsEveryTickAndStopsOneTickAfterTheEnd)
{
    button(u"guandan-replay-auto-play"_s)->click();
    EXPECT_TRUE(button(u"guandan-replay-auto-play"_s)->text().contains(u"暂停"_s));
    // One tick is 1200 ms: nothing moves at 1199, and one more millisecond makes the first step.
    clock->advance(1199ms);
    EXPECT_EQ(replay.stepIndex(), 0);
    clock->advance(1ms);
    EXPECT_EQ(replay.stepIndex(), 1);
    EXPECT_EQ(text(u"guandan-replay-step"_s), u"第 3 局 · 当前步骤 2/7"_s) << "the sheet follows";
    // Five more ticks lead from entry 1 to entry 6, the last. The tick after that finds no further
    // entry, so it turns automatic play off and leaves the position as it is.
    clock->advance(1200ms * 5);
    EXPECT_EQ(replay.stepIndex(), 6);
    EXPECT_TRUE(replay.isAutoPlaying()) << "still playing on the last entry for one tick";
    clock->advance(1200ms);
    EXPECT_FALSE(replay.isAutoPlaying());
    EXPECT_EQ(replay.stepIndex(), 6);
    EXPECT_TRUE(button(u"guandan-replay-auto-play"_s)->text().contains(u"自动播放"_s));
}

TEST(GuandanHistorySheetEmpty, AnArchiveWithoutActionsOffersNoMoves)
{
    GuandanSessionState state = historyState();
    // Emptied before the replay begins, so there is no first entry to stand on.
    state.roundArchives.first().entries.clear();
    auto clock = std::make_shared<FakeClock>();
    GuandanRoundReplay replay(
        clock, [&]() -> const GuandanSessionState & { return state; }, [] {});
    replay.begin(state.roundArchives.first());
    GuandanHistorySheet sheet(state.roundArchives.first(), &replay,
                              [&]() -> const GuandanSessionState & { return state; });
    // The step is an empty optional and not 0, since 0 would name a first entry. The sheet words
    // this as step 0 of 0.
    EXPECT_FALSE(replay.stepIndex());
    EXPECT_EQ(sheet.findChild<QLabel *>(u"guandan-replay-step"_s)->text(),
              u"第 3 局 · 当前步骤 0/0"_s);
    EXPECT_EQ(sheet.findChild<QLabel *>(u"guandan-replay-step-title"_s)->text(),
              u"暂无可回放动作"_s);
    EXPECT_EQ(sheet.findChild<QLabel *>(u"guandan-replay-step-subtitle"_s)->text(),
              u"本局没有公开动作记录"_s);
    replay.setAutoPlaying(true);
    clock->advance(1200ms);
    // Automatic play asked for without entries is off after one tick at the latest, so it cannot
    // keep running on nothing.
    EXPECT_FALSE(replay.isAutoPlaying());
}

class GuandanScreenHistoryTest : public GuandanSessionScreenTest
{
protected:
    // Plays a whole round without input: three robots fill the table and delegation takes over the
    // local hand. The loop has a limit so that a stuck round ends the test instead of hanging it,
    // which is why the caller must check that an archive exists.
    void playOneRound()
    {
        openTableWithRobots(3);
        screen->markLocalReadyIfJoined();
        settle();
        screen->toggleLocalDelegation();
        for (int step = 0; step < 20000 && state().roundArchives.isEmpty(); ++step) {
            clock->advance(3s);
            settle();
        }
    }
};

TEST_F(GuandanScreenHistoryTest, TheSheetOpensOnTheNewestRoundAndTheBannerShowsWhileItIsShut)
{
    // Before a round has been archived there is nothing to open: no sheet is made, and the sound
    // for a refused action is played.
    screen->showLatestRoundArchive();
    EXPECT_EQ(screen->historySheet(), nullptr);
    EXPECT_EQ(played->last(), u"invalid_play.mp3"_s);

    playOneRound();
    ASSERT_FALSE(state().roundArchives.isEmpty());
    const int count = int(state().roundArchives.last().entries.size());
    // The round is really played, so its length is not known beforehand. The test follows the
    // banner to step 3, which takes at least three entries.
    ASSERT_GT(count, 2);
    screen->showLatestRoundArchive();
    ASSERT_NE(screen->historySheet(), nullptr);
    EXPECT_EQ(played->last(), u"ui_toggle.mp3"_s);
    EXPECT_EQ(screen->roundReplay().stepIndex(), 0);
    EXPECT_FALSE(screen->snapshot().replayCue) << "no banner under the open sheet";

    // Automatic play is started in the sheet, and closing the sheet then leaves the replay
    // running.
    screen->historySheet()->findChild<QPushButton *>(u"guandan-replay-auto-play"_s)->click();
    screen->historySheet()->close();
    settle();
    auto cue = screen->snapshot().replayCue;
    ASSERT_TRUE(cue);
    // The banner counts from 1, while the replay's own index was 0 for the same entry.
    EXPECT_EQ(cue->step, 1);
    EXPECT_EQ(cue->stepCount, count);
    EXPECT_TRUE(cue->isPlaying);
    clock->advance(1200ms);
    EXPECT_EQ(screen->snapshot().replayCue->step, 2) << "the banner moves on without the sheet";

    // The next round does not end the replay of this one.
    screen->startNextRoundFromSettlement();
    settle();
    clock->advance(1200ms);
    // The second tick since automatic play began: the replay stays with its round and goes from
    // step 2 to 3 while a new round is under way.
    EXPECT_EQ(screen->snapshot().replayCue->step, 3);

    screen->showLatestRoundArchive();
    // Leaving differs from closing: it shuts the sheet and ends the replay too, so no round number
    // remains and no banner comes back.
    screen->historySheet()->findChild<QPushButton *>(u"guandan-replay-leave"_s)->click();
    settle();
    EXPECT_EQ(screen->historySheet(), nullptr);
    EXPECT_FALSE(screen->roundReplay().roundNumber());
    EXPECT_FALSE(screen->snapshot().replayCue);
}

} // namespace
