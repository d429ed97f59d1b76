// The composer's voice messages and pasted pictures from a dashboard over a
// real controller to a real receiver on this machine's address.
#include "application/transfer_app_controller/controller_fixture.h"
#include "infrastructure/capture/screen_capturer.h"
#include "presentation/dashboard/capture/capture_actions.h"
#include "presentation/dashboard/composer/composer_actions.h"
#include "presentation/widgets/annotation_bottom_bar.h"
#include "presentation/widgets/annotation_canvas.h"
#include "presentation/widgets/image_annotation_editor.h"
#include "support/await.h"
#include "support/scripted_audio_recorder.h"
#include "support/temp_folder.h"
#include "support/workspace_temp_root.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// A screen of 32 x 18 grey pixels.
class PictureScreen : public ScreenCapturer
{
public:
    QCoro::Task<void> capture(QString path) override
    {
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        writeFile(path, pngBytes(picture));
        co_return;
    }
};

// The composer's actions over the controller, which the capture actions send through.
std::shared_ptr<CaptureSends> composerSends(TransferDashboard &dashboard,
                                            TransferAppController &controller)
{
    ComposerActions::Services services;
    services.seam = controllerComposerSeam(&controller);
    auto *composer = new ComposerActions(&dashboard, std::move(services));
    return std::make_shared<ComposerCaptureSends>(composer);
}

struct CaptureEndToEnd : ::testing::Test
{
    // First, so the capture folders can be counted.
    WorkspaceTempRoot temp;
    QString address = machineAddress();
    ControllerSide senderSide;
    ControllerSide receiverSide;
    TransferAppController *sender = nullptr;
    TransferAppController *receiver = nullptr;
    std::unique_ptr<TransferDashboard> dashboard;
    std::shared_ptr<ScriptedAudioRecorder> recorder = std::make_shared<ScriptedAudioRecorder>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    CaptureActions *actions = nullptr;

    // A receiver that takes every file, and the sender's dashboard with its
    // conversation open.
    void SetUp() override
    {
        if (address.isEmpty())
            GTEST_SKIP() << "this machine has no address besides loopback";
        AppSettings settings = receiverSide.quietSettings();
        settings.batchReceivePolicy = BatchReceivePolicy::acceptAll;
        receiverSide.writeSettings(settings);
        receiver = &receiverSide.started();
        sender = &senderSide.started();
        const RemoteDevice peer = deviceOf(*receiver, address);
        TransferAppControllerProbe::rememberDevice(*sender, peer);
        dashboard = std::make_unique<TransferDashboard>(sender, TransferDashboard::Config{});
        dashboard->resize(1100, 760);
        dashboard->show();
        dashboard->selectDevice(peer);
        ASSERT_TRUE(dashboard->state().selection.device);
        actions = new CaptureActions(dashboard.get(), composerSends(*dashboard, *sender),
                                     {std::make_shared<PictureScreen>(), recorder, clock});
    }
};

QList<IncomingMessage> messagesOfKind(const TransferAppController &c, MessageKind kind)
{
    QList<IncomingMessage> found;
    for (const IncomingMessage &message : c.messages()) {
        if (message.kind == kind)
            found.append(message);
    }
    return found;
}

