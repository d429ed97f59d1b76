// A call window source whose call state a test or tool sets directly, and
// the dashboard's call operations over it (CallSourceOperations), which
// record what they are asked for ("accept", "muted true"...) and fail with
// `failure` when one is set. FakeCallMedia is a media session whose
// renderers the test fills with frames.
#pragma once

#include "infrastructure/media/lan_call_media_session.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "presentation/dashboard/calls/call_operations.h"
#include "presentation/dashboard/calls/call_window_source.h"

#include <QImage>
#include <QStringList>

namespace vantrel::test {

// A call with the peer "Office PC" that started at 09:00 on 5 January 2026.
inline LanCallSession callOf(LanCallKind kind, LanCallDirection direction, LanCallStatus status,
                             const QString &id = QStringLiteral("call-1"))
{
    LanCallSession call;
    call.callId = id;
    call.deviceId = QStringLiteral("dev-1");
    call.deviceName = QStringLiteral("Office PC");
    call.kind = kind;
    call.direction = direction;
    call.status = status;
    call.startedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    return call;
}

class FakeCallMedia : public LanCallMediaSession
{
public:
    explicit FakeCallMedia(LanCallKind kind = LanCallKind::video)
        : _kind(kind), _local(new LanCallVideoRenderer(this)),
          _remote(new LanCallVideoRenderer(this))
    {
    }

    // The own preview gets a source; with a size, one frame of it.
    void attachLocal(QSize frame = {})
    {
        _local->setHasSource(true);
        if (!frame.isEmpty())
            _local->showFrame(filled(frame, Qt::darkGreen));
    }
    void detachLocal() { _local->setHasSource(false); }
    // The peer's video arrived; with a size, one frame of it.
    void attachRemote(QSize frame = {})
    {
        _remote->setHasSource(true);
        if (!frame.isEmpty())
            _remote->showFrame(filled(frame, Qt::darkBlue));
    }

    // Frames of a picture (screenshots).
    void showRemote(const QImage &frame)
    {
        _remote->setHasSource(true);
        _remote->showFrame(frame);
    }
    void showLocal(const QImage &frame)
    {
        _local->setHasSource(true);
        _local->showFrame(frame);
    }

    LanCallKind kind() const override { return _kind; }
    QCoro::Task<Json> createOffer() override { co_return Json::object(); }
    QCoro::Task<Json> createAnswer(Json) override { co_return Json::object(); }
    QCoro::Task<void> acceptAnswer(Json) override { co_return; }
    QCoro::Task<void> addCandidate(Json) override { co_return; }
    QCoro::Task<void> setMuted(bool) override { co_return; }
    QCoro::Task<void> setSpeakerOn(bool) override { co_return; }
    QCoro::Task<void> setCameraEnabled(bool) override { co_return; }
    bool canSwitchCamera() const override { return false; }
    QCoro::Task<void> switchCamera() override { co_return; }
    QCoro::Task<void> startScreenShare() override { co_return; }
    QCoro::Task<void> stopScreenShare() override { co_return; }
    QCoro::Task<void> close() override { co_return; }
    bool isMuted() const override { return false; }
    bool isSpeakerOn() const override { return false; }
    bool isCameraEnabled() const override { return true; }
    bool isScreenSharing() const override { return false; }
    bool hasRemoteVideo() const override { return _remote->hasSource(); }
    LanCallVideoRenderer *localRenderer() const override
    {
        return _local->hasSource() ? _local : nullptr;
    }
    LanCallVideoRenderer *remoteRenderer() const override
    {
        return _remote->hasSource() ? _remote : nullptr;
    }

private:
    static QImage filled(QSize size, Qt::GlobalColor color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    LanCallKind _kind;
    LanCallVideoRenderer *_local;
    LanCallVideoRenderer *_remote;
};

class RecordingCallWindowSource : public CallWindowSource
{
public:
    CallWindowState state;
    QStringList calls;
    // Raised by every operation while set.
    std::optional<QString> failure;
    // Ending clears the call and publishes at once, inside the operation, as
    // the controller does.
    bool endClearsCall = false;

    CallWindowState callState() const override
    {
        CallWindowState shown = state;
        shown.flags.hasMedia = bool(state.media);
        return shown;
    }
    // Publishes a change the way the controller does.
    void publish() { Q_EMIT changed(); }

    // The call operations, recorded.
    QCoro::Task<void> acceptLanCall() { co_return record(u"accept"); }
    QCoro::Task<void> rejectLanCall() { co_return record(u"reject"); }
    QCoro::Task<void> endLanCall()
    {
        record(u"end");
        if (endClearsCall) {
            state.call.reset();
            state.media = nullptr;
            publish();
        }
        co_return;
    }
    QCoro::Task<void> setLanCallMuted(bool muted) { co_return record(u"muted", muted); }
    QCoro::Task<void> setLanCallSpeakerOn(bool on) { co_return record(u"speaker", on); }
    QCoro::Task<void> setLanCallCameraEnabled(bool enabled)
    {
        co_return record(u"camera", enabled);
    }
    QCoro::Task<void> switchLanCallCamera() { co_return record(u"switchCamera"); }
    QCoro::Task<void> toggleLanCallScreenShare() { co_return record(u"screenShare"); }

private:
    void record(QStringView name, std::optional<bool> value = {})
    {
        calls.append(
            name.toString() +
            (value ? (*value ? QStringLiteral(" true") : QStringLiteral(" false")) : QString()));
        if (failure)
            throw StateError(*failure);
    }
};

// The dashboard's call operations over a recording source.
class CallSourceOperations : public CallOperations
{
public:
    explicit CallSourceOperations(std::shared_ptr<RecordingCallWindowSource> calls)
        : _calls(std::move(calls))
    {
        connect(_calls.get(), &CallWindowSource::changed, this, &CallOperations::changed);
    }

    std::optional<LanCallSession> activeCall() const override { return _calls->state.call; }
    bool isCallMuted() const override { return _calls->state.flags.isMuted; }
    bool isCallSpeakerOn() const override { return _calls->state.flags.isSpeakerOn; }
    bool isCallCameraEnabled() const override { return _calls->state.flags.isCameraEnabled; }
    QList<LanCallDiagnosticEvent> callDiagnostics() const override { return {}; }
    QCoro::Task<void> startLanCall(RemoteDevice, LanCallKind) override { co_return; }
    QCoro::Task<void> acceptLanCall() override { return _calls->acceptLanCall(); }
    QCoro::Task<void> rejectLanCall() override { return _calls->rejectLanCall(); }
    QCoro::Task<void> endLanCall() override { return _calls->endLanCall(); }
    QCoro::Task<void> setLanCallMuted(bool muted) override
    {
        return _calls->setLanCallMuted(muted);
    }
    QCoro::Task<void> setLanCallSpeakerOn(bool on) override
    {
        return _calls->setLanCallSpeakerOn(on);
    }
    QCoro::Task<void> setLanCallCameraEnabled(bool enabled) override
    {
        return _calls->setLanCallCameraEnabled(enabled);
    }
    QCoro::Task<void> switchLanCallCamera() override { return _calls->switchLanCallCamera(); }
    QCoro::Task<void> toggleLanCallScreenShare() override
    {
        return _calls->toggleLanCallScreenShare();
    }
    QCoro::Task<void> sendLanCallFile(QString) override { co_return; }

private:
    std::shared_ptr<RecordingCallWindowSource> _calls;
};

} // namespace vantrel::test
