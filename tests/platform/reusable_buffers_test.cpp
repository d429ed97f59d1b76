#include "platform/reusable_buffers.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(ReusableBuffers, OnlyUnsharedLargeArraysComeBack)
{
    constexpr qsizetype large = 4 * 1024 * 1024;
    // Three takes empty whatever earlier users left.
    QByteArray first = takeBuffer(large);
    QByteArray second = takeBuffer(large);
    QByteArray third = takeBuffer(large);
    EXPECT_EQ(first.size(), large);
    const char *firstData = first.constData();
    const char *thirdData = third.constData();

    // Still shared elsewhere: never handed out under its other owner.
    const QByteArray shared = second;
    giveBackBuffer(std::move(second));
    giveBackBuffer(std::move(first));
    giveBackBuffer(std::move(third));
    const QByteArray a = takeBuffer(large - 5);
    const QByteArray b = takeBuffer(large);
    EXPECT_EQ(a.size(), large - 5);
    for (const char *data : {a.constData(), b.constData()}) {
        EXPECT_NE(data, shared.constData());
        EXPECT_TRUE(data == firstData || data == thirdData);
    }
    // Nothing kept fits a larger request, nor is a small one taken from the kept.
    EXPECT_EQ(takeBuffer(2 * large).size(), 2 * large);
    EXPECT_EQ(takeBuffer(10).size(), 10);
}

TEST(ReusableBuffers, LargerArraysTakeThePlacesOfSmallerOnes)
{
    constexpr qsizetype small = 2 * 1024 * 1024;
    constexpr qsizetype large = 16 * 1024 * 1024;
    // Two takes empty whatever earlier users left.
    for (int i = 0; i < 2; ++i)
        takeBuffer(small);
    // The first chunks of a transfer are small, the later ones large.
    giveBackBuffer(QByteArray(small, Qt::Uninitialized));
    giveBackBuffer(QByteArray(small, Qt::Uninitialized));
    QByteArray chunk = takeBuffer(large);
    const char *chunkData = chunk.constData();
    giveBackBuffer(std::move(chunk));
    // Whatever the allocator would hand out next is taken elsewhere first.
    const QByteArray elsewhere(large, Qt::Uninitialized);
    EXPECT_EQ(takeBuffer(large).constData(), chunkData);
}
