/*
 * Shows a picture with strokes over it and turns mouse, touch, wheel and pinch input into drawing,
 * panning and zooming. Mouse and touch share the pointerDown, pointerMove and pointerUp path, with
 * the mouse as one more pointer id. Stroke points are stored relative to the fitted picture, so
 * they hold under resizing and zooming; a position goes back through _transform and then through
 * normalizePoint(). Painting uses two cached pixmaps, one with the picture and the settled strokes
 * and one with the stroke being drawn. Whoever changes strokes, size or transform must invalidate
 * the layers concerned, because paintEvent() trusts their flags.
 */
#include "presentation/widgets/annotation_canvas.h"

#include "domain/core/annotation_event.h"
#include "presentation/kit/painted_scene.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/annotation_painter.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTime>
#include <QTouchEvent>
#include <QWheelEvent>
#include <cmath>

namespace vantrel {

namespace {

// A press and release closer than this is a tap.
constexpr qreal kTapSlop = 12;

// What a stroke can cover in canvas coordinates: its points' box, widened by
// the pen and an arrow head's reach.
QRectF strokeBounds(const AnnotationStroke &stroke, const QRectF &fitted)
{
    // Needs at least one point, since first() is undefined on an empty list; renderBackground()
    // tests for that before calling.
    qreal left = stroke.points.first().x();
    qreal right = left;
    qreal top = stroke.points.first().y();
    qreal bottom = top;
    for (const QPointF &point : stroke.points) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    const QRectF box(projectPoint({left, top}, fitted), projectPoint({right, bottom}, fitted));
    // For a width of 2 the reach is max(8, 12) + 2 = 14, for a width of 5 it is max(20, 12) + 5 =
    // 25. The floor of 12 matters for widths below 3.
    const qreal reach = std::max(stroke.width * 4, 12.0) + stroke.width;
    return box.adjusted(-reach, -reach, reach, reach);
}

} // namespace

AnnotationCanvas::AnnotationCanvas(QWidget *parent)
    : QWidget(parent), _spinner(new QTimer(this)), _settle(new QTimer(this))
{
    // The progress ring turns until the picture is decoded.
    _spinner->setInterval(33);
    // The ring is painted into the cached background, so a repaint alone would show the same frame
    // again; the cache has to be dropped on each tick.
    connect(_spinner, &QTimer::timeout, this, [this] {
        _backgroundValid = false;
        update();
    });
    _spinner->start();
    _settle->setSingleShot(true);
    _settle->setInterval(kSettleMs);
    // The timer is restarted by each change of the transform, so it fires once the changes have
    // paused for kSettleMs.
    connect(_settle, &QTimer::timeout, this, &AnnotationCanvas::invalidateLayers);
    setObjectName(QStringLiteral("annotationCanvas"));
    // Without this attribute Qt does not deliver touch events to the widget, and event() would see
    // none of them.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(false);
    setCursor(Qt::CrossCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void AnnotationCanvas::setImage(ZoomableImage image)
{
    _image = std::move(image);
    _spinner->stop();
    invalidateLayers();
}

void AnnotationCanvas::setImageFailed(const QString &text)
{
    // The text is shown by paintPlaceholder(), which runs as long as there is no picture.
    _failedText = text;
    _spinner->stop();
    invalidateLayers();
}

void AnnotationCanvas::setPen(AnnotationTool tool, const QColor &color, qreal width)
{
    // These values are copied into a stroke when it starts, so a stroke already under way keeps
    // its own tool, colour and width.
    _tool = tool;
    _color = color;
    _width = width;
}

void AnnotationCanvas::setDrawingMode(bool drawing)
{
    if (_drawingMode == drawing)
        return;
    _drawingMode = drawing;
    // A stroke under way is finished rather than dropped, because pointerMove() would from now on
    // treat the same pointer as panning.
    if (!drawing && _activeStrokeId)
        finishActiveStroke();
    setCursor(drawing ? Qt::CrossCursor : Qt::OpenHandCursor);
}

void AnnotationCanvas::setTransform(const ZoomPanTransform &transform)
{
    // A zoom or pan that changes nothing, such as one held at its limit, neither repaints nor
    // emits transformChanged.
    if (_transform == transform)
        return;
    _transform = transform;
    if (_backgroundValid && !_background.isNull() && strokePointCount() > kHeavyStrokePoints) {
        // Many strokes take long to draw again: while the zoom or the pan goes
        // on, the cached layer is shown moved and scaled, and drawn afresh
        // once the gesture rests.
        _backgroundStale = true;
        _settle->start();
        // The stroke under way is drawn afresh even during the gesture. It is a single stroke, and
        // its layer is not moved along like the background.
        _activeLayerValid = false;
        update();
    } else {
        invalidateLayers();
    }
    Q_EMIT transformChanged();
}

qsizetype AnnotationCanvas::strokePointCount() const
{
    // Counts points rather than strokes, as the cost of drawing grows with them: three strokes of
    // 200 points count as 600.
    qsizetype count = 0;
    for (const AnnotationStroke &stroke : _strokes)
        count += stroke.points.size();
    return count;
}

QRectF AnnotationCanvas::fittedImageRect() const
{
    if (_image.isNull())
        return {};
    return fittedRect(QSizeF(_image.size()), QSizeF(size()));
}

AnnotationStroke *AnnotationCanvas::activeStroke()
{
    // The pointer goes into _strokes, so it holds only until the list is next changed. Remote
    // strokes are skipped even if an id matches, so input here cannot alter them.
    if (!_activeStrokeId)
        return nullptr;
    // The active stroke is the newest local one almost always; search from the end.
    for (qsizetype i = _strokes.size() - 1; i >= 0; --i) {
        if (!_strokes[i].remote && _strokes[i].id == *_activeStrokeId)
            return &_strokes[i];
    }
    return nullptr;
}

std::optional<QPointF> AnnotationCanvas::normalizedAt(const QPointF &position) const
{
    // The order matters: the zoom and pan are undone first, because the fitted rectangle is given
    // in untransformed canvas coordinates.
    return normalizePoint(_transform.toContent(position), fittedImageRect());
}

void AnnotationCanvas::editStrokes(const std::function<bool(QList<AnnotationStroke> &)> &edit)
{
    // The edit function reports whether it changed anything; false skips both the redraw and the
    // signal.
    if (!edit(_strokes))
        return;
    // The edit may have removed the stroke being drawn. With its id cleared, later moves of that
    // pointer find no active stroke and do nothing.
    if (_activeStrokeId && !activeStroke())
        _activeStrokeId.reset();
    invalidateLayers();
    Q_EMIT strokesChanged();
}

void AnnotationCanvas::addTextStroke(const QPointF &normalized, const QString &text)
{
    AnnotationStroke stroke;
    stroke.id = AnnotationEvent::newId();
    stroke.tool = AnnotationTool::text;
    stroke.color = _color;
    stroke.width = _width;
    stroke.points = {normalized};
    stroke.text = text;
    _strokes.append(stroke);
    // A text is complete at once and does not pass through the active layer, so it needs the
    // background drawn again.
    _backgroundValid = false;
    update();
    Q_EMIT strokesChanged();
    if (stroke.isVisible())
        Q_EMIT textAdded(stroke);
}

void AnnotationCanvas::pointerDown(int pointer, const QPointF &position)
{
    // The pointer is recorded before the mode is looked at, because panning, pinching and text
    // taps rely on it too. A text is requested on release, so pressing with that tool starts no
    // stroke.
    _down.insert(pointer);
    _pressedAt.insert(pointer, position);
    _lastAt.insert(pointer, position);
    if (!_drawingMode || _tool == AnnotationTool::text)
        return;
    // A second finger means a pinch, so the stroke the first finger began is withdrawn rather than
    // committed.
    if (_down.size() >= 2) {
        cancelActiveStroke();
        return;
    }
    const std::optional<QPointF> point = normalizedAt(position);
    if (!point)
        return;
    AnnotationStroke stroke;
    stroke.id = AnnotationEvent::newId();
    stroke.tool = _tool;
    stroke.color = _color;
    stroke.width = _width;
    // A pen line grows from one point. The other shapes are held as start and end, which coincide
    // at first, so that pointerMove() can replace the last point without touching the start.
    stroke.points =
        _tool == AnnotationTool::pen ? QList<QPointF>{*point} : QList<QPointF>{*point, *point};
    _strokes.append(stroke);
    _activePointer = pointer;
    _activeStrokeId = stroke.id;
    _activeLayerValid = false;
    update();
    Q_EMIT strokesChanged();
    Q_EMIT strokeStarted(stroke);
}

void AnnotationCanvas::pointerMove(int pointer, const QPointF &position)
{
    if (!_down.contains(pointer))
        return;
    // The old position must be read before it is overwritten; panning and pinching work on the
    // difference.
    const QPointF previous = _lastAt.value(pointer, position);
    _lastAt.insert(pointer, position);
    if (_down.size() == 2) {
        // Two fingers zoom and move the picture in either mode.
        QPointF other;
        for (const int id : std::as_const(_down)) {
            if (id != pointer)
                other = _lastAt.value(id);
        }
        // Moves arrive one finger at a time, so the other finger counts as resting. If the
        // distance grows from 100 to 110 the zoom factor is 1.1. A distance of zero skips the
        // zoom, which avoids dividing by zero.
        const qreal before = QLineF(previous, other).length();
        const qreal after = QLineF(position, other).length();
        ZoomPanTransform next = _transform;
        if (before > 0 && after > 0)
            next.zoomAround((position + other) / 2, after / before, kLimits, QSizeF(size()));
        // When one finger moves by 10, the midpoint of the two moves by 5, hence half the
        // difference.
        next.panBy((position - previous) / 2, kLimits, QSizeF(size()));
        setTransform(next);
        return;
    }
    if (!_drawingMode) {
        if (_down.size() == 1) {
            ZoomPanTransform next = _transform;
            next.panBy(position - previous, kLimits, QSizeF(size()));
            setTransform(next);
        }
        return;
    }
    // After a pinch has withdrawn the stroke, _activePointer is empty and differs from any id, so
    // the finger that stays down does not go on drawing.
    if (_tool == AnnotationTool::text || _activePointer != pointer || _down.size() != 1)
        return;
    const std::optional<QPointF> point = normalizedAt(position);
    AnnotationStroke *stroke = activeStroke();
    if (!point || !stroke)
        return;
    if (stroke->tool == AnnotationTool::pen) {
        // Copied by value, since append() may move the list's storage and leave a reference
        // dangling.
        const QPointF from = stroke->points.last();
        stroke->points.append(*point);
        paintActiveSegment(from, *point);
    } else {
        const QPointF start = stroke->points.first();
        const QPointF oldEnd = stroke->points.last();
        stroke->points.last() = *point;
        _activeLayerValid = false;
        // A shape may shrink as well as grow: repaint what it covered and covers.
        const QRectF covered =
            QRectF(start, oldEnd).normalized().united(QRectF(start, *point).normalized());
        update(viewportRectOf(covered, stroke->width).toAlignedRect());
    }
    Q_EMIT strokeUpdated(*stroke);
}

void AnnotationCanvas::pointerUp(int pointer, const QPointF &position)
{
    // The remaining fingers are counted after this removal, so a text tap needs the last finger to
    // be lifted.
    const bool wasDown = _down.remove(pointer);
    const QPointF pressedAt = _pressedAt.take(pointer);
    _lastAt.remove(pointer);
    if (wasDown && _drawingMode && _tool == AnnotationTool::text && _down.isEmpty() &&
        QLineF(pressedAt, position).length() < kTapSlop) {
        // The text goes where the press began, not where the pointer ended up; a distance of
        // exactly kTapSlop is no longer a tap.
        if (const std::optional<QPointF> point = normalizedAt(pressedAt))
            Q_EMIT textRequested(*point);
    }
    if (_activePointer == pointer)
        finishActiveStroke();
}

void AnnotationCanvas::pointerCancel(int pointer)
{
    _down.remove(pointer);
    _pressedAt.remove(pointer);
    _lastAt.remove(pointer);
    if (_activePointer == pointer)
        finishActiveStroke();
}

void AnnotationCanvas::finishActiveStroke()
{
    // The stroke is copied before the active id is cleared, because activeStroke() finds it by
    // that id. Only a visible stroke is committed.
    AnnotationStroke *stroke = activeStroke();
    std::optional<AnnotationStroke> committed;
    if (stroke && stroke->isVisible())
        committed = *stroke;
    // The finished stroke joins the cached layer: painted onto it when it is
    // the newest, so ending a stroke does not redraw every other one.
    const bool newest = stroke && stroke == &_strokes.last();
    _activePointer.reset();
    _activeStrokeId.reset();
    // Painting on top is right only for the last stroke in the list. If a later one exists, it
    // would end up underneath, so the whole layer is drawn again. A stale layer still has the old
    // transform and cannot take the new stroke either.
    if (_backgroundValid && !_backgroundStale && newest && !_background.isNull()) {
        if (committed) {
            QPainter painter(&_background);
            prepareLayerPainter(painter);
            drawAnnotation(painter, fittedImageRect(), *committed, 1);
        }
        _activeLayerValid = false;
        update();
    } else {
        invalidateLayers();
    }
    // Emitted last, so that receivers find the canvas with no active stroke.
    if (committed)
        Q_EMIT strokeCommitted(*committed);
}

void AnnotationCanvas::cancelActiveStroke()
{
    std::optional<AnnotationStroke> erased;
    if (AnnotationStroke *stroke = activeStroke()) {
        erased = *stroke;
        // The id is copied because removeIf() shifts elements within the list while the predicate
        // still reads it.
        const QString id = stroke->id;
        _strokes.removeIf([&id](const AnnotationStroke &s) { return !s.remote && s.id == id; });
    }
    _activePointer.reset();
    _activeStrokeId.reset();
    if (!erased)
        return;
    invalidateLayers();
    Q_EMIT strokesChanged();
    // Receivers heard strokeStarted for this stroke, so they are told that it is gone, with a copy
    // of it.
    Q_EMIT strokeErased(*erased);
}

void AnnotationCanvas::invalidateLayers()
{
    // A full redraw is coming anyway, so the pending one from a rested gesture is dropped.
    _settle->stop();
    _backgroundStale = false;
    _backgroundValid = false;
    _activeLayerValid = false;
    update();
}

QRectF AnnotationCanvas::viewportRectOf(const QRectF &area, qreal width) const
{
    const QRectF fitted = fittedImageRect();
    const QRectF canvas(projectPoint(area.topLeft(), fitted),
                        projectPoint(area.bottomRight(), fitted));
    const QRectF shown = _transform.toTransform().mapRect(canvas);
    // The pen's half width, round caps and an arrow head's reach.
    const qreal reach = (std::max(width * 4, 12.0) + width) * _transform.scale() + 2;
    return shown.adjusted(-reach, -reach, reach, reach);
}

void AnnotationCanvas::prepareLayerPainter(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath area;
    area.addRoundedRect(QRectF(rect()), Theme::cardRadius, Theme::cardRadius);
    // The rounded clip is set before the transform, so it stays fixed to the widget. The picture's
    // clip is set after it and therefore moves and scales with the picture.
    painter.setClipPath(area);
    painter.setTransform(_transform.toTransform());
    painter.setClipRect(fittedImageRect(), Qt::IntersectClip);
}

void AnnotationCanvas::renderBackground()
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: a widget of 400 by 300 at ratio 2 gets 800 by 600.
    // With the ratio set on it, painting still uses widget coordinates.
    _background = QPixmap((QSizeF(size()) * ratio).toSize());
    _background.setDevicePixelRatio(ratio);
    _background.fill(Qt::transparent);
    // Remembered so that paintEvent() can work out how far the view has moved since this layer was
    // drawn.
    _backgroundTransform = _transform;
    QPainter painter(&_background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(rect()), Theme::cardRadius, Theme::cardRadius);
    // Set before the early return, so the placeholder is cached too until the next tick or change.
    _backgroundValid = true;
    if (_image.isNull()) {
        paintPlaceholder(painter);
        return;
    }
    prepareLayerPainter(painter);
    const QRectF fitted = fittedImageRect();
    _image.paint(painter, fitted);
    // Zoomed in, strokes wholly outside the view are not drawn at all.
    const QRectF shown = _transform.toTransform().inverted().mapRect(QRectF(rect()));
    for (const AnnotationStroke &stroke : std::as_const(_strokes)) {
        // The stroke being drawn belongs to the other layer; painting it here as well would show
        // it twice.
        if (_activeStrokeId && !stroke.remote && stroke.id == *_activeStrokeId)
            continue;
        // Texts are exempt from the test because their bounds come from a single point and say
        // nothing about how far the letters reach.
        if (!stroke.points.isEmpty() && stroke.tool != AnnotationTool::text &&
            !strokeBounds(stroke, fitted).intersects(shown))
            continue;
        drawAnnotation(painter, fitted, stroke, 1);
    }
}

void AnnotationCanvas::paintPlaceholder(QPainter &painter) const
{
    const QPointF centre = QRectF(rect()).center();
    const QColor ink(255, 255, 255, 200);
    if (!_failedText) {
        // The ring turns once in 1200 ms: 300 ms into a turn the phase is 0.25. It follows the
        // clock, so late ticks do not slow it down.
        const qreal phase = qreal(QTime::currentTime().msecsSinceStartOfDay() % 1200) / 1200;
        paintProgressRing(painter, QRectF(centre - QPointF(18, 18), QSizeF(36, 36)), ink, 3, phase);
        return;
    }
    paintIcon(painter, IconKind::brokenImage, QRectF(centre - QPointF(24, 40), QSizeF(48, 48)),
              ink);
    painter.setPen(ink);
    painter.setFont(Theme::font(TextStyle::body));
    painter.drawText(QRectF(Theme::spaceL, centre.y() + 16, width() - 2 * Theme::spaceL, 60),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, *_failedText);
}

void AnnotationCanvas::renderActiveLayer()
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is reused while its size in device pixels fits, and made anew after a resize or a
    // change of the pixel ratio.
    if (_activeLayer.size() != (QSizeF(size()) * ratio).toSize()) {
        _activeLayer = QPixmap((QSizeF(size()) * ratio).toSize());
        _activeLayer.setDevicePixelRatio(ratio);
    }
    _activeLayer.fill(Qt::transparent);
    if (const AnnotationStroke *stroke = const_cast<AnnotationCanvas *>(this)->activeStroke()) {
        QPainter painter(&_activeLayer);
        prepareLayerPainter(painter);
        drawAnnotation(painter, fittedImageRect(), *stroke, 1);
    }
    _activeLayerValid = true;
}

void AnnotationCanvas::paintActiveSegment(const QPointF &from, const QPointF &to)
{
    const AnnotationStroke *stroke = activeStroke();
    if (!stroke)
        return;
    // If the layer is not valid, the next paint draws the whole stroke with this piece in it, so
    // asking for the repaint is enough.
    if (_activeLayerValid) {
        // Only the new piece of the line: drawing stays cheap however long it gets.
        QPainter painter(&_activeLayer);
        prepareLayerPainter(painter);
        painter.setPen(
            QPen(stroke->color, stroke->width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF fitted = fittedImageRect();
        painter.drawLine(projectPoint(from, fitted), projectPoint(to, fitted));
    }
    update(viewportRectOf(QRectF(from, to).normalized(), stroke->width).toAlignedRect());
}

void AnnotationCanvas::paintEvent(QPaintEvent *)
{
    if (!_backgroundValid)
        renderBackground();
    QPainter painter(this);
    if (_backgroundStale) {
        // The layer as drawn, carried to where the zoom and pan put it now.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The old transform is undone and the current one applied. Going from scale 1 to scale 2
        // without a pan, what was drawn at x = 100 appears at x = 200.
        painter.setTransform(_backgroundTransform.toTransform().inverted() *
                             _transform.toTransform());
        painter.drawPixmap(QPointF(0, 0), _background);
        painter.resetTransform();
    } else {
        painter.drawPixmap(QPointF(0, 0), _background);
    }
    if (_activeStrokeId) {
        // Drawn after the background, so the stroke under way lies above the settled ones until it
        // is finished.
        if (!_activeLayerValid)
            renderActiveLayer();
        painter.drawPixmap(QPointF(0, 0), _activeLayer);
    }
}

void AnnotationCanvas::resizeEvent(QResizeEvent *event)
{
    // The fitted rectangle depends on the widget's size, so both layers are out of date.
    invalidateLayers();
    QWidget::resizeEvent(event);
}

void AnnotationCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pointerDown(kMousePointer, event->position());
}

void AnnotationCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        pointerMove(kMousePointer, event->position());
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pointerUp(kMousePointer, event->position());
}

void AnnotationCanvas::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch reports 120, so two notches give 1.1 squared, a factor of 1.21, and one
    // notch back gives about 0.91. Finer wheels give fractions of a step. A purely horizontal
    // scroll has no y part and is left alone.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    ZoomPanTransform next = _transform;
    next.zoomAround(event->position(), std::pow(1.1, steps), kLimits, QSizeF(size()));
    setTransform(next);
    event->accept();
}

bool AnnotationCanvas::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        for (const QEventPoint &point : touch->points()) {
            switch (point.state()) {
            case QEventPoint::Pressed:
                pointerDown(point.id(), point.position());
                break;
            case QEventPoint::Updated:
                pointerMove(point.id(), point.position());
                break;
            case QEventPoint::Released:
                pointerUp(point.id(), point.position());
                break;
            default:
                break;
            }
        }
        // Accepting the touch keeps the rest of its sequence coming here and stops Qt from turning
        // it into mouse events, which would reach the same pointer methods a second time.
        event->accept();
        return true;
    }
    case QEvent::TouchCancel: {
        // Iterates over a copy, since pointerCancel() removes from _down.
        const QSet<int> down = _down;
        for (const int pointer : down)
            pointerCancel(pointer);
        event->accept();
        return true;
    }
    case QEvent::NativeGesture: {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            ZoomPanTransform next = _transform;
            // The gesture's value is the change in scale, so 0.05 becomes a factor of 1.05 and
            // -0.05 one of 0.95.
            next.zoomAround(gesture->position(), 1 + gesture->value(), kLimits, QSizeF(size()));
            setTransform(next);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace vantrel
