// What a Guandan table sounds and says as its state changes: each event's
// sounds and the wildcard and game-over extras, the state cues that sound
// once per key, the join and leave toasts, and the names they use.
#include "guandan_session_fixture.h"
#include "presentation/games/guandan/guandan_session_snapshot.h"
#include "presentation/games/guandan/guandan_table_toast.h"
#include "support/guandan_cards.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Checks which sound files and toasts a table state leads to, first on the feedback object alone
// and then through a whole screen. The first tests build states by hand, append events and pass
// them to the feedback, whose hooks write to a list of file names and a list of toasts. Delayed
// sounds wait on the fake clock, so a test advances it to just before and just after they are due.
// Feedback remembers what it has handled, so passing the same state twice is how the tests show
// that nothing repeats.
template<typename Event> std::shared_ptr<Event> feedbackEvent(const QString &id, qint64 sequence)
{
    auto e = std::make_shared<Event>();
    e->eventId = id;
    e->roomId = u"room"_s;
    e->sequence = sequence;
    return e;
}

// The pattern is "single" whatever the cards, so a test that passes two cards is about the cards
// and not about the pattern.
std::shared_ptr<GuandanPlayEvent> playOf(const QString &id, const QString &playerId,
                                         QList<GuandanCard> cards)
{
    auto e = feedbackEvent<GuandanPlayEvent>(id, 1);
    e->playerId = playerId;
    e->cards = std::move(cards);
    e->pattern = u"single"_s;
    return e;
}

std::shared_ptr<GuandanPassEvent> passOf(const QString &id, const QString &playerId)
{
    auto e = feedbackEvent<GuandanPassEvent>(id, 1);
    e->playerId = playerId;
    return e;
}

// Four players, "player-1" and "player-3" against "player-2" and "player-4";
// the local player is "player-3"; playing, no card counts.
GuandanSessionState feedbackTable()
{
    GuandanSessionState state;
    state.roomId = u"room"_s;
    state.localPlayerId = u"player-3"_s;
    state.participants = {seatedPlayer(1, u"team-a"_s), seatedPlayer(2, u"team-b"_s),
                          seatedPlayer(3, u"team-a"_s), seatedPlayer(4, u"team-b"_s)};
    state.phase = GuandanGamePhase::playing;
    // Tests that go on from this state count up from 7, as the banter test does with 8 and 9.
    state.lastSequence = 7;
    // Off by default, so hand counts give no low card cues unless a case turns counting on.
    state.assistSettings.allowCardCounting = false;
    return state;
}

class GuandanFeedbackTest : public ::testing::Test
{
protected:
    GuandanFeedbackTest()
    {
        GuandanSessionFeedbackHooks hooks;
        hooks.clock = clock;
        // The hook reads the member at each call, so a test that resets or replaces sounds changes
        // what the feedback gets from then on.
        hooks.sounds = [this] { return sounds; };
        hooks.localVoicePack = [] { return GuandanVoicePack::vivi; };
        hooks.toast = [this](const QString &text) { toasts.append(text); };
        feedback = std::make_unique<GuandanSessionFeedback>(hooks);
        // Starting from a state without events makes every event a test appends later a new one.
        feedback->start(GuandanSessionState());
    }

