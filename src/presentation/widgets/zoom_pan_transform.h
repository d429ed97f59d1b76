// Zoom and pan of a view whose content is as large as the view itself: a
// uniform scale and a translation. Gestures keep the content, widened by a
// margin on every side, covering the view, and the scale within its limits.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <optional>

namespace vantrel {

class ZoomPanTransform
{
public:
    struct Limits
    {
        qreal minScale = 1;
        qreal maxScale = 8;
        // Logical pixels of content beyond each edge that may be brought into view.
        qreal boundaryMargin = 0;
    };

    ZoomPanTransform() = default;
    ZoomPanTransform(qreal scale, QPointF translation) : _scale(scale), _translation(translation) {}

    // Scales by `scale` around the centre of `viewport` (only scales without one).
    static ZoomPanTransform centred(qreal scale, const std::optional<QSizeF> &viewport);

    qreal scale() const { return _scale; }
    QPointF translation() const { return _translation; }
    bool isIdentity() const { return _scale == 1 && _translation.isNull(); }
    QTransform toTransform() const;
    // Viewport coordinates to content coordinates, and back.
    QPointF toContent(const QPointF &viewportPoint) const;
    QPointF toViewport(const QPointF &contentPoint) const;

    // Multiplies the scale by `factor` (within the limits), keeping the content
    // point under `anchor` where it is.
    void zoomAround(const QPointF &anchor, qreal factor, const Limits &limits,
                    const QSizeF &viewport);
    void panBy(const QPointF &delta, const Limits &limits, const QSizeF &viewport);
    // Brings the translation back within the boundary.
    void clampTo(const Limits &limits, const QSizeF &viewport);

    bool operator==(const ZoomPanTransform &) const = default;

private:
    qreal _scale = 1;
    QPointF _translation;
};

} // namespace vantrel
