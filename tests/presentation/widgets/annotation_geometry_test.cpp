// The geometry behind the annotation editor: where the picture sits, how a
// pointer position becomes a normalised point, the width texts, the export's
// stroke scale, stroke visibility, the zoom-and-pan bounds, and how large
// pictures are decoded.
#include "presentation/widgets/annotation_stroke.h"
#include "presentation/widgets/zoom_pan_transform.h"
#include "presentation/widgets/zoomable_image.h"

#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(AnnotationGeometry, TheFittedRectangleCentresThePictureAndPointsNormaliseInsideIt)
{
    struct Case
    {
        QSizeF image;
        QSizeF area;
        QRectF fitted;
    };
    const Case cases[] = {
        {{400, 200}, {800, 800}, {0, 200, 800, 400}}, // wide picture, square area
        {{200, 400}, {800, 800}, {200, 0, 400, 800}}, // tall picture
        {{100, 100}, {300, 100}, {100, 0, 100, 100}}, // area wider than the picture
        {{4000, 3000}, {800, 600}, {0, 0, 800, 600}}, // same aspect
    };
    for (const Case &c : cases)
        EXPECT_EQ(fittedRect(c.image, c.area), c.fitted)
            << c.image.width() << "x" << c.image.height();
    EXPECT_TRUE(fittedRect({0, 10}, {100, 100}).isEmpty());

    const QRectF rect(100, 50, 200, 100);
    EXPECT_EQ(normalizePoint({100, 50}, rect), QPointF(0, 0)) << "left and top edges are inside";
    EXPECT_EQ(normalizePoint({200, 125}, rect), QPointF(0.5, 0.75));
    EXPECT_FALSE(normalizePoint({300, 100}, rect)) << "the right edge is outside";
    EXPECT_FALSE(normalizePoint({150, 150}, rect)) << "the bottom edge is outside";
    EXPECT_FALSE(normalizePoint({99.9, 100}, rect));
    EXPECT_EQ(projectPoint({0.5, 0.75}, rect), QPointF(200, 125));
}

TEST(AnnotationGeometry, WidthsFormatWithAtMostOneDecimal)
{
    const std::pair<qreal, const char16_t *> cases[] = {
        {2, u"2"}, {0.5, u"0.5"}, {1.5, u"1.5"}, {2.25, u"2.3"}, {24, u"24"}, {12.04, u"12.0"},
    };
    for (const auto &[width, text] : cases)
        EXPECT_EQ(formatStrokeWidth(width), QString::fromUtf16(text)) << width;
}

TEST(AnnotationGeometry, ExportedLinesKeepTheirOnScreenProportionsWithinOneToTwelve)
{
    // A 4000-pixel-wide picture shown 800 wide: lines get five times thicker.
    EXPECT_DOUBLE_EQ(strokeScaleForSource({4000, 3000}, QSizeF(800, 700)), 5);
    // Shown larger than its own size: never thinner than on screen.
    EXPECT_DOUBLE_EQ(strokeScaleForSource({400, 300}, QSizeF(1600, 1200)), 1);
    EXPECT_DOUBLE_EQ(strokeScaleForSource({40000, 300}, QSizeF(800, 600)), 12);
    // Without a canvas size the shorter side over 360 stands in.
    EXPECT_DOUBLE_EQ(strokeScaleForSource({4000, 1800}, std::nullopt), 5);
    EXPECT_DOUBLE_EQ(strokeScaleForSource({4000, 1800}, QSizeF()), 5);
}

TEST(AnnotationGeometry, StrokesAreVisibleOnlyWhenTheyDrawSomething)
{
    const auto stroke = [](AnnotationTool tool, QList<QPointF> points,
                           std::optional<QString> text = std::nullopt) {
        AnnotationStroke s;
        s.tool = tool;
        s.points = std::move(points);
        s.text = std::move(text);
        return s;
    };
    EXPECT_FALSE(stroke(AnnotationTool::pen, {{0.1, 0.1}}).isVisible());
    EXPECT_TRUE(stroke(AnnotationTool::pen, {{0.1, 0.1}, {0.1, 0.1}}).isVisible());
    EXPECT_FALSE(stroke(AnnotationTool::rectangle, {{0.1, 0.1}, {0.1015, 0.1}}).isVisible())
        << "a click with a shape tool";
    EXPECT_TRUE(stroke(AnnotationTool::oval, {{0.1, 0.1}, {0.1, 0.103}}).isVisible());
    EXPECT_FALSE(stroke(AnnotationTool::arrow, {{0.1, 0.1}}).isVisible());
    EXPECT_FALSE(stroke(AnnotationTool::text, {{0.1, 0.1}}, u"  "_s).isVisible());
    EXPECT_FALSE(stroke(AnnotationTool::text, {}, u"Hi"_s).isVisible());
    EXPECT_TRUE(stroke(AnnotationTool::text, {{0.1, 0.1}}, u"Hi"_s).isVisible());
}

