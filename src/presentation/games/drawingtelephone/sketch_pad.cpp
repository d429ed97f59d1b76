/*
 * Turns mouse drags into strokes, keeps them on a board and paints them on a white, gridded sheet.
 * The canvas feeds a drag to the SketchBoard, whose signals then lead the canvas to repaint and
 * the pad to bring its buttons, swatches and slider in line. The board is the one shared state:
 * the widgets write to it and read back from it, so it must outlive them. A preview has no board;
 * it decodes a payload and paints the result with the same functions. Removed strokes need their
 * own signal, because the canvas keeps finished strokes in an image and otherwise notices only
 * additions.
 */
#include "presentation/games/drawingtelephone/sketch_pad.h"

#include "presentation/kit/focus_outline.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"
#include "presentation/kit/wheel_guard.h"
#include "presentation/widgets/annotation_painter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kGridStep = 24;
constexpr qreal kSheetRadius = 8;
// The slider moves in tenths of a pixel so the width feels continuous.
constexpr int kSliderScale = 10;
const QColor kGridColor = QColor::fromRgba(0xFFECE5DC);

// The annotation pen takes points as fractions of a rectangle; over the unit
// rectangle they land where they were drawn.
void paintStroke(QPainter &painter, const SketchStroke &stroke)
{
    AnnotationStroke pen;
    pen.tool = AnnotationTool::pen;
    pen.color = QColor::fromRgba(stroke.color);
    pen.width = stroke.width;
    pen.points = stroke.points;
    drawAnnotation(painter, QRectF(0, 0, 1, 1), pen, 1);
}

// The clip and the antialiasing stay set on the painter after the call, and what is painted next
// relies on them: paintSketch fills a plain rectangle, and only this clip rounds its corners.
void clipToSheet(QPainter &painter, const QSizeF &size)
{
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(QPointF(0, 0), size), kSheetRadius, kSheetRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(sheet);
}

} // namespace

// The button shows only an icon, so the tip also serves as its name for assistive technology.
QToolButton *sketchIconButton(IconKind icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(makeIcon(icon, Theme::text()));
    button->setIconSize({20, 20});
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(40, 40);
    return button;
}

// ---- board -------------------------------------------------------------

void SketchBoard::setInk(quint32 ink)
{
    _ink = ink;
    Q_EMIT changed();
}

void SketchBoard::setWidth(double width)
{
    _width = std::clamp(width, kMinSketchWidth, kMaxSketchWidth);
    Q_EMIT changed();
}

// The stroke copies ink and width now, so later changes leave it alone. With one point it does not
// count as drawn yet, hence no changed().
void SketchBoard::startStroke(const QPointF &point)
{
    _active = SketchStroke{_ink, _width, {point}};
    Q_EMIT repaintNeeded();
}

// A point without an active stroke is dropped. This happens when clear() runs in the middle of a
// drag: the canvas goes on sending points, and the rest of that drag draws nothing.
void SketchBoard::appendPoint(const QPointF &point)
{
    if (!_active)
        return;
    _active->points.append(point);
    Q_EMIT repaintNeeded();
}

void SketchBoard::finishStroke()
{
    // Decided before the stroke is moved out, since its points cannot be counted afterwards. The
    // signals follow once the list and the active stroke are both settled.
    const bool kept = _active && _active->points.size() >= 2;
    if (kept)
        _strokes.append(std::move(*_active));
    _active.reset();
    Q_EMIT repaintNeeded();
    if (kept)
        Q_EMIT changed();
}

void SketchBoard::undo()
{
    if (_strokes.isEmpty())
        return;
    _strokes.removeLast();
    // The canvas compares stroke counts to find new ones. An undo followed by a new stroke brings
    // the count back to where it was, so without this signal the removed stroke would stay in its
    // image and the new one would be missing.
    Q_EMIT strokesRemoved();
    Q_EMIT repaintNeeded();
    Q_EMIT changed();
}

