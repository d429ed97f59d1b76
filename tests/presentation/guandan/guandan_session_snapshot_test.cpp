// The view model the session screen makes of a table state: every label the
// table shows, as tables of states and the texts they must give.
#include "presentation/games/guandan/guandan_session_hints.h"
#include "presentation/games/guandan/guandan_session_snapshot.h"
#include "support/guandan_cards.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Checks the functions that turn a table state into texts and hints, without a screen or a clock.
// Most tests take a fresh state from table(), change the few fields they are about and compare
// what comes out. What the state does not hold, such as robots, delegation and the replay
// position, goes in through GuandanSnapshotInputs. The hint tests at the end pass the card groups
// through texts(), so that groups are compared as readable strings in a fixed order.
GuandanParticipant player(const QString &id, std::optional<GuandanSeat> seat,
                          std::optional<QString> team = std::nullopt, const QString &name = {})
{
    GuandanParticipant p;
    p.id = id;
    // Without a name the id in capitals stands in, so a participant p5 is shown as P5 and a text
    // tells whether it used the name or the id.
    p.displayName = name.isEmpty() ? id.toUpper() : name;
    p.seat = seat;
    p.teamId = team;
    return p;
}

// Four seated players in teams, the local player south, playing.
GuandanSessionState table()
{
    GuandanSessionState state;
    state.roomId = u"room-1"_s;
    state.localPlayerId = u"p3"_s;
    // Deliberately not in seat order, so that sorting by seat has something to do. The tests count
    // on these positions: 0 is west, 1 north, 2 east and 3 the local player in the south.
    state.participants = {
        player(u"p4"_s, GuandanSeat::west, u"team-b"_s, u"西家"_s),
        player(u"p1"_s, GuandanSeat::north, u"team-a"_s, u"北家"_s),
        player(u"p2"_s, GuandanSeat::east, u"team-b"_s, u"东家"_s),
        player(u"p3"_s, GuandanSeat::south, u"team-a"_s, u"我自己"_s),
    };
    state.phase = GuandanGamePhase::playing;
    // Only the local hand is known. The other players have neither a hand nor a count until a test
    // adds one.
    state.handsByPlayerId.insert(u"p3"_s, gdCards("H3 S3 D4"));
    state.currentTurnPlayerId = u"p3"_s;
    return state;
}

TEST(GuandanSessionSnapshot, AnEmptyStateShowsTheDemoRoomAndDefaults)
{
    GuandanSessionState state;
    const auto view = guandanSnapshotFromState(state, {});
    EXPECT_EQ(view.title, u"附近掼蛋"_s);
    // The state has no room, no players and no scores, so the view has to supply texts of its own
    // that the table can show.
    EXPECT_EQ(view.roomId, u"GD-DEMO"_s);
    EXPECT_EQ(view.hostName, u""_s);
    EXPECT_EQ(view.levelLabel, u"打 2"_s);
    // The view names a local player even though the state has none; the state itself is not
    // changed.
    EXPECT_EQ(view.localPlayerId, u"player-1"_s);
    EXPECT_EQ(view.remainingSeconds, 20);
    EXPECT_EQ(view.notice, u"等待发牌或重新加入房间"_s);
    // Fatal, because the two entries are read by index next.
    ASSERT_EQ(view.teamLevels.size(), 2);
    EXPECT_EQ(view.teamLevels[0].teamLabel, u"南北"_s);
    EXPECT_EQ(view.teamLevels[1].teamLabel, u"东西"_s);
    EXPECT_FALSE(view.settlement);
}

