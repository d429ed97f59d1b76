// The effects' glows: blurred once, kept, and soft.
#include "presentation/games/guandan/guandan_glow.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace guandan_glow_test {

TEST(GuandanGlowTest, BlurSpreadsLightWithoutLosingIt)
{
    QImage image(41, 41, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 18; y <= 22; ++y) {
        for (int x = 18; x <= 22; ++x)
            image.setPixel(x, y, qRgba(255, 255, 255, 255));
    }
    const auto totalAlpha = [](const QImage &i) {
        qint64 sum = 0;
        for (int y = 0; y < i.height(); ++y) {
            for (int x = 0; x < i.width(); ++x)
                sum += qAlpha(i.pixel(x, y));
        }
        return sum;
    };
    const qint64 before = totalAlpha(image);
    guandan_glow::blur(image, 9);
    EXPECT_LT(qAlpha(image.pixel(20, 20)), 255);
    EXPECT_GT(qAlpha(image.pixel(20, 12)), 0) << "light reaches past the square";
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "but not the far corner";
    // Integer averaging loses at most a little to rounding.
    EXPECT_NEAR(double(totalAlpha(image)), double(before), 0.08 * double(before));
    // Symmetric around the centre.
    EXPECT_EQ(qAlpha(image.pixel(14, 20)), qAlpha(image.pixel(26, 20)));
}

TEST(GuandanGlowTest, AnOvalGlowIsMadeOncePerLookWithRoomForItsBlur)
{
    const QPixmap a = guandan_glow::ovalGlow(QSizeF(200, 124), QColor(0xF2, 0x66, 0x5C), 24, 8, 2);
    const QPixmap b = guandan_glow::ovalGlow(QSizeF(200, 124), QColor(0xF2, 0x66, 0x5C), 24, 8, 2);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(a.deviceIndependentSize(), QSizeF(200 + 64, 124 + 64));
    const QPixmap gold =
        guandan_glow::ovalGlow(QSizeF(200, 124), QColor(0xF1, 0xC4, 0x53), 24, 8, 2);
    EXPECT_NE(gold.cacheKey(), a.cacheKey());
    // The outline's glow is bright on the oval's edge and dark at its middle.
    const QImage image = a.toImage();
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, 64)),
              qAlpha(image.pixel(image.width() / 2, image.height() / 2)));
}

} // namespace guandan_glow_test