void SketchBoard::clear()
{
    // Clearing an empty sheet leaves the canvas image valid, so only finished strokes that really
    // go are announced.
    if (!_strokes.isEmpty())
        Q_EMIT strokesRemoved();
    _strokes.clear();
    _active.reset();
    Q_EMIT repaintNeeded();
    Q_EMIT changed();
}

// ---- painting ----------------------------------------------------------

SketchGrid sketchGridFor(const QSizeF &size)
{
    // Both loops start one step in and stop before the far edge. A sheet of 100 x 72 gets vertical
    // lines at 24, 48, 72 and 96 but horizontal ones at 24 and 48 only, as 72 is the edge itself.
    SketchGrid grid;
    for (qreal x = kGridStep; x < size.width(); x += kGridStep)
        grid.xs.append(x);
    for (qreal y = kGridStep; y < size.height(); y += kGridStep)
        grid.ys.append(y);
    return grid;
}

// Finds how far the ink reaches right and down, half the pen's width included, and takes the
// smaller of the two ratios. With a 4 wide stroke through (598, 300) on a sheet of 300 x 225, the
// reach is 600 and 302, the ratios are 0.5 and about 0.75, and the scale is 0.5. No strokes give
// 1.
qreal sketchFitScale(const QList<SketchStroke> &strokes, const QSizeF &size)
{
    qreal right = 0;
    qreal bottom = 0;
    for (const SketchStroke &stroke : strokes) {
        const qreal reach = stroke.width / 2;
        for (const QPointF &point : stroke.points) {
            right = std::max(right, point.x() + reach);
            bottom = std::max(bottom, point.y() + reach);
        }
    }
    // Caps the reach at 600 x 450, so one point dragged far outside the sheet cannot shrink the
    // whole drawing.
    right = std::min<qreal>(right, kSketchSheetMaxWidth);
    bottom = std::min<qreal>(bottom, kSketchSheetMaxWidth * 3 / 4);
    qreal scale = 1;
    if (right > size.width())
        scale = std::min(scale, size.width() / right);
    if (bottom > size.height())
        scale = std::min(scale, size.height() / bottom);
    return scale;
}

void paintSketch(QPainter &painter, const QSizeF &size, const QList<SketchStroke> &strokes,
                 const std::optional<SketchStroke> &active, qreal scale)
{
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    // The grid is drawn without antialiasing to keep its lines crisp. Restoring the painter
    // afterwards gives the strokes their smooth edges back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kGridColor, 1));
    const SketchGrid grid = sketchGridFor(size);
    for (const qreal x : grid.xs)
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    for (const qreal y : grid.ys)
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    painter.restore();
    painter.save();
    // Scales the strokes, pen widths included, but not the grid, which keeps its 24 pixel step on
    // a sheet of any size.
    painter.scale(scale, scale);
    for (const SketchStroke &stroke : strokes)
        paintStroke(painter, stroke);
    if (active)
        paintStroke(painter, *active);
    painter.restore();
}

// ---- canvas ------------------------------------------------------------

