/*
 * Runs the annotation dialog from opening a picture to handing back the file to send. The dialog
 * holds the pen, the mode and the export flag, pushes them to the canvas and the bottom bar, and
 * keeps the strokes in the canvas alone. Local edits are signalled by the canvas and passed on to
 * the shared session, while received events are merged into the same stroke list. Export paints
 * the visible strokes over the original picture on a background thread, and the result is set just
 * before the dialog accepts. Each coroutine here that awaits checks that the dialog still exists
 * before touching it again.
 */
#include "presentation/widgets/image_annotation_editor.h"

#include "infrastructure/capture/capture_files.h"
#include "platform/async.h"
#include "platform/background.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/annotation_bottom_bar.h"
#include "presentation/widgets/annotation_canvas.h"
#include "presentation/widgets/annotation_painter.h"
#include "presentation/widgets/annotation_text_dialog.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

ImageAnnotationDialog::ImageAnnotationDialog(QString imageFile, QString initialNote,
                                             TransferStrings strings,
                                             SharedAnnotationSession session, QWidget *parent)
    : QDialog(parent), _imageFile(std::move(imageFile)), _note(std::move(initialNote)),
      _strings(strings), _sync(std::move(session)), _canvas(new AnnotationCanvas(this)),
      _bar(new AnnotationBottomBar(this)), _color(QColor::fromRgb(kAnnotationColors[0]))
{
    setObjectName(u"imageAnnotationDialog"_s);
    setWindowTitle(strings.annotateImage());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::surface());
    setPalette(palette);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(Theme::spaceL, Theme::spaceM, Theme::spaceL, Theme::spaceS);
    header->setSpacing(Theme::spaceS);
    auto *icon = new QLabel(this);
    icon->setPixmap(makeIcon(IconKind::draw, Theme::brand(), 22).pixmap(22, 22));
    auto *title = new ElidedLabel(this);
    title->setObjectName(u"title"_s);
    title->setFont(Theme::font(TextStyle::title));
    title->setFullText(strings.annotateImage());
    header->addWidget(icon);
    header->addWidget(title, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    auto *area = new QHBoxLayout;
    area->setContentsMargins(Theme::spaceS, 0, Theme::spaceS, 0);
    area->addWidget(_canvas);
    layout->addLayout(area, 1);
    layout->addWidget(_bar);

    // The canvas has to be given the pen explicitly; the setters below repeat this call after each
    // change so that the canvas and the dialog agree.
    _canvas->setPen(_tool, _color, _width);
    connect(_canvas, &AnnotationCanvas::strokesChanged, this, &ImageAnnotationDialog::refresh);
    connect(_canvas, &AnnotationCanvas::strokeStarted, this, [this](const AnnotationStroke &s) {
        _sync.sendStroke(AnnotationEventKind::strokeStarted, s);
    });
    connect(_canvas, &AnnotationCanvas::strokeUpdated, this, [this](const AnnotationStroke &s) {
        _sync.sendStroke(AnnotationEventKind::strokeUpdated, s);
    });
    connect(_canvas, &AnnotationCanvas::strokeCommitted, this, [this](const AnnotationStroke &s) {
        _sync.sendStroke(AnnotationEventKind::strokeCommitted, s);
    });
    connect(_canvas, &AnnotationCanvas::textAdded, this, [this](const AnnotationStroke &s) {
        _sync.sendStroke(AnnotationEventKind::textAdded, s);
    });
    // An erased stroke is announced by its id alone, unlike the signals above, which send the
    // whole stroke.
    connect(_canvas, &AnnotationCanvas::strokeErased, this, [this](const AnnotationStroke &s) {
        _sync.sendStrokeRemoval(AnnotationEventKind::erase, s.id);
    });
    connect(_canvas, &AnnotationCanvas::textRequested, this,
            [this](const QPointF &point) { spawn(askForText(point), u"annotation text"_s); });

    AnnotationBottomBar::Callbacks callbacks;
    callbacks.onToggleMode = [this] { setDrawingMode(!_drawingMode); };
    // The two zoom factors are reciprocals (0.8 × 1.25 = 1), so one step in and one step out
    // return to the same scale unless a limit cut one of them short.
    callbacks.onZoomOut = [this] { zoomBy(0.8); };
    callbacks.onZoomIn = [this] { zoomBy(1.25); };
    callbacks.onResetZoom = [this] { resetZoom(); };
    callbacks.onUndo = [this] { undoLastAnnotation(); };
    callbacks.onClear = [this] { clearAnnotations(); };
    callbacks.onColor = [this](const QColor &color) { setColor(color); };
    callbacks.onTool = [this](AnnotationTool tool) { setTool(tool); };
    callbacks.onWidth = [this](qreal width) { setStrokeWidth(width); };
    callbacks.onWidthTyped = [this] { applyTypedStrokeWidth(); };
    callbacks.onClose = [this] { reject(); };
    callbacks.onSend = [this] { spawn(exportImage(), u"export annotated image"_s); };
    _bar->setCallbacks(std::move(callbacks));
    _bar->widthField()->setText(formatStrokeWidth(_width));
    refresh();

    // A session without a listen function, such as the default one, leaves the dialog working on
    // its own with an empty subscription.
    if (_sync.session().listen)
        _subscription = _sync.session().listen(this, [this] { applyReceivedEvents(); });
    spawn(loadImage(), u"decode annotated image"_s);
    // A first pass straight after subscribing, so that events received earlier need not wait for
    // the next notification.
    applyReceivedEvents();
}

