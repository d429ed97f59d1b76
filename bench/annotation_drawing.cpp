// Drawing on a 24-megapixel photo in the annotation editor: what one frame
// costs while a pen stroke grows (the new piece painted over the cached
// picture), what redrawing the cached layer costs (after a stroke ends or the
// zoom changes, with and without 200 finished strokes), and what exporting
// the annotated photo at its own size as PNG costs.
#include "presentation/widgets/annotation_canvas.h"
#include "presentation/widgets/image_annotation_editor.h"
#include "screen_benchmark_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

const QSize kPhoto(6000, 4000);
const QSize kCanvas(1280, 800);

// A photo-like picture: gradients and shapes, so that scaling and PNG
// encoding do real work.
QImage photo()
{
    QImage image(kPhoto, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, kPhoto.height());
    sky.setColorAt(0, QColor(0x5B, 0x8D, 0xEF));
    sky.setColorAt(1, QColor(0xF0, 0x8A, 0x5D));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 120, 90 + (i * 13) % 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF((i * 977) % kPhoto.width(), (i * 613) % kPhoto.height()),
                            40 + (i * 7) % 200, 30 + (i * 11) % 150);
    }
    return image;
}

const ZoomableImage &sharedPhoto()
{
    static const ZoomableImage image(photo());
    return image;
}

QList<AnnotationStroke> finishedStrokes(int count, int points)
{
    QList<AnnotationStroke> strokes;
    for (int s = 0; s < count; ++s) {
        AnnotationStroke stroke;
        stroke.id = u"s%1"_s.arg(s);
        stroke.color =
            QColor::fromRgb(kAnnotationColors[std::size_t(s) % kAnnotationColors.size()]);
        stroke.width = 3;
        for (int p = 0; p < points; ++p)
            stroke.points.append(
                {0.05 + 0.9 * p / points, 0.5 + 0.4 * std::sin(p / 20.0 + s) * (s % 7) / 7});
        strokes.append(stroke);
    }
    return strokes;
}

std::unique_ptr<AnnotationCanvas> shownCanvas(int finished)
{
    auto canvas = std::make_unique<AnnotationCanvas>();
    canvas->resize(kCanvas);
    canvas->setImage(sharedPhoto());
    const QList<AnnotationStroke> strokes = finishedStrokes(finished, 500);
    canvas->editStrokes([&strokes](QList<AnnotationStroke> &list) {
        list = strokes;
        return true;
    });
    canvas->show();
    return canvas;
}

QPointF at(const AnnotationCanvas &canvas, qreal x, qreal y)
{
    return projectPoint({x, y}, canvas.fittedImageRect());
}

// Paints the whole canvas as a frame would (a real frame repaints only the
// piece of line that changed, so this is the upper bound).
void paintFrame(AnnotationCanvas &canvas, QImage &frame)
{
    canvas.render(&frame);
}

// One pointer move of a growing pen stroke and the frame it causes.
void BM_PenFrame(benchmark::State &state)
{
    auto canvas = shownCanvas(int(state.range(0)));
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    paintFrame(*canvas, frame);
    canvas->pointerDown(1, at(*canvas, 0.1, 0.5));
    paintFrame(*canvas, frame);
    qint64 worst = 0;
    int step = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        const qreal t = (step++ % 4000) / 4000.0;
        canvas->pointerMove(1, at(*canvas, 0.1 + 0.8 * t, 0.5 + 0.3 * std::sin(t * 40)));
        paintFrame(*canvas, frame);
        worst = std::max(worst, clock.nsecsElapsed());
    }
    canvas->pointerUp(1, at(*canvas, 0.9, 0.5));
    state.counters["finished_strokes"] = double(state.range(0));
    state.counters["worst_frame_ms"] = double(worst) / 1e6;
}
BENCHMARK(BM_PenFrame)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

// Redrawing the cached picture and all finished strokes (strokes changed from
// outside, or a zoom came to rest).
void BM_LayerRedraw(benchmark::State &state)
{
    auto canvas = shownCanvas(int(state.range(0)));
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas->editStrokes([](QList<AnnotationStroke> &) { return true; });
        paintFrame(*canvas, frame);
    }
    state.counters["finished_strokes"] = double(state.range(0));
}
BENCHMARK(BM_LayerRedraw)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

// One step of a zoom gesture: with many strokes the cached layer is shown
// scaled until the gesture rests.
void BM_ZoomFrame(benchmark::State &state)
{
    auto canvas = shownCanvas(int(state.range(0)));
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    paintFrame(*canvas, frame);
    int step = 0;
    for (auto _ : state) {
        const qreal zoom = 1 + (step++ % 100) / 50.0;
        canvas->setTransform(ZoomPanTransform::centred(zoom, QSizeF(kCanvas)));
        paintFrame(*canvas, frame);
    }
    state.counters["finished_strokes"] = double(state.range(0));
}
BENCHMARK(BM_ZoomFrame)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

// Ending a pen stroke of 60 points among 200 finished ones, and its frame.
void BM_StrokeEnd(benchmark::State &state)
{
    auto canvas = shownCanvas(200);
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    paintFrame(*canvas, frame);
    for (auto _ : state) {
        state.PauseTiming();
        canvas->pointerDown(1, at(*canvas, 0.2, 0.2));
        for (int i = 1; i <= 60; ++i)
            canvas->pointerMove(1, at(*canvas, 0.2 + i * 0.01, 0.2 + i * 0.005));
        paintFrame(*canvas, frame);
        state.ResumeTiming();
        canvas->pointerUp(1, at(*canvas, 0.8, 0.5));
        paintFrame(*canvas, frame);
    }
}
BENCHMARK(BM_StrokeEnd)->Unit(benchmark::kMillisecond)->Iterations(50);

// Building the screen-sized copies of a decoded 24-megapixel photo (on a worker).
void BM_PrepareZoomablePhoto(benchmark::State &state)
{
    const QImage image = photo();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZoomableImage(image));
}
BENCHMARK(BM_PrepareZoomablePhoto)->Unit(benchmark::kMillisecond)->Iterations(3);

// Exporting the annotated photo at its own size as PNG (on a worker).
void BM_Export(benchmark::State &state)
{
    const QImage image = sharedPhoto().original();
    const QList<AnnotationStroke> strokes = finishedStrokes(20, 200);
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = renderAnnotatedImage(image, strokes, 5).size();
    state.counters["png_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