    // The cue files one pass plays, event sounds left out.
    QStringList cues(const GuandanSessionState &state)
    {
        // Cleared first, so the returned list holds this pass alone. The call goes straight to the
        // state cues and skips the event sounds that handle would add.
        played->clear();
        feedback->playStateSoundEffects(state);
        return *played;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<QStringList> played = std::make_shared<QStringList>();
    std::shared_ptr<GuandanSoundEffects> sounds =
        std::make_shared<RecordingSounds>(GuandanSoundMuteMode::none, played);
    QStringList toasts;
    // Declared last and so destroyed first, while the clock, the sounds and the toast list its
    // hooks use still exist.
    std::unique_ptr<GuandanSessionFeedback> feedback;
};

TEST_F(GuandanFeedbackTest, StateCuesFollowWhoseTurnAndWhatIsDue)
{
    // Each case changes a fresh feedbackTable through shape and lists the exact files in the order
    // they must sound.
    struct Case
    {
        const char *name;
        std::function<void(GuandanSessionState &)> shape;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"own turn",
         [](auto &s) { s.currentTurnPlayerId = u"player-3"_s; },
         {u"turn_start_self.mp3"_s}},
        {"partner's turn",
         [](auto &s) { s.currentTurnPlayerId = u"player-1"_s; },
         {u"turn_start_partner.mp3"_s}},
        {"opponent's turn",
         [](auto &s) { s.currentTurnPlayerId = u"player-4"_s; },
         {u"turn_start_opponent.mp3"_s}},
        {"no local player",
         [](auto &s) {
             // player-1 was the partner in the case above. Without a local player there is no team
             // to share, so the same turn gives the opponent cue.
             s.localPlayerId.reset();
             s.currentTurnPlayerId = u"player-1"_s;
         },
         {u"turn_start_opponent.mp3"_s}},
        {"tribute then return due",
         [](auto &s) {
             // The local player owes both at once, and the tribute cue must come before the return
             // cue. No turn is set, so no turn cue joins them.
             s.phase = GuandanGamePhase::tribute;
             s.pendingTributeTargetsByPlayerId.insert(u"player-3"_s, u"player-2"_s);
             s.pendingReturnTargetsByPlayerId.insert(u"player-3"_s, u"player-4"_s);
         },
         {u"tribute_required.mp3"_s, u"return_required.mp3"_s}},
        {"someone else's tribute",
         [](auto &s) {
             // The pending entry is keyed by player-1, not by the local player-3, so this device
             // stays silent.
             s.phase = GuandanGamePhase::tribute;
             s.pendingTributeTargetsByPlayerId.insert(u"player-1"_s, u"player-2"_s);
         },
         {}},
        {"low cards in map order, finished players left out",
         [](auto &s) {
             s.phase = GuandanGamePhase::waiting;
             s.assistSettings.allowCardCounting = true;
             // Entries count in the order they are inserted: player-4 with one card sounds before
             // player-1 with two. Three cards give no cue, and player-3's single card is passed
             // over because that player has finished, which gives the first place cue instead.
             s.handCountsByPlayerId.insert(u"player-4"_s, 1);
             s.handCountsByPlayerId.insert(u"player-1"_s, 2);
             s.handCountsByPlayerId.insert(u"player-2"_s, 3);
             s.handCountsByPlayerId.insert(u"player-3"_s, 1);
             s.finishedPlayerIds = {u"player-3"_s};
         },
         {u"low_card_one.mp3"_s, u"low_card_two.mp3"_s, u"placement_first.mp3"_s}},
        {"card counting off",
         [](auto &s) {
             s.phase = GuandanGamePhase::waiting;
             // The same one-card hand that sounded above gives nothing here, because counting
             // stays off.
             s.handCountsByPlayerId.insert(u"player-4"_s, 1);
         },
         {}},
        {"places in finishing order",
         [](auto &s) {
             // The place comes from the position in this list, not from the player's number or
             // team, so player-2 at the front gets the first place cue.
             s.phase = GuandanGamePhase::waiting;
             s.finishedPlayerIds = {u"player-2"_s, u"player-1"_s, u"player-4"_s, u"player-3"_s};
         },
         {u"placement_first.mp3"_s, u"placement_second.mp3"_s, u"placement_third.mp3"_s,
          u"placement_last.mp3"_s}},
    };
    // Incremented before use, so the nine cases run with the sequences 11 to 19. They share one
    // feedback object, which remembers played keys across cases.
    qint64 sequence = 10;
    for (const auto &c : cases) {
        GuandanSessionState state = feedbackTable();
        // Each case its own sequence, so no case finds another's keys.
        state.lastSequence = ++sequence;
        c.shape(state);
        EXPECT_EQ(cues(state), c.expected) << c.name;
        // The same state again finds every key played.
        EXPECT_EQ(cues(state), QStringList()) << c.name;
    }
}

TEST_F(GuandanFeedbackTest, ANewSequenceReArmsTheTurnCueButABanterDoesNot)
{
    GuandanSessionState state = feedbackTable();
    state.currentTurnPlayerId = u"player-3"_s;
    state.events.append(playOf(u"e1"_s, u"player-2"_s, {gdCard(u"S5")}));
    // handle runs both the event sounds and the state cues, so the turn cue is counted by name
    // among the others.
    feedback->handle(state);
    EXPECT_EQ(played->count(u"turn_start_self.mp3"_s), 1);

    auto banter = feedbackEvent<GuandanBanterEvent>(u"e2"_s, 8);
    banter->playerId = u"player-1"_s;
    banter->phraseId = u"slow_turtle"_s;
    state.events.append(banter);
    // The sequence rises to 8, which alone would make the turn cue new again. With a banter as the
    // newest event the state cues are skipped, so the count stays at 1.
    state.lastSequence = 8;
    EXPECT_FALSE(GuandanSessionFeedback::shouldPlayStateSoundEffects(state));
    feedback->handle(state);
    EXPECT_EQ(played->count(u"turn_start_self.mp3"_s), 1);
    EXPECT_TRUE(played->contains(u"slow_turtle.mp3"_s)) << "the banter's own voice line";

    // The turn is still player-3's, but the newest event is now a pass and the sequence is 9, so
    // the cue sounds a second time.
    state.events.append(passOf(u"e3"_s, u"player-4"_s));
    state.lastSequence = 9;
    feedback->handle(state);
    EXPECT_EQ(played->count(u"turn_start_self.mp3"_s), 2);
}

