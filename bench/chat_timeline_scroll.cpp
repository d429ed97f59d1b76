// A conversation of 10,000 messages (texts of every length, links, stickers,
// pictures, transfers): how long until the timeline first paints, how much a
// scrolled frame costs, and what one more message costs.
#include "presentation/kit/scene_list_view.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/chat_message_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kMessages = 10'000;
const QSize kWindow(760, 900);

// Everything follows from the index alone, so each run measures the same rows. Messages are 30 s
// apart, oldest first, and change direction in runs of three: 0 to 2 inbound, 3 to 5 outbound.
ChatMessageList::Model conversation(int count)
{
    static const QStringList texts{
        u"ok"_s,
        u"See you at the station at nine."_s,
        u"I left the draft in the shared folder. The third-quarter figures and the cover are "
        "still missing; if that works for you, let's finish it tomorrow morning."_s,
        u"Line one\nLine two\nLine three"_s,
        u"五点前能帮我看一下报告吗？我把草稿放在共享文件夹里了。"_s,
    };
    ChatMessageList::Model model;
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        IncomingMessage message;
        message.id = u"m%1"_s.arg(i);
        message.deviceId = u"peer-1"_s;
        message.deviceName = u"Mia's laptop"_s;
        message.isOutbound = (i / 3) % 2 == 1;
        message.receivedAt = start.addSecs(i * 30);
        // The first match wins, so the order of these tests decides shared multiples: 5141 (97 x
        // 53) is a picture and 2173 (53 x 41) a link. Of 10,000 messages 104 become pictures, 187
        // links and 237 stickers; the rest are texts.
        if (i % 97 == 0) {
            message.kind = MessageKind::image;
            message.content = u"/nonexistent/photo-%1.jpg"_s.arg(i);
        } else if (i % 53 == 0) {
            message.kind = MessageKind::link;
            message.content = u"https://example.org/page/%1"_s.arg(i);
        } else if (i % 41 == 0) {
            message.kind = MessageKind::sticker;
            message.content = u"\U0001F44D"_s;
        } else {
            message.content = texts[i % texts.size()];
        }
        model.messages.append(message);
        // Gives 50 transfers for 10,000 messages. Each is dated 10 s after its message, so in time
        // it falls between that message and the next.
        if (i % 200 == 0) {
            FileTransferTask task;
            task.id = u"t%1"_s.arg(i);
            task.direction = FileTransferDirection::send;
            task.deviceId = u"peer-1"_s;
            task.deviceName = message.deviceName;
            task.fileName = u"report-%1.pdf"_s.arg(i);
            task.totalBytes = 4'000'000;
            task.transferredBytes = 4'000'000;
            task.status = FileTransferStatus::completed;
            task.createdAt = message.receivedAt.addSecs(10);
            model.transfers.append(task);
        }
    }
    return model;
}

// Paints the list's viewport as a frame would be painted; after a change of
// the rows the list is laid out first, as its delayed layout would.
void paintFrame(ChatMessageList &list, QImage &frame, bool layOut = true)
{
    if (layOut)
        list.listView()->doItemsLayout();
    QPainter painter(&frame);
    // Only the viewport is rendered, so the scroll bars are not part of the cost.
    list.listView()->viewport()->render(&painter);
}

std::unique_ptr<ChatMessageList> shownList()
{
    auto list = std::make_unique<ChatMessageList>(nullptr, nullptr, MediaPlaybackFactory{});
    list->resize(kWindow);
    list->show();
    return list;
}

// Every iteration starts with a new, empty list, so no row measured earlier makes the next one
// cheaper. Building and destroying the widget stay outside the timing.
void BM_TimelineFirstPaint(benchmark::State &state)
{
    const ChatMessageList::Model model = conversation(kMessages);
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto list = shownList();
        state.ResumeTiming();
        list->apply(model);
        list->listView()->scrollToBottom();
        paintFrame(*list, frame);
        state.PauseTiming();
        // Destroyed here by hand, because at the end of the loop body the timer is running again
        // and would count it.
        list.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kMessages + kMessages / 200;
}
BENCHMARK(BM_TimelineFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TimelineScrollFrame(benchmark::State &state)
{
    auto list = shownList();
    list->apply(conversation(kMessages));
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    paintFrame(*list, frame);
    QScrollBar *bar = list->listView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    // The 900 step equals the window's height, so no row position of the last frame stays in view;
    // the 120 step keeps most of it.
    const int step = int(state.range(0));
    qint64 worst = 0;
    qint64 frames = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        // Upward through the whole history, as a reader scrolls: older rows
        // join (and are measured) as the top comes near. Back to the newest
        // once everything has been seen.
        int next = bar->value() - step;
        // With the bar at 50 and a step of 120, next is -70. While older rows remain it is clamped
        // to 0 below, and the view waits at the top; otherwise it jumps to the bottom.
        if (next < 0 && list->timelineModel()->olderCount() == 0)
            next = bar->maximum();
        bar->setValue(std::max(0, next));
        // The scroll's repaint (into the window's backing store) and any
        // page of older rows happen here, as in the running program.
        list->listView()->viewport()->repaint();
        QCoreApplication::processEvents();
        // The benchmark reports an average, which would hide a single slow frame, such as one that
        // loads older rows.
        worst = std::max(worst, clock.nsecsElapsed());
        ++frames;
    }
    state.counters["step_px"] = step;
    state.counters["worst_frame_ms"] = double(worst) / 1e6;
    state.counters["rows_loaded"] = list->timelineModel()->rowCount();
}
BENCHMARK(BM_TimelineScrollFrame)->Arg(120)->Arg(900)->Unit(benchmark::kMicrosecond);

void BM_TimelineNewMessage(benchmark::State &state)
{
    auto list = shownList();
    ChatMessageList::Model model = conversation(kMessages);
    list->apply(model);
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    paintFrame(*list, frame);
    // The conversation uses m0 to m9999, so this is the first unused number and the new ids stay
    // unique.
    int next = kMessages;
    for (auto _ : state) {
        // A copy of the newest message keeps its device and direction, and stays a text because
        // 9999 is no multiple of 97, 53 or 41. The list then gets the whole grown model, not just
        // the addition.
        IncomingMessage message = model.messages.constLast();
        message.id = u"m%1"_s.arg(next++);
        message.content = u"A new message"_s;
        message.receivedAt = message.receivedAt.addSecs(30);
        model.messages.append(message);
        list->apply(model);
        paintFrame(*list, frame);
    }
}
// The model keeps growing, so the fixed count holds it between 10,001 and 10,020 messages.
BENCHMARK(BM_TimelineNewMessage)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin when constructed, so this has to come first. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::install(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
