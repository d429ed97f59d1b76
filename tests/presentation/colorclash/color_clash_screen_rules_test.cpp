#include "presentation/games/colorclash/color_clash_screen_rules.h"

#include "domain/colorclash/color_clash_enums.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vantrel;
using namespace vantrel::colorclash_screen;
using namespace Qt::StringLiterals;

namespace {

using Mode = std::optional<ColorClashLaunchMode>;
using S = ColorClashLanClientStatus;

ColorClashLanRoomAnnouncement someRoom()
{
    ColorClashLanRoomAnnouncement room;
    room.room.id = u"r"_s;
    room.hostDeviceId = u"host"_s;
    room.roomToken = u"tok"_s;
    return room;
}

ColorClashTableSnapshot snapshotWith(int round, ColorClashPhase phase,
                                     std::optional<ColorClashLastActionSnapshot> action = {},
                                     int turn = 3)
{
    ColorClashTableSnapshot snapshot;
    snapshot.roomId = u"r"_s;
    snapshot.roundNumber = round;
    snapshot.turnSequence = turn;
    snapshot.phase = phase;
    snapshot.lastAction = std::move(action);
    return snapshot;
}

ColorClashLastActionSnapshot played(const QString &player)
{
    ColorClashLastActionSnapshot action;
    action.type = ColorClashLastActionType::played;
    action.playerId = player;
    action.card = ColorClashCard::number(12, ColorClashColor::blue, ColorClashRank::three);
    return action;
}

} // namespace

TEST(ColorClashScreenRules, TheLaunchInputsDecidePickerHostingAndJoining)
{
    struct Case
    {
        const char *name;
        ColorClashLaunchInputs inputs;
        Mode chosen; // what the picker chose, if it was shown
        bool picker;
        Mode initial;
        bool hosts;
        bool client;
    };
    const Case cases[] = {
        {"plain open", {}, {}, true, {}, false, false},
        {"plain open, practice chosen",
         {},
         ColorClashLaunchMode::localPractice,
         false,
         {},
         false,
         false},
        {"plain open, room created", {}, ColorClashLaunchMode::lanHost, false, {}, true, false},
        {"only a title",
         {.hostRoomTitle = u"Friday"_s},
         {},
         false,
         ColorClashLaunchMode::lanHost,
         true,
         false},
        {"a blank id still counts",
         {.hostRoomId = u"  "_s},
         {},
         false,
         ColorClashLaunchMode::lanHost,
         true,
         false},
        {"invitation",
         {.hostRoomId = u"x"_s, .hostRoomToken = u"public-x"_s, .hostJoinSecret = u"k"_s},
         {},
         false,
         ColorClashLaunchMode::lanHost,
         true,
         false},
        {"join",
         {.joinRoom = someRoom()},
         {},
         false,
         ColorClashLaunchMode::localPractice,
         false,
         true},
        {"join wins over host inputs",
         {.joinRoom = someRoom(), .hostRoomTitle = u"T"_s},
         {},
         false,
         ColorClashLaunchMode::lanHost,
         false,
         true},
    };
    for (const Case &c : cases) {
        const Mode mode = c.chosen ? c.chosen : initialLaunchMode(c.inputs);
        EXPECT_EQ(initialLaunchMode(c.inputs), c.initial) << c.name;
        EXPECT_EQ(shouldShowModePicker(c.inputs, mode), c.picker) << c.name;
        EXPECT_EQ(shouldHost(c.inputs, mode), c.hosts) << c.name;
        EXPECT_EQ(isClient(c.inputs), c.client) << c.name;
    }
}

TEST(ColorClashScreenRules, HostInputsAreTrimmedWithDefaultsForBlanks)
{
    EXPECT_EQ(initialHostRoomId({}), u"local-color-clash"_s);
    EXPECT_EQ(initialHostRoomId({.hostRoomId = u" \t"_s}), u"local-color-clash"_s);
    EXPECT_EQ(initialHostRoomId({.hostRoomId = u" r1 "_s}), u"r1"_s);
    EXPECT_EQ(initialHostRoomToken({.hostRoomToken = u"  "_s}), std::nullopt);
    EXPECT_EQ(initialHostJoinSecret({.hostJoinSecret = u" s "_s}), u"s"_s);
    EXPECT_EQ(hostRoomTitle({}), u"Color Clash"_s);
    EXPECT_EQ(hostRoomTitle({.hostRoomTitle = u" Den "_s}), u"Den"_s);
}