TEST(GuandanSessionSnapshot, PhasesAndPatternsHaveTheirFixedLabels)
{
    const QList<std::pair<GuandanGamePhase, QString>> phases = {
        {GuandanGamePhase::waiting, u"等待入座"_s}, {GuandanGamePhase::ready, u"准备完成"_s},
        {GuandanGamePhase::dealing, u"发牌中"_s},   {GuandanGamePhase::tribute, u"进贡"_s},
        {GuandanGamePhase::playing, u"对局中"_s},   {GuandanGamePhase::scoring, u"结算"_s},
        {GuandanGamePhase::finished, u"已结束"_s},
    };
    for (const auto &[phase, label] : phases)
        EXPECT_EQ(guandanPhaseLabel(phase), label);
    // The last two rows show the fallback: an unknown pattern name and a missing one both give the
    // plain label for a play.
    const QList<std::pair<std::optional<QString>, QString>> patterns = {
        {u"single"_s, u"单张"_s},           {u"pair"_s, u"对子"_s},
        {u"triple"_s, u"三张"_s},           {u"full_house"_s, u"三带二"_s},
        {u"straight"_s, u"顺子"_s},         {u"pair_straight"_s, u"连对"_s},
        {u"triple_straight"_s, u"钢板"_s},  {u"bomb"_s, u"炸弹"_s},
        {u"straight_flush"_s, u"同花顺"_s}, {u"joker_bomb"_s, u"王炸"_s},
        {u"rocket"_s, u"出牌"_s},           {std::nullopt, u"出牌"_s},
    };
    for (const auto &[pattern, label] : patterns)
        EXPECT_EQ(guandanPlayPatternLabel(pattern), label);
    // A suited card is named by suit and rank, a joker by its own word with no suit.
    const QList<std::pair<QString, QString>> cards = {
        {u"H10"_s, u"红桃10"_s}, {u"SA"_s, u"黑桃A"_s}, {u"C2"_s, u"梅花2"_s},
        {u"DJ"_s, u"方块J"_s},   {u"bj"_s, u"大王"_s},  {u"sj"_s, u"小王"_s},
    };
    for (const auto &[card, label] : cards)
        EXPECT_EQ(guandanCardLabel(gdCard(card)), label);
}

TEST(GuandanSessionSnapshot, PlayersAreOrderedBySeatWithLabelsRelativeToTheLocalTeam)
{
    GuandanSessionState state = table();
    state.participants.append(player(u"guest"_s, std::nullopt));
    // The fifth participant has no seat and must not appear among the players, which the size
    // check against the four rows confirms.
    state.participants.last().role = GuandanParticipantRole::spectator;
    state.activeTrickLead = GuandanPlayedTurn{u"p2"_s, gdCards("S9 H9 C9 D9"), u"bomb"_s, 5};
    // The players' counts come from different places: east has this count, the local player has
    // the 3 cards of the known hand, and north, with neither, shows 0.
    state.handCountsByPlayerId.insert(u"p2"_s, 12);
    state.finishedPlayerIds = {u"p4"_s};
    state.readyPlayerIds = {u"p1"_s};
    GuandanSnapshotInputs inputs;
    inputs.robotPlayerIds = {u"p1"_s};
    const auto view = guandanSnapshotFromState(state, inputs);
    struct Row
    {
        QString id, name, seatLabel, teamLabel;
        int cardsLeft;
        QString action, place;
    };
    // In seat order from north to west, whatever the order of the participants. The local player's
    // own name gives way to the word for "me", and west, the first to finish, gets the first place
    // label.
    const QList<Row> rows = {
        {u"p1"_s, u"北家"_s, u"队友"_s, u"本队"_s, 0, u""_s, u""_s},
        {u"p2"_s, u"东家"_s, u"对手"_s, u"对手"_s, 12, u"炸弹"_s, u""_s},
        {u"p3"_s, u"我"_s, u"我"_s, u"本队"_s, 3, u""_s, u""_s},
        {u"p4"_s, u"西家"_s, u"对手"_s, u"对手"_s, 0, u""_s, u"头游"_s},
    };
    // Fatal, since the loop reads both lists with the same index.
    ASSERT_EQ(view.players.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto &hud = view.players[i];
        EXPECT_EQ(hud.id, rows[i].id);
        EXPECT_EQ(hud.name, rows[i].name);
        EXPECT_EQ(hud.seatLabel, rows[i].seatLabel) << i;
        EXPECT_EQ(hud.teamLabel, rows[i].teamLabel) << i;
        EXPECT_EQ(hud.cardsLeft, rows[i].cardsLeft) << i;
        EXPECT_EQ(hud.actionLabel, rows[i].action) << i;
        EXPECT_EQ(hud.placeLabel, rows[i].place) << i;
    }
    EXPECT_TRUE(view.players[0].isRobot);
    EXPECT_TRUE(view.players[0].isReady);
    EXPECT_TRUE(view.players[2].isLocal);
    EXPECT_TRUE(view.players[2].isCurrentTurn);
    EXPECT_EQ(view.lastTrickCards, gdCards("S9 H9 C9 D9"));
    // The bomb that leads the trick adds nothing to the counts of played ranks, because the state
    // lists no played turns.
    EXPECT_EQ(view.playedRankCounts, (QList<GuandanPlayedRankCount>{}));

    // A watcher, in no team, sees the teams by their seats.
    GuandanSessionState watched = state;
    // With no local player there is no own team to compare with, so the words for teammate and
    // opponent have nothing to refer to.
    watched.localPlayerId.reset();
    const auto watching = guandanSnapshotFromState(watched, inputs);
    EXPECT_EQ(watching.players[0].seatLabel, u"南北"_s);
    EXPECT_EQ(watching.players[1].teamLabel, u"东西"_s);
    EXPECT_EQ(watching.players[2].teamLabel, u"南北"_s);

    // Without teams: the others wait for a team and nobody is "本队".
    for (auto &participant : state.participants)
        participant.teamId.reset();
    // The local player and north now both lack a team id. Two missing ids are equal as optionals,
    // so a plain comparison would make north a teammate here.
    const auto loose = guandanSnapshotFromState(state, inputs);
    EXPECT_EQ(loose.players[0].seatLabel, u"待分队"_s);
    EXPECT_EQ(loose.players[0].teamLabel, u"未分队"_s);
    EXPECT_EQ(loose.players[2].teamLabel, u"未分队"_s);
}