TEST_F(GuandanFeedbackTest, CatchWindSoundsOnlyWhenThePartnerTakesTheLeadOnPasses)
{
    struct Case
    {
        const char *name;
        QString turn;
        bool passesAfterPlay;
        bool expected;
    };
    // player-1 plays and the other three pass. Only a lead by the partner, player-3, is a caught
    // wind. player-2 is an opponent, and player-1 leading again has simply won the trick.
    const QList<Case> cases = {
        {"partner leads after three passes", u"player-3"_s, true, true},
        {"opponent leads", u"player-2"_s, true, false},
        {"the player who played leads again", u"player-1"_s, true, false},
        {"no play before the passes", u"player-3"_s, false, false},
    };
    for (const auto &c : cases) {
        GuandanSessionState state = feedbackTable();
        state.currentTurnPlayerId = c.turn;
        // The deal takes the place of the play, so the same three passes follow no play and there
        // is no partner to take over from.
        if (c.passesAfterPlay)
            state.events.append(playOf(u"p"_s, u"player-1"_s, {gdCard(u"SA")}));
        else
            state.events.append(feedbackEvent<GuandanDealEvent>(u"deal"_s, 1));
        for (const char *who : {"player-2", "player-3", "player-4"})
            state.events.append(
                passOf(u"pass-"_s + QString::fromLatin1(who), QString::fromLatin1(who)));
        // Only this file is looked for, since the turn cue of the same state may sound beside it.
        EXPECT_EQ(cues(state).contains(u"catch_wind.mp3"_s), c.expected) << c.name;
    }
}

TEST_F(GuandanFeedbackTest, TheRoundResultSoundsLaterForADeviceWithATeam)
{
    GuandanSessionState state = feedbackTable();
    state.phase = GuandanGamePhase::scoring;
    GuandanRoundSummary summary;
    summary.roundNumber = 2;
    // The local player-3 sits in team-a, so a win for team-b is a loss on this device.
    summary.winningTeamId = u"team-b"_s;
    state.roundSummaries = {summary};
    EXPECT_TRUE(cues(state).isEmpty());
    // Pins the delay to 300 ms: still silent at 299, heard with one more.
    clock->advance(299ms);
    EXPECT_TRUE(played->isEmpty());
    clock->advance(1ms);
    EXPECT_EQ(*played, QStringList{u"round_lose.mp3"_s});

    // A spectator has no team: no result sound, and none later either.
    GuandanSessionState watching = state;
    watching.localPlayerId.reset();
    played->clear();
    // A new feedback object has not played this round's result yet, so its silence comes from the
    // missing local player and not from a remembered key.
    GuandanSessionFeedback other({clock, [this] { return sounds; }, {}, {}});
    other.playStateSoundEffects(watching);
    clock->advance(1s);
    EXPECT_TRUE(played->isEmpty());
}

TEST_F(GuandanFeedbackTest, WildcardAndGameOverExtrasFollowTheirEventsOnce)
{
    GuandanSessionState state = feedbackTable();
    state.levelRank = GuandanRank::five;
    // With the level at five, the five of hearts is the wildcard and the nine of spades an
    // ordinary card.
    state.events.append(playOf(u"w"_s, u"player-1"_s, {gdCard(u"H5"), gdCard(u"S9")}));
    auto score = feedbackEvent<GuandanScoreEvent>(u"s"_s, 2);
    // The next level being the ace is what brings the game over sound after this score event.
    score->nextLevelRank = GuandanRank::ace;
    state.events.append(score);
    feedback->playNewSoundEffects(state);
    EXPECT_TRUE(played->contains(u"wildcard_transform.mp3"_s));
    EXPECT_FALSE(played->contains(u"wildcard_lock.mp3"_s));
    // The lock sound is absent at 0 ms and there at 220 ms. The game over sound is still absent
    // then and there at 980 ms, after the further 760.
    clock->advance(220ms);
    EXPECT_TRUE(played->contains(u"wildcard_lock.mp3"_s));
    EXPECT_FALSE(played->contains(u"game_over.mp3"_s));
    clock->advance(760ms);
    EXPECT_TRUE(played->contains(u"game_over.mp3"_s));
    const auto heard = *played;
    // The same two events again, with 2 s for anything delayed to come out, must leave the list as
    // it was.
    feedback->playNewSoundEffects(state);
    clock->advance(2s);
    EXPECT_EQ(*played, heard);
}

