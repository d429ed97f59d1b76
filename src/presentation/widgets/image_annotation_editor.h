// The image annotation editor: a full-window dialog in which the user draws
// pen lines, arrows, rectangles, ovals and text labels over a picture, zooms
// and moves it, and sends the result: a PNG at the picture's own pixel size
// with the annotations painted in, or the picture itself when nothing visible
// was drawn. Opened with a shared session during a call, it also sends every
// stroke to the peer and shows the peer's strokes as they arrive.
#pragma once

#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/annotation_stroke.h"
#include "presentation/widgets/shared_annotation.h"
#include "presentation/widgets/zoom_pan_transform.h"

#include <QDialog>
#include <QMetaObject>
#include <optional>
#include <qcoro/qcorotask.h>

class QImage;

namespace vantrel {

class AnnotationBottomBar;
class AnnotationCanvas;

struct AnnotatedImageResult
{
    // The picture to send: the exported PNG, or the given file unchanged.
    QString file;
    // The initial note, trimmed.
    QString note;
    // The file is an export in its own temporary folder, to be removed with
    // removeAnnotatedExport once nothing sent refers to it.
    bool exported = false;

    bool operator==(const AnnotatedImageResult &) const = default;
};

class ImageAnnotationDialog : public QDialog
{
    Q_OBJECT

public:
    ImageAnnotationDialog(QString imageFile, QString initialNote, TransferStrings strings,
                          SharedAnnotationSession session = {}, QWidget *parent = nullptr);
    ~ImageAnnotationDialog() override;

    AnnotationCanvas *canvas() const { return _canvas; }
    AnnotationBottomBar *bottomBar() const { return _bar; }
    const QList<AnnotationStroke> &strokes() const;
    AnnotationTool tool() const { return _tool; }
    QColor color() const { return _color; }
    qreal strokeWidth() const { return _width; }
    bool drawingMode() const { return _drawingMode; }
    bool isExporting() const { return _exporting; }
    const SharedAnnotationSync &sync() const { return _sync; }
    // What to send once the dialog closed through Send image.
    const std::optional<AnnotatedImageResult> &annotatedResult() const { return _result; }

    void setStrokeWidth(qreal width);
    // Reads the width field; a text that is no number puts the current width back.
    void applyTypedStrokeWidth();
    void setTool(AnnotationTool tool);
    void setColor(const QColor &color);
    void setDrawingMode(bool drawing);
    // Clamped to 0.75..8, around the centre of the canvas.
    void setZoom(qreal scale);
    void zoomBy(qreal factor);
    void resetZoom();
    void undoLastAnnotation();
    void clearAnnotations();
    // The send button: closes with the result once the export is written.
    QCoro::Task<void> exportImage();

    void reject() override;

private:
    void refresh();
    void applyReceivedEvents();
    QCoro::Task<void> loadImage();
    QCoro::Task<void> askForText(QPointF point);
    std::optional<QSizeF> canvasArea() const;

    QString _imageFile;
    QString _note;
    TransferStrings _strings;
    SharedAnnotationSync _sync;
    QMetaObject::Connection _subscription;
    AnnotationCanvas *_canvas;
    AnnotationBottomBar *_bar;
    AnnotationTool _tool = AnnotationTool::pen;
    QColor _color;
    qreal _width = 2;
    bool _drawingMode = true;
    bool _exporting = false;
    std::optional<AnnotatedImageResult> _result;
};

// Shows the editor over the window of `context` and gives what to send, or
// nothing when it was closed.
QCoro::Task<std::optional<AnnotatedImageResult>>
showImageAnnotationEditor(QWidget *context, QString imageFile, QString initialNote,
                          TransferStrings strings, SharedAnnotationSession session = {});

// The picture at its own pixel size with every visible stroke painted over it
// at `strokeScale`, encoded as PNG. Runs on any thread.
QByteArray renderAnnotatedImage(const QImage &image, const QList<AnnotationStroke> &strokes,
                                qreal strokeScale);
// Writes the PNG as "annotated-<ms>.png" into a new folder of the temporary
// folder whose name starts "vantrel_annotated_"; throws when it cannot, and
// then leaves no folder behind.
QString writeAnnotatedExport(const QByteArray &png);
// Removes an exported file with its folder; the given picture itself is never touched.
void removeAnnotatedExport(const AnnotatedImageResult &result);

} // namespace vantrel
