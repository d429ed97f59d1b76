/*
 * Breaks an amount into chip pictures, greedily from the largest value down, and gives the
 * geometry for drawing the stacks side by side. The offset and width functions know only a stack
 * index or count and the chip size, and share one step of 0.36 chip widths.
 */
#include "presentation/games/holdem/holdem_chips.h"

#include <algorithm>

namespace vantrel {

const std::vector<HoldemChipDenomination> &holdemChipDenominations()
{
    static const std::vector<HoldemChipDenomination> denominations{
        {500, QStringLiteral("assets/images/texas_holdem/chips/chip_stack_gold_v1.webp")},
        {100, QStringLiteral("assets/images/texas_holdem/chips/chip_stack_blue_v1.webp")},
        {25, QStringLiteral("assets/images/texas_holdem/chips/chip_stack_green_v1.webp")},
        {5, QStringLiteral("assets/images/texas_holdem/chips/chip_stack_red_v1.webp")},
    };
    return denominations;
}

std::vector<HoldemChipDenomination> holdemChipStacksForAmount(qint64 amount, int maxStacks)
{
    std::vector<HoldemChipDenomination> stacks;
    if (maxStacks < 1)
        return stacks;
    const auto &all = holdemChipDenominations();
    const HoldemChipDenomination &smallest = all.back();
    // Zero or a negative amount still shows one stack of the smallest value.
    if (amount < 1)
        return {smallest};
    // With room for four stacks, 630 gives 500, 100, 25 and 5. With room for two it stops after
    // 500 and 100, and the remaining 30 is not shown.
    for (const HoldemChipDenomination &denomination : all) {
        if (int(stacks.size()) >= maxStacks)
            break;
        const qint64 count = amount / denomination.value;
        if (count > 0) {
            stacks.push_back(denomination);
            amount -= count * denomination.value;
        }
    }
    // Odd chips below the smallest value still show as the smallest stack.
    if (amount > 0 && int(stacks.size()) < maxStacks &&
        (stacks.empty() || stacks.back().value != smallest.value))
        stacks.push_back(smallest);
    if (stacks.empty())
        stacks.push_back(smallest);
    return stacks;
}

QPointF holdemChipStackOffset(int k, double chipSize)
{
    return {0.36 * chipSize * k, k % 2 == 1 ? 0.05 * chipSize : 0.0};
}

double holdemChipStackDisplayWidth(int count, double chipSize)
{
    // Three stacks of size 50 span 50 + 2 × 18 = 86: the last stack's offset plus one chip.
    return chipSize + 0.36 * chipSize * std::max(0, count - 1);
}

} // namespace vantrel