ImageAnnotationDialog::~ImageAnnotationDialog()
{
    // Cut here, while the members still exist: the listener uses the canvas and the sync object,
    // and the automatic disconnect in the QObject base would come only after the members were
    // destroyed. Disconnecting an empty connection does nothing.
    QObject::disconnect(_subscription);
}

const QList<AnnotationStroke> &ImageAnnotationDialog::strokes() const
{
    return _canvas->strokes();
}

void ImageAnnotationDialog::refresh()
{
    // The bar gets a complete snapshot each time instead of single changes, so any method that
    // alters one of these values must end in a refresh.
    AnnotationBottomBar::Model model;
    model.language = _strings.language();
    model.tool = _tool;
    model.color = _color;
    model.width = _width;
    model.drawingMode = _drawingMode;
    model.hasStrokes = !_canvas->strokes().isEmpty();
    model.exporting = _exporting;
    _bar->apply(model);
}

QCoro::Task<void> ImageAnnotationDialog::loadImage()
{
    // The dialog may be deleted while the picture is decoding, so the coroutine keeps a guarded
    // pointer and tests it before using any member.
    QPointer<ImageAnnotationDialog> self(this);
    auto loading = ZoomableImage::loadInBackground(_imageFile);
    ZoomableImage image = co_await loading;
    // Gone by now: the decoded picture goes with this frame.
    if (!self)
        co_return;
    if (image.isNull())
        _canvas->setImageFailed(_strings.imageUnavailable());
    else
        _canvas->setImage(std::move(image));
}

void ImageAnnotationDialog::applyReceivedEvents()
{
    // The callback returns whether the list changed, as the undo and clear callbacks do. The
    // current colour and width go along with the strokes.
    _canvas->editStrokes([this](QList<AnnotationStroke> &strokes) {
        return _sync.applyReceived(strokes, _color, _width);
    });
}

QCoro::Task<void> ImageAnnotationDialog::askForText(QPointF point)
{
    QPointer<ImageAnnotationDialog> self(this);
    const std::optional<QString> text = co_await AnnotationTextDialog::ask(this, _strings);
    // The dialog may have been deleted or closed while the question was open, and a cancelled
    // question gives no text; in each case no label is added.
    if (!self || !isVisible() || !text)
        co_return;
    _canvas->addTextStroke(point, *text);
}