TEST_F(GuandanFeedbackTest, EventsWithoutAPlayerStaySilentAndADroppedPlayerGetsNothingLate)
{
    GuandanSessionState state = feedbackTable();
    // feedbackTable leaves the level rank at its default, under which the two of hearts counts as
    // a wildcard; event "b" below relies on this too.
    state.events.append(playOf(u"a"_s, u"player-1"_s, {gdCard(u"H2")}));
    // Keeps the sounds object alive while the hook returns null, so the same one can be put back.
    auto kept = sounds;
    sounds.reset();
    feedback->playNewSoundEffects(state);
    sounds = kept;
    // The event was marked as handled while nobody could hear it, so bringing the sounds back does
    // not replay it.
    feedback->playNewSoundEffects(state);
    EXPECT_TRUE(played->isEmpty()) << "heard by nobody, now or later";

    // A delayed sound whose player is gone (a new mute mode) is dropped.
    state.events.append(playOf(u"b"_s, u"player-1"_s, {gdCard(u"H2")}));
    feedback->playNewSoundEffects(state);
    EXPECT_TRUE(played->contains(u"wildcard_transform.mp3"_s));
    sounds.reset();
    // Both references must go, or the object would live on and the lock sound, due within 220 ms,
    // could still reach it.
    kept.reset();
    clock->advance(1s);
    EXPECT_FALSE(played->contains(u"wildcard_lock.mp3"_s));
}

TEST_F(GuandanFeedbackTest, JoinsAndLeavesOfOthersToastWithTheirNames)
{
    GuandanSessionState state = feedbackTable();
    auto joinedOther = feedbackEvent<GuandanPlayerJoinedEvent>(u"j1"_s, 1);
    joinedOther->participant = seatedPlayer(2, u"team-b"_s);
    // A seat word is not accepted as a name, so the toast falls back to the number in the id and
    // says 玩家2.
    joinedOther->participant.displayName = u"东家"_s;
    auto joinedSelf = feedbackEvent<GuandanPlayerJoinedEvent>(u"j2"_s, 2);
    joinedSelf->participant = seatedPlayer(3, u"team-a"_s);
    auto gone = feedbackEvent<GuandanPlayerJoinedEvent>(u"j3"_s, 3);
    // guest-9 is not among the table's participants. The later leave event carries only the id, so
    // its toast has to take the name from this join, with the spaces trimmed.
    gone->participant.id = u"guest-9"_s;
    gone->participant.displayName = u" 阿九 "_s;
    auto left = feedbackEvent<GuandanPlayerLeftEvent>(u"l1"_s, 4);
    left->playerId = u"guest-9"_s;
    auto leftUnknown = feedbackEvent<GuandanPlayerLeftEvent>(u"l2"_s, 5);
    leftUnknown->playerId = u"player-4"_s;
    auto leftSelf = feedbackEvent<GuandanPlayerLeftEvent>(u"l3"_s, 6);
    leftSelf->playerId = u"player-3"_s;
    for (const GuandanEventPtr &e :
         std::initializer_list<GuandanEventPtr>{joinedOther, joinedSelf, gone, left})
        state.events.append(e);
    // With player-4 gone from the participants and no join event for it, the name "P4" can no
    // longer be found, and the toast builds 玩家4 from the id.
    state.participants.removeIf([](const auto &p) { return p.id == u"player-4"_s; });
    state.events.append(leftUnknown);
    state.events.append(leftSelf);
    feedback->showNewTableNotifications(state);
    // Four toasts from six events, in event order: the local player's own join and leave show
    // nothing.
    EXPECT_EQ(toasts, (QStringList{u"玩家2进入房间"_s, u"阿九进入房间"_s, u"阿九已离开牌桌"_s,
                                   u"玩家4已离开牌桌"_s}));
    feedback->showNewTableNotifications(state);
    EXPECT_EQ(toasts.size(), 4);
}

