// The composer actions that make their file on the spot: a capture of the
// primary screen, a voice message recorded while the voice control is held,
// and the pictures pasted from the clipboard. They run on the dashboard's
// file frame (selection, the busy flag shared with the composer, error line)
// and hand the file to the composer's sends.
#pragma once

#include "presentation/dashboard/capture/capture_sends.h"
#include "presentation/dashboard/transfer_dashboard.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <memory>

namespace vantrel {

class Clock;
class PlatformAudioRecorder;
class ScreenCapturer;
class ComposerActions;

class CaptureActions : public QObject
{
    Q_OBJECT

public:
    struct Facilities
    {
        std::shared_ptr<ScreenCapturer> screen;
        // None: voice messages are not offered.
        std::shared_ptr<PlatformAudioRecorder> recorder;
        std::shared_ptr<Clock> clock;
    };

    // Voice messages shorter than this are dropped.
    static constexpr qint64 kMinimumVoiceMs = 700;

    CaptureActions(TransferDashboard *dashboard, std::shared_ptr<CaptureSends> sends,
                   Facilities facilities);
    // A recording still running is cancelled.
    ~CaptureActions() override;

    QCoro::Task<void> sendScreenshot();
    QCoro::Task<void> startVoiceRecording();
    QCoro::Task<void> stopVoiceRecordingAndSend();
    QCoro::Task<void> cancelVoiceRecording();
    // True when the clipboard held pictures (then its text is not pasted).
    QCoro::Task<bool> pasteImageFromClipboard();

    // Fills the screen's entry points of these actions.
    void bind(TransferDashboard::EntryPoints &points);

private:
    enum class VoicePhase
    {
        idle,
        // Permission, folder and recorder; a release meanwhile is kept for after.
        starting,
        recording,
    };
    enum class PendingVoiceEnd
    {
        none,
        stop,
        cancel,
    };

    bool isShown() const;
    // The file frame's guard and start: the target, or none when it does not run.
    std::optional<ConversationSelection> enterFileFrame();
    // The failure of an action for `target`'s conversation (the open one
    // when none is given).
    void setFileError(const QString &text,
                      const std::optional<ConversationSelection> &target = std::nullopt);
    // A failure of a voice message: the file error that leaving the voice kind clears.
    void setVoiceError(const QString &text,
                       const std::optional<ConversationSelection> &target = std::nullopt);
    QCoro::Task<void> sendVoiceFile(QString file);
    void endVoiceState();

    QPointer<TransferDashboard> _dashboard;
    std::shared_ptr<CaptureSends> _sends;
    Facilities _facilities;
    VoicePhase _voicePhase = VoicePhase::idle;
    PendingVoiceEnd _pendingVoiceEnd = PendingVoiceEnd::none;
    QString _voicePath;
    QDateTime _voiceStartedAt;
};

// The capture actions over the composer's sends and the host's facilities,
// as a child of the dashboard.
void bindCaptureActions(TransferDashboard::EntryPoints &points, TransferDashboard *dashboard,
                        ComposerActions *composer);

} // namespace vantrel
