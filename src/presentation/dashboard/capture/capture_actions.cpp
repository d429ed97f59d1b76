/*
 * Runs the dashboard's screenshot, voice message and clipboard picture actions as coroutines.
 * Picture actions enter through enterFileFrame(), which fixes the conversation they send to and
 * marks file work as begun; they later end that work and drop files nobody refers to. A voice
 * recording moves from idle through starting to recording, and a stop or cancel that arrives while
 * starting is remembered and carried out once the recorder runs. This object may be destroyed at
 * any co_await, so the coroutines carry on with their own copies and a guarded pointer. bind()
 * exposes the actions as the dashboard's entry points.
 */
#include "presentation/dashboard/capture/capture_actions.h"

#include "infrastructure/capture/capture_files.h"
#include "infrastructure/capture/screen_capturer.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/plugins/platform_plugin_registry.h"
#include "presentation/kit/snack_bar.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Ends a recording that will not be sent and removes what it wrote.
QCoro::Task<void> discardRecording(std::shared_ptr<PlatformAudioRecorder> recorder, QString path)
{
    // Recorder and path are parameters by value, so the coroutine owns both and can outlive the
    // CaptureActions whose destructor started it.
    try {
        QCoro::Task<void> cancel = recorder->cancel();
        co_await cancel;
    } catch (...) {
        // Nothing more can be done about a recording that will not stop.
    }
    // Reached after a failed cancel too, and not before the recorder has been told to let go of
    // the file.
    removeCaptureFile(path);
}

// A file made here stays only while a transfer or a message refers to it.
void removeUnlessUsed(const CaptureSends &sends, const QString &path)
{
    if (!path.isEmpty() && !sends.usesFile(path))
        removeCaptureFile(path);
}

// Gives the paste entry point a task to return when the actions are gone; both branches there must
// have the same type.
QCoro::Task<bool> answerNo()
{
    co_return false;
}

} // namespace

CaptureActions::CaptureActions(TransferDashboard *dashboard, std::shared_ptr<CaptureSends> sends,
                               Facilities facilities)
    : QObject(dashboard), _dashboard(dashboard), _sends(std::move(sends)),
      _facilities(std::move(facilities))
{
    if (!_facilities.clock)
        _facilities.clock = Clock::system();
}

CaptureActions::~CaptureActions()
{
    // Only a running recording is ended here. One that is still starting is discarded by
    // startVoiceRecording(), which finds its guarded pointer null after the await.
    if (_voicePhase == VoicePhase::recording && _facilities.recorder)
        spawn(discardRecording(_facilities.recorder, _voicePath), u"voice recording"_s);
}

bool CaptureActions::isShown() const
{
    return _dashboard && _dashboard->isVisible();
}

// Returns the conversation to send to, or nothing when none is open or a send is running. A
// returned value means beginFileWork() was called, so the caller owes one endFileWork() on each
// way out; with no value it owes none.
std::optional<ConversationSelection> CaptureActions::enterFileFrame()
{
    if (!_dashboard)
        return std::nullopt;
    const TransferDashboard::State &state = _dashboard->state();
    if (state.selection.isEmpty() || state.isSendingFiles)
        return std::nullopt;
    // A copy, not a reference: the user may open another conversation while the caller waits.
    ConversationSelection target = state.selection;
    _sends->beginFileWork();
    return target;
}

void CaptureActions::setFileError(const QString &text,
                                  const std::optional<ConversationSelection> &target)
{
    // Errors are kept per conversation. Callers that waited name the one they worked for; without
    // a name the open one gets the text.
    if (_dashboard)
        _dashboard->updateSendsOf(
            target.value_or(_dashboard->state().selection),
            [text](TransferDashboard::ConversationSends &next) { next.fileError = text; });
}

void CaptureActions::setVoiceError(const QString &text,
                                   const std::optional<ConversationSelection> &target)
{
    if (_dashboard)
        _dashboard->updateSendsOf(target.value_or(_dashboard->state().selection),
                                  [text](TransferDashboard::ConversationSends &next) {
                                      next.fileError = text;
                                      next.voiceError = text;
                                  });
}

