/*
 * Drives a shown sketch pad with simulated mouse input and checks what arrives on the board, in
 * the encoded payload and in painted pixels. Fixture tests share one wiring: a press, moves and a
 * release on the canvas become a stroke in the board the pad was built on, and the pad's buttons,
 * swatches and slider act on that same board. The payload tests encode strokes and render a
 * preview of them to an image. Positions are exact pixels, so sizes are set before anything is
 * drawn or sampled.
 */
#include "presentation/games/drawingtelephone/sketch_pad.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

class SketchPadTest : public ::testing::Test
{
protected:
    SketchPadTest() : pad(board)
    {
        pad.resize(480, 460);
        pad.show();
        canvas = pad.canvas();
    }

    // A press, moves through the points, and a release at the last one.
    void drag(const QList<QPoint> &points)
    {
        QTest::mousePress(canvas, Qt::LeftButton, {}, points.first());
        // A list of one point leaves no moves here, so press and release fall on the same spot: a
        // tap. The list must not be empty, since its first and last points are read.
        for (const QPoint &point : points.mid(1))
            QTest::mouseMove(canvas, point);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, points.last());
    }

    // Declared before the pad that is built on it: members are destroyed in reverse order, so the
    // board outlives the pad.
    SketchBoard board;
    SketchPad pad;
    SketchCanvas *canvas = nullptr;
};

} // namespace