TEST(GuandanDisplayNames, SeatWordsAndIdsGiveWayToTheDefaultName)
{
    // A name that is a seat word, blank or equal to the id gives way to 玩家 and the number when the
    // id is of the player-n kind. "guest" has no number to fall back on, so its name stays as
    // given, even with the spaces around West. An accepted name such as 小王 is trimmed.
    const QList<std::tuple<QString, QString, QString>> cases = {
        {u"player-3"_s, u" 小王 "_s, u"小王"_s}, {u"player-3"_s, u"北家"_s, u"玩家3"_s},
        {u"guest"_s, u"北家"_s, u"北家"_s},      {u"player-2"_s, u"player-2"_s, u"玩家2"_s},
        {u"player-4"_s, u"   "_s, u"玩家4"_s},   {u"guest"_s, u" West "_s, u" West "_s},
        {u"guest"_s, u"guest"_s, u"guest"_s},
    };
    for (const auto &[id, name, shown] : cases) {
        GuandanParticipant p;
        p.id = id;
        p.displayName = name;
        EXPECT_EQ(guandanDisplayName(p), shown) << id.toStdString() << name.toStdString();
    }
}

class GuandanScreenFeedbackTest : public GuandanSessionScreenTest
{
};

TEST_F(GuandanScreenFeedbackTest, RobotsJoiningToastTheLastOneForItsFullTime)
{
    openTableWithRobots(3);
    auto *toast = screen->tableToast();
    EXPECT_EQ(toast->text(), u"玩家4进入房间"_s) << "one pass: only the last join stays";
    // Stops 100 ms short of the first toast's 1100 ms, so that its end falls within the next
    // toast's time.
    clock->advance(1000ms);
    screen->showTableToast(u"要不起"_s);
    const int serial = toast->serial();
    // Now 2000 ms in, past the 1100 at which the first toast would have ended. The second began at
    // 1000, so it is still up here and gone at 2100.
    clock->advance(1000ms);
    EXPECT_EQ(toast->text(), u"要不起"_s) << "the newer toast has its own 1100 ms";
    // The serial is part of the widget's object name, so this finds the widget of this very toast
    // and not one left from an earlier toast.
    EXPECT_NE(screen->findChild<QWidget *>(u"guandan-table-toast-"_s + QString::number(serial)),
              nullptr);
    clock->advance(100ms);
    EXPECT_TRUE(toast->text().isEmpty());
}

TEST_F(GuandanScreenFeedbackTest, ARoundPlayedThroughTheScreenSoundsEachPlaceAndTheResultOnce)
{
    openTableWithRobots(3);
    screen->markLocalReadyIfJoined();
    settle();
    // Delegation plays the local seat, since the loop below only moves the clock.
    screen->toggleLocalDelegation();
    // Stops at the scoring of the first round, so each place can sound just once. The step limit
    // ends a stalled round, which the assertion after the loop then reports.
    for (int step = 0; step < 20000 && state().phase != GuandanGamePhase::scoring &&
                       state().phase != GuandanGamePhase::finished;
         ++step) {
        clock->advance(3s);
        settle();
    }
    ASSERT_TRUE(state().latestRoundSummary());
    // The round result sounds 300 ms late, so the clock has to move on before it is counted.
    clock->advance(1s);
    settle();
    for (const char *place : {"placement_first.mp3", "placement_second.mp3", "placement_third.mp3",
                              "placement_last.mp3"})
        EXPECT_EQ(played->count(QString::fromLatin1(place)), 1) << place;
    // Who wins depends on the deal, so either result will do, but only one of them and only once.
    EXPECT_EQ(played->count(u"round_win.mp3"_s) + played->count(u"round_lose.mp3"_s), 1);
    EXPECT_GT(played->count(u"turn_start_self.mp3"_s), 0);
    EXPECT_GT(played->count(u"turn_start_opponent.mp3"_s), 0);

    // A screen opened later does not hear the old events again. The last plays' timed steps
    // (a bomb's landing comes up to 1.4 s after it) run on real time: let them end first.
    QTest::qWait(1500);
    played->clear();
    // A small change of height makes the open screen lay itself out again over events it has
    // already sounded, which must add nothing to the cleared list.
    screen->resize(1280, 790);
    settle();
    EXPECT_TRUE(played->isEmpty()) << played->join(u' ').toStdString();
}

} // namespace
