// The media half of one call: one WebRTC peer connection with the local
// microphone, camera or screen and two video renderers. It knows nothing of
// signalling: it makes and takes session descriptions and ICE candidates as
// JSON objects that the call machines carry in their signals, and reports
// local candidates, a broken connection and diagnostic events through the
// callbacks it was created with (never awaiting them).
//
// JSON forms: a session description {"type": "offer"|"answer", "sdp": text};
// a candidate {"candidate": text, "sdpMid": text|null, "sdpMLineIndex": int|null}.
#pragma once

#include "domain/calls/lan_call_signal.h"
#include "platform/json_fwd.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

// What a call window draws for one side of the call: the newest frame and
// whether there is a source at all.
class LanCallVideoRenderer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool hasSource() const { return _hasSource; }
    const QImage &frame() const { return _frame; }

    void setHasSource(bool hasSource);
    void showFrame(const QImage &frame);

Q_SIGNALS:
    void frameChanged(const QImage &frame);
    void sourceChanged(bool hasSource);

private:
    bool _hasSource = false;
    QImage _frame;
};

struct LanCallMediaCallbacks
{
    // A local ICE candidate with a candidate text.
    std::function<void(Json candidate)> onLocalCandidate;
    // The connection failed or stayed disconnected too long; at most once.
    std::function<void(QString failure)> onConnectionFailure;
    std::function<void(QString name, std::optional<QString> detail)> onDiagnostic;
};

class LanCallMediaSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual LanCallKind kind() const = 0;

    // Each fails with "Call media session is not initialized." before the
    // session opened and after it closed.
    virtual QCoro::Task<Json> createOffer() = 0;
    virtual QCoro::Task<Json> createAnswer(Json offer) = 0;
    virtual QCoro::Task<void> acceptAnswer(Json answer) = 0;
    virtual QCoro::Task<void> addCandidate(Json candidate) = 0;

    virtual QCoro::Task<void> setMuted(bool muted) = 0;
    virtual QCoro::Task<void> setSpeakerOn(bool on) = 0;
    virtual QCoro::Task<void> setCameraEnabled(bool enabled) = 0;
    virtual bool canSwitchCamera() const = 0;
    virtual QCoro::Task<void> switchCamera() = 0;
    virtual QCoro::Task<void> startScreenShare() = 0;
    virtual QCoro::Task<void> stopScreenShare() = 0;
    // Releases everything; later calls do nothing.
    virtual QCoro::Task<void> close() = 0;

    virtual bool isMuted() const = 0;
    virtual bool isSpeakerOn() const = 0;
    virtual bool isCameraEnabled() const = 0;
    virtual bool isScreenSharing() const = 0;
    virtual bool hasRemoteVideo() const = 0;
    // The microphone could not be used when the call opened: the call sends
    // silence.
    virtual bool isMicrophoneMissing() const { return false; }
    // A video call opened without a camera: it sends black frames until a
    // camera or the screen is sent.
    virtual bool isCameraMissing() const { return false; }
    // The local preview when it has a source, else none.
    virtual LanCallVideoRenderer *localRenderer() const = 0;
    // The remote video when the peer sends some, else none.
    virtual LanCallVideoRenderer *remoteRenderer() const = 0;

Q_SIGNALS:
    // Flags or renderers changed.
    void changed();
};

class LanCallMediaFactory
{
public:
    virtual ~LanCallMediaFactory() = default;
    // An opened session; when opening fails the session has closed itself and
    // the failure goes to the caller.
    virtual QCoro::Task<std::shared_ptr<LanCallMediaSession>>
    create(LanCallKind kind, LanCallMediaCallbacks callbacks) = 0;
};

// Candidate and description objects as the sessions read them.
struct LanCallCandidate
{
    std::optional<QString> candidate;
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;

    // "sdpMLineIndex" is an integer, or a text that parses as a decimal integer.
    static LanCallCandidate fromJson(const Json &json);
    Json toJson() const;
};

} // namespace vantrel
