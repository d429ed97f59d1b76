// The Drawing Telephone sketch pad: the drawing in progress (finished strokes,
// the stroke under the pointer, ink and width), the sheet painter with its
// light grid, the drawing surface that turns drags into strokes, the
// read-only preview of a submitted drawing, the ink swatches, and the panel
// that puts them together with undo and clear. Strokes are painted with the
// annotation editor's pen at their stored coordinates; a preview scales a
// drawing down when it reaches past its sheet, so a narrow sheet shows a
// drawing made on a wide one whole.
#pragma once

#include "domain/drawingtelephone/sketch_stroke.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <array>
#include <optional>

class QPainter;
class QSlider;
class QToolButton;

namespace vantrel {

// The ink palette, the first being the default ink.
inline constexpr std::array<quint32, 6> kSketchInks{0xFF171717, 0xFFE34D3D, 0xFF148F83,
                                                    0xFF2D64C8, 0xFFF5B82E, 0xFF7B4CC2};
// The widest sheet: a drawing made on it shows at its own size on a sheet as
// wide; at 600 x 450 the sheet, its tools and the turn fit a window 860 high.
inline constexpr int kSketchSheetMaxWidth = 600;
inline constexpr double kMinSketchWidth = 2;
inline constexpr double kMaxSketchWidth = 12;

enum class IconKind;

// A 40-pixel icon button with its tooltip, as the screen's bars use them.
QToolButton *sketchIconButton(IconKind icon, const QString &tip, QWidget *parent);

// The drawing of the turn in progress.
class SketchBoard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const QList<SketchStroke> &strokes() const { return _strokes; }
    const std::optional<SketchStroke> &activeStroke() const { return _active; }
    quint32 ink() const { return _ink; }
    double width() const { return _width; }

    void setInk(quint32 ink);
    void setWidth(double width);
    // A new active stroke from the drag's start, replacing any there was.
    void startStroke(const QPointF &point);
    void appendPoint(const QPointF &point);
    // The active stroke joins the drawing when it has two points or more.
    void finishStroke();
    void undo();
    // Empties the drawing and drops the active stroke; ink and width stay.
    void clear();

Q_SIGNALS:
    // Only the sheet needs painting again (a point was added).
    void repaintNeeded();
    // The finished strokes, the ink or the width changed.
    void changed();
    // Finished strokes went (undo, clear): what was painted of them is stale.
    void strokesRemoved();

private:
    QList<SketchStroke> _strokes;
    std::optional<SketchStroke> _active;
    quint32 _ink = kSketchInks[0];
    double _width = SketchStroke::defaultWidth;
};

// Where the grid lines of a sheet of this size go: every 24 pixels, none at 0
// or on the far edges.
struct SketchGrid
{
    QList<qreal> xs;
    QList<qreal> ys;
};
SketchGrid sketchGridFor(const QSizeF &size);

// White sheet, grid, the strokes in order and the active one on top, the
// strokes at `scale` times their size.
void paintSketch(QPainter &painter, const QSizeF &size, const QList<SketchStroke> &strokes,
                 const std::optional<SketchStroke> &active, qreal scale = 1);
// The scale that shows the whole drawing on a sheet of `size`: 1 for one
// that fits, less for one that reaches past the sheet's right or bottom
// edge. What lies beyond the widest sheet was never seen and does not count.
qreal sketchFitScale(const QList<SketchStroke> &strokes, const QSizeF &size);

// The drawing surface, at most kSketchSheetMaxWidth wide: paints the board
// and reports drags to it. A stroke starts where the press was; a press that
// never moves draws nothing.
class SketchCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit SketchCanvas(SketchBoard &board, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return std::min(width, kSketchSheetMaxWidth) * 3 / 4;
    }
    QSize sizeHint() const override { return {480, 360}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    SketchBoard &_board;
    std::optional<QPointF> _pressedAt;
    bool _dragging = false;
    // The sheet with its finished strokes, so a pointer move costs the active
    // stroke alone. A finished stroke is painted onto it; only a removal or a
    // new size paints it all again, which costs every stroke of the drawing.
    QImage _layer;
    bool _layerStale = true;
    qsizetype _layerStrokes = 0;
};

// A submitted drawing, read-only, at aspect ratio 4:3 and at most as wide as
// the sketch sheet, scaled down to fit when it was drawn on a wider one.
class SketchPreview : public QWidget
{
    Q_OBJECT

public:
    explicit SketchPreview(const QString &payload = {}, QWidget *parent = nullptr);
    void setPayload(const QString &payload);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return std::min(width, kSketchSheetMaxWidth) * 3 / 4;
    }
    QSize sizeHint() const override { return {320, 240}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<SketchStroke> _strokes;
    // The painted sheet, kept for its size: a scroll past the reveal repaints
    // previews often, and a drawing costs every one of its strokes.
    QImage _sheet;
};

// One ink choice: a 34-pixel circle, ringed dark when selected.
class InkSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    InkSwatch(quint32 ink, QWidget *parent = nullptr);
    quint32 ink() const { return _ink; }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 _ink;
};

// The panel of a drawing turn: title with undo and clear, swatches and width,
// and the canvas.
class SketchPad : public QWidget
{
    Q_OBJECT

public:
    explicit SketchPad(SketchBoard &board, QWidget *parent = nullptr);

    SketchCanvas *canvas() const { return _canvas; }
    QToolButton *undoButton() const { return _undo; }
    QToolButton *clearButton() const { return _clear; }
    QSlider *widthSlider() const { return _slider; }
    const QList<InkSwatch *> &swatches() const { return _swatches; }

private:
    void refresh();

    SketchBoard &_board;
    SketchCanvas *_canvas;
    QToolButton *_undo;
    QToolButton *_clear;
    QSlider *_slider;
    QList<InkSwatch *> _swatches;
};

} // namespace vantrel