// Brings the members and the dashboard's state back to idle together. It clears the path and the
// start time, so callers that still need them copy them first.
void CaptureActions::endVoiceState()
{
    _voicePhase = VoicePhase::idle;
    _pendingVoiceEnd = PendingVoiceEnd::none;
    _voicePath.clear();
    _voiceStartedAt = QDateTime();
    if (_dashboard) {
        _dashboard->updateState([](TransferDashboard::State &next) {
            next.isRecordingVoice = false;
            next.voiceRecordingStartedAt.reset();
            next.voiceRecordingPath.reset();
        });
    }
}

QCoro::Task<void> CaptureActions::sendScreenshot()
{
    const std::optional<ConversationSelection> target = enterFileFrame();
    if (!target)
        co_return;
    // From the first co_await on, members may be gone; the rest of the coroutine uses these locals
    // and checks `self` before touching the object.
    const QPointer<CaptureActions> self(this);
    const std::shared_ptr<CaptureSends> sends = _sends;
    const std::shared_ptr<ScreenCapturer> screen = _facilities.screen;
    const TransferStrings strings(_dashboard->state().language);
    QString path;
    std::optional<QString> error;
    try {
        path = newCaptureFilePath(CaptureKind::screenshot);
        QCoro::Task<void> capture = screen->capture(path);
        co_await capture;
        // If the dashboard was hidden or destroyed during the capture, nothing is sent and the
        // picture is removed below.
        if (self && self->isShown()) {
            QCoro::Task<void> send =
                sends->annotateAndSendImage(*target, path, strings.sendScreenshot());
            co_await send;
        }
    } catch (const ScreenshotCancelledError &) {
        // The user dismissed the capture, or it gave no picture: nothing to say.
    } catch (const ScreenshotFailedError &) {
        error = strings.screenshotFailed();
    } catch (const std::exception &failure) {
        error = errorText(failure);
    }
    // The editor's export, when one was sent, is a file of its own.
    removeUnlessUsed(*sends, path);
    if (self && error)
        self->setFileError(*error, *target);
    // Not tied to `self`: the shared sends object outlives this one, and its begin and end must
    // stay paired.
    sends->endFileWork();
}

QCoro::Task<void> CaptureActions::startVoiceRecording()
{
    // Recording needs an idle phase, so a second press while one is starting or running does
    // nothing.
    if (!_dashboard || !_facilities.recorder || _voicePhase != VoicePhase::idle)
        co_return;
    const TransferDashboard::State &state = _dashboard->state();
    if (state.selection.isEmpty() || state.isSendingFiles || state.isRecordingVoice)
        co_return;
    // Starting blocks a second start; a release meanwhile is applied once it runs.
    _voicePhase = VoicePhase::starting;
    _pendingVoiceEnd = PendingVoiceEnd::none;
    const QPointer<CaptureActions> self(this);
    const std::shared_ptr<PlatformAudioRecorder> recorder = _facilities.recorder;
    const TransferStrings strings(state.language);
    QString path;
    try {
        QCoro::Task<bool> ask = recorder->requestPermission();
        const bool granted = co_await ask;
        if (!self)
            co_return;
        if (!granted) {
            // Each early way out has to return to idle and forget a waiting stop or cancel;
            // otherwise later starts would be refused.
            self->_voicePhase = VoicePhase::idle;
            self->_pendingVoiceEnd = PendingVoiceEnd::none;
            if (self->isShown())
                self->setVoiceError(strings.microphonePermissionDenied());
            co_return;
        }
        if (!recorder->hasInput()) {
            self->_voicePhase = VoicePhase::idle;
            self->_pendingVoiceEnd = PendingVoiceEnd::none;
            if (self->isShown())
                self->setVoiceError(strings.noMicrophone());
            co_return;
        }
        path = newCaptureFilePath(CaptureKind::voice);
        QCoro::Task<void> start = recorder->start(path);
        co_await start;
        // The recorder is running by now but nobody is left to stop it, so the recording is
        // cancelled through the local copies. The phase is reset before that wait.
        if (!self || !self->isShown()) {
            if (self) {
                self->_voicePhase = VoicePhase::idle;
                self->_pendingVoiceEnd = PendingVoiceEnd::none;
            }
            QCoro::Task<void> discard = discardRecording(recorder, path);
            co_await discard;
            co_return;
        }
    } catch (const std::exception &failure) {
        removeCaptureFile(path);
        if (!self)
            co_return;
        self->_voicePhase = VoicePhase::idle;
        self->_pendingVoiceEnd = PendingVoiceEnd::none;
        if (self->isShown())
            self->setVoiceError(errorText(failure));
        co_return;
    }

    // Members can be used directly again: `self` was checked after the last co_await and nothing
    // has suspended since.
    _voicePhase = VoicePhase::recording;
    _voicePath = path;
    // Taken once the recorder has started, so time spent on the permission question does not count
    // towards the message's length.
    _voiceStartedAt = _facilities.clock->now();
    const QDateTime startedAt = _voiceStartedAt;
    _dashboard->updateState([path, startedAt](TransferDashboard::State &next) {
        next.isRecordingVoice = true;
        next.voiceRecordingStartedAt = startedAt;
        next.voiceRecordingPath = path;
        next.fileError.reset();
    });
    // Runs after the phase became recording, since stop and cancel would otherwise just note
    // themselves as pending again. For example, a button released during the permission question
    // left `stop` here, and the recording is now stopped at once.
    const PendingVoiceEnd pending = std::exchange(_pendingVoiceEnd, PendingVoiceEnd::none);
    if (pending == PendingVoiceEnd::stop) {
        QCoro::Task<void> stop = stopVoiceRecordingAndSend();
        co_await stop;
    } else if (pending == PendingVoiceEnd::cancel) {
        QCoro::Task<void> cancel = cancelVoiceRecording();
        co_await cancel;
    }
}

