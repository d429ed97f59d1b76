/*
 * Checks the raise figures offered to a player against the rules engine itself. Hands are dealt
 * and played forward through the engine, then the choices for one seat are compared with a table.
 * Where a raise is possible, many slider values are snapped and each result is played as a real
 * raise from the same state. The remaining tests pin the snapping, the raise control's figures and
 * the compact size limits with plain numbers.
 */
#include "presentation/games/holdem/holdem_raise_rules.h"

#include "domain/holdem/texas_holdem_rules.h"

#include "support/game_test_helpers.h"

#include <gtest/gtest.h>

using namespace vantrel;
using Type = TexasHoldemActionType;

namespace {

// Three seats, blinds 10/20, dealer at seat 2: seat 0 posts the small blind,
// seat 1 the big blind and seat 2 acts first.
TexasHoldemHandState threeHanded(std::vector<qint64> stacks)
{
    return TexasHoldemRules::startHand(test::holdemPlayers(3), 2, 10, 20,
                                       test::holdemStacks(stacks), 7);
}

// The target is the total bet the seat will stand at, not the amount added, and only a raise here
// passes one. The given state stays unchanged, so several actions can be tried from it.
TexasHoldemHandState act(const TexasHoldemHandState &state, Type type,
                         std::optional<qint64> target = std::nullopt)
{
    return TexasHoldemRules::applyAction(state, {type, target});
}

} // namespace

TEST(HoldemRaiseRules, SnapsTargetsOntoTheBigBlindGrid)
{
    // The top of 195 lies off the grid of 20 on purpose. Halves round up, so 50 gives 60, and
    // clamping comes after rounding: 190 rounds to 200 and is cut to 195.
    const HoldemRaiseBounds bounds{40, 195};
    const std::pair<qint64, qint64> cases[] = {
        {0, 40},    {40, 40},   {49, 40},   {50, 60},   {130, 140},
        {188, 180}, {190, 195}, {195, 195}, {999, 195},
    };
    for (const auto &[value, snapped] : cases)
        EXPECT_EQ(holdemSnapRaiseTarget(value, bounds, 20), snapped) << value;
    // A step below one counts as one chip.
    EXPECT_EQ(holdemSnapRaiseTarget(57, bounds, 0), 57);
}