void ImageAnnotationDialog::setStrokeWidth(qreal width)
{
    _width = std::clamp(width, kMinAnnotationWidth, kMaxAnnotationWidth);
    // The field is rewritten with the clamped value, so a typed number outside the range is
    // replaced by the limit actually used.
    _bar->widthField()->setText(formatStrokeWidth(_width));
    _canvas->setPen(_tool, _color, _width);
    refresh();
}

void ImageAnnotationDialog::applyTypedStrokeWidth()
{
    bool ok = false;
    const double typed = _bar->widthField()->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(typed)) {
        _bar->widthField()->setText(formatStrokeWidth(_width));
        return;
    }
    setStrokeWidth(typed);
}

void ImageAnnotationDialog::setTool(AnnotationTool tool)
{
    _tool = tool;
    _canvas->setPen(_tool, _color, _width);
    // Choosing a tool also switches drawing on, so the user need not leave the other mode first.
    setDrawingMode(true);
    refresh();
}

void ImageAnnotationDialog::setColor(const QColor &color)
{
    _color = color;
    _canvas->setPen(_tool, _color, _width);
    refresh();
}

void ImageAnnotationDialog::setDrawingMode(bool drawing)
{
    _drawingMode = drawing;
    _canvas->setDrawingMode(drawing);
    refresh();
}

std::optional<QSizeF> ImageAnnotationDialog::canvasArea() const
{
    // Before the first layout the canvas can have no area; callers then get nothing instead of a
    // zero size to compute with.
    if (_canvas->size().isEmpty())
        return std::nullopt;
    return QSizeF(_canvas->size());
}

void ImageAnnotationDialog::setZoom(qreal scale)
{
    const qreal clamped =
        std::clamp(scale, AnnotationCanvas::kLimits.minScale, AnnotationCanvas::kLimits.maxScale);
    // The transform is built anew from the scale and the canvas area; the present offset is not
    // passed on, so zooming recentres the picture.
    _canvas->setTransform(ZoomPanTransform::centred(clamped, canvasArea()));
}

void ImageAnnotationDialog::zoomBy(qreal factor)
{
    setZoom(_canvas->transform().scale() * factor);
}

void ImageAnnotationDialog::resetZoom()
{
    _canvas->setTransform(ZoomPanTransform());
}

void ImageAnnotationDialog::undoLastAnnotation()
{
    // The id is carried out of the edit so that the peer is told only after the local list has
    // changed, and not at all when there was nothing to undo.
    std::optional<QString> removed;
    _canvas->editStrokes([&removed](QList<AnnotationStroke> &strokes) {
        if (strokes.isEmpty())
            return false;
        removed = strokes.takeLast().id;
        return true;
    });
    if (removed)
        _sync.sendStrokeRemoval(AnnotationEventKind::undo, *removed);
}

void ImageAnnotationDialog::clearAnnotations()
{
    // Clearing an empty canvas reports no change and sends nothing, in the same way as undo.
    bool cleared = false;
    _canvas->editStrokes([&cleared](QList<AnnotationStroke> &strokes) {
        if (strokes.isEmpty())
            return false;
        strokes.clear();
        cleared = true;
        return true;
    });
    if (cleared)
        _sync.sendClear();
}

void ImageAnnotationDialog::reject()
{
    // Escape and the window's close button also arrive here through QDialog, so none of them can
    // close the dialog during an export. A finished export closes through accept(), which this
    // does not block.
    if (_exporting)
        return;
    QDialog::reject();
}

