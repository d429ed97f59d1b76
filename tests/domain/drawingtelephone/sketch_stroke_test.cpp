/*
 * Checks the JSON text that carries a drawing's strokes. Encoding is strict and refuses an empty
 * drawing; decoding takes whatever it can use and replaces or drops the rest.
 */
#include "domain/drawingtelephone/sketch_stroke.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(SketchStroke, EncodesTheDocumentedPayload)
{
    SketchStroke stroke;
    stroke.points = {QPointF(10, 20), QPointF(30.5, 40)};
    EXPECT_EQ(
        encodeDrawing({stroke}),
        uR"({"version":1,"strokes":[{"color":4279703319,"width":5.0,"points":[[10.0,20.0],[30.5,40.0]]}]})"_s);
    EXPECT_THROW(encodeDrawing({}), ArgumentError);
    EXPECT_EQ(decodeDrawing(encodeDrawing({stroke, stroke})),
              (QList<SketchStroke>{stroke, stroke}));
}

TEST(SketchStroke, DecodingNeverFailsAndFallsBackPerField)
{
    for (const QString &payload :
         {u"not json"_s, u"[1,2]"_s, u"{}"_s, uR"({"strokes":5})"_s, u""_s})
        EXPECT_TRUE(decodeDrawing(payload).isEmpty()) << payload.toStdString();

    // The version is ignored and the bare 3 among the strokes is dropped, leaving three. Points
    // need two entries, so [3] goes, while [4,"y",9] becomes (4, 0). Colors keep their low 32
    // bits: 4294967297 is 2^32 + 1 and becomes 1.
    const QList<SketchStroke> odd = decodeDrawing(
        uR"({"version":7,"strokes":[{"color":1.5,"points":[[1,2],[3],"x",[4,"y",9]]},3,)"
        uR"({"color":4294967297,"width":2,"points":"none"},{"color":-1}]})"_s);
    ASSERT_EQ(odd.size(), 3);
    EXPECT_EQ(odd[0].color, 0xFF171717u);
    EXPECT_EQ(odd[0].width, 5.0);
    EXPECT_EQ(odd[0].points, (QList<QPointF>{QPointF(1, 2), QPointF(4, 0)}));
    EXPECT_EQ(odd[1].color, 1u);
    EXPECT_EQ(odd[1].width, 2.0);
    EXPECT_TRUE(odd[1].points.isEmpty());
    EXPECT_EQ(odd[2].color, 0xFFFFFFFFu);
}
