// The Drawing Telephone sketch pad: pen latency (one pointer move delivered
// to the canvas until its frame is painted, on an empty sheet and over a full
// drawing), and the payload of a full drawing: its size, its encode and
// decode time.
#include "presentation/games/drawingtelephone/sketch_pad.h"
#include "screen_benchmark_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace vantrel;

namespace {

const QSize kCanvas(640, 480);

// A busy drawing: `strokes` strokes of `points` points each, across the sheet.
QList<SketchStroke> fullDrawing(int strokes, int points)
{
    QList<SketchStroke> drawing;
    for (int s = 0; s < strokes; ++s) {
        SketchStroke stroke;
        stroke.color = kSketchInks[std::size_t(s) % kSketchInks.size()];
        stroke.width = 2 + (s % 11);
        for (int p = 0; p < points; ++p) {
            const double t = double(p) / points;
            stroke.points.append({20 + 600 * t + 0.123 * s,
                                  240 + 200 * std::sin(t * 12 + s) * ((s % 9) / 9.0) + 0.457});
        }
        drawing.append(stroke);
    }
    return drawing;
}

void send(QWidget &target, QEvent::Type type, const QPointF &at)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, target.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// `strokes` finished strokes of the full drawing on the board.
void drawOn(SketchBoard &board, int strokes)
{
    for (const SketchStroke &stroke : fullDrawing(strokes, 200)) {
        board.startStroke(stroke.points.first());
        for (const QPointF &point : stroke.points.mid(1))
            board.appendPoint(point);
        board.finishStroke();
    }
}

// A shown canvas over a board of `strokes` finished strokes, and its frame.
struct Pad
{
    explicit Pad(int strokes)
    {
        drawOn(board, strokes);
        canvas.resize(kCanvas);
        canvas.show();
    }

    SketchBoard board;
    SketchCanvas canvas{board};
    QImage frame{kCanvas, QImage::Format_ARGB32_Premultiplied};
};

// Input to painted frame: a mouse move handed to the canvas, then the frame.
void BM_PenLatency(benchmark::State &state)
{
    Pad pad(int(state.range(0)));
    SketchCanvas &canvas = pad.canvas;
    QImage &frame = pad.frame;
    send(canvas, QEvent::MouseButtonPress, {10, 10});
    send(canvas, QEvent::MouseMove, {60, 60});
    qint64 worst = 0;
    int step = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        const double t = (step++ % 2000) / 2000.0;
        send(canvas, QEvent::MouseMove, {20 + 600 * t, 240 + 150 * std::sin(t * 30)});
        canvas.render(&frame);
        worst = std::max(worst, clock.nsecsElapsed());
    }
    send(canvas, QEvent::MouseButtonRelease, {600, 240});
    state.counters["finished_strokes"] = double(state.range(0));
    state.counters["worst_frame_ms"] = double(worst) / 1e6;
}
BENCHMARK(BM_PenLatency)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);

// Pen up over a drawing of `range(0)` strokes: the release until its frame is
// painted, when the finished stroke joins the sheet.
void BM_FrameAfterPenUp(benchmark::State &state)
{
    Pad pad(int(state.range(0)));
    SketchBoard &board = pad.board;
    SketchCanvas &canvas = pad.canvas;
    QImage &frame = pad.frame;
    canvas.render(&frame);
    qint64 worst = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        send(canvas, QEvent::MouseButtonPress, {100, 100});
        for (int i = 1; i <= 40; ++i)
            send(canvas, QEvent::MouseMove, {100.0 + 10 * i, 100.0 + 5 * i});
        canvas.render(&frame);
        clock.start();
        send(canvas, QEvent::MouseButtonRelease, {500, 300});
        canvas.render(&frame);
        const qint64 elapsed = clock.nsecsElapsed();
        state.SetIterationTime(double(elapsed) / 1e9);
        worst = std::max(worst, elapsed);
        // Back to the same drawing for the next pen up, outside the timing.
        board.undo();
        canvas.render(&frame);
    }
    state.counters["finished_strokes"] = double(state.range(0));
    state.counters["worst_frame_ms"] = double(worst) / 1e6;
}
BENCHMARK(BM_FrameAfterPenUp)->Arg(60)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A submitted drawing of 60 strokes painted again, as when the reveal scrolls
// past it (the first paint is left out).
void BM_PreviewRepaint(benchmark::State &state)
{
    SketchPreview preview(encodeDrawing(fullDrawing(60, 200)));
    preview.resize(kCanvas);
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    preview.render(&frame);
    for (auto _ : state)
        preview.render(&frame);
}
BENCHMARK(BM_PreviewRepaint)->Unit(benchmark::kMicrosecond);

// Encoding a full drawing (60 strokes of 200 points) as its payload.
void BM_EncodeFullDrawing(benchmark::State &state)
{
    const QList<SketchStroke> drawing = fullDrawing(60, 200);
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = encodeDrawing(drawing).toUtf8().size();
    state.counters["payload_kB"] = double(bytes) / 1e3;
    state.counters["points"] = 60 * 200;
}
BENCHMARK(BM_EncodeFullDrawing)->Unit(benchmark::kMillisecond);

// Reading it back, as every preview does when it is built.
void BM_DecodeFullDrawing(benchmark::State &state)
{
    const QString payload = encodeDrawing(fullDrawing(60, 200));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeDrawing(payload));
}
BENCHMARK(BM_DecodeFullDrawing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