TEST(GuandanSessionSnapshot, TheNoticeFollowsTheFirstRuleThatApplies)
{
    struct Case
    {
        // Printed when a check fails, since all the cases share the same lines below.
        const char *what;
        std::function<void(GuandanSessionState &, GuandanSnapshotInputs &)> change;
        QString notice;
        QString action;
    };
    // The rules overlap, so many cases test which one wins. Delegation beats the local turn, which
    // is still open in that case, and a missing seat beats both the turn and the hand that the
    // player still has.
    const QList<Case> cases = {
        {"local turn", [](auto &, auto &) {}, u"轮到你出牌，手机只显示你的私有手牌"_s, u"出牌"_s},
        {"other's turn", [](auto &s, auto &) { s.currentTurnPlayerId = u"p2"_s; },
         u"等待 东家 出牌"_s, u"出牌"_s},
        {"nobody's turn", [](auto &s, auto &) { s.currentTurnPlayerId.reset(); }, u"等待其他玩家"_s,
         u"出牌"_s},
        {"delegated", [](auto &, auto &i) { i.delegatedPlayerIds = {u"p3"_s}; },
         u"机器人托管中，点击取消托管后由你接管"_s, u"出牌"_s},
        {"return owed",
         [](auto &s, auto &) {
             // The tribute phase alone gives the waiting text. It is the pending target of the
             // local player that turns it into a request, with a field for returning a card and
             // another for giving one.
             s.phase = GuandanGamePhase::tribute;
             s.localPendingReturnTargetId = u"p2"_s;
         },
         u"请选择一张牌还贡"_s, u"还贡"_s},
        {"tribute owed",
         [](auto &s, auto &) {
             // The target is stored as an id, while the notice has to show the name that belongs
             // to it.
             s.phase = GuandanGamePhase::tribute;
             s.localPendingTributeTargetId = u"p4"_s;
         },
         u"需要进贡给 西家，请选择一张牌"_s, u"进贡"_s},
        {"others' tribute", [](auto &s, auto &) { s.phase = GuandanGamePhase::tribute; },
         u"等待其他玩家进贡"_s, u"等待"_s},
        {"no hand", [](auto &s, auto &) { s.handsByPlayerId = {}; }, u"等待发牌或重新加入房间"_s,
         u"出牌"_s},
        {"no seat", [](auto &s, auto &) { s.participants[3].seat.reset(); },
         u"请点亮的空座入座，或直接点准备自动入座"_s, u"出牌"_s},
        {"team choice",
         [](auto &s, auto &) {
             // The choice of a teammate comes before the deal, hence the change of phase as well.
             // The missing team is that of west, so one other player without a team is enough to
             // bring up the notice.
             s.phase = GuandanGamePhase::waiting;
             s.participants[0].teamId.reset();
         },
         u"先选队友"_s, u"出牌"_s},
        {"spectator without hands",
         [](auto &s, auto &) {
             // Removes the hand that table() deals, because a spectator's text depends on whether
             // there is a hand to show.
             s.role = GuandanParticipantRole::spectator;
             s.handsByPlayerId = {};
         },
         u"游客观战中，打牌人允许后才显示对应手牌"_s, u"出牌"_s},
        {"spectator with hands",
         [](auto &s, auto &) { s.role = GuandanParticipantRole::spectator; },
         u"游客观战中，正在显示已授权手牌"_s, u"出牌"_s},
        {"table display", [](auto &s, auto &) { s.role = GuandanParticipantRole::tableDisplay; },
         u"轮到 我自己 出牌"_s, u"出牌"_s},
        {"table display, tribute",
         [](auto &s, auto &) {
             // A table display speaks about the whole table: it names the player on turn and does
             // not address a local player, and in the tribute phase it has a text of its own.
             s.role = GuandanParticipantRole::tableDisplay;
             s.phase = GuandanGamePhase::tribute;
         },
         u"进贡 / 还贡中，平板同步公共牌局"_s, u"等待"_s},
    };
    for (const auto &c : cases) {
        // A new state for every case, so that no change carries over to the next one.
        GuandanSessionState state = table();
        GuandanSnapshotInputs inputs;
        c.change(state, inputs);
        const auto view = guandanSnapshotFromState(state, inputs);
        EXPECT_EQ(view.notice, c.notice) << c.what;
        EXPECT_EQ(view.primaryActionLabel, c.action) << c.what;
    }
    // A table display never shows a hand, even one it holds.
    GuandanSessionState display = table();
    // The state still holds the hand of p3, so the empty result comes from the role and not from a
    // lack of cards.
    display.role = GuandanParticipantRole::tableDisplay;
    EXPECT_TRUE(guandanSnapshotFromState(display, {}).hand.isEmpty());
}

