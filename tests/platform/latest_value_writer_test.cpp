// A document written while its content keeps changing: one write at a time,
// the requests made meanwhile merged into one write of the newest content.
#include "platform/latest_value_writer.h"
#include "support/await.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

TEST(LatestValueWriter, WritesOneAtATimeAndEndsWithTheNewestContent)
{
    QList<int> written;
    Completer<void> firstWriteMayEnd;
    LatestValueWriter<int> writer([&](int value) -> QCoro::Task<void> {
        written.append(value);
        if (written.size() == 1)
            co_await firstWriteMayEnd;
        if (value == 13)
            throw VantrelError(QStringLiteral("The disk is full."));
    });
    auto first = writer.save(1);
    auto second = writer.save(2);
    auto third = writer.save(3);
    EXPECT_TRUE(writer.isWriting());
    EXPECT_EQ(written, QList<int>{1});
    firstWriteMayEnd.complete();
    await(std::move(first));
    await(std::move(second));
    await(std::move(third));
    EXPECT_EQ(written, (QList<int>{1, 3}));
    EXPECT_FALSE(writer.isWriting());

    // A failed write fails the requests it stood for, and the next write goes on.
    EXPECT_THROW(await(writer.save(13)), VantrelError);
    await(writer.save(4));
    EXPECT_EQ(written, (QList<int>{1, 3, 13, 4}));
}