TEST_F(CaptureEndToEnd, AVoiceMessageAndTwoPastedPicturesReachThePeer)
{
    // Held for a second and a half: sent as an audio message, and kept on
    // disk because the conversation plays it from there.
    await(actions->startVoiceRecording());
    clock->advance(std::chrono::milliseconds(1500));
    await(actions->stopVoiceRecordingAndSend(), std::chrono::seconds(60));
    EXPECT_FALSE(dashboard->state().isSendingFiles);
    // Recorded as sent once it has arrived.
    ASSERT_TRUE(waitUntil([&] { return !messagesOfKind(*sender, MessageKind::audio).isEmpty(); }));
    EXPECT_EQ(dashboard->state().fileError, std::nullopt);
    const QList<IncomingMessage> sent = messagesOfKind(*sender, MessageKind::audio);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().content, recorder->path);
    EXPECT_TRUE(QFileInfo::exists(recorder->path));
    ASSERT_TRUE(
        waitUntil([&] { return !messagesOfKind(*receiver, MessageKind::audio).isEmpty(); }));
    EXPECT_EQ(readFile(messagesOfKind(*receiver, MessageKind::audio).first().content),
              recorder->sound);

    // Two picture files on the clipboard: one transfer, no editor, no PIN,
    // and the one-shot fast LAN choice goes with it.
    QTemporaryDir pictures;
    QList<QUrl> urls;
    for (const QString &name : {u"one.png"_s, u"two.png"_s}) {
        QImage image(16, 9, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = pictures.filePath(name);
        ASSERT_TRUE(image.save(path));
        urls.append(QUrl::fromLocalFile(path));
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
    dashboard->updateState([](TransferDashboard::State &s) { s.nextFileTransferFastLan = true; });
    const qsizetype before = sender->transfers().size();
    EXPECT_TRUE(await(actions->pasteImageFromClipboard(), std::chrono::seconds(60)));
    EXPECT_FALSE(dashboard->state().nextFileTransferFastLan);
    EXPECT_EQ(dashboard->state().fileError, std::nullopt);
    const QList<FileTransferTask> transfers =
        sender->transfers().mid(0, sender->transfers().size() - before);
    ASSERT_EQ(transfers.size(), 2);
    EXPECT_TRUE(transfers[0].batchId);
    EXPECT_EQ(transfers[0].batchId, transfers[1].batchId);
    ASSERT_TRUE(waitUntil([&] {
        int completed = 0;
        for (const FileTransferTask &task : receiver->transfers()) {
            if (task.direction == FileTransferDirection::receive &&
                task.status == FileTransferStatus::completed && task.fileName.endsWith(u".png"))
                ++completed;
        }
        return completed == 2;
    }));
}

// A screen capture opens the editor over the dashboard: closed, nothing goes
// and the capture is removed; sent, the peer gets it as an image message.
TEST_F(CaptureEndToEnd, AScreenCaptureIsSentThroughTheEditor)
{
    for (const bool send : {false, true}) {
        SCOPED_TRACE(send ? "sent" : "closed");
        QCoro::Task<void> capture = actions->sendScreenshot();
        // The editor of this capture (a closed one may not be deleted yet).
        ImageAnnotationDialog *editor = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (ImageAnnotationDialog *shown :
                 dashboard->findChildren<ImageAnnotationDialog *>()) {
                if (shown->isVisible())
                    editor = shown;
            }
            return editor != nullptr;
        }));
        if (send)
            await(editor->exportImage(), std::chrono::seconds(10));
        else
            editor->bottomBar()->closeButton()->click();
        await(std::move(capture), std::chrono::seconds(60));
        EXPECT_FALSE(dashboard->state().isSendingFiles);
        if (send) {
            ASSERT_TRUE(
                waitUntil([&] { return !messagesOfKind(*sender, MessageKind::image).isEmpty(); }));
        }
        EXPECT_EQ(dashboard->state().fileError, std::nullopt);
        EXPECT_EQ(temp.leftovers(u"vantrel_screenshot_*"_s).size(), send ? 1 : 0);
        EXPECT_EQ(messagesOfKind(*sender, MessageKind::image).size(), send ? 1 : 0);
    }
    const IncomingMessage sent = messagesOfKind(*sender, MessageKind::image).first();
    EXPECT_TRUE(QFileInfo(sent.content).fileName().startsWith(u"screen-"_s));
    EXPECT_EQ(sent.imageNote, u"Capture screen"_s);
    ASSERT_TRUE(
        waitUntil([&] { return !messagesOfKind(*receiver, MessageKind::image).isEmpty(); }));
    EXPECT_EQ(messagesOfKind(*receiver, MessageKind::image).first().imageNote, u"Capture screen"_s);
}

// A capture drawn on goes out as the editor's export. The sender's own
// message shows that file, so it stays, folder and all, while the capture
// it was drawn over goes.
TEST_F(CaptureEndToEnd, AnAnnotatedCaptureKeepsTheExportItsMessageShows)
{
    QCoro::Task<void> capture = actions->sendScreenshot();
    ImageAnnotationDialog *editor = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        editor = dashboard->findChild<ImageAnnotationDialog *>();
        return editor && editor->isVisible() && !editor->canvas()->image().original().isNull();
    }));
    editor->canvas()->editStrokes([](QList<AnnotationStroke> &strokes) {
        AnnotationStroke line;
        line.id = u"line"_s;
        line.color = Qt::red;
        line.points = {{0.2, 0.2}, {0.8, 0.8}};
        strokes.append(line);
        return true;
    });
    await(editor->exportImage(), std::chrono::seconds(10));
    await(std::move(capture), std::chrono::seconds(60));
    ASSERT_TRUE(waitUntil([&] { return !messagesOfKind(*sender, MessageKind::image).isEmpty(); }));
    EXPECT_EQ(dashboard->state().fileError, std::nullopt);

    const QList<IncomingMessage> sent = messagesOfKind(*sender, MessageKind::image);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(QFileInfo(sent.first().content).fileName().startsWith(u"annotated-"_s));
    EXPECT_TRUE(QFileInfo(sent.first().content).isFile());
    EXPECT_EQ(temp.leftovers(u"vantrel_annotated_*"_s).size(), 1);
    EXPECT_TRUE(temp.leftovers(u"vantrel_screenshot_*"_s).isEmpty());
    ASSERT_TRUE(
        waitUntil([&] { return !messagesOfKind(*receiver, MessageKind::image).isEmpty(); }));
}

} // namespace