TEST(GuandanSessionSnapshot, TeamLevelsPutTheLocalTeamFirstAndStopAtAce)
{
    GuandanCounts scores;
    // A score counts the steps above level 2: 0 stays at 2 and 8 gives 10. Twelve steps reach the
    // ace, so 15 is cut back to it. A team with no entry, like team-b at first, counts as 0.
    scores.insert(u"team-a"_s, 15);
    EXPECT_EQ(guandanTeamLevelHuds(scores, std::nullopt),
              (QList<GuandanTeamLevelHud>{{u"南北"_s, u"A"_s, false}, {u"东西"_s, u"2"_s, false}}));
    scores.insert(u"team-b"_s, 8);
    // The local team moves to the front and is marked as such. The other team keeps its level and
    // loses its seat name, because it is now named in relation to the local one.
    EXPECT_EQ(guandanTeamLevelHuds(scores, u"team-b"_s),
              (QList<GuandanTeamLevelHud>{{u"我方"_s, u"10"_s, true}, {u"对方"_s, u"A"_s, false}}));
}

TEST(GuandanSessionSnapshot, TheSettlementNamesWinnersPlacesAndHidesDuringItsReplay)
{
    GuandanSessionState state = table();
    state.phase = GuandanGamePhase::scoring;
    GuandanRoundSummary summary;
    summary.roundNumber = 3;
    summary.levelRank = GuandanRank::five;
    summary.nextLevelRank = GuandanRank::eight;
    summary.upgradeSteps = 3;
    // The order here is the order of the places. The last id belongs to nobody at the table, so
    // its row has to do without a participant.
    summary.finishedPlayerIds = {u"p1"_s, u"p3"_s, u"p2"_s, u"gone"_s};
    summary.winningTeamId = u"team-a"_s;
    summary.teamScores.insert(u"team-a"_s, 6);
    state.roundSummaries = {summary};
    // The replay takes its steps from this archive; the settlement above it is built from the
    // summary. Both carry round number 3, which is how the replay finds its round.
    GuandanRoundArchive archive;
    archive.summary = summary;
    GuandanRoundHistoryEntry entry;
    entry.eventType = GuandanGameEventType::play;
    entry.playerId = u"p2"_s;
    entry.cards = gdCards("H10 S10");
    entry.pattern = u"pair"_s;
    archive.entries = {entry};
    state.roundArchives = {archive};

    const auto settlement = guandanSnapshotFromState(state, {}).settlement;
    ASSERT_TRUE(settlement);
    EXPECT_EQ(settlement->headline, u"本局获胜"_s);
    EXPECT_EQ(settlement->winnerLabel, u"我方"_s);
    EXPECT_EQ(settlement->levelLabel, u"打 5"_s);
    EXPECT_EQ(settlement->nextLevelLabel, u"打 8"_s);
    EXPECT_EQ(settlement->tone, GuandanRoundResultTone::victory);
    EXPECT_FALSE(settlement->isFinalRound);
    // One row for each id in the finishing order, not for each participant: p4 is at the table but
    // not in the list, and has no row.
    ASSERT_EQ(settlement->placements.size(), 4);
    EXPECT_EQ(settlement->placements[0].placeLabel, u"头游"_s);
    EXPECT_TRUE(settlement->placements[0].isWinningTeam);
    EXPECT_TRUE(settlement->placements[1].isLocal);
    EXPECT_EQ(settlement->placements[2].teamLabel, u"对手"_s);
    // With no participant to ask, the id itself serves as the name and the team stays unassigned,
    // while the place still follows from the position in the list.
    EXPECT_EQ(settlement->placements[3].displayName, u"gone"_s);
    EXPECT_EQ(settlement->placements[3].placeLabel, u"末游"_s);
    EXPECT_EQ(settlement->placements[3].teamLabel, u"未分队"_s);
    // The score of 6 lies six steps above level 2, which gives level 8 for the local team in
    // front.
    EXPECT_EQ(settlement->teamLevels[0].levelLabel, u"8"_s);

    // Seen from the other team, and without a local team.
    state.localPlayerId = u"p2"_s;
    // The summary is the same as before; headline and tone depend on who is looking.
    EXPECT_EQ(guandanSnapshotFromState(state, {}).settlement->headline, u"本局失利"_s);
    state.localPlayerId.reset();
    // With no local team the winner is named by its seats, north and south, and the tone takes no
    // side.
    const auto neutral = guandanSnapshotFromState(state, {}).settlement;
    EXPECT_EQ(neutral->headline, u"南北胜"_s);
    EXPECT_EQ(neutral->tone, GuandanRoundResultTone::neutral);
    // A watcher, in no team, sees the teams by their seats, not as opponents.
    EXPECT_EQ(neutral->placements[0].teamLabel, u"南北"_s);
    EXPECT_EQ(neutral->placements[2].teamLabel, u"东西"_s);
    EXPECT_EQ(neutral->placements[3].teamLabel, u"未分队"_s);

    // While round 3 is replayed the banner replaces the settlement.
    GuandanSnapshotInputs replay;
    replay.replayRoundNumber = 3;
    // Steps are counted from 0 in the inputs but from 1 in the cue, so index 0 is shown as step 1
    // of 1.
    replay.replayStepIndex = 0;
    const auto replayed = guandanSnapshotFromState(state, replay);
    EXPECT_FALSE(replayed.settlement);
    ASSERT_TRUE(replayed.replayCue);
    EXPECT_EQ(replayed.replayCue->title, u"东家 出牌"_s);
    EXPECT_EQ(replayed.replayCue->subtitle, u"对子 · 红桃10 黑桃10"_s);
    EXPECT_EQ(replayed.replayCue->step, 1);
    EXPECT_EQ(replayed.replayCue->stepCount, 1);
    // The open history sheet suppresses the cue even though the replay position is still set.
    replay.historySheetOpen = true;
    EXPECT_FALSE(guandanSnapshotFromState(state, replay).replayCue);
}

