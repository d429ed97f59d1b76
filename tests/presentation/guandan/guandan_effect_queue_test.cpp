// Which events of a table's log become the session screen's effect cues, whom
// a bomb is aimed at, and how long each cue stays on the table.
#include "domain/guandan/guandan_game_events.h"
#include "platform/json.h"
#include "presentation/games/guandan/guandan_effect_queue.h"
#include "presentation/guandan/guandan_test_cards.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::guandan_test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace guandan_effect_queue_test {

using Kind = GuandanVisualEffectKind;
using S = GuandanSuit;
using R = GuandanRank;

// Events go through a JSON write and read, as they arrive from the network.
GuandanEventPtr roundTrip(const GuandanGameEvent &event)
{
    // The event is written to text and parsed again, so the helpers below hand out an event
    // rebuilt from its JSON. A field that the JSON form does not carry would therefore be missing
    // in the cues as well.
    return GuandanGameEvent::fromJson(Json::parse(event.toJson().dump()));
}

GuandanEventPtr deal(const QString &id)
{
    GuandanDealEvent e;
    e.eventId = id;
    return roundTrip(e);
}

GuandanEventPtr score(const QString &id)
{
    GuandanScoreEvent e;
    e.eventId = id;
    return roundTrip(e);
}

// The pattern is the text form the log carries, such as "bomb" or "joker_bomb". It does not tell
// bomb sizes apart: four, five and six tens are all passed as "bomb" below, and the number of
// cards decides between bombFour, bombFive and bombSixPlus.
GuandanEventPtr play(const QString &id, const QString &player, const QString &pattern,
                     const QList<GuandanCard> &cards)
{
    GuandanPlayEvent e;
    e.eventId = id;
    e.playerId = player;
    e.pattern = pattern;
    e.cards = cards;
    return roundTrip(e);
}

GuandanEventPtr pass(const QString &id, const QString &player)
{
    GuandanPassEvent e;
    e.eventId = id;
    e.playerId = player;
    return roundTrip(e);
}

// The card is fixed because the tests look at who gives, who receives and which event id shows,
// not at what is handed over.
GuandanEventPtr tribute(const QString &id, const QString &from, const QString &to)
{
    GuandanTributeEvent e;
    e.eventId = id;
    e.fromPlayerId = from;
    e.toPlayerId = to;
    e.card = card(S::hearts, R::ace);
    return roundTrip(e);
}

GuandanEventPtr banter(const QString &id)
{
    GuandanBanterEvent e;
    e.eventId = id;
    return roundTrip(e);
}

const QList<GuandanCard> single = {card(S::spades, R::five)};
// All four jokers are needed for this pattern. The second small and big joker pass 1 as third
// argument, which sets them apart from the first pair.
const QList<GuandanCard> jokers = {card(S::joker, R::smallJoker), card(S::joker, R::bigJoker),
                                   card(S::joker, R::smallJoker, 1),
                                   card(S::joker, R::bigJoker, 1)};
const QList<GuandanCard> straightFlush = {card(S::hearts, R::ten), card(S::hearts, R::jack),
                                          card(S::hearts, R::queen), card(S::hearts, R::king),
                                          card(S::hearts, R::ace)};

// The order of the list is the order of the log, and it matters: the last new play becomes the
// cue, and the plays, passes and scores before it decide who holds the trick.
GuandanEventLog logOf(const QList<GuandanEventPtr> &events)
{
    GuandanEventLog log;
    for (const auto &event : events)
        log.append(event);
    return log;
}

// Holds one queue on a hand-driven clock, so the tests step time to the exact millisecond instead
// of waiting. The members are built from top to bottom and destroyed in reverse: the queue needs
// the clock at construction, and its callback writes to the counter, so both must be declared
// before it.
class GuandanEffectQueueTest : public ::testing::Test
{
protected:
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    int cleared = 0;
    GuandanEffectQueue queue{clock, [this] { ++cleared; }};
};