QCoro::Task<void> CaptureActions::stopVoiceRecordingAndSend()
{
    if (_voicePhase == VoicePhase::starting) {
        // A later request replaces an earlier one: stop followed by cancel, both while starting,
        // ends in a cancel.
        _pendingVoiceEnd = PendingVoiceEnd::stop;
        co_return;
    }
    if (_voicePhase != VoicePhase::recording)
        co_return;
    // Copied out before endVoiceState() clears them.
    const QDateTime startedAt = _voiceStartedAt;
    const QString remembered = _voicePath;
    // The state goes idle before the recorder is awaited, so a second stop or a cancel arriving
    // meanwhile finds nothing to end.
    endVoiceState();
    const QPointer<CaptureActions> self(this);
    const std::shared_ptr<PlatformAudioRecorder> recorder = _facilities.recorder;
    const std::shared_ptr<Clock> clock = _facilities.clock;
    const TransferStrings strings(_dashboard ? _dashboard->state().language
                                             : TransferLanguage::english);
    try {
        QCoro::Task<std::optional<QString>> stopping = recorder->stop();
        const std::optional<QString> written = co_await stopping;
        // The recorder may name the file it wrote; if it names none, the path it was started with
        // is used.
        const QString file = written.value_or(remembered);
        if (!self || !self->isShown()) {
            removeCaptureFile(file);
            co_return;
        }
        const QDateTime now = clock->now();
        // A recording from 10:00:00.000 to 10:00:00.300 gives 300 ms. An unknown start counts as
        // 0, and a length of exactly kMinimumVoiceMs is still sent.
        const qint64 elapsed = startedAt.isValid() ? startedAt.msecsTo(now) : 0;
        if (elapsed < kMinimumVoiceMs) {
            showSnackBar(self->_dashboard, strings.voiceTooShort());
            QFile::remove(file);
            removeCaptureFile(file);
            co_return;
        }
        QCoro::Task<void> send = self->sendVoiceFile(file);
        co_await send;
    } catch (const std::exception &failure) {
        // Failures while sending are caught in sendVoiceFile(), so this mainly meets a recorder
        // that would not stop. No reported path is available here, hence the remembered one.
        removeCaptureFile(remembered);
        if (self)
            self->setVoiceError(errorText(failure));
    }
}

QCoro::Task<void> CaptureActions::sendVoiceFile(QString file)
{
    if (!_dashboard)
        co_return;
    const TransferDashboard::State &state = _dashboard->state();
    // With no conversation open there is nobody to send it to.
    if (state.selection.isEmpty()) {
        removeCaptureFile(file);
        co_return;
    }
    // The message goes to the conversation open when the recorder has stopped, which need not be
    // the one where recording began. Copied, as the state may change during the send.
    const ConversationSelection target = state.selection;
    // A recording stopped while another file action runs is still sent: the
    // busy flag then stays on until both have ended.
    _sends->beginFileWork();
    const QPointer<CaptureActions> self(this);
    const std::shared_ptr<CaptureSends> sends = _sends;
    std::optional<QString> error;
    try {
        QCoro::Task<void> send = sends->sendRecordedAudio(target, file);
        co_await send;
    } catch (const std::exception &failure) {
        error = errorText(failure);
    }
    // Done before endFileWork(), after success and failure alike; a file that a transfer or
    // message refers to stays.
    removeUnlessUsed(*sends, file);
    if (self && error)
        self->setVoiceError(*error, target);
    sends->endFileWork();
}

