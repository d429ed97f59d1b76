// What drawing one video frame costs the call windows: the stage's main
// window (cover), the full-screen window (contain) and the mirrored
// thumbnail, for 960 x 540 (what a call sends), 1280 x 720 and 1920 x 1080
// frames. At 30 frames a second each frame has 33 ms; the aim is under 5 ms.
#include "infrastructure/media/lan_call_media_session.h"
#include "presentation/dashboard/calls/call_video_window.h"
#include "screen_benchmark_main.h"

#include <QPainter>
#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

QImage frame(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x5B, 0x8D, 0xEF));
    sky.setColorAt(1, QColor(0xF0, 0x8A, 0x5D));
    painter.fillRect(image.rect(), sky);
    return image;
}

void paintFrames(benchmark::State &state, QSize window, CallVideoFit fit, bool local)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QImage picture = frame(size);
    LanCallVideoRenderer renderer;
    renderer.setHasSource(true);
    CallVideoWindowView view;
    view.resize(window);
    CallVideoWindowView::Model model;
    model.window = local ? CallVideoWindow::local : CallVideoWindow::remote;
    (local ? model.localRenderer : model.remoteRenderer) = &renderer;
    model.mirrorLocal = true;
    model.fit = fit;
    model.framed = local;
    view.apply(model);
    QImage target(window, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        renderer.showFrame(picture);
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void StageMainWindowCover(benchmark::State &state)
{
    paintFrames(state, {688, 387}, CallVideoFit::cover, false);
}

void FullscreenWindowContain(benchmark::State &state)
{
    paintFrames(state, {1280, 800}, CallVideoFit::contain, false);
}

void MirroredThumbnail(benchmark::State &state)
{
    paintFrames(state, {128, 78}, CallVideoFit::cover, true);
}

void frameSizes(benchmark::internal::Benchmark *b)
{
    b->Args({960, 540})->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

BENCHMARK(StageMainWindowCover)->Apply(frameSizes);
BENCHMARK(FullscreenWindowContain)->Apply(frameSizes);
BENCHMARK(MirroredThumbnail)->Apply(frameSizes);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
