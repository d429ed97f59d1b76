// One annotation drawn over an image, and the geometry that maps it onto the
// picture. Points are fractions of the fitted image rectangle (0 at its left
// or top edge, 1 at its right or bottom edge), so a stroke lands on the same
// spot of the picture whatever the zoom, the window or the image's resolution.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <optional>

namespace vantrel {

enum class AnnotationTool
{
    pen,
    arrow,
    rectangle,
    oval,
    text,
};

// "pen", "arrow", "rectangle", "oval", "text".
QString toWire(AnnotationTool tool);
// Exact match of a wire name; nothing for any other text.
std::optional<AnnotationTool> annotationToolFromWire(const QString &text);

struct AnnotationStroke
{
    QString id;
    AnnotationTool tool = AnnotationTool::pen;
    // Always opaque.
    QColor color;
    // Logical pixels of the canvas at zoom 1.
    qreal width = 2;
    // Pen: every sampled point; shapes: start and end; text: its top-left corner.
    QList<QPointF> points;
    std::optional<QString> text;
    // Made from an event the peer sent.
    bool remote = false;

    // Invisible strokes stay in the list but are neither painted, exported nor
    // sent as committed.
    bool isVisible() const;

    bool operator==(const AnnotationStroke &) const = default;
};

// The six colours of the editor, in the order of their swatches.
inline constexpr std::array<QRgb, 6> kAnnotationColors{0xFFEF4444, 0xFFF59E0B, 0xFF22C55E,
                                                       0xFF3B82F6, 0xFF111827, 0xFFFFFFFF};
// The entries of the width menu.
inline constexpr std::array<qreal, 9> kAnnotationWidths{0.5, 1, 1.5, 2, 3, 4, 6, 8, 12};
inline constexpr qreal kMinAnnotationWidth = 0.5;
inline constexpr qreal kMaxAnnotationWidth = 24;

// The image scaled to fit inside `area` and centred.
QRectF fittedRect(const QSizeF &image, const QSizeF &area);
// Nothing outside `rect` (left and top edges inside, right and bottom outside).
std::optional<QPointF> normalizePoint(const QPointF &point, const QRectF &rect);
QPointF projectPoint(const QPointF &normalized, const QRectF &rect);

// "2" for whole numbers, else one decimal ("1.5", 2.25 gives "2.3").
QString formatStrokeWidth(qreal width);

// How much thicker lines get when exported at the image's own pixel size, so
// that they keep the proportions they had on screen at zoom 1: never thinner
// than on screen, never more than 12 times thicker. Without a known canvas
// area the shorter side over 360 stands in.
qreal strokeScaleForSource(const QSize &image, const std::optional<QSizeF> &area);

} // namespace vantrel
