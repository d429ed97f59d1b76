// The composer actions that make their file on the spot, on a shown
// dashboard: screen captures, voice messages and pasted pictures, with the
// files they leave (or not) in the temporary folder.
#include "../../widgets/view_fixtures.h"
#include "infrastructure/capture/capture_files.h"
#include "infrastructure/capture/screen_capturer.h"
#include "platform/async.h"
#include "presentation/dashboard/capture/capture_actions.h"
#include "presentation/widgets/chat_composer.h"
#include "support/fake_clock.h"
#include "support/recording_dashboard_source.h"
#include "support/scripted_audio_recorder.h"
#include "support/temp_folder.h"
#include "support/workspace_temp_root.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

// Stands in for the sender that CaptureActions hands its files to. Each send goes into calls as a
// short text, with its paths at the same index in files, and nothing is transmitted. The tests
// steer it through failWith, filesInUse and onSend. The dashboard pointer has to be set before any
// file work begins, because beginFileWork and endFileWork dereference it.
class RecordingSends : public CaptureSends
{
public:
    // Whose busy flag the file work sets, as the composer's does.
    QPointer<TransferDashboard> dashboard;
    // A depth, not a flag, so that overlapping file actions can share one busy state.
    int fileWork = 0;
    QStringList calls;
    QList<QStringList> files;
    std::optional<QString> failWith;
    // What usesFile answers: a send that went out keeps its file.
    bool filesInUse = false;
    // Called inside the send, after it is logged and before failWith is thrown. This is the moment
    // to sample the busy flag or to read a file that may be deleted once the send is over.
    std::function<void(const QStringList &files)> onSend;

    QCoro::Task<void> annotateAndSendImage(ConversationSelection target, QString file,
                                           QString note) override
    {
        // For conversation a and the note "Capture screen" this gives "annotate a [Capture
        // screen]"; an empty note gives "annotate a []". The expected strings in the tests depend
        // on this exact form.
        record(u"annotate "_s + target.conversationId().value_or(QString()) + u" ["_s + note + u']',
               {file});
        co_return;
    }
    QCoro::Task<void> sendImages(ConversationSelection target, QStringList list) override
    {
        record(u"images "_s + target.conversationId().value_or(QString()), list);
        co_return;
    }
    QCoro::Task<void> sendRecordedAudio(ConversationSelection target, QString file) override
    {
        record(u"audio "_s + target.conversationId().value_or(QString()), {file});
        co_return;
    }
    bool usesFile(const QString &) const override { return filesInUse; }
    void beginFileWork() override
    {
        // Every call also clears the last error, nested calls included, so an error found after an
        // action was set after its file work began.
        ++fileWork;
        dashboard->updateState([](TransferDashboard::State &s) {
            s.isSendingFiles = true;
            s.fileError.reset();
        });
    }
    void endFileWork() override
    {
        // Only the last end clears the flag. After two begins, the first end takes the count from
        // 2 to 1 and the dashboard stays busy; the second reaches 0 and frees it.
        if (--fileWork == 0)
            dashboard->updateState([](TransferDashboard::State &s) { s.isSendingFiles = false; });
    }

private:
    void record(const QString &call, const QStringList &list)
    {
        // Logged before the failure is thrown, so a refused send still shows up in calls.
        calls.append(call);
        files.append(list);
        if (onSend)
            onSend(list);
        // The callers are coroutines, so the exception is kept in their task and comes out where
        // that task is awaited.
        if (failWith)
            throw StateError(*failWith);
    }
};

// Replaces the real screen grab with a file written straight to the requested path, or with a
// failure, depending on mode.
class FakeScreen : public ScreenCapturer
{
public:
    enum class Mode
    {
        picture,
        emptyFile,
        failure,
    };
    Mode mode = Mode::picture;

    QCoro::Task<void> capture(QString path) override
    {
        // Thrown before anything is written, so the only thing left to tidy up is the folder made
        // for the capture.
        if (mode == Mode::failure)
            throw ScreenshotFailedError();
        // The picture is just a PNG signature and some filler: not empty, but not decodable
        // either. In emptyFile mode the file exists with zero bytes.
        test::writeFile(path, mode == Mode::picture ? QByteArray("\x89PNG\r\n\x1a\n...") : "");
        // Runs the production check on the fake's file, so an empty capture is judged by the same
        // rule as a real one.
        requireScreenshotFile(path);
        co_return;
    }
};

