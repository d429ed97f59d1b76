// The drawing surface of the annotation editor: the picture fitted into the
// area and centred, the strokes over it, zoom and pan, and the pointer rules
// that turn presses and drags into strokes. Pointer positions are read in the
// canvas's own untransformed coordinates, so a point lands on the same spot of
// the picture at every zoom. The picture and the finished strokes are painted
// into a cached layer once per change; while a stroke is drawn only its new
// part is painted, so a 24-megapixel photo stays smooth.
#pragma once

#include "presentation/widgets/annotation_stroke.h"
#include "presentation/widgets/zoom_pan_transform.h"
#include "presentation/widgets/zoomable_image.h"

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vantrel {

class AnnotationCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit AnnotationCanvas(QWidget *parent = nullptr);

    void setImage(ZoomableImage image);
    const ZoomableImage &image() const { return _image; }
    bool hasImage() const { return !_image.isNull(); }
    // Shows the broken-image icon and `text` in place of the progress ring.
    void setImageFailed(const QString &text);
    bool imageFailed() const { return _failedText.has_value(); }

    // What new strokes are made with.
    void setPen(AnnotationTool tool, const QColor &color, qreal width);
    AnnotationTool tool() const { return _tool; }
    // Off: a drag moves the picture. Leaving drawing mode finishes the active stroke.
    void setDrawingMode(bool drawing);
    bool drawingMode() const { return _drawingMode; }

    const ZoomPanTransform &transform() const { return _transform; }
    void setTransform(const ZoomPanTransform &transform);

    const QList<AnnotationStroke> &strokes() const { return _strokes; }
    // Changes the strokes from outside (undo, clear, received events); `edit`
    // answers whether it changed anything, and the canvas redraws once if so.
    void editStrokes(const std::function<bool(QList<AnnotationStroke> &)> &edit);
    // Appends a text label at a normalised point; sends it when visible.
    void addTextStroke(const QPointF &normalized, const QString &text);
    std::optional<QString> activeStrokeId() const { return _activeStrokeId; }

    // A zoom or pan is under way over many strokes: the cached layer is shown
    // scaled until it is drawn afresh.
    bool showsScaledLayer() const { return _backgroundStale; }

    // The picture's rectangle in canvas coordinates; empty before it is decoded.
    QRectF fittedImageRect() const;

    // Pointer input by pointer id, in widget coordinates (mouse and touch end up here).
    void pointerDown(int pointer, const QPointF &position);
    void pointerMove(int pointer, const QPointF &position);
    void pointerUp(int pointer, const QPointF &position);
    void pointerCancel(int pointer);

    static constexpr ZoomPanTransform::Limits kLimits{0.75, 8, 512};
    // Above this many points in all, a zoom or pan redraws the strokes only
    // once it has rested for kSettleMs.
    static constexpr qsizetype kHeavyStrokePoints = 4000;
    static constexpr int kSettleMs = 150;
    static constexpr int kMousePointer = -1;

Q_SIGNALS:
    void strokeStarted(const vantrel::AnnotationStroke &stroke);
    void strokeUpdated(const vantrel::AnnotationStroke &stroke);
    void strokeCommitted(const vantrel::AnnotationStroke &stroke);
    void strokeErased(const vantrel::AnnotationStroke &stroke);
    void textAdded(const vantrel::AnnotationStroke &stroke);
    // A tap with the text tool asks for a label at this normalised point.
    void textRequested(const QPointF &normalized);
    void strokesChanged();
    void transformChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    AnnotationStroke *activeStroke();
    std::optional<QPointF> normalizedAt(const QPointF &position) const;
    void finishActiveStroke();
    void cancelActiveStroke();
    void pinch(int pointer, const QPointF &position);
    void invalidateLayers();
    qsizetype strokePointCount() const;
    void renderBackground();
    void paintPlaceholder(QPainter &painter) const;
    void renderActiveLayer();
    void paintActiveSegment(const QPointF &from, const QPointF &to);
    // Sets up a painter on a layer: canvas transform, clip to the picture.
    void prepareLayerPainter(QPainter &painter) const;
    // Where a stroke of `width` over the normalised `area` shows in the widget.
    QRectF viewportRectOf(const QRectF &area, qreal width) const;

    ZoomableImage _image;
    QList<AnnotationStroke> _strokes;
    ZoomPanTransform _transform;
    AnnotationTool _tool = AnnotationTool::pen;
    QColor _color = QColor::fromRgb(kAnnotationColors[0]);
    qreal _width = 2;
    bool _drawingMode = true;

    QSet<int> _down;
    QHash<int, QPointF> _pressedAt;
    QHash<int, QPointF> _lastAt;
    std::optional<int> _activePointer;
    std::optional<QString> _activeStrokeId;

    std::optional<QString> _failedText;
    QTimer *_spinner;
    QTimer *_settle;
    QPixmap _background;
    // The zoom and pan the cached layer was drawn at.
    ZoomPanTransform _backgroundTransform;
    bool _backgroundStale = false;
    QPixmap _activeLayer;
    bool _backgroundValid = false;
    bool _activeLayerValid = false;
};

} // namespace vantrel