TEST(HoldemRaiseRules, ChoicesFollowTheEngineForShortAndDeepStacks)
{
    struct Case
    {
        const char *name;
        TexasHoldemHandState state;
        int seat;
        bool mayAct;
        // What the seat can really put in, so it is capped by the chips it has left.
        qint64 toCall;
        // The bet the seat would stand at with everything in: its stack plus what it has already
        // bet this round.
        qint64 allInTotal;
        bool canCheckOrCall;
        bool canRaise;
        std::optional<HoldemRaiseBounds> bounds;
    };
    const auto opened = act(threeHanded({1000, 1000, 1000}), Type::raise, 60);
    // The raise from 20 to 60 adds 40, so the next raise must reach 100. A total of 70 covers the
    // call but not that.
    const auto shortBlind = act(threeHanded({70, 1000, 1000}), Type::raise, 60);
    const auto exactBlind = act(threeHanded({100, 1000, 1000}), Type::raise, 60);
    // An all-in below a full raise does not reopen the betting for the opener.
    const auto reopened =
        act(act(act(threeHanded({80, 1000, 1000}), Type::raise, 60), Type::allIn), Type::call);
    const auto bigRaise = act(threeHanded({100, 1000, 1000}), Type::raise, 500);
    const Case cases[] = {
        {"deep first to act", threeHanded({1000, 1000, 1000}), 2, true, 20, 1000, true, true,
         HoldemRaiseBounds{40, 1000}},
        {"not the viewer's turn", threeHanded({1000, 1000, 1000}), 0, false, 10, 1000, false, false,
         std::nullopt},
        {"may act but not the seat to act", threeHanded({1000, 1000, 1000}), 0, true, 10, 1000,
         false, false, std::nullopt},
        {"short stack just reaches a raise", threeHanded({1000, 1000, 40}), 2, true, 20, 40, true,
         true, HoldemRaiseBounds{40, 40}},
        {"short stack below a raise", threeHanded({1000, 1000, 30}), 2, true, 20, 30, true, false,
         std::nullopt},
        {"after a raise, deep", opened, 0, true, 50, 1000, true, true,
         HoldemRaiseBounds{100, 1000}},
        {"50 to call with 60 behind", shortBlind, 0, true, 50, 70, true, false, std::nullopt},
        {"stack exactly reaches the minimum raise", exactBlind, 0, true, 50, 100, true, true,
         HoldemRaiseBounds{100, 100}},
        {"incomplete all-in", reopened, 2, true, 20, 1000, true, false, std::nullopt},
        // 490 to call with 90 behind: the call puts in the 90.
        {"call above the stack", bigRaise, 0, true, 90, 100, true, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HoldemActionChoices choices = holdemActionChoices(c.state, c.seat, c.mayAct);
        EXPECT_EQ(choices.toCall, c.toCall);
        EXPECT_EQ(choices.allInTotal, c.allInTotal);
        // Folding, calling and going all in share one expected flag, because they depend only on
        // whether the seat may act now. All-in stays on offer even when a raise is not.
        EXPECT_EQ(choices.canFold, c.canCheckOrCall);
        EXPECT_EQ(choices.canCheckOrCall, c.canCheckOrCall);
        EXPECT_EQ(choices.canAllIn, c.canCheckOrCall);
        EXPECT_EQ(choices.canRaise, c.canRaise);
        EXPECT_EQ(choices.raiseBounds, c.bounds);
        if (!choices.raiseBounds)
            continue;

        // Whatever the control reports, the snapped target is a raise the rules take,
        // and the highest target puts the whole stack in.
        const HoldemRaiseBounds bounds = *choices.raiseBounds;
        const qint64 step = c.state.bigBlind;
        std::vector<qint64> reported;
        // Steps of 7 land mostly off the grid, and the 60 on either side covers values below and
        // above the bounds.
        for (qint64 v = bounds.lowest - 60; v <= bounds.highest + 60; v += 7)
            reported.push_back(v);
        const auto control = holdemRaiseControl(bounds.lowest, bounds, step, c.state.potTotal());
        reported.insert(reported.end(), {control.minusValue(), control.plusValue(),
                                         control.halfPotTarget, control.potTarget});
        for (const qint64 v : reported) {
            const qint64 target = holdemSnapRaiseTarget(v, bounds, step);
            SCOPED_TRACE(target);
            TexasHoldemHandState after;
            // This must stop the test on a throw, since the checks below would otherwise read a
            // state that was never filled.
            ASSERT_NO_THROW(after = act(c.state, Type::raise, target));
            EXPECT_EQ(after.seats[std::size_t(c.seat)].currentBet, target);
            EXPECT_EQ(after.seats[std::size_t(c.seat)].isAllIn, target == bounds.highest);
        }
    }
}

TEST(HoldemRaiseRules, ControlWithAndWithoutBounds)
{
    const auto none = holdemRaiseControl(120, std::nullopt, 20, 300);
    EXPECT_EQ(none.shownValue, 120);
    EXPECT_EQ(none.divisions, 1);
    EXPECT_EQ(none.halfPotTarget, 120);
    EXPECT_EQ(none.potTarget, 120);
    EXPECT_FALSE(none.minusEnabled || none.plusEnabled || none.quickEnabled);

    const auto usual = holdemRaiseControl(130, HoldemRaiseBounds{40, 195}, 20, 250);
    EXPECT_EQ(usual.shownValue, 140);
    // The range of 155 holds seven whole steps of 20; the odd 15 at the top adds no division.
    EXPECT_EQ(usual.divisions, 7);
    // Half of the 250 pot is 125, which snaps to 120, while the full pot is cut to the top of 195.
    EXPECT_EQ(usual.halfPotTarget, 120);
    EXPECT_EQ(usual.potTarget, 195);
    EXPECT_TRUE(usual.minusEnabled && usual.plusEnabled && usual.quickEnabled);
    EXPECT_EQ(usual.minusValue(), 120);
    EXPECT_EQ(usual.plusValue(), 160);

    // A small pot never offers less than the lowest target.
    const auto smallPot = holdemRaiseControl(40, HoldemRaiseBounds{40, 500}, 20, 15);
    EXPECT_EQ(smallPot.halfPotTarget, 40);
    EXPECT_EQ(smallPot.potTarget, 40);
    EXPECT_FALSE(smallPot.minusEnabled);

    // With a single legal target the value moves from 70 to 100 and both step buttons are off, yet
    // the division count stays at one rather than zero.
    const auto pinned = holdemRaiseControl(70, HoldemRaiseBounds{100, 100}, 20, 90);
    EXPECT_EQ(pinned.shownValue, 100);
    EXPECT_EQ(pinned.divisions, 1);
    EXPECT_EQ(pinned.halfPotTarget, 100);
    EXPECT_EQ(pinned.potTarget, 100);
    EXPECT_FALSE(pinned.minusEnabled || pinned.plusEnabled);
}

TEST(HoldemRaiseRules, CompactPhoneSize)
{
    // Either side can make a size compact: 390 by 844 is narrow enough, and 1280 by 719 is just
    // under the height limit of 720. At 430 by 900 neither applies.
    EXPECT_TRUE(holdemIsCompactPhoneSize({390, 844}));
    EXPECT_TRUE(holdemIsCompactPhoneSize({1280, 719}));
    EXPECT_FALSE(holdemIsCompactPhoneSize({1280, 720}));
    EXPECT_FALSE(holdemIsCompactPhoneSize({430, 900}));
}