TEST(ColorClashScreenRules, EachHostFrameSetsTheClientStatus)
{
    struct Case
    {
        const char16_t *type;
        std::optional<S> status;
        bool action, rematch, join, hides;
    };
    const Case cases[] = {
        {u"join-accepted", S::joined, false, false, false, false},
        {u"snapshot", S::joined, false, false, false, false},
        {u"action-accepted", S::joined, true, false, false, false},
        {u"rematch-accepted", S::joined, false, true, false, false},
        {u"join-rejected", S::joinRejected, false, false, true, true},
        {u"action-rejected", S::actionRejected, true, false, false, false},
        {u"rematch-rejected", S::actionRejected, false, true, false, false},
        {u"room-closed", S::roomClosed, false, false, true, true},
        {u"room", std::nullopt, false, false, false, false},
    };
    for (const Case &c : cases) {
        const ClientFrameOutcome outcome = clientFrameOutcome(c.type);
        const std::string name = QString::fromUtf16(c.type).toStdString();
        EXPECT_EQ(outcome.status, c.status) << name;
        EXPECT_EQ(outcome.clearsPendingAction, c.action) << name;
        EXPECT_EQ(outcome.clearsPendingRematch, c.rematch) << name;
        EXPECT_EQ(outcome.clearsJoinInFlight, c.join) << name;
        EXPECT_EQ(outcome.hidesTable, c.hides) << name;
    }
}

TEST(ColorClashScreenRules, OnlyTheFourWaitingStatusesLockTheTable)
{
    const S all[] = {S::joining,          S::joined,         S::joinRejected,    S::roomClosed,
                     S::hostUnavailable,  S::actionPending,  S::actionDuplicate, S::actionRetrying,
                     S::actionRecovering, S::actionTimedOut, S::actionRejected,  S::rematchPending,
                     S::rematchTimedOut};
    QList<S> locking, banners;
    for (S status : all) {
        if (isAwaitingHost(status))
            locking.append(status);
        if (isLanActionStatus(status))
            banners.append(status);
    }
    EXPECT_EQ(locking, (QList<S>{S::actionPending, S::actionDuplicate, S::actionRetrying,
                                 S::actionRecovering}));
    EXPECT_EQ(banners, (QList<S>{S::actionPending, S::actionDuplicate, S::actionRetrying,
                                 S::actionRecovering, S::actionTimedOut, S::actionRejected,
                                 S::rematchPending, S::rematchTimedOut}));
    EXPECT_FALSE(isAwaitingHost(std::nullopt));
}

TEST(ColorClashScreenRules, AnUnansweredRequestIsResentOnceThenSettledByAPull)
{
    using P = PendingTimeoutStep;
    EXPECT_EQ(pendingTimeoutStep(1, true, true, true), P::resend);
    EXPECT_EQ(pendingTimeoutStep(2, true, true, true), P::pull);
    EXPECT_EQ(pendingTimeoutStep(1, false, true, true), P::giveUp);
    EXPECT_EQ(pendingTimeoutStep(1, true, false, true), P::giveUp);
    EXPECT_EQ(pendingTimeoutStep(2, true, true, false), P::giveUp);

    // Actions: a pull that shows the answer changes nothing more; a pull
    // while the binding still waits gives the action up quietly; no pull at
    // all times it out with a sound.
    EXPECT_FALSE(actionAfterPull(true, false).forget);
    EXPECT_FALSE(actionAfterPull(true, false).status);
    EXPECT_EQ(actionAfterPull(true, true).status, S::joined);
    EXPECT_FALSE(actionAfterPull(true, true).timeoutSound);
    EXPECT_EQ(actionAfterPull(false, true).status, S::actionTimedOut);
    EXPECT_TRUE(actionAfterPull(false, false).timeoutSound);
    // Rematches: only a pulled table that moved on counts as done.
    EXPECT_EQ(rematchAfterPull(true, true).status, S::joined);
    EXPECT_EQ(rematchAfterPull(true, false).status, S::rematchTimedOut);
    EXPECT_TRUE(rematchAfterPull(false, true).timeoutSound);
    EXPECT_TRUE(rematchAfterPull(false, true).forget);
}

TEST(ColorClashScreenRules, APendingRematchIsDoneOnceTheHostPlaysOn)
{
    EXPECT_TRUE(isPendingRematchRecovered(snapshotWith(3, ColorClashPhase::roundOver), 2));
    EXPECT_TRUE(isPendingRematchRecovered(snapshotWith(2, ColorClashPhase::playing), 2));
    // A new match starts again at round 1 while playing.
    EXPECT_TRUE(isPendingRematchRecovered(snapshotWith(1, ColorClashPhase::playing), 4));
    EXPECT_FALSE(isPendingRematchRecovered(snapshotWith(2, ColorClashPhase::roundOver), 2));
    EXPECT_FALSE(isPendingRematchRecovered(std::nullopt, 2));
    EXPECT_FALSE(isPendingRematchRecovered(snapshotWith(3, ColorClashPhase::playing), {}));
}