SketchCanvas::SketchCanvas(SketchBoard &board, QWidget *parent) : QWidget(parent), _board(board)
{
    setObjectName(u"drawing-telephone-sketch-canvas"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMaximumWidth(kSketchSheetMaxWidth);
    setCursor(Qt::CrossCursor);
    // Points arrive many times a second: only the sheet repaints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With this canvas as receiver the connections end when it is destroyed, so a board that lives
    // on never calls into a dead widget.
    connect(&board, &SketchBoard::repaintNeeded, this, qOverload<>(&QWidget::update));
    connect(&board, &SketchBoard::changed, this, qOverload<>(&QWidget::update));
    connect(&board, &SketchBoard::strokesRemoved, this, [this] { _layerStale = true; });
}

// Works in layers: the finished strokes come from an image that is rebuilt, extended or reused,
// and the active stroke goes straight onto the widget.
void SketchCanvas::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels and then told the ratio, so painting on it still uses
    // widget coordinates. At a ratio of 1.5 a canvas of 600 x 450 gets an image of 900 x 675.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const QList<SketchStroke> &strokes = _board.strokes();
    if (_layerStale || _layer.size() != pixels) {
        _layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _layer.setDevicePixelRatio(ratio);
        // The canvas promises to paint all its pixels (WA_OpaquePaintEvent), so the corners
        // outside the rounded sheet need a colour too; they would otherwise show leftovers.
        _layer.fill(palette().window().color());
        QPainter layer(&_layer);
        clipToSheet(layer, size());
        paintSketch(layer, size(), strokes, std::nullopt);
        _layerStale = false;
        _layerStrokes = strokes.size();
    } else if (_layerStrokes < strokes.size()) {
        // Adds just the strokes finished since the last paint: with 3 in the image and 4 on the
        // board, only index 3 is painted.
        QPainter layer(&_layer);
        clipToSheet(layer, size());
        for (qsizetype i = _layerStrokes; i < strokes.size(); ++i)
            paintStroke(layer, strokes[i]);
        _layerStrokes = strokes.size();
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), _layer);
    // Kept off the image because it still grows and may be dropped. Once finished it joins the
    // image through the count check above.
    if (const auto &active = _board.activeStroke()) {
        clipToSheet(painter, size());
        paintStroke(painter, *active);
    }
}

void SketchCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only remembers the place. The board hears nothing until the pointer moves, so a plain click
    // leaves no stroke.
    _pressedAt = event->position();
    _dragging = false;
}

void SketchCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    if (!_dragging) {
        // The stroke starts where the pen went down, not where the move was
        // first noticed: nothing of its beginning is lost.
        _dragging = true;
        _board.startStroke(*_pressedAt);
    }
    // The first move thus gives the stroke two points, the press and this one, which is enough for
    // finishStroke to keep it.
    _board.appendPoint(event->position());
}

void SketchCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    if (!_dragging && _pressedAt && at != *_pressedAt) {
        // Released elsewhere with no move reported in between: still a line.
        _dragging = true;
        _board.startStroke(*_pressedAt);
    }
    if (_dragging) {
        const auto &active = _board.activeStroke();
        // Adds the release point unless the last move already reported it, which would double the
        // point. The active stroke can be gone here if the board was cleared during the drag.
        if (active && !active->points.isEmpty() && active->points.constLast() != at)
            _board.appendPoint(at);
        _board.finishStroke();
    }
    _pressedAt.reset();
    _dragging = false;
}

// ---- preview -----------------------------------------------------------

SketchPreview::SketchPreview(const QString &payload, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMaximumWidth(kSketchSheetMaxWidth);
    setPayload(payload);
}

void SketchPreview::setPayload(const QString &payload)
{
    _strokes = decodeDrawing(payload);
    // An empty image no longer matches the widget's size, which makes the next paint draw the new
    // strokes.
    _sheet = {};
    update();
}

void SketchPreview::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (_sheet.size() != pixels) {
        _sheet = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _sheet.setDevicePixelRatio(ratio);
        // Unlike the canvas, the preview does not claim to be opaque, so the corners can stay
        // clear and show what lies behind.
        _sheet.fill(Qt::transparent);
        QPainter sheet(&_sheet);
        clipToSheet(sheet, size());
        paintSketch(sheet, size(), _strokes, std::nullopt, sketchFitScale(_strokes, size()));
    }
    QPainter(this).drawImage(QPointF(0, 0), _sheet);
}

// ---- swatch ------------------------------------------------------------

InkSwatch::InkSwatch(quint32 ink, QWidget *parent) : QAbstractButton(parent), _ink(ink)
{
    setCheckable(true);
    setToolTip(u"Ink color"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void InkSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    constexpr qreal radius = 17;
    // A soft shadow below the circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawEllipse(centre + QPointF(0, 1.5), radius + 1, radius + 1);
    const bool selected = isChecked();
    const qreal ring = selected ? 3 : 2;
    painter.setBrush(QColor::fromRgba(_ink));
    painter.setPen(QPen(selected ? QColor::fromRgba(0xFF101010) : QColor(Qt::white), ring));
    // Half the ring lies outside the ellipse it is drawn on, so the radius shrinks by that half.
    // Selected gives 15.5 + 1.5 and unselected 16 + 1: the circle measures 17 either way and does
    // not grow when chosen.
    painter.drawEllipse(centre, radius - ring / 2, radius - ring / 2);
    if (showsFocusOutline(this)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::brand(), 1.5, Qt::DotLine));
        painter.drawEllipse(centre, radius + 3, radius + 3);
    }
}

