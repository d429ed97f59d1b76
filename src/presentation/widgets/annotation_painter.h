// Paints annotation strokes: on the editor's canvas at stroke scale 1, and
// into the exported picture at its own pixel size with thicker lines. Safe to
// use on a worker thread when painting into a QImage.
#pragma once

#include "presentation/widgets/annotation_stroke.h"

class QPainter;

namespace vantrel {

// Paints one stroke whose normalised points map onto `rect`; widths and text
// sizes are multiplied by `strokeScale`. Invisible strokes paint nothing.
void drawAnnotation(QPainter &painter, const QRectF &rect, const AnnotationStroke &stroke,
                    qreal strokeScale);

// The pixel size of a text label of a stroke of `width`.
qreal annotationFontSize(qreal width, qreal strokeScale);

} // namespace vantrel