TEST(ColorClashScreenRules, OnlyTrulyNewLogEntriesSound)
{
    auto entry = [](ColorClashLastActionType type) {
        ColorClashLastActionSnapshot action;
        action.type = type;
        action.playerId = u"player-2"_s;
        return std::make_shared<const ColorClashLastActionSnapshot>(action);
    };
    ColorClashActionLog full;
    for (int i = 0; i < 12; ++i)
        full.append(entry(ColorClashLastActionType::drew));
    // The log at its limit drops two from its front and gains two equal entries.
    ColorClashActionLog next = full.mid(2);
    const auto a = entry(ColorClashLastActionType::drew);
    const auto b = entry(ColorClashLastActionType::passed);
    next << a << b;
    EXPECT_EQ(newActionLogEntries(full, next), (ColorClashActionLog{a, b}));
    EXPECT_EQ(newActionLogEntries({}, next), next);
    EXPECT_TRUE(newActionLogEntries(next, next).isEmpty());
    // Equal values that are other entries are all new.
    ColorClashActionLog copies;
    for (int i = 0; i < 3; ++i)
        copies.append(entry(ColorClashLastActionType::drew));
    EXPECT_EQ(newActionLogEntries(full, copies).size(), 3);
}

TEST(ColorClashScreenRules, APlayThatLeavesOneCardSoundsAsTheLastCard)
{
    ColorClashSessionState state;
    state.players = {{u"player-1"_s, u"You"_s, false}, {u"player-2"_s, u"Nova"_s, true}};
    state.hands[u"player-1"_s] = {
        ColorClashCard::number(1, ColorClashColor::red, ColorClashRank::one)};
    state.hands[u"player-2"_s] = {
        ColorClashCard::number(2, ColorClashColor::red, ColorClashRank::two),
        ColorClashCard::number(3, ColorClashColor::red, ColorClashRank::two)};
    ColorClashLastActionSnapshot action = played(u"player-1"_s);
    EXPECT_EQ(cueForAction(action, state), ColorClashSoundCue::lastCard);
    action.playerId = u"player-2"_s;
    EXPECT_EQ(cueForAction(action, state), ColorClashSoundCue::card);
    action.playerId = u"player-1"_s;
    state.phase = ColorClashPhase::roundOver;
    EXPECT_EQ(cueForAction(action, state), ColorClashSoundCue::card);
    action.type = ColorClashLastActionType::drew;
    EXPECT_EQ(cueForAction(action, state), ColorClashSoundCue::draw);
    action.type = ColorClashLastActionType::passed;
    EXPECT_EQ(cueForAction(action, state), ColorClashSoundCue::pass);
    action.type = ColorClashLastActionType::roundWon;
    EXPECT_EQ(cueForAction(action, state), ColorClashSoundCue::roundWin);
}

TEST(ColorClashScreenRules, ARemoteActionSoundsOnceWhicheverFrameBringsItFirst)
{
    using K = LanSoundStep::Kind;
    const auto before = snapshotWith(1, ColorClashPhase::playing, played(u"player-2"_s), 3);
    const auto after = snapshotWith(1, ColorClashPhase::playing, played(u"player-3"_s), 4);
    const auto beforeSig = lanActionSoundSignature(before);
    const auto afterSig = lanActionSoundSignature(after);
    ASSERT_TRUE(beforeSig && afterSig);
    EXPECT_EQ(*afterSig, u"r|1|4|played|player-3|12|blue-3-12"_s);

    struct Case
    {
        const char *name;
        std::optional<ColorClashTableSnapshot> next, previous;
        const char16_t *type;
        std::optional<QString> remembered;
        K kind;
    };
    const Case cases[] = {
        {"rejection", after, before, u"action-rejected", beforeSig, K::invalid},
        {"rematch rejection", after, before, u"rematch-rejected", beforeSig, K::invalid},
        {"no last action", snapshotWith(1, ColorClashPhase::playing), before, u"snapshot",
         beforeSig, K::clear},
        {"join", after, std::nullopt, u"join-accepted", std::nullopt, K::remember},
        {"first snapshot", after, std::nullopt, u"snapshot", std::nullopt, K::remember},
        {"first answer", after, std::nullopt, u"action-accepted", std::nullopt, K::play},
        {"already heard", after, before, u"snapshot", afterSig, K::nothing},
        {"a new move", after, before, u"snapshot", beforeSig, K::play},
        {"own move accepted", after, after, u"action-accepted", beforeSig, K::play},
        {"same as held", after, after, u"snapshot", beforeSig, K::remember},
    };
    for (const Case &c : cases) {
        const LanSoundStep step = lanSoundStep(c.next, c.previous, c.type, c.remembered);
        EXPECT_EQ(step.kind, c.kind) << c.name;
    }
    EXPECT_FALSE(lanActionSoundSignature(std::nullopt));
}
