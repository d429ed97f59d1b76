// The shares of the body budget: each remote address holds at most its
// share, large bodies leave the reserve to small ones, one address holds at
// most its part of the reserve, and other addresses together leave the
// known devices' reserve to them.
#include "infrastructure/http/http_body_budget.h"

#include <gtest/gtest.h>
#include <list>

using namespace vantrel;

namespace {

const HttpBodyBudget::Limits limits{
    .total = 100, .perAddress = 40, .reserve = 20, .reservePerAddress = 8, .smallBody = 10};

struct Step
{
    const char *what;
    const char *from;
    qint64 bytes;
    bool taken;
};

// Each step a new request's hold; the holds stay until released.
void run(HttpBodyBudget &budget, std::list<HttpBodyBudget::Hold> &holds,
         std::initializer_list<Step> steps)
{
    for (const Step &step : steps) {
        HttpBodyBudget::Hold &hold = holds.emplace_back();
        EXPECT_EQ(budget.tryHold(hold, QHostAddress(QString::fromLatin1(step.from)), step.bytes),
                  step.taken)
            << step.what;
        EXPECT_EQ(hold.bytes(), step.taken ? step.bytes : 0) << step.what;
    }
}

TEST(HttpBodyBudget, EachAddressHoldsItsShareAndSmallBodiesKeepTheirReserve)
{
    HttpBodyBudget budget(limits);
    std::list<HttpBodyBudget::Hold> holds;
    run(budget, holds,
        {
            {"a large body", "10.0.0.1", 30, true},
            {"past the address's share", "10.0.0.1", 11, false},
            {"up to the address's share", "10.0.0.1", 10, true},
            {"another address's large body", "10.0.0.2", 40, true},
            {"a large body once only the reserve is left", "10.0.0.3", 11, false},
            {"a small body from the reserve", "10.0.0.3", 5, true},
            {"a small body past the address's part of the reserve", "10.0.0.3", 4, false},
            {"the rest of the address's part", "10.0.0.3", 3, true},
            {"an address at its share, even for a small body", "10.0.0.1", 1, false},
            {"the same address written as IPv6", "::ffff:10.0.0.1", 1, false},
            {"small bodies of other addresses", "10.0.0.4", 8, true},
            {"the reserve spent", "10.0.0.5", 5, false},
            {"what is left of it", "10.0.0.5", 4, true},
        });
    EXPECT_EQ(budget.held(), 100);
    EXPECT_EQ(budget.heldBy(QHostAddress(QStringLiteral("10.0.0.1"))), 40);
    EXPECT_EQ(budget.heldBy(QHostAddress(QStringLiteral("10.0.0.3"))), 8);

    // What is given back can be held again, by anyone.
    for (HttpBodyBudget::Hold &hold : holds)
        budget.release(hold);
    EXPECT_EQ(budget.held(), 0);
    EXPECT_EQ(budget.heldBy(QHostAddress(QStringLiteral("10.0.0.1"))), 0);
    HttpBodyBudget::Hold again;
    EXPECT_TRUE(budget.tryHold(again, QHostAddress(QStringLiteral("10.0.0.3")), 40));
}

TEST(HttpBodyBudget, ABodyThatGrowsIsPlacedAgainAsAWholeOrKeepsWhatItHeld)
{
    HttpBodyBudget budget(limits);
    const QHostAddress large(QStringLiteral("10.0.0.1"));
    const QHostAddress other(QStringLiteral("10.0.0.2"));
    const QHostAddress growing(QStringLiteral("10.0.0.3"));
    HttpBodyBudget::Hold a;
    HttpBodyBudget::Hold b;
    ASSERT_TRUE(budget.tryHold(a, large, 40));
    ASSERT_TRUE(budget.tryHold(b, other, 38));

    // A body of unknown length starts small and lands in the reserve...
    HttpBodyBudget::Hold body;
    ASSERT_TRUE(budget.tryHold(body, growing, 4));
    ASSERT_TRUE(budget.tryHold(body, growing, 8));
    // ...and may not grow into a large one there.
    EXPECT_FALSE(budget.tryHold(body, growing, 12));
    EXPECT_EQ(body.bytes(), 8);
    EXPECT_EQ(budget.held(), 86);
    // Once large bodies make room, it moves out whole.
    budget.release(b);
    EXPECT_TRUE(budget.tryHold(body, growing, 30));
    EXPECT_EQ(budget.held(), 70);
    // A shrinking or equal length changes nothing.
    EXPECT_TRUE(budget.tryHold(body, growing, 20));
    EXPECT_EQ(body.bytes(), 30);
    budget.release(body);
    budget.release(a);
    EXPECT_EQ(budget.held(), 0);
}

TEST(HttpBodyBudget, AddressesTheUserDoesNotKnowTogetherLeaveTheKnownDevicesTheirReserve)
{
    auto known = std::make_shared<HttpKnownPeers>();
    known->setTrusted({QHostAddress(QStringLiteral("10.0.0.9"))});
    known->noteProven(QHostAddress(QStringLiteral("fe80::9")));
    HttpBodyBudget::Limits withKnown = limits;
    withKnown.knownReserve = 30;
    HttpBodyBudget budget(withKnown);
    budget.setKnownPeers(known);
    std::list<HttpBodyBudget::Hold> holds;
    run(budget, holds,
        {
            {"a stranger's large body", "10.0.0.1", 40, true},
            {"past what strangers may hold together", "fe80::1", 11, false},
            {"up to it", "fe80::2", 10, true},
            {"a stranger's small body in the small bodies' reserve", "fe80::3", 8, true},
            {"a trusted device's large body in its reserve", "10.0.0.9", 20, true},
            {"a proven address, in any form, up to the reserve", "fe80::9%2", 10, true},
            {"a known device's small body in the small bodies' reserve", "fe80::9", 8, true},
            {"the small bodies' reserve spent by strangers too", "fe80::4", 5, false},
        });
    EXPECT_EQ(budget.held(), 96);
    // A stranger's large body gone, the known device may use its room too,
    // up to its address's share.
    budget.release(holds.front());
    HttpBodyBudget::Hold more;
    EXPECT_TRUE(budget.tryHold(more, QHostAddress(QStringLiteral("fe80::9")), 22));
}

} // namespace