// ---- pad ---------------------------------------------------------------

SketchPad::SketchPad(SketchBoard &board, QWidget *parent) : QWidget(parent), _board(board)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spaceM);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(u"Sketch Pad"_s, this);
    title->setFont(Theme::font(TextStyle::title, QFont::Bold));
    titleRow->addWidget(title, 1);
    _undo = sketchIconButton(IconKind::undo, u"Undo stroke"_s, this);
    _clear = sketchIconButton(IconKind::trash, u"Clear drawing"_s, this);
    _undo->setObjectName(u"drawing-telephone-undo-stroke"_s);
    _clear->setObjectName(u"drawing-telephone-clear-drawing"_s);
    titleRow->addWidget(_undo);
    titleRow->addWidget(_clear);
    layout->addLayout(titleRow);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(Theme::spaceXs);
    for (const quint32 ink : kSketchInks) {
        auto *swatch = new InkSwatch(ink, this);
        // A checkable button flips itself when clicked, so a click on the chosen swatch would
        // uncheck it. setInk emits changed() even for the same ink, and refresh() then sets the
        // checks from the board again.
        connect(swatch, &QAbstractButton::clicked, this, [this, ink] { _board.setInk(ink); });
        tools->addWidget(swatch);
        _swatches.append(swatch);
    }
    tools->addStretch(1);
    layout->addLayout(tools);
    // The width goes below the inks so that a phone-wide panel holds both.
    auto *widthRow = new QHBoxLayout;
    auto *widthLabel = new QLabel(u"Width"_s, this);
    widthLabel->setFont(Theme::font(TextStyle::small));
    widthRow->addWidget(widthLabel);
    _slider = new QSlider(Qt::Horizontal, this);
    // Runs from 20 to 120; a value of 35 means a width of 3.5.
    _slider->setRange(int(kMinSketchWidth * kSliderScale), int(kMaxSketchWidth * kSliderScale));
    _slider->setFixedWidth(160);
    _slider->setAccessibleName(u"Stroke width"_s);
    guardWheel(_slider);
    connect(_slider, &QSlider::valueChanged, this,
            [this](int value) { _board.setWidth(double(value) / kSliderScale); });
    widthRow->addWidget(_slider);
    widthRow->addStretch(1);
    layout->addLayout(widthRow);

    _canvas = new SketchCanvas(board, this);
    layout->addWidget(_canvas);

    connect(_undo, &QToolButton::clicked, &board, &SketchBoard::undo);
    connect(_clear, &QToolButton::clicked, &board, &SketchBoard::clear);
    connect(&board, &SketchBoard::changed, this, &SketchPad::refresh);
    // A pad can be built on a board that already holds a drawing, and the slider still stands at
    // its minimum. This first call takes over the board's state.
    refresh();
}

void SketchPad::refresh()
{
    const bool drawn = !_board.strokes().isEmpty();
    _undo->setEnabled(drawn);
    _clear->setEnabled(drawn);
    for (InkSwatch *swatch : std::as_const(_swatches))
        swatch->setChecked(swatch->ink() == _board.ink());
    // Rounded, not cut, because a width times ten may land just under the whole number.
    const int value = int(std::lround(_board.width() * kSliderScale));
    if (_slider->value() != value) {
        // Silences valueChanged, which would write the slider's rounded value back to the board
        // and run refresh() again from within itself.
        const QSignalBlocker quiet(_slider);
        _slider->setValue(value);
    }
}

} // namespace vantrel