QCoro::Task<void> ImageAnnotationDialog::exportImage()
{
    // A second press of the send button during an export is ignored, so two exports never run at
    // once for one dialog.
    if (_exporting)
        co_return;
    const QString note = _note.trimmed();
    QList<AnnotationStroke> visible;
    for (const AnnotationStroke &stroke : _canvas->strokes()) {
        if (stroke.isVisible())
            visible.append(stroke);
    }
    // With nothing visible to paint, the given file is sent as it is. This comes before the
    // picture check, so it works even when the picture has not been decoded.
    if (visible.isEmpty()) {
        _result = AnnotatedImageResult{_imageFile, note, false};
        accept();
        co_return;
    }
    const QImage image = _canvas->image().original();
    // The picture is still loading or failed to decode; the dialog stays open and sets no result.
    if (image.isNull())
        co_return;
    QPointer<ImageAnnotationDialog> self(this);
    // Set before the first suspension, since from there on the user can press buttons again. It
    // blocks both a second export and reject().
    _exporting = true;
    refresh();
    const qreal scale = strokeScaleForSource(image.size(), canvasArea());
    std::optional<QString> written;
    try {
        // Everything is captured by value: the worker must not touch the dialog, which may change
        // its strokes or be deleted meanwhile.
        auto writing = runInBackground([image, visible, scale] {
            return writeAnnotatedExport(renderAnnotatedImage(image, visible, scale));
        });
        written = co_await writing;
    } catch (const std::exception &error) {
        // A failed export leaves the written path empty, so the code below unlocks the dialog and
        // keeps it open for another try.
        qCWarning(lcVantrel).noquote() << "annotated image export failed:" << errorText(error);
    }
    if (!self) {
        // Nobody will send it any more.
        if (written)
            removeAnnotatedExport({*written, note, true});
        co_return;
    }
    // Members may be used again only after the check above. The lock is lifted on success and
    // failure alike.
    _exporting = false;
    refresh();
    // If the dialog was hidden meanwhile, nobody takes the result, so a file already written is
    // removed.
    if (!written || !isVisible()) {
        if (written)
            removeAnnotatedExport({*written, note, true});
        co_return;
    }
    // The result must be in place before accept(), because it is read once the dialog has closed.
    // A rejected dialog leaves it empty.
    _result = AnnotatedImageResult{*written, note, true};
    accept();
}

QCoro::Task<std::optional<AnnotatedImageResult>>
showImageAnnotationEditor(QWidget *context, QString imageFile, QString initialNote,
                          TransferStrings strings, SharedAnnotationSession session)
{
    auto *dialog = new ImageAnnotationDialog(std::move(imageFile), std::move(initialNote), strings,
                                             std::move(session), context);
    coverParentWindow(dialog);
    auto reading = runDialogAndRead(
        dialog, [](ImageAnnotationDialog &closed) { return closed.annotatedResult(); });
    co_return co_await reading;
}

QByteArray renderAnnotatedImage(const QImage &image, const QList<AnnotationStroke> &strokes,
                                qreal strokeScale)
{
    // An empty array stands for failure here and for an image that cannot be encoded;
    // writeAnnotatedExport turns it into an exception.
    if (image.isNull())
        return {};
    QByteArray png;
    {
        // A picture with transparency keeps its alpha channel; others use the opaque format.
        QImage canvas(image.size(), image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
        // A new QImage has uninitialised memory, and a translucent picture drawn over it would
        // blend with whatever was there.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.drawImage(QPointF(0, 0), image);
        const QRectF area(QPointF(0, 0), QSizeF(image.size()));
        for (const AnnotationStroke &stroke : strokes)
            drawAnnotation(painter, area, stroke, strokeScale);
        // Painting has to be finished before the canvas is encoded.
        painter.end();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!canvas.save(&buffer, "PNG"))
            return {};
    }
    return png;
}

QString writeAnnotatedExport(const QByteArray &png)
{
    if (png.isEmpty())
        throw VantrelError(u"The annotated image could not be rendered."_s);
    return writeCaptureFile(CaptureKind::annotated, png);
}

void removeAnnotatedExport(const AnnotatedImageResult &result)
{
    // The result may name the user's own picture, and this flag is what keeps that file from being
    // deleted.
    if (result.exported)
        removeCaptureFile(result.file);
}

} // namespace vantrel