TEST(ZoomPanTransform, ZoomKeepsTheAnchorAndPanningStopsAtTheMargin)
{
    const ZoomPanTransform::Limits limits{0.75, 8, 100};
    const QSizeF view(400, 300);
    ZoomPanTransform transform;
    transform.zoomAround({100, 100}, 2, limits, view);
    EXPECT_EQ(transform.scale(), 2);
    EXPECT_EQ(transform.toViewport(QPointF(100, 100)), QPointF(100, 100));
    EXPECT_EQ(transform.toContent(transform.toViewport(QPointF(37, 12))), QPointF(37, 12));

    // Dragging far right shows at most the margin beyond the left edge.
    transform.panBy({10000, 10000}, limits, view);
    EXPECT_EQ(transform.translation(), QPointF(200, 200));
    transform.panBy({-10000, -10000}, limits, view);
    EXPECT_EQ(transform.translation(), QPointF(400 - 2 * 500, 300 - 2 * 400));

    transform.zoomAround({0, 0}, 100, limits, view);
    EXPECT_EQ(transform.scale(), 8);
    transform.zoomAround({0, 0}, 0.001, limits, view);
    EXPECT_EQ(transform.scale(), 0.75);

    // Centred zoom keeps the middle of the view in place.
    const ZoomPanTransform centred = ZoomPanTransform::centred(4, QSizeF(400, 300));
    EXPECT_EQ(centred.toViewport(QPointF(200, 150)), QPointF(200, 150));
    EXPECT_EQ(ZoomPanTransform::centred(4, std::nullopt).translation(), QPointF(0, 0));
}

TEST(ZoomableImage, PicturesLargerThanTheReadersLimitAreDecodedSmallerOrRefused)
{
    const qint64 mib = 1024 * 1024;
    EXPECT_EQ(ZoomableImage::decodeSizeWithin({6000, 4000}, 128 * mib), QSize(6000, 4000));
    EXPECT_EQ(ZoomableImage::decodeSizeWithin({8000, 6000}, 128 * mib), QSize(4000, 3000));
    EXPECT_EQ(ZoomableImage::decodeSizeWithin({12001, 9000}, 128 * mib), QSize(6001, 4500));
    EXPECT_EQ(ZoomableImage::decodeSizeWithin({8000, 6000}, 0), QSize(8000, 6000));

    QTemporaryDir folder;
    QImage picture(1000, 800, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(folder.filePath(u"big.jpg"_s), "JPEG"));
    ASSERT_TRUE(picture.save(folder.filePath(u"big.png"_s), "PNG"));
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1); // 1 MiB: the 3.2 MB pictures are too large
    const ZoomableImage jpeg = ZoomableImage::load(folder.filePath(u"big.jpg"_s));
    const ZoomableImage png = ZoomableImage::load(folder.filePath(u"big.png"_s));
    QImageReader::setAllocationLimit(limit);
    ASSERT_FALSE(jpeg.isNull()) << "JPEG scales while decoding";
    EXPECT_EQ(jpeg.size(), QSize(500, 400));
    EXPECT_TRUE(png.isNull() || png.size() == QSize(500, 400)) << "never larger than the limit";

    // Copies halve down to about screen size; painting picks the smallest that covers.
    QImage wide(4100, 1000, QImage::Format_RGB32);
    wide.fill(Qt::white);
    const ZoomableImage levels(wide);
    EXPECT_EQ(levels.levelCount(), 4); // 4100, 2050, 1025, 512
    EXPECT_EQ(levels.levelFor({1000, 240}).width(), 1025);
    EXPECT_EQ(levels.levelFor({1500, 360}).width(), 2050);
    EXPECT_EQ(levels.levelFor({9000, 2000}).width(), 4100);
}
