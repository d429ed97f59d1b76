// One freehand stroke of a Drawing Telephone drawing, and the drawing payload:
// UTF-8 JSON {"version": 1, "strokes": [...]} that travels as the text of a
// drawing submission. The decoder never fails: what it cannot read becomes an
// empty drawing or a field's default.
#pragma once

#include "platform/json_fwd.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace vantrel {

struct SketchStroke
{
    static constexpr quint32 defaultInk = 0xFF171717u;
    static constexpr double defaultWidth = 5.0;

    quint32 color = defaultInk; // 32-bit ARGB
    double width = defaultWidth;
    QList<QPointF> points; // in the drawing surface's logical pixels

    // "color" (integer), "width" (real), "points" ([x, y] pairs of reals).
    Json toJson() const;
    // "color": an integer's low 32 bits, else the default ink; "width": any
    // number, else 5.0; "points": pairs of at least two items (non-numbers 0.0).
    static SketchStroke fromJson(const Json &json);

    bool operator==(const SketchStroke &) const = default;
};

// ArgumentError "Draw at least one stroke." for an empty drawing.
QString encodeDrawing(const QList<SketchStroke> &strokes);
// The strokes of a payload; an unreadable payload is an empty drawing.
QList<SketchStroke> decodeDrawing(const QString &payload);

} // namespace vantrel
