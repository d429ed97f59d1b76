/*
 * Maps positions to fractions of the fitted picture and back, decides which strokes count as
 * visible, and translates tools to and from their wire names. fittedRect supplies the rectangle,
 * normalizePoint turns a position inside it into fractions, and projectPoint is the inverse.
 * strokeScaleForSource uses the same fitting to compare the image's pixels with its size on
 * screen.
 */
#include "presentation/widgets/annotation_stroke.h"

#include <QSize>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Both directions of the translation read this table, so a new tool needs a row here; without one
// toWire falls back to "pen".
constexpr std::array<std::pair<AnnotationTool, const char16_t *>, 5> kToolNames{{
    {AnnotationTool::pen, u"pen"},
    {AnnotationTool::arrow, u"arrow"},
    {AnnotationTool::rectangle, u"rectangle"},
    {AnnotationTool::oval, u"oval"},
    {AnnotationTool::text, u"text"},
}};

// Shapes whose ends lie closer than this (in fractions of the image) are a click.
constexpr qreal kMinShapeExtent = 0.002;

} // namespace

QString toWire(AnnotationTool tool)
{
    for (const auto &[value, name] : kToolNames) {
        if (value == tool)
            return QString::fromUtf16(name);
    }
    return u"pen"_s;
}

std::optional<AnnotationTool> annotationToolFromWire(const QString &text)
{
    for (const auto &[value, name] : kToolNames) {
        if (text == QStringView(name))
            return value;
    }
    return std::nullopt;
}

// Two pen samples are enough even if they coincide, whereas a shape needs real extent. The
// distance is measured in fractions, so on a picture fitted to 1000 by 500 the limit is 2 pixels
// across but 1 pixel down.
bool AnnotationStroke::isVisible() const
{
    switch (tool) {
    case AnnotationTool::text:
        return !points.isEmpty() && text && !text->trimmed().isEmpty();
    case AnnotationTool::pen:
        return points.size() > 1;
    case AnnotationTool::arrow:
    case AnnotationTool::rectangle:
    case AnnotationTool::oval:
        if (points.size() < 2)
            return false;
        {
            const QPointF d = points.last() - points.first();
            return std::hypot(d.x(), d.y()) > kMinShapeExtent;
        }
    }
    return false;
}

QRectF fittedRect(const QSizeF &image, const QSizeF &area)
{
    if (image.width() <= 0 || image.height() <= 0 || area.width() <= 0 || area.height() <= 0)
        return {};
    const qreal aspect = image.width() / image.height();
    // The area is wider than the image, so the height fills it and the sides stay free: 4000 by
    // 3000 in 1000 by 600 gives a width of 800 starting at x = 100.
    if (area.width() / area.height() > aspect) {
        const qreal width = aspect * area.height();
        return {(area.width() - width) / 2, 0, width, area.height()};
    }
    const qreal height = area.width() / aspect;
    return {0, (area.height() - height) / 2, area.width(), height};
}

std::optional<QPointF> normalizePoint(const QPointF &point, const QRectF &rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    if (point.x() < rect.left() || point.x() >= rect.right() || point.y() < rect.top() ||
        point.y() >= rect.bottom())
        return std::nullopt;
    return QPointF((point.x() - rect.left()) / rect.width(),
                   (point.y() - rect.top()) / rect.height());
}

// Nothing is clamped, so fractions outside 0 to 1 land outside the rectangle.
QPointF projectPoint(const QPointF &normalized, const QRectF &rect)
{
    return {rect.left() + normalized.x() * rect.width(),
            rect.top() + normalized.y() * rect.height()};
}

QString formatStrokeWidth(qreal width)
{
    if (width == std::floor(width))
        return QString::number(qint64(width));
    // Half away from zero, as people round (2.25 shows as 2.3).
    const qreal rounded = std::round(width * 10 + 1e-9) / 10;
    // The whole-number test ran before rounding, so 1.96 shows as "2.0" and not as "2".
    return QString::number(rounded, 'f', 1);
}

qreal strokeScaleForSource(const QSize &image, const std::optional<QSizeF> &area)
{
    if (area && !area->isEmpty()) {
        const QRectF fitted = fittedRect(QSizeF(image), *area);
        if (fitted.width() <= 0 || fitted.height() <= 0)
            return 1;
        // A 6000 pixel wide image fitted to 1200 gives 5; an image smaller than its place on
        // screen is held at 1.
        return std::clamp(qreal(image.width()) / fitted.width(), 1.0, 12.0);
    }
    return std::clamp(qreal(std::min(image.width(), image.height())) / 360, 1.0, 12.0);
}

} // namespace vantrel
