/*
 * Keeps a uniform scale and a translation that map content to the viewport as content * scale +
 * translation. Zooming and panning change these values and then pass through clampTo(), which
 * holds the content within its limits on both axes.
 */
#include "presentation/widgets/zoom_pan_transform.h"

#include <algorithm>

namespace vantrel {

namespace {

// The translation along one axis that keeps [0, length] inside the content's
// widened extent; centred when the extent is narrower than the view.
qreal clampAxis(qreal translation, qreal scale, qreal length, qreal margin)
{
    // With length 100, scale 2 and margin 0 the range is -100 to 0. At scale 0.5 the bounds cross,
    // 50 over 0, and the midpoint 25 centres the content.
    const qreal lowest = length - scale * (length + margin);
    const qreal highest = scale * margin;
    if (lowest > highest)
        return (lowest + highest) / 2;
    return std::clamp(translation, lowest, highest);
}

} // namespace

ZoomPanTransform ZoomPanTransform::centred(qreal scale, const std::optional<QSizeF> &viewport)
{
    if (!viewport)
        return {scale, {}};
    return {scale,
            QPointF(viewport->width() * (1 - scale) / 2, viewport->height() * (1 - scale) / 2)};
}

QTransform ZoomPanTransform::toTransform() const
{
    return QTransform(_scale, 0, 0, _scale, _translation.x(), _translation.y());
}

QPointF ZoomPanTransform::toContent(const QPointF &viewportPoint) const
{
    // Inverse of toViewport(); the scale must not be zero.
    return (viewportPoint - _translation) / _scale;
}

QPointF ZoomPanTransform::toViewport(const QPointF &contentPoint) const
{
    return contentPoint * _scale + _translation;
}

void ZoomPanTransform::zoomAround(const QPointF &anchor, qreal factor, const Limits &limits,
                                  const QSizeF &viewport)
{
    // Taken before the scale changes, so the same content point can be put back under the anchor.
    // With anchor 100, translation 0 and scale going from 1 to 2, the translation becomes -100.
    const QPointF content = toContent(anchor);
    _scale = std::clamp(_scale * factor, limits.minScale, limits.maxScale);
    // Uses the limited scale, not the requested factor; the clamp that follows may still shift the
    // anchor point at an edge.
    _translation = anchor - content * _scale;
    clampTo(limits, viewport);
}

void ZoomPanTransform::panBy(const QPointF &delta, const Limits &limits, const QSizeF &viewport)
{
    _translation += delta;
    clampTo(limits, viewport);
}

void ZoomPanTransform::clampTo(const Limits &limits, const QSizeF &viewport)
{
    _translation =
        QPointF(clampAxis(_translation.x(), _scale, viewport.width(), limits.boundaryMargin),
                clampAxis(_translation.y(), _scale, viewport.height(), limits.boundaryMargin));
}

} // namespace vantrel