// Only the id matters to the checks below: it is the "a" in expected calls such as "audio a".
RemoteDevice device(const QString &id, const QString &name)
{
    RemoteDevice d;
    d.id = id;
    d.name = name;
    d.host = u"192.168.1.9"_s;
    d.port = 5000;
    return d;
}

// Builds a shown dashboard with one open conversation and a CaptureActions wired to the fakes.
// Members are destroyed in reverse order, so temp, declared first, outlives everything that may
// still hold a file in it.
struct CaptureFixture : ::testing::Test
{
    // First, so every temporary folder the actions make lands in it.
    test::WorkspaceTempRoot temp;
    test::Platform platform;
    std::shared_ptr<test::RecordingDashboardSource> source =
        std::make_shared<test::RecordingDashboardSource>();
    std::unique_ptr<TransferDashboard> dashboard;
    std::shared_ptr<RecordingSends> sends = std::make_shared<RecordingSends>();
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    std::shared_ptr<test::ScriptedAudioRecorder> recorder =
        std::make_shared<test::ScriptedAudioRecorder>();
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    CaptureActions *actions = nullptr;

    CaptureFixture()
    {
        // The expected messages in most tests are the English ones, so the language is fixed
        // before the dashboard is built.
        source->state.languageCode = u"en"_s;
        source->state.devices = {device(u"a"_s, u"Mia"_s)};
        dashboard = std::make_unique<TransferDashboard>(
            source, TransferDashboard::Config{}, nullptr, platform.actions, createQtMediaPlayback);
        dashboard->resize(1100, 760);
        dashboard->show();
        test::settleViews();
        // Opens the conversation that captures are sent to. Without one the actions do nothing, as
        // a later test checks.
        dashboard->selectDevice(source->state.devices.first());
        // Has to happen before the first action, since file work reaches the dashboard state
        // through this pointer.
        sends->dashboard = dashboard.get();
        actions = new CaptureActions(dashboard.get(), sends, {screen, recorder, clock});
    }

    const TransferDashboard::State &state() const { return dashboard->state(); }
    // The pattern covers the voice, screenshot and clipboard folders alike, so an empty list means
    // no capture folder of any kind is left.
    QStringList leftovers() const { return temp.leftovers(u"vantrel_*"_s); }
};

// --- Voice messages ---------------------------------------------------------

