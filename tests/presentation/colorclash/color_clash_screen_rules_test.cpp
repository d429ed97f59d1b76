/*
 * Pins the rules behind the color clash screen without building the screen. One table feeds the
 * same launch inputs to the picker, hosting and joining rules, because their answers belong
 * together: the inputs give an initial mode, a mode chosen in the picker takes its place, and a
 * room to join overrides hosting. The other tests cover how host strings are trimmed or defaulted,
 * and which client statuses lock the table or count as a LAN action status.
 */
#include "presentation/games/colorclash/color_clash_screen_rules.h"

#include <gtest/gtest.h>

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
        // The mode in force is the picker's choice, or else what the inputs give. In the practice
        // row the inputs give nothing, so initialLaunchMode stays empty while the picker and
        // hosting rules are asked about localPractice.
        const Mode mode = c.chosen ? c.chosen : initialLaunchMode(c.inputs);
        EXPECT_EQ(initialLaunchMode(c.inputs), c.initial) << c.name;
        EXPECT_EQ(shouldShowModePicker(c.inputs, mode), c.picker) << c.name;
        // The mode alone does not settle hosting. In the last row the title yields lanHost, yet
        // the room to join makes shouldHost false and isClient true.
        EXPECT_EQ(shouldHost(c.inputs, mode), c.hosts) << c.name;
        EXPECT_EQ(isClient(c.inputs), c.client) << c.name;
    }
}

TEST(ColorClashScreenRules, HostInputsAreTrimmedWithDefaultsForBlanks)
{
    EXPECT_EQ(initialHostRoomId({}), u"local-color-clash"_s);
    // A blank id gets the default here, although in the launch table a blank id is enough to start
    // hosting: presence counts there, trimmed content here.
    EXPECT_EQ(initialHostRoomId({.hostRoomId = u" \t"_s}), u"local-color-clash"_s);
    EXPECT_EQ(initialHostRoomId({.hostRoomId = u" r1 "_s}), u"r1"_s);
    // A blank token has no default to fall back on and comes back as nullopt.
    EXPECT_EQ(initialHostRoomToken({.hostRoomToken = u"  "_s}), std::nullopt);
    EXPECT_EQ(initialHostJoinSecret({.hostJoinSecret = u" s "_s}), u"s"_s);
    EXPECT_EQ(hostRoomTitle({}), u"Color Clash"_s);
    EXPECT_EQ(hostRoomTitle({.hostRoomTitle = u" Den "_s}), u"Den"_s);
}

TEST(ColorClashScreenRules, OnlyTheFourWaitingStatusesLockTheTable)
{
    // A status missing from this array goes unchecked, so a new enumerator has to be added by
    // hand. The expected lists below follow this order.
    const S all[] = {S::joining,         S::joined,           S::joinRejected,   S::roomClosed,
                     S::hostUnavailable, S::hostGone,         S::actionPending,  S::actionDuplicate,
                     S::actionRetrying,  S::actionRecovering, S::actionTimedOut, S::actionRejected,
                     S::rematchPending,  S::rematchTimedOut};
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
