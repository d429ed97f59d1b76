/*
 * Paints each effect into an off-screen image and judges it by its pixels. Painters here are plain
 * values that carry their inputs, such as progress, seed and kind, so one is built for each frame
 * and the same inputs must give the same picture. The tests compare whole images for
 * repeatability, look for an empty image where nothing should be drawn, and probe single pixels
 * for the shape of the suit glyphs.
 */
#include "presentation/games/guandan/guandan_effect_painters.h"
#include "presentation/games/guandan/guandan_effect_timeline.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::guandan_effects;

namespace {

using Kind = GuandanVisualEffectKind;

// The image starts fully transparent, so any pixel with alpha afterwards was put there by the
// painter. blank() relies on this.
template<typename Painter> QImage render(const Painter &painter, QSize size = {240, 180})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.paint(p, QSizeF(size));
    return image;
}

// Reads each pixel as 32 bits, which fits the format render() uses. Only alpha counts, and an
// image without rows is blank.
bool blank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return false;
        }
    }
    return true;
}

const TrickLandingVisual bombFive = TrickLandingVisual::forKind(Kind::bombFive, false);

// Count and colours come from the shared five-card visual, so progress and seed are all that can
// differ between two of these painters.
TrickParticlePainter particles(qreal progress, quint32 seed = 77)
{
    return {progress, seed, bombFive.particleCount(), bombFive.particleColors(), Kind::bombFive};
}

// Every seeded painter draws the same picture twice, something mid-way, and
// nothing at progress 0 or into an empty area.
TEST(GuandanEffectPaintersTest, SeededPaintersAreRepeatableAndQuietAtZero)
{
    // Takes a function that builds a painter for a given progress. Each render gets a new painter,
    // so equal images can't come from state kept between frames.
    const auto check = [](const auto &at, const char *what) {
        const QImage first = render(at(0.5));
        EXPECT_FALSE(blank(first)) << what;
        EXPECT_EQ(first, render(at(0.5))) << what;
        EXPECT_TRUE(blank(render(at(0)))) << what;
        EXPECT_TRUE(blank(render(at(0.5), QSize(240, 0)))) << what;
    };
    check([](qreal p) { return particles(p); }, "particles");
    check([](qreal p) { return BombFlashPainter{p, Kind::jokerBomb}; }, "flash");
    check([](qreal p) { return BombCorePainter{p, 91, Kind::bombSixPlus, 6}; }, "core");
    check([](qreal p) { return BombForegroundSparkPainter{p, 13, Kind::bombFour, 4}; }, "sparks");
    check(
        [](qreal p) {
            return StraightFlushFlightParticlePainter{p, 40, 5, {240, 180}, 5};
        },
        "flight");
    // The glow is still empty at 0.48, so the shift by 0.2 makes the helper's 0.5 into 0.7, where
    // it is visible, and its 0 into 0.2, where it is not yet.
    check([](qreal p) { return StraightFlushLandingGlowPainter{p + 0.2, 40, 5, 5}; }, "glow");
    // Another seed is another picture.
    EXPECT_NE(render(particles(0.5, 77)), render(particles(0.5, 78)));
}

TEST(GuandanEffectPaintersTest, WhatRemainsAtTheEnds)
{
    EXPECT_TRUE(blank(render(particles(1)))) << "every particle has finished";
    // Progress 0.5 would normally show particles. No particles, or no colours to choose from, has
    // to give an empty picture rather than fail.
    EXPECT_TRUE(blank(render(TrickParticlePainter{0.5, 1, 0, bombFive.particleColors()})));
    EXPECT_TRUE(blank(render(TrickParticlePainter{0.5, 1, 10, {}})));
    // Finished sparks stay drawn, faded, with their streaks.
    EXPECT_FALSE(blank(render(BombForegroundSparkPainter{1, 13, Kind::bombFour, 4})));
    EXPECT_FALSE(blank(render(BombFlashPainter{1, Kind::bombFour}))) << "a faint glow remains";
    // The straight-flush glow starts only after 48% of the effect.
    EXPECT_TRUE(blank(render(StraightFlushLandingGlowPainter{0.48, 40, 5, 5})));
    EXPECT_FALSE(blank(render(StraightFlushLandingGlowPainter{0.69, 40, 5, 5})));
    EXPECT_TRUE(blank(render(StraightFlushFlightParticlePainter{0.5, 40, 0, {240, 180}, 5})));
}

TEST(GuandanEffectPaintersTest, CardFacePaintersAndRepaints)
{
    const JokerColors big = JokerColors::forJoker(true);
    const JokerColors small = JokerColors::forJoker(false);
    const QImage face = render(JokerCardFacePainter{big, true}, {70, 100});
    EXPECT_FALSE(blank(face));
    EXPECT_EQ(face, render(JokerCardFacePainter{big, true}, {70, 100}));
    EXPECT_NE(face, render(JokerCardFacePainter{small, false}, {70, 100}));
    EXPECT_FALSE(blank(render(JokerMedallionPainter{big, true}, {40, 60})));
    // Only the last flag differs between the two crowns, so the difference in the pictures comes
    // from it alone.
    EXPECT_NE(render(JokerCrownPainter{big, false, false}, {40, 30}),
              render(JokerCrownPainter{big, false, true}, {40, 30}))
        << "deep points cut deeper valleys";

    // The glyph keeps its proportions and sits centred in a wide area.
    const QImage star = render(SuitGlyphPainter{GuandanSuit::joker, Qt::black}, {100, 40});
    EXPECT_EQ(qAlpha(star.pixel(10, 20)), 0);
    EXPECT_EQ(qAlpha(star.pixel(90, 20)), 0);
    EXPECT_GT(qAlpha(star.pixel(50, 20)), 0);
    for (GuandanSuit suit :
         {GuandanSuit::clubs, GuandanSuit::diamonds, GuandanSuit::hearts, GuandanSuit::spades}) {
        const QImage glyph = render(SuitGlyphPainter{suit, Qt::red}, {40, 40});
        // The probe lies a little below the centre (20, 20), at a point that all four suits cover,
        // while the corner at (1, 1) stays outside each of them.
        EXPECT_GT(qAlpha(glyph.pixel(20, 24)), 0) << int(suit);
        EXPECT_EQ(qAlpha(glyph.pixel(1, 1)), 0) << int(suit);
    }
    // A new value repaints only when an input differs.
    EXPECT_EQ((SuitGlyphPainter{GuandanSuit::hearts, Qt::red}),
              (SuitGlyphPainter{GuandanSuit::hearts, Qt::red}));
    EXPECT_NE((SuitGlyphPainter{GuandanSuit::hearts, Qt::red}),
              (SuitGlyphPainter{GuandanSuit::hearts, Qt::blue}));
    // Even a step of 0.01 in progress makes the painters unequal, so no animation frame is taken
    // for the one before it.
    EXPECT_NE(particles(0.5), particles(0.51));
}

} // namespace