TEST_F(CaptureFixture, VoiceMessagesShorterThan700MsAreDroppedAndLongerOnesSent)
{
    const QRegularExpression fileName(u"^voice-\\d+\\.m4a$"_s);
    // One millisecond on each side of the limit. 699 goes first because the 700 turn keeps its
    // file, which would otherwise spoil the check for leftovers.
    for (const qint64 ms : {699, 700}) {
        SCOPED_TRACE(ms);
        sends->calls.clear();
        // Set for both lengths: the short message must vanish even though usesFile would answer
        // yes, because it was never sent.
        sends->filesInUse = true;
        test::await(actions->startVoiceRecording());
        ASSERT_TRUE(state().isRecordingVoice);
        ASSERT_TRUE(state().voiceRecordingPath);
        // Copied now, because stopping clears the path from the state.
        const QString path = *state().voiceRecordingPath;
        EXPECT_TRUE(QFileInfo(path).dir().dirName().startsWith(u"vantrel_voice_"_s));
        EXPECT_TRUE(fileName.match(QFileInfo(path).fileName()).hasMatch());
        // The clock is a fake that moves only when told to, so the start time can be compared
        // exactly.
        EXPECT_EQ(state().voiceRecordingStartedAt, clock->now());

        clock->advance(std::chrono::milliseconds(ms));
        test::await(actions->stopVoiceRecordingAndSend());
        EXPECT_FALSE(state().isRecordingVoice);
        EXPECT_FALSE(state().voiceRecordingPath);
        EXPECT_FALSE(state().voiceRecordingStartedAt);
        EXPECT_FALSE(state().isSendingFiles);
        if (ms < 700) {
            EXPECT_EQ(test::snackText(dashboard.get()), u"Voice message too short"_s);
            EXPECT_TRUE(sends->calls.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_TRUE(leftovers().isEmpty());
        } else {
            EXPECT_EQ(sends->calls, QStringList{u"audio a"_s});
            EXPECT_EQ(sends->files.last(), QStringList{path});
            EXPECT_TRUE(QFileInfo::exists(path));
        }
    }
}

TEST_F(CaptureFixture, AVoiceMessageThatCouldNotBeSentIsRemovedAndReported)
{
    sends->failWith = u"This device is blocked."_s;
    test::await(actions->startVoiceRecording());
    // Well over the 700 ms limit, so the message reaches the failing send instead of being dropped
    // as too short.
    clock->advance(std::chrono::seconds(2));
    test::await(actions->stopVoiceRecordingAndSend());
    EXPECT_EQ(state().fileError, u"This device is blocked."_s);
    EXPECT_FALSE(state().isSendingFiles);
    // filesInUse is false here, so no send claims the file and its folder has to go.
    EXPECT_TRUE(leftovers().isEmpty());
}

// A release (or cancel) that comes while the recorder is still starting is
// kept and applied once it runs: the microphone is never left on.
TEST_F(CaptureFixture, AReleaseWhileTheRecorderStartsEndsTheRecording)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "stop");
        *recorder = test::ScriptedAudioRecorder();
        // The recorder's start now waits on this gate, which holds the action in the middle of
        // starting until the test opens it.
        recorder->startGate = Completer<void>();
        // Kept and not awaited yet: awaiting here would never end, since the gate is opened
        // further down.
        QCoro::Task<void> starting = actions->startVoiceRecording();
        // A second press meanwhile starts nothing.
        test::await(actions->startVoiceRecording());
        EXPECT_EQ(recorder->starts, 1);

        if (cancel)
            test::await(actions->cancelVoiceRecording());
        else
            test::await(actions->stopVoiceRecordingAndSend());
        // The release shows at once, before the recorder has finished starting.
        EXPECT_FALSE(state().isRecordingVoice);

        recorder->startGate->complete();
        test::await(std::move(starting));
        // Either ending is accepted, but there must be exactly one: 0 would leave the microphone
        // on, 2 would end the same recording twice.
        EXPECT_EQ(recorder->stops + recorder->cancels, 1);
        EXPECT_FALSE(state().isRecordingVoice);
        // No time is added to the clock, so even the stop case has a recording of 0 ms, below the
        // 700 ms needed to send.
        EXPECT_TRUE(sends->calls.isEmpty());
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(CaptureFixture, ClosingTheDashboardWhileTheRecorderStartsCancelsIt)
{
    recorder->startGate = Completer<void>();
    QCoro::Task<void> starting = actions->startVoiceRecording();
    // Hiding counts as closing. The dashboard object stays alive, so its state can still be read
    // after the start has finished.
    dashboard->hide();
    recorder->startGate->complete();
    test::await(std::move(starting));
    // The late start must end in a cancel, not in a stop that could lead to a send.
    EXPECT_EQ(recorder->cancels, 1);
    EXPECT_FALSE(state().isRecordingVoice);
    EXPECT_TRUE(leftovers().isEmpty());
}