TEST_F(SketchPadTest, EveryDragIsAStrokeFromWhereThePressWas)
{
    // Longer than the platform's drag threshold whatever its setting: with a threshold of 10, far
    // is 30 and the first long move goes from x 30 to x 60.
    const int far = QApplication::startDragDistance() + 20;
    // A tap adds nothing.
    drag({{30, 30}});
    EXPECT_TRUE(board.strokes().isEmpty());
    EXPECT_FALSE(pad.undoButton()->isEnabled());
    EXPECT_FALSE(pad.clearButton()->isEnabled());

    // Each stroke keeps its beginning, however short the drag.
    const struct
    {
        const char *what;
        QList<QPoint> drag;
        // The press gives the first point and each move one more; a release where the last move
        // ended adds none. The longer line therefore has four points, its last two equal.
        QList<QPointF> stroke;
    } cases[] = {
        {"one move past the drag distance",
         {{30, 30}, {30 + far, 30}},
         {{30, 30}, {30.0 + far, 30}}},
        {"a move shorter than the drag distance", {{50, 50}, {53, 51}}, {{50, 50}, {53, 51}}},
        {"a longer line",
         {{30, 30}, {30 + far, 30}, {30 + far, 60}, {30 + far, 60}},
         {{30, 30}, {30.0 + far, 30}, {30.0 + far, 60}, {30.0 + far, 60}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        board.clear();
        drag(c.drag);
        ASSERT_EQ(board.strokes().size(), 1);
        EXPECT_EQ(board.strokes().first().points, c.stroke);
        EXPECT_FALSE(board.activeStroke());
    }
    // A release away from the press with no move reported between is a line too.
    board.clear();
    QTest::mousePress(canvas, Qt::LeftButton, {}, {60, 60});
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {90, 70});
    ASSERT_EQ(board.strokes().size(), 1);
    EXPECT_EQ(board.strokes().first().points, (QList<QPointF>{{60, 60}, {90, 70}}));

    board.clear();
    drag({{30, 30}, {30 + far, 30}, {30 + far, 60}, {30 + far, 60}});
    ASSERT_EQ(board.strokes().size(), 1);
    // A copy, because the list it comes from changes below and the undo is checked against it.
    const SketchStroke first = board.strokes().first();
    EXPECT_EQ(first.color, 0xFF171717u);
    EXPECT_EQ(first.width, 5.0);
    EXPECT_TRUE(pad.undoButton()->isEnabled());

    // New ink and width apply to the next stroke only.
    QTest::mouseClick(pad.swatches()[2], Qt::LeftButton);
    // The slider counts in tenths: 115 gives a width of 11.5.
    pad.widthSlider()->setValue(115);
    EXPECT_TRUE(pad.swatches()[2]->isChecked());
    EXPECT_FALSE(pad.swatches()[0]->isChecked());
    drag({{100, 100}, {100 + far, 120}, {100 + far, 160}});
    ASSERT_EQ(board.strokes().size(), 2);
    EXPECT_EQ(board.strokes()[0].color, 0xFF171717u);
    EXPECT_EQ(board.strokes()[1].color, 0xFF148F83u);
    EXPECT_DOUBLE_EQ(board.strokes()[1].width, 11.5);

    QTest::mouseClick(pad.undoButton(), Qt::LeftButton);
    ASSERT_EQ(board.strokes().size(), 1);
    EXPECT_EQ(board.strokes().first(), first);
    QTest::mouseClick(pad.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(board.strokes().isEmpty());
    EXPECT_FALSE(pad.undoButton()->isEnabled());
    // Clearing removes the strokes but leaves the chosen ink.
    EXPECT_EQ(board.ink(), 0xFF148F83u);
}

TEST_F(SketchPadTest, ADrawnSheetTravelsAsPayloadAndPaintsAgainInThePreview)
{
    const int far = QApplication::startDragDistance() + 20;
    QTest::mouseClick(pad.swatches()[1], Qt::LeftButton);
    // Runs along y 40 from x 20 to 200, which puts the sampled points (110, 40) and (120, 40) on
    // the line.
    drag({{20, 40}, {20 + far, 40}, {200, 40}, {200, 41}});
    // Encoding leaves out a stroke still under the pointer.
    QTest::mousePress(canvas, Qt::LeftButton, {}, {300, 200});
    QTest::mouseMove(canvas, {300 + far, 200});
    QTest::mouseMove(canvas, {300 + far, 260});
    ASSERT_TRUE(board.activeStroke());
    const QString payload = encodeDrawing(board.strokes());
    // Finishing the second stroke adds it to the board after the payload was made, hence the
    // comparison with the first stroke alone.
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {300 + far, 260});

    EXPECT_EQ(decodeDrawing(payload), board.strokes().mid(0, 1));
    SketchPreview preview(payload);
    preview.resize(400, 300);
    QImage image(preview.size(), QImage::Format_ARGB32);
    preview.render(&image);
    EXPECT_EQ(image.pixel(120, 40), 0xFFE34D3Du);
    EXPECT_EQ(image.pixel(130, 100), 0xFFFFFFFFu);
    // Nothing is drawn where the unsent stroke went.
    EXPECT_EQ(image.pixel(300 + far, 230), 0xFFFFFFFFu);
    // A new payload replaces the kept sheet.
    EXPECT_EQ(image.pixel(110, 40), 0xFFE34D3Du);
    preview.setPayload(u"not json"_s);
    // The image still holds the red line, so the pixel turns white only if the preview paints over
    // its old drawing.
    preview.render(&image);
    EXPECT_EQ(image.pixel(110, 40), 0xFFFFFFFFu);

    SketchPreview unreadable(u"not json"_s);
    unreadable.resize(100, 75);
    QImage blank(unreadable.size(), QImage::Format_ARGB32);
    unreadable.render(&blank);
    EXPECT_EQ(blank.pixel(50, 30), 0xFFFFFFFFu);
}

// A drawing that reaches the far corner of the widest sheet shows whole on a
// narrow one, scaled down; on a sheet as wide it keeps its size.
TEST(SketchPreviewTest, ADrawingFromAWideSheetShowsWholeOnANarrowOne)
{
    const SketchStroke start{0xFFE34D3D, 8, {{20, 20}, {60, 20}}};
    const SketchStroke corner{0xFFE34D3D, 8, {{560, 400}, {590, 440}}};
    const QString payload = encodeDrawing({start, corner});
    struct Case
    {
        int width;
        QPoint start;
        QPoint corner;
    };
    // The sampled points lie at the middle of each stroke: (40, 20) and (575, 420) at width 600.
    // At 360 the factor is about 0.605, so they move to (24, 12) and (348, 254).
    for (const Case &c : {Case{600, {40, 20}, {575, 420}}, Case{360, {24, 12}, {348, 254}}}) {
        SCOPED_TRACE(c.width);
        SketchPreview preview(payload);
        preview.resize(c.width, c.width * 3 / 4);
        QImage image(preview.size(), QImage::Format_ARGB32);
        preview.render(&image);
        EXPECT_EQ(image.pixel(c.start), 0xFFE34D3Du);
        EXPECT_EQ(image.pixel(c.corner), 0xFFE34D3Du);
    }
}

// The canvas keeps its finished strokes painted between frames: after each
// step it must show what a canvas painting the same strokes afresh shows.
TEST_F(SketchPadTest, TheKeptSheetFollowsEveryStrokeUndoAndClear)
{
    const int far = QApplication::startDragDistance() + 20;
    const auto frame = [](QWidget *widget) {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        widget->render(&image);
        return image;
    };
    // Replays the board's strokes into a new board and canvas, which has no earlier frame to
    // reuse. The sizes must match, since images of different sizes never compare equal.
    const auto afresh = [&] {
        SketchBoard copy;
        for (const SketchStroke &stroke : board.strokes()) {
            copy.setInk(stroke.color);
            copy.setWidth(stroke.width);
            copy.startStroke(stroke.points.first());
            for (const QPointF &point : stroke.points.mid(1))
                copy.appendPoint(point);
            copy.finishStroke();
        }
        SketchCanvas fresh(copy);
        fresh.resize(canvas->size());
        return frame(&fresh);
    };
    // The steps run in order on one board, each starting from the strokes and ink the one before
    // left.
    const struct
    {
        const char *what;
        std::function<void()> step;
    } steps[] = {
        {"a first stroke",
         [&] {
             drag({{20, 40}, {20 + far, 40}, {200, 90}});
         }},
        {"a second stroke in another ink",
         [&] {
             QTest::mouseClick(pad.swatches()[1], Qt::LeftButton);
             drag({{40, 200}, {40 + far, 150}, {250, 60}});
         }},
        {"undo", [&] { QTest::mouseClick(pad.undoButton(), Qt::LeftButton); }},
        {"undo and a new stroke before the next frame",
         [&] {
             drag({{60, 60}, {60 + far, 60}, {60 + far, 120}});
             // Painted here so that the canvas has kept both strokes. The undo and the new stroke
             // then bring the count back to two, so the number of strokes alone can't show that
             // the sheet is stale.
             frame(canvas);
             QTest::mouseClick(pad.undoButton(), Qt::LeftButton);
             drag({{30, 220}, {30 + far, 220}, {300, 40}});
         }},
        {"clear", [&] { QTest::mouseClick(pad.clearButton(), Qt::LeftButton); }},
        {"a stroke after the clear",
         [&] {
             drag({{100, 100}, {100 + far, 130}});
         }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_EQ(frame(canvas), afresh());
    }
}

TEST(SketchGrid, LinesEvery24PixelsInsideTheSheet)
{
    const struct
    {
        QSizeF size;
        QList<qreal> xs;
        QList<qreal> ys;
    } cases[] = {
        {{100, 70}, {24, 48, 72, 96}, {24, 48}},
        {{48, 24}, {24}, {}},
        {{24.5, 0}, {24}, {}},
    };
    for (const auto &c : cases) {
        // A line on the far edge is left out: a width of 48 gives only 24, while 24.5 still has
        // room for 24. No height gives no lines.
        const SketchGrid grid = sketchGridFor(c.size);
        EXPECT_EQ(grid.xs, c.xs);
        EXPECT_EQ(grid.ys, c.ys);
    }
}