TEST(GuandanSessionSnapshot, HistoryEntriesNameTheirPlayersAndCards)
{
    const GuandanSessionState state = table();
    // Every entry gets all three ids, so a title shows which ones it reads: play and pass use the
    // player, tribute and return use the giver and the receiver. The receiver is not at the table
    // and therefore appears under the bare id.
    const auto entry = [](GuandanGameEventType type, const char *cards) {
        GuandanRoundHistoryEntry e;
        e.eventType = type;
        e.playerId = u"p1"_s;
        e.fromPlayerId = u"p4"_s;
        e.toPlayerId = u"stranger"_s;
        e.cards = gdCards(cards);
        e.sequence = 42;
        return e;
    };
    // The second line shows the cards if there are any and falls back to the sequence number if
    // not. A play also gets its pattern label in front, here the plain one because the entry has
    // no pattern.
    const QList<std::tuple<GuandanRoundHistoryEntry, QString, QString>> rows = {
        {entry(GuandanGameEventType::play, "H3"), u"北家 出牌"_s, u"出牌 · 红桃3"_s},
        {entry(GuandanGameEventType::pass, ""), u"北家 不要"_s, u"序号 42"_s},
        {entry(GuandanGameEventType::tribute, "bj"), u"西家 进贡给 stranger"_s, u"大王"_s},
        {entry(GuandanGameEventType::cardReturn, "C4"), u"西家 还贡给 stranger"_s, u"梅花4"_s},
        {entry(GuandanGameEventType::banter, ""), u"牌局动作"_s, u"序号 42"_s},
    };
    for (const auto &[e, title, subtitle] : rows) {
        EXPECT_EQ(guandanHistoryEntryTitle(e, state), title);
        EXPECT_EQ(guandanHistoryEntrySubtitle(e), subtitle);
    }
}