// The recorder's own failures are plain English exceptions from the host:
// the one about a missing microphone is shown in the interface language,
// others with the general text, never as they come.
TEST_F(CaptureFixture, ARecordingThatCannotStartShowsWhyAndLeavesNothing)
{
    // One reason for a recording not to start, with the text the composer must show for it in the
    // given language.
    struct Case
    {
        QString language;
        bool permission = true;
        bool input = true;
        std::optional<QString> startFailure;
        QString error;
    };
    // The first three rows fail before the recorder is asked to start, the last two inside its
    // start. The zh row throws the known English text and expects its translation; the ja row
    // throws an unknown one and gets the general message.
    for (const Case &c :
         {Case{u"en"_s, false, true, std::nullopt,
               u"Could not use the microphone. Check recording permissions."_s},
          Case{u"en"_s, true, false, std::nullopt, u"No microphone to record from."_s},
          Case{u"es"_s, true, false, std::nullopt, u"No hay ningún micrófono con el que grabar."_s},
          Case{u"zh"_s, true, true, u"No microphone to record from."_s,
               u"没有可用于录音的麦克风。"_s},
          Case{u"ja"_s, true, true, u"The recording failed: device busy"_s,
               TransferStrings(TransferLanguage::japanese).actionFailed()}}) {
        SCOPED_TRACE(c.error.toStdString());
        // The language reaches the composer only through a publish and settled views, so both come
        // before the attempt to record.
        source->state.languageCode = c.language;
        source->publish();
        test::settleViews();
        recorder->permission = c.permission;
        recorder->input = c.input;
        recorder->startFailure = c.startFailure;
        // The counter is not reset between rows, so each row compares against its value from just
        // before.
        const int starts = recorder->starts;
        test::await(actions->startVoiceRecording());
        // Only the presence of an error is checked in the state; the wording is compared below as
        // the composer displays it.
        EXPECT_TRUE(state().fileError.has_value());
        test::settleViews();
        EXPECT_EQ(dashboard->composer()->errorTexts(), QStringList{c.error});
        EXPECT_FALSE(state().isRecordingVoice);
        // Without permission or input the count must not move; with both, as in the zh and ja
        // rows, it rises by 1 although the start then fails.
        EXPECT_EQ(recorder->starts, starts + (c.permission && c.input ? 1 : 0));
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

// An error of the voice control goes when the composer goes back to text or
// link; an error that another file action left after it stays.
TEST_F(CaptureFixture, LeavingTheVoiceKindTakesTheVoiceErrorAway)
{
    // Goes through the real menu entry, as a user would. Entries are found by position: 0 is text,
    // 1 is link and 2 is used for audio, so a change in menu order has to be followed here.
    const auto pickKind = [&](MessageKind kind) {
        QMenu *menu = dashboard->composer()->kindMenu();
        const int entry = kind == MessageKind::text ? 0 : kind == MessageKind::link ? 1 : 2;
        menu->actions().at(entry)->trigger();
        test::settleViews();
        EXPECT_EQ(state().messageKind, kind);
    };
    struct Case
    {
        MessageKind backTo;
        bool screenshotFailsAfter;
    };
    for (const Case &c : {Case{MessageKind::text, false}, Case{MessageKind::link, false},
                          Case{MessageKind::text, true}}) {
        // Packs the row into one number: the kind's value times ten, plus 1 when a screenshot
        // fails afterwards.
        SCOPED_TRACE(int(c.backTo) * 10 + int(c.screenshotFailsAfter));
        pickKind(MessageKind::audio);
        recorder->input = false;
        test::await(actions->startVoiceRecording());
        ASSERT_EQ(state().fileError, u"No microphone to record from."_s);
        // The error stays while the voice control is there.
        pickKind(MessageKind::audio);
        EXPECT_FALSE(dashboard->composer()->errorTexts().isEmpty());
        // The screenshot failure replaces the voice error in the same fileError field. Going back
        // to text must then leave it alone, so clearing has to depend on which action set the
        // error.
        if (c.screenshotFailsAfter) {
            screen->mode = FakeScreen::Mode::failure;
            test::await(actions->sendScreenshot());
        }
        pickKind(c.backTo);
        if (c.screenshotFailsAfter) {
            EXPECT_EQ(state().fileError, test::kEnglish.screenshotFailed());
        } else {
            EXPECT_FALSE(state().fileError);
            EXPECT_TRUE(dashboard->composer()->errorTexts().isEmpty());
            EXPECT_TRUE(dashboard->composer()->errorPanel()->isHidden());
        }
        // Puts the fakes back for the next row. The error is cleared by hand, since the screenshot
        // error outlives the change of kind.
        recorder->input = true;
        screen->mode = FakeScreen::Mode::picture;
        dashboard->updateState([](TransferDashboard::State &s) { s.fileError.reset(); });
    }
}

TEST_F(CaptureFixture, CancellingARecordingRemovesItAndSendsNothing)
{
    test::await(actions->startVoiceRecording());
    // Long enough to be sent, so an empty calls list is due to the cancel and not to the length
    // limit.
    clock->advance(std::chrono::seconds(3));
    test::await(actions->cancelVoiceRecording());
    EXPECT_EQ(recorder->cancels, 1);
    EXPECT_FALSE(state().isRecordingVoice);
    EXPECT_FALSE(state().voiceRecordingPath);
    EXPECT_TRUE(sends->calls.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

// Stopping while another file action runs does not lose the message, and
// leaves that action's busy flag to it.
TEST_F(CaptureFixture, ARecordingStoppedWhileAnotherFileActionRunsIsStillSent)
{
    sends->filesInUse = true;
    test::await(actions->startVoiceRecording());
    // Another file action starts.
    sends->beginFileWork();
    // Other file actions are not held back by a recording, nor is starting one by them.
    test::await(actions->startVoiceRecording());
    // The second start came while a recording was already running, so it must not reach the
    // recorder.
    EXPECT_EQ(recorder->starts, 1);
    clock->advance(std::chrono::seconds(1));
    test::await(actions->stopVoiceRecordingAndSend());
    EXPECT_EQ(sends->calls, QStringList{u"audio a"_s});
    // The test's own beginFileWork still holds the count at 1 after the voice send has ended its
    // share, so the flag stays set until the endFileWork below.
    EXPECT_TRUE(state().isSendingFiles);
    sends->endFileWork();
    EXPECT_FALSE(state().isSendingFiles);
}

// --- Screen capture ---------------------------------------------------------

TEST_F(CaptureFixture, ScreenCapturesGoThroughTheEditorAndLeaveNoUnusedFiles)
{
    // One path through sendScreenshot. The flag edited says whether the annotating send must be
    // reached, folderKept whether the capture's folder may remain afterwards.
    struct Case
    {
        const char *name;
        FakeScreen::Mode mode;
        std::optional<QString> sendFailure;
        bool filesInUse;
        std::optional<QString> error;
        bool edited;
        bool folderKept;
    };
    // The first two rows differ only in filesInUse: the same picture is kept when the send still
    // uses it and removed when it does not. An empty capture ends quietly, with neither an error
    // nor a send.
    const QList<Case> cases{
        {"sent as captured", FakeScreen::Mode::picture, {}, true, {}, true, true},
        {"sent annotated", FakeScreen::Mode::picture, {}, false, {}, true, false},
        {"capture failed",
         FakeScreen::Mode::failure,
         {},
         false,
         u"Could not capture the screen. Check screenshot permissions."_s,
         false,
         false},
        {"empty capture", FakeScreen::Mode::emptyFile, {}, false, {}, false, false},
        {"send failed", FakeScreen::Mode::picture, u"This device is blocked."_s, false,
         u"This device is blocked."_s, true, false},
    };
    const QRegularExpression fileName(u"^screen-\\d+\\.png$"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first row leaves its folder on purpose. Without this sweep the next rows would count
        // 1 folder where they expect 0.
        for (const QString &left : leftovers())
            QDir(QDir(QDir::tempPath()).filePath(left)).removeRecursively();
        sends->calls.clear();
        sends->files.clear();
        screen->mode = c.mode;
        sends->failWith = c.sendFailure;
        sends->filesInUse = c.filesInUse;
        bool busyWhileSending = false;
        // Sampled during the send, because the flag is already down again when sendScreenshot
        // returns.
        sends->onSend = [&](const QStringList &) { busyWhileSending = state().isSendingFiles; };

        test::await(actions->sendScreenshot());
        EXPECT_EQ(state().fileError, c.error);
        EXPECT_FALSE(state().isSendingFiles);
        if (c.edited) {
            EXPECT_EQ(sends->calls, QStringList{u"annotate a [Capture screen]"_s});
            const QFileInfo file(sends->files.last().first());
            EXPECT_TRUE(file.dir().dirName().startsWith(u"vantrel_screenshot_"_s));
            EXPECT_TRUE(fileName.match(file.fileName()).hasMatch());
            EXPECT_TRUE(busyWhileSending);
        } else {
            EXPECT_TRUE(sends->calls.isEmpty());
        }
        EXPECT_EQ(leftovers().size(), c.folderKept ? 1 : 0);
    }
}

TEST_F(CaptureFixture, WithoutPortalOrXServerTheCaptureReportsItAndLeavesNoFiles)
{
    // A second CaptureActions on the same dashboard and sends, with the real capturer in place of
    // the fake. The connection name is one that is not expected to exist, which rules out the
    // portal.
    auto *real =
        new CaptureActions(dashboard.get(), sends,
                           {std::make_shared<DesktopScreenCapturer>(
                                DesktopScreenCapturer::Options{.dbusConnection = u"no-such-bus"_s}),
                            recorder, clock});
    test::await(real->sendScreenshot());
    EXPECT_EQ(state().fileError, u"Could not capture the screen. Check screenshot permissions."_s);
    EXPECT_FALSE(state().isSendingFiles);
    EXPECT_TRUE(sends->calls.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(CaptureFixture, NothingRunsWithoutAConversationOrWhileAFileActionIsBusy)
{
    // Set directly in the state and not through beginFileWork, so the count in sends stays 0 and
    // the flag can simply be lowered again.
    dashboard->updateState([](TransferDashboard::State &s) { s.isSendingFiles = true; });
    test::await(actions->sendScreenshot());
    test::await(actions->startVoiceRecording());
    // False tells the caller that no picture was pasted.
    EXPECT_FALSE(test::await(actions->pasteImageFromClipboard()));
    // Lowered before the conversation is closed, so the second round is stopped by the missing
    // conversation alone.
    dashboard->updateState([](TransferDashboard::State &s) { s.isSendingFiles = false; });
    dashboard->closeConversation();
    test::await(actions->sendScreenshot());
    test::await(actions->startVoiceRecording());
    EXPECT_FALSE(test::await(actions->pasteImageFromClipboard()));
    EXPECT_EQ(recorder->starts, 0);
    EXPECT_TRUE(sends->calls.isEmpty());
    EXPECT_FALSE(state().isSendingFiles);
    EXPECT_TRUE(leftovers().isEmpty());
}

// --- Clipboard pictures -----------------------------------------------------

TEST_F(CaptureFixture, PastedPicturesAreTheClipboardsImageFilesFirstThenItsImageData)
{
    QTemporaryDir files;
    // The content is a single "x", no real picture: files on the clipboard are picked by their
    // extension, not by decoding them.
    const auto make = [&](const QString &name) {
        const QString path = files.filePath(name);
        test::writeFile(path, "x");
        return path;
    };
    const QString a = make(u"a.png"_s);
    const QString b = make(u"B.JPG"_s);
    const QString notes = make(u"notes.txt"_s);
    // Never created. It has an image extension, so only its absence from the disk can exclude it.
    const QString missing = files.filePath(u"missing.webp"_s);
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray png = test::pngBytes(picture);

    // How the clipboard carries the picture itself, if at all: as a Qt image or as raw image/png
    // bytes.
    enum class Data
    {
        none,
        image,
        pngBytes,
    };
    struct Case
    {
        const char *name;
        QStringList urls;
        Data data;
        bool answer;
        QString call;
        // The files sent; "written" stands for a new clipboard file.
        QStringList sent;
    };
    // In the first row, notes.txt drops out for its extension and missing.webp because it does not
    // exist, which leaves a.png and B.JPG. Two files go out together through sendImages, while a
    // single one goes to the editor, as in the second row.
    const QList<Case> cases{
        {"image files before data",
         {a, notes, missing, b},
         Data::image,
         true,
         u"images a"_s,
         {a, b}},
        {"one image file opens the editor", {notes, a}, Data::none, true, u"annotate a []"_s, {a}},
        {"other files fall back to the data",
         {notes},
         Data::image,
         true,
         u"annotate a []"_s,
         {u"written"_s}},
        {"png bytes", {}, Data::pngBytes, true, u"annotate a []"_s, {u"written"_s}},
        {"text only", {}, Data::none, false, QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sends->calls.clear();
        sends->files.clear();
        QByteArray writtenBytes;
        // Reads a newly written file while the send is running, since its folder is gone when the
        // paste returns. Files under the test's own folder are the user's and are skipped.
        sends->onSend = [&](const QStringList &list) {
            if (list.size() == 1 && !list.first().startsWith(files.path()))
                writtenBytes = test::readFile(list.first());
        };
        // Not deleted here: the clipboard takes ownership in setMimeData.
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : c.urls)
            urls.append(QUrl::fromLocalFile(path));
        if (!urls.isEmpty())
            data->setUrls(urls);
        if (c.data == Data::image)
            data->setImageData(picture);
        if (c.data == Data::pngBytes)
            data->setData(u"image/png"_s, png);
        // Present in every row, so pictures have to win over text; in the last row it is all there
        // is, and nothing is pasted.
        data->setText(u"some text"_s);
        QGuiApplication::clipboard()->setMimeData(data);

        EXPECT_EQ(test::await(actions->pasteImageFromClipboard()), c.answer);
        EXPECT_FALSE(state().isSendingFiles);
        EXPECT_EQ(sends->calls, c.call.isEmpty() ? QStringList() : QStringList{c.call});
        if (c.sent == QStringList{u"written"_s}) {
            const QFileInfo written(sends->files.last().first());
            EXPECT_TRUE(written.dir().dirName().startsWith(u"vantrel_clipboard_"_s));
            EXPECT_TRUE(QRegularExpression(u"^clipboard-\\d+\\.png$"_s)
                            .match(written.fileName())
                            .hasMatch());
            // The Qt image is encoded on the way to the file, so only its 5 by 4 size is compared.
            // Raw PNG bytes must arrive unchanged, which the next check covers.
            EXPECT_EQ(QImage::fromData(writtenBytes).size(), picture.size());
            if (c.data == Data::pngBytes) {
                EXPECT_EQ(writtenBytes, png);
            }
        } else if (!c.sent.isEmpty()) {
            EXPECT_EQ(sends->files.last(), c.sent);
        }
        // Not kept by any send: the written file is gone again.
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(CaptureFixture, AFailedSendOfPastedPicturesStillCountsAsPasted)
{
    QTemporaryDir files;
    const QString a = files.filePath(u"a.png"_s);
    const QString b = files.filePath(u"b.gif"_s);
    test::writeFile(a, "x");
    test::writeFile(b, "x");
    auto *data = new QMimeData;
    // Two image files, so the paste goes through sendImages and not through the editor.
    data->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QGuiApplication::clipboard()->setMimeData(data);
    sends->failWith = u"Local identity is not ready yet."_s;
    // The clipboard did hold pictures, so the answer stays true; the failure is reported through
    // fileError only.
    EXPECT_TRUE(test::await(actions->pasteImageFromClipboard()));
    EXPECT_EQ(state().fileError, u"Local identity is not ready yet."_s);
    EXPECT_FALSE(state().isSendingFiles);
    // Files the user copied are never touched.
    EXPECT_TRUE(QFileInfo::exists(a));
}

TEST(CaptureFiles, ImagePathsAreKnownByTheirExtensionInAnyCase)
{
    // Only the last extension counts: "a.png.txt" is a text file, and "png" without a dot has no
    // extension at all. Case is ignored, as with "a.JPG" and "a.Gif".
    for (const auto &[path, image] :
         std::initializer_list<std::pair<QString, bool>>{{u"/p/a.png"_s, true},
                                                         {u"/p/a.JPG"_s, true},
                                                         {u"/p/a.jpeg"_s, true},
                                                         {u"/p/a.Gif"_s, true},
                                                         {u"/p/a.webp"_s, true},
                                                         {u"/p/a.bmp"_s, true},
                                                         {u"/p/a.heic"_s, false},
                                                         {u"/p/png"_s, false},
                                                         {u"/p/a.png.txt"_s, false}}) {
        EXPECT_EQ(isImagePath(path), image) << path.toStdString();
    }
}

TEST(CaptureFiles, OnlyFoldersMadeForCapturesAreRemoved)
{
    test::WorkspaceTempRoot temp;
    const QString path = newCaptureFilePath(CaptureKind::voice);
    test::writeFile(path, "x");
    QTemporaryDir other;
    // Named just like a capture folder and file, but placed inside another directory, so a
    // matching name alone must not be enough for removal.
    const QString foreign = other.filePath(u"vantrel_voice_x/voice-1.m4a"_s);
    QDir().mkpath(QFileInfo(foreign).absolutePath());
    test::writeFile(foreign, "x");

    removeCaptureFile(foreign);
    removeCaptureFile(path);
    EXPECT_TRUE(QFileInfo::exists(foreign));
    // Looks at the folder and not just the file, since each capture gets a folder of its own that
    // has to go with it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
    // Owner-only.
    const QString fresh = newCaptureFilePath(CaptureKind::screenshot);
    // The mask keeps only the read bits of group and others, and neither may be set: captures can
    // hold private speech or screen content.
    EXPECT_EQ(QFileInfo(QFileInfo(fresh).absolutePath()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

} // namespace
} // namespace vantrel