// A bomb is aimed when two things hold: it has four or five cards of the plain bomb pattern, and
// another player holds the trick it beats. The cases change one of these at a time and expect an
// empty target as soon as either fails.
TEST_F(GuandanEffectQueueTest, OnlyFourAndFiveCardBombsOverAnotherPlayersTrickAreAimed)
{
    struct Case
    {
        // Names the case in failure messages, since all cases run through the same expectations.
        const char *what;
        QList<GuandanEventPtr> before;
        GuandanEventPtr last;
        Kind kind;
        // Empty means the cue still shows but is aimed at nobody.
        std::optional<QString> target;
    };
    // The holder is the last player who laid cards in the running trick. Two passes after east's
    // single leave east as holder, so north's five tens are aimed at east. A third pass, from
    // north, ends the trick, so the next bomb is a new lead without a target. Were that pass
    // missed, the bomb would be east's own trick and also unaimed.
    const QList<Case> cases = {
        {"four over east",
         {deal(u"d"_s), play(u"p1"_s, u"east"_s, u"single"_s, single)},
         play(u"b"_s, u"south"_s, u"bomb"_s, ofRank(R::ten, 4)),
         Kind::bombFour,
         u"east"_s},
        {"five over east after two passes",
         {deal(u"d"_s), play(u"p1"_s, u"east"_s, u"single"_s, single), pass(u"x1"_s, u"south"_s),
          pass(u"x2"_s, u"west"_s)},
         play(u"b"_s, u"north"_s, u"bomb"_s, ofRank(R::ten, 5)),
         Kind::bombFive,
         u"east"_s},
        {"four as a new lead",
         {deal(u"d"_s)},
         play(u"b"_s, u"south"_s, u"bomb"_s, ofRank(R::ten, 4)),
         Kind::bombFour,
         std::nullopt},
        {"four over the own trick",
         {deal(u"d"_s), play(u"p1"_s, u"south"_s, u"single"_s, single)},
         play(u"b"_s, u"south"_s, u"bomb"_s, ofRank(R::ten, 4)),
         Kind::bombFour,
         std::nullopt},
        {"six over east",
         {deal(u"d"_s), play(u"p1"_s, u"east"_s, u"single"_s, single)},
         play(u"b"_s, u"south"_s, u"bomb"_s, ofRank(R::ten, 6)),
         Kind::bombSixPlus,
         std::nullopt},
        {"joker bomb over east",
         {deal(u"d"_s), play(u"p1"_s, u"east"_s, u"single"_s, single)},
         play(u"b"_s, u"south"_s, u"joker_bomb"_s, jokers),
         Kind::jokerBomb,
         std::nullopt},
        {"straight flush over east",
         {deal(u"d"_s), play(u"p1"_s, u"east"_s, u"single"_s, single)},
         play(u"b"_s, u"south"_s, u"straight_flush"_s, straightFlush),
         Kind::straightFlush,
         std::nullopt},
        {"three passes end the trick",
         {deal(u"d"_s), play(u"p1"_s, u"east"_s, u"single"_s, single), pass(u"x1"_s, u"south"_s),
          pass(u"x2"_s, u"west"_s), pass(u"x3"_s, u"north"_s)},
         play(u"b"_s, u"east"_s, u"bomb"_s, ofRank(R::ten, 4)),
         Kind::bombFour,
         std::nullopt},
        {"a score clears the holder",
         {play(u"p1"_s, u"east"_s, u"single"_s, single), score(u"s"_s)},
         play(u"b"_s, u"south"_s, u"bomb"_s, ofRank(R::ten, 4)),
         Kind::bombFour,
         std::nullopt},
        {"a banter leaves the trick as it is",
         {deal(u"d"_s), play(u"p1"_s, u"east"_s, u"single"_s, single), banter(u"t"_s)},
         play(u"b"_s, u"south"_s, u"bomb"_s, ofRank(R::ten, 4)),
         Kind::bombFour,
         u"east"_s},
    };
    for (const Case &c : cases) {
        // The cases reuse the ids "d", "p1" and "b", so a shared queue would take the second
        // case's bomb for an event it has already shown. The empty callback is enough here because
        // no time passes.
        GuandanEffectQueue fresh(clock, {});
        // With the earlier events marked, the bomb is the one new event. They still stand in the
        // log passed next, which is where the holder comes from.
        fresh.markSeen(c.before);
        EXPECT_TRUE(fresh.queueNew(logOf(c.before + QList{c.last}))) << c.what;
        // The lines below dereference the cue, so a missing one must stop the test here.
        ASSERT_TRUE(fresh.visualCue()) << c.what;
        EXPECT_EQ(fresh.visualCue()->eventId, u"b"_s) << c.what;
        EXPECT_EQ(fresh.visualCue()->kind, c.kind) << c.what;
        EXPECT_EQ(fresh.visualCue()->targetPlayerId, c.target) << c.what;
        EXPECT_FALSE(fresh.interactionCue()) << c.what;
    }
}

// Catching up on several events at once must not play them one after another. The visual cue and
// the interaction cue are separate slots, and in both the newest event wins: "b" over "p1", and
// "t2" over "t1", even though the exchanges come before the plays in the log.
TEST_F(GuandanEffectQueueTest, OfSeveralNewEventsOnlyTheLastPlayAndTheLastExchangeShow)
{
    const auto log = logOf({deal(u"d"_s), tribute(u"t1"_s, u"east"_s, u"south"_s),
                            tribute(u"t2"_s, u"west"_s, u"north"_s),
                            play(u"p1"_s, u"east"_s, u"single"_s, single),
                            play(u"b"_s, u"south"_s, u"bomb"_s, ofRank(R::nine, 4))});
    // The result is true when at least one new cue was taken up.
    EXPECT_TRUE(queue.queueNew(log));
    ASSERT_TRUE(queue.visualCue());
    // The second play's target comes from the first, which never showed.
    EXPECT_EQ(queue.visualCue()->eventId, u"b"_s);
    EXPECT_EQ(queue.visualCue()->targetPlayerId, u"east"_s);
    ASSERT_TRUE(queue.interactionCue());
    EXPECT_EQ(queue.interactionCue()->eventId, u"t2"_s);
    EXPECT_EQ(queue.interactionCue()->kind, GuandanInteractionEffectKind::tribute);

    // The same log again finds nothing new and keeps the cues.
    EXPECT_FALSE(queue.queueNew(log));
    EXPECT_EQ(queue.visualCue()->eventId, u"b"_s);
}

