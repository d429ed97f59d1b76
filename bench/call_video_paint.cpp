// What drawing one video frame costs the call windows: the stage's main
// window (cover), the full-screen window (contain) and the mirrored
// thumbnail, for 960 x 540 (what a call sends), 1280 x 720 and 1920 x 1080
// frames. At 30 frames a second each frame has 33 ms; the aim is under 5 ms.
// InDashboard repaints the stage's main window where it stands: in the call
// panel over a dashboard with a conversation of 2,000 messages, through the
// window's backing store, so whatever lies under it is counted too.
#include "infrastructure/media/lan_call_media_session.h"
#include "presentation/dashboard/calls/call_panel_surface.h"
#include "presentation/dashboard/calls/call_video_window.h"
#include "presentation/dashboard/calls/call_windows.h"
#include "presentation/dashboard/calls/video_call_stage.h"
#include "screen_benchmark_main.h"
#include "support/recording_call_window_source.h"
#include "support/recording_dashboard_source.h"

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

// Shared by the three single-window benchmarks. The two benchmark arguments are the frame's width
// and height, while window is the size it is painted at. Picture, view and target are made once
// before the loop, so an iteration times only handing over the frame and painting it.
void paintFrames(benchmark::State &state, QSize window, CallVideoFit fit, bool local)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QImage picture = frame(size);
    LanCallVideoRenderer renderer;
    renderer.setHasSource(true);
    CallVideoWindowView view;
    view.resize(window);
    CallVideoWindowView::Model model;
    // The renderer is given only to the side this window shows; the other side's pointer keeps its
    // default.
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
    // A rate counter divides by the measured time, so the 5 ms aim reads as 200 and the 33 ms of a
    // 30-a-second call as about 30.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void StageMainWindowCover(benchmark::State &state)
{
    // 688 x 387 is exactly 16:9, like the three frame sizes, so cover has nothing to crop here.
    paintFrames(state, {688, 387}, CallVideoFit::cover, false);
}

void FullscreenWindowContain(benchmark::State &state)
{
    // A 16:9 frame fitted into 1280 x 800 becomes 1280 x 720 and leaves 80 rows without picture.
    paintFrames(state, {1280, 800}, CallVideoFit::contain, false);
}

void MirroredThumbnail(benchmark::State &state)
{
    // 128 x 78 is narrower than 16:9: to fill 78 rows a frame is scaled to about 139 columns, so
    // cover loses about 11 of them.
    paintFrames(state, {128, 78}, CallVideoFit::cover, true);
}

void InDashboard(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QImage picture = frame(size);
    auto board = std::make_shared<test::RecordingDashboardSource>();
    board->state.languageCode = QStringLiteral("en");
    RemoteDevice peer;
    peer.id = QStringLiteral("peer-1");
    peer.name = QStringLiteral("Office PC");
    board->state.devices = {peer};
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    // Built oldest first and prepended, so the list ends up newest first. The messages are a
    // minute apart: number 1999 falls 33 h 19 min after the start.
    for (int i = 0; i < 2000; ++i) {
        IncomingMessage message;
        message.id = QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0'));
        message.deviceId = peer.id;
        message.deviceName = peer.name;
        message.content = QStringLiteral("Message number %1 of the conversation").arg(i);
        message.receivedAt = start.addSecs(i * 60);
        message.isOutbound = i % 2 == 0;
        board->state.messages.prepend(message);
    }
    TransferDashboard::Config config;
    config.onGameEntry = [] {};
    TransferDashboard dashboard(board, config);
    dashboard.resize(1280, 800);
    dashboard.selectDevice(peer);
    auto calls = std::make_shared<test::RecordingCallWindowSource>();
    test::FakeCallMedia media;
    media.attachRemote(size);
    media.attachLocal({320, 180});
    calls->state.call =
        test::callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::active);
    calls->state.media = &media;
    auto *windows = new CallWindows(&dashboard, calls);
    windows->refresh();
    dashboard.show();
    // One pass can post further layout and paint events, so several passes let the window settle
    // before timing starts.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    CallVideoWindowView *main = windows->overlay()->panel()->stage()->mainWindow();
    LanCallVideoRenderer *remote = media.remoteRenderer();
    for (auto _ : state) {
        remote->showFrame(picture);
        // repaint() paints before it returns; update() would only queue a paint and could leave it
        // outside the measured iteration.
        main->repaint();
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Each pair reaches the benchmark as range(0) and range(1), so a benchmark registered with this
// runs once per frame size.
void frameSizes(benchmark::internal::Benchmark *b)
{
    b->Args({960, 540})->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

BENCHMARK(StageMainWindowCover)->Apply(frameSizes);
BENCHMARK(FullscreenWindowContain)->Apply(frameSizes);
BENCHMARK(MirroredThumbnail)->Apply(frameSizes);
BENCHMARK(InDashboard)->Apply(frameSizes);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks(argc, argv);
}
