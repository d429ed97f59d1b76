/*
 * Feeds one limiter a fixed list of reactions from two seats and checks which it admits.
 */
#include "application/colorclash/color_clash_reaction_limiter.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(ColorClashReactionLimiter, EachSeatGetsOneReactionPerInterval)
{
    struct Step
    {
        const char16_t *seat;
        qint64 at;
        bool admitted;
    };
    // Seat a, admitted at 0, is refused at 499 and admitted at 500; b counts from 1.
    const Step steps[] = {
        {u"a", 0, true},    {u"a", 1, false},  {u"b", 1, true},
        {u"a", 499, false}, {u"a", 500, true}, {u"a", 999, false},
        {u"b", 400, false}, {u"b", 501, true}, {u"a", 5000, true},
    };
    ColorClashReactionLimiter limiter;
    for (const Step &step : steps) {
        EXPECT_EQ(limiter.admit(QString::fromUtf16(step.seat), step.at), step.admitted)
            << QString::fromUtf16(step.seat).toStdString() << " at " << step.at;
    }
    // A seat that left and came back starts afresh.
    limiter.forget(u"a"_s);
    // Without forget this would be refused, 1 after a's admission at 5000.
    EXPECT_TRUE(limiter.admit(u"a"_s, 5001));
}