TEST_F(GuandanEffectQueueTest, EventsMarkedSeenNeverShowAndAimingStillSeesThem)
{
    // A batch received at once (joining a running round) is marked first.
    const QList<GuandanEventPtr> batch = {deal(u"d"_s),
                                          play(u"p1"_s, u"east"_s, u"single"_s, single),
                                          tribute(u"t"_s, u"east"_s, u"south"_s)};
    // Marking takes ids out of the running for cues without queueing anything, so the whole log
    // can be passed afterwards and yields nothing.
    queue.markSeen(batch);
    EXPECT_FALSE(queue.queueNew(logOf(batch)));
    EXPECT_FALSE(queue.visualCue());
    EXPECT_FALSE(queue.interactionCue());

    // The log is the old batch plus one bomb. East is found as its target through "p1", which was
    // marked seen and never became a cue; the tribute stays silent.
    EXPECT_TRUE(queue.queueNew(
        logOf(batch + QList{play(u"b"_s, u"south"_s, u"bomb"_s, ofRank(R::ten, 4))})));
    EXPECT_EQ(queue.visualCue()->targetPlayerId, u"east"_s);
    EXPECT_FALSE(queue.interactionCue());
}

// Times are checked one millisecond before and exactly at the end, so a duration that is off by
// one either way fails.
TEST_F(GuandanEffectQueueTest, CuesClearAfterTheirDurationUnlessReplaced)
{
    QList<GuandanEventPtr> events = {
        play(u"j"_s, u"south"_s, u"joker_bomb"_s, jokers),
        tribute(u"t"_s, u"east"_s, u"south"_s),
    };
    // Both cues start at this moment and run on separate timers. The flight ends at 1400 ms; the
    // joker bomb ends at 1399 + 1 + 979 + 1 = 2380 ms, which makes the margin 180 ms.
    queue.queueNew(logOf(events));
    // The joker bomb runs 2200 ms plus the margin; the flight 1400 ms.
    clock->advance(1399ms);
    EXPECT_TRUE(queue.interactionCue());
    clock->advance(1ms);
    EXPECT_FALSE(queue.interactionCue());
    // The callback runs once for a cue that runs out, so the count follows the ends: 1 for the
    // flight, 2 for the bomb.
    EXPECT_EQ(cleared, 1);
    clock->advance(979ms);
    ASSERT_TRUE(queue.visualCue());
    clock->advance(1ms);
    EXPECT_FALSE(queue.visualCue());
    EXPECT_EQ(cleared, 2);

    // A newer play replaces a running one and restarts the clock: the first
    // play's timer never clears the second.
    events.append(play(u"n1"_s, u"west"_s, u"single"_s, single));
    // The log only grows. The joker bomb and the tribute are in it again, but their ids are known,
    // so "n1" alone starts.
    queue.queueNew(logOf(events));
    clock->advance(900ms);
    events.append(play(u"n2"_s, u"north"_s, u"single"_s, single));
    queue.queueNew(logOf(events));
    EXPECT_EQ(queue.visualCue()->eventId, u"n2"_s);
    // An ordinary play stays for 1000 ms. "n1" was 900 ms old when "n2" came, so its own end falls
    // 100 ms into this step; "n2" must survive that and last until its own 1000 ms are over.
    clock->advance(999ms);
    EXPECT_EQ(queue.visualCue()->eventId, u"n2"_s);
    clock->advance(1ms);
    EXPECT_FALSE(queue.visualCue());
    // One more than before, not two: being replaced does not count as clearing.
    EXPECT_EQ(cleared, 3);

    // Disposed: nothing clears any more.
    events.append(play(u"n3"_s, u"east"_s, u"single"_s, single));
    queue.queueNew(logOf(events));
    // Disposing stops the timers but leaves the current cue in place. Five seconds is well past
    // the 1000 ms of "n3", yet the cue is still there and the callback stays silent.
    queue.dispose();
    clock->advance(5s);
    EXPECT_TRUE(queue.visualCue());
    EXPECT_EQ(cleared, 3);
}

} // namespace guandan_effect_queue_test