QCoro::Task<void> CaptureActions::cancelVoiceRecording()
{
    if (_voicePhase == VoicePhase::starting) {
        _pendingVoiceEnd = PendingVoiceEnd::cancel;
        co_return;
    }
    if (_voicePhase != VoicePhase::recording)
        co_return;
    // endVoiceState() empties the member, and the discard below needs the path.
    const QString path = _voicePath;
    endVoiceState();
    QCoro::Task<void> discard = discardRecording(_facilities.recorder, path);
    co_await discard;
}

// The answer tells the caller whether the clipboard held pictures, not whether sending worked: a
// failed send still gives true and shows its error in the conversation.
QCoro::Task<bool> CaptureActions::pasteImageFromClipboard()
{
    const std::optional<ConversationSelection> target = enterFileFrame();
    if (!target)
        co_return false;
    ClipboardImages images;
    try {
        images = clipboardImageFiles(QGuiApplication::clipboard()->mimeData());
    } catch (const std::exception &failure) {
        // Nothing has been awaited yet, so the open conversation is still the target and the
        // members are valid.
        setFileError(errorText(failure));
        _sends->endFileWork();
        co_return false;
    }
    if (images.files.isEmpty()) {
        _sends->endFileWork();
        co_return false;
    }
    const QPointer<CaptureActions> self(this);
    const std::shared_ptr<CaptureSends> sends = _sends;
    std::optional<QString> error;
    try {
        // A single picture goes through the editor first; several are sent together without it.
        if (images.files.size() == 1) {
            QCoro::Task<void> send =
                sends->annotateAndSendImage(*target, images.files.first(), QString());
            co_await send;
        } else {
            QCoro::Task<void> send = sends->sendImages(*target, images.files);
            co_await send;
        }
    } catch (const std::exception &failure) {
        error = errorText(failure);
    }
    // Only the file named in `written` may be removed, not the whole list that was sent.
    removeUnlessUsed(*sends, images.written);
    if (self && error)
        self->setFileError(*error, *target);
    sends->endFileWork();
    // Pictures were found, so the clipboard's text is not pasted as well.
    co_return true;
}

void CaptureActions::bind(TransferDashboard::EntryPoints &points)
{
    const QPointer<CaptureActions> self(this);
    // Entry points without their facility are left as they were. Those set here hold a guarded
    // pointer, so calling one after this object is gone does nothing.
    if (_facilities.screen) {
        points.sendScreenshot = [self] {
            if (self)
                spawn(self->sendScreenshot(), u"screen capture"_s);
        };
    }
    if (_facilities.recorder) {
        points.startVoiceRecording = [self] {
            if (self)
                spawn(self->startVoiceRecording(), u"voice recording"_s);
        };
        points.stopVoiceRecordingAndSend = [self] {
            if (self)
                spawn(self->stopVoiceRecordingAndSend(), u"voice message"_s);
        };
        points.cancelVoiceRecording = [self] {
            if (self)
                spawn(self->cancelVoiceRecording(), u"voice recording"_s);
        };
    }
    // Not spawned like the others, because the caller needs the answer; it is handed the task to
    // await.
    points.pasteImageFromClipboard = [self]() -> QCoro::Task<bool> {
        return self ? self->pasteImageFromClipboard() : answerNo();
    };
}

void bindCaptureActions(TransferDashboard::EntryPoints &points, TransferDashboard *dashboard,
                        ComposerActions *composer)
{
    CaptureActions::Facilities facilities;
    facilities.screen = std::make_shared<DesktopScreenCapturer>();
    facilities.recorder = PlatformPluginRegistry::instance().audioRecording();
    facilities.clock = Clock::system();
    auto sends = std::make_shared<ComposerCaptureSends>(composer);
    // The dashboard becomes the QObject parent and deletes the actions with itself, so no pointer
    // is kept here.
    auto *actions = new CaptureActions(dashboard, std::move(sends), std::move(facilities));
    actions->bind(points);
}

} // namespace vantrel