TEST(GuandanSessionSnapshot, SeatAndTeamChoicesOpenOnlyBeforeTheDeal)
{
    GuandanSessionState state = table();
    state.phase = GuandanGamePhase::waiting;
    // All four seats are taken, but one of them by the local player, who counts as able to choose.
    EXPECT_TRUE(guandanNeedsSeatChoice(state)) << "a seated player may move";
    state.participants[3].seat.reset();
    EXPECT_TRUE(guandanNeedsSeatChoice(state)) << "south is free";
    state.participants.append(player(u"p5"_s, GuandanSeat::south));
    EXPECT_FALSE(guandanNeedsSeatChoice(state)) << "four seats taken and none of them ours";
    // Everyone is seated just as in the first check, but the game is being played, so the answer
    // changes with the phase alone.
    state = table();
    EXPECT_FALSE(guandanNeedsSeatChoice(state));
    state.phase = GuandanGamePhase::waiting;
    EXPECT_FALSE(guandanNeedsTeamChoice(state));
    // North loses the team while the local player keeps one, which is enough to ask for the
    // choice.
    state.participants[1].teamId.reset();
    EXPECT_TRUE(guandanNeedsTeamChoice(state));
}

// Hints ----------------------------------------------------------------------

QStringList texts(const QList<QList<GuandanCard>> &groups)
{
    QStringList list;
    for (const auto &group : groups) {
        QStringList labels;
        for (const auto &card : group)
            labels.append(guandanCardLabel(card));
        list.append(labels.join(u' '));
    }
    return list;
}

