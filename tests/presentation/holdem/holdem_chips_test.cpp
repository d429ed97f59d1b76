/*
 * Checks how an amount of chips becomes a short row of stacks, and where those stacks stand. The
 * first test compares the values in order, largest first. The second pins the offsets and the
 * row's width.
 */
#include "presentation/games/holdem/holdem_chips.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

std::vector<qint64> values(const std::vector<HoldemChipDenomination> &stacks)
{
    std::vector<qint64> out;
    for (const auto &stack : stacks)
        out.push_back(stack.value);
    return out;
}

} // namespace

TEST(HoldemChips, BreakdownShowsEachDenominationOnce)
{
    struct Case
    {
        qint64 amount;
        int maxStacks;
        std::vector<qint64> expected;
    };
    // The expected stacks follow from the remainders: 1234 leaves 234 after the 500s, 34 after the
    // 100s and 9 after the 25, so a fourth stack is a 5. Zero, negative and tiny amounts still get
    // one 5, unless no stack is allowed.
    const Case cases[] = {
        {1234, 3, {500, 100, 25}},
        {1234, 2, {500, 100}},
        {1234, 4, {500, 100, 25, 5}},
        {30, 2, {25, 5}},
        {600, 2, {500, 100}},
        {3, 3, {5}},
        {0, 3, {5}},
        {-40, 2, {5}},
        {25, 3, {25}},
        // Odd chips do not add a second red stack.
        {7, 3, {5}},
        {28, 3, {25, 5}},
        {26, 1, {25}},
        {1000, 0, {}},
        {0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount * 10 + c.maxStacks);
        EXPECT_EQ(values(holdemChipStacksForAmount(c.amount, c.maxStacks)), c.expected);
    }
    const auto stacks = holdemChipStacksForAmount(1234, 3);
    EXPECT_EQ(stacks.front().assetPath,
              QStringLiteral("assets/images/texas_holdem/chips/chip_stack_gold_v1.webp"));
    EXPECT_EQ(holdemChipStacksForAmount(3, 3).front().assetPath,
              QStringLiteral("assets/images/texas_holdem/chips/chip_stack_red_v1.webp"));
}

TEST(HoldemChips, StacksOverlapInAZigzag)
{
    EXPECT_EQ(holdemChipStackOffset(0, 40), QPointF(0, 0));
    EXPECT_EQ(holdemChipStackOffset(1, 40), QPointF(14.4, 2));
    EXPECT_EQ(holdemChipStackOffset(2, 40), QPointF(28.8, 0));
    EXPECT_DOUBLE_EQ(holdemChipStackDisplayWidth(1, 40), 40);
    // The third stack starts at 28.8 and is 40 wide, which gives 68.8.
    EXPECT_DOUBLE_EQ(holdemChipStackDisplayWidth(3, 40), 68.8);
}