TEST(GuandanSessionHints, LeadingOffersSinglesThenPairsFromThePlainest)
{
    GuandanSessionState state = table();
    // There is no trick to beat, so every shape may be offered. The singles come first, the 4
    // included, and only then the pair of threes.
    EXPECT_EQ(texts(guandanHintCandidates(state, u"p3"_s)),
              (QStringList{u"红桃3"_s, u"黑桃3"_s, u"方块4"_s, u"红桃3 黑桃3"_s}));
    // A player without a known hand gets an empty list, so code that takes the first hint must be
    // sure that there is one.
    state.handsByPlayerId = {};
    EXPECT_TRUE(guandanHintCandidates(state, u"p3"_s).isEmpty());
}

TEST(GuandanSessionHints, OnlyPlaysThatBeatTheTableStay)
{
    GuandanSessionState state = table();
    // Against a pair of fours the fives and the nines qualify, and all four nines do so as a bomb.
    // The 3 drops out, as do single cards. The nines are offered as one pair and not in every
    // combination of two.
    state.handsByPlayerId.insert(u"p3"_s, gdCards("H5 S5 H9 S9 C9 D9 C3"));
    state.activeTrickLead = GuandanPlayedTurn{u"p2"_s, gdCards("H4 S4"), u"pair"_s, 7};
    EXPECT_EQ(texts(guandanHintCandidates(state, u"p3"_s)),
              (QStringList{u"红桃5 黑桃5"_s, u"梅花9 方块9"_s, u"梅花9 方块9 红桃9 黑桃9"_s}));
    // Nothing beats a joker bomb.
    state.activeTrickLead =
        GuandanPlayedTurn{u"p2"_s, gdCards("sj sj' bj bj'"), u"joker_bomb"_s, 7};
    // Even the four nines, which beat the pair above, do not help here.
    EXPECT_TRUE(guandanHintCandidates(state, u"p3"_s).isEmpty());
    // The own trick is no play to beat.
    state.activeTrickLead->playerId = u"p3"_s;
    // Only the owner of the trick has changed; the joker bomb is still on the table. That there
    // are hints again shows that the player is treated as leading.
    EXPECT_FALSE(guandanHintCandidates(state, u"p3"_s).isEmpty());
}

TEST(GuandanSessionHints, RunsStayWithinThreeToAceAndFourJokersMakeABomb)
{
    // The ranks 3 to 8 form one unbroken row. The 2 does not extend it downwards, and the ace has
    // no king beside it, so neither may appear in a run.
    const auto groups = guandanHintCardGroups(gdCards("H3 S4 D5 C6 H7 S8 H2 HA"));
    QStringList runs;
    for (const auto &text : texts(groups)) {
        // Four spaces mean five cards, the shortest run. This filter leaves out the singles that
        // the same call returns.
        if (text.count(u' ') >= 4)
            runs.append(text);
    }
    EXPECT_EQ(runs, (QStringList{u"红桃3 黑桃4 方块5 梅花6 红桃7"_s,
                                 u"红桃3 黑桃4 方块5 梅花6 红桃7 黑桃8"_s,
                                 u"黑桃4 方块5 梅花6 红桃7 黑桃8"_s}));
    // The jokers go in alternately and come out sorted, the small ones first. The bomb needs all
    // four, so the three jokers below must not give a group.
    const auto jokers = texts(guandanHintCardGroups(gdCards("sj bj sj' bj'")));
    EXPECT_TRUE(jokers.contains(u"小王 小王 大王 大王"_s));
    const auto three = texts(guandanHintCardGroups(gdCards("sj bj sj'")));
    EXPECT_FALSE(three.contains(u"小王 小王 大王"_s));
}

} // namespace
