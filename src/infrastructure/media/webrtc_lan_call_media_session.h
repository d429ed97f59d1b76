// The call media session on GStreamer's webrtcbin (libnice underneath): Opus
// audio and, in a video call, VP8 video, with no STUN or TURN server since
// calls stay inside the local network. GStreamer runs its own threads; every
// event it reports is handed over to the Qt event loop before it touches the
// session, and the pipeline is stopped off the UI thread.
//
// Capture and playback come from a LanCallMediaDevices seam, so tests use
// test sources and taps and a desktop uses its microphone, camera and screen.
#pragma once

#include "infrastructure/media/lan_call_media_session.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QStringList>

namespace vantrel {

// GStreamer launch descriptions of what a call captures and where received
// audio goes. An empty description means the device is missing.
struct LanCallMediaDevices
{
    QString microphone;
    // Each one camera (the first is used; switching moves to the next).
    QStringList cameras;
    QString screen;
    QString speaker;
    // When set, received audio (48 kHz mono, signed 16-bit samples, with the
    // time it left the network) goes here instead of the speaker. `source`
    // tells the sessions of a group call apart.
    std::function<void(const void *source, const QByteArray &samples)> remoteAudioTap;

    // The desktop's default sources and output: PulseAudio or PipeWire through
    // the audio auto-detection, every V4L2 camera, the X11 screen when shown.
    static LanCallMediaDevices system();
};

class WebRtcLanCallMediaFactory : public LanCallMediaFactory
{
public:
    explicit WebRtcLanCallMediaFactory(LanCallMediaDevices devices = LanCallMediaDevices::system(),
                                       std::shared_ptr<Clock> clock = Clock::system());

    QCoro::Task<std::shared_ptr<LanCallMediaSession>>
    create(LanCallKind kind, LanCallMediaCallbacks callbacks) override;

    // Whether GStreamer and the elements a call needs are present.
    static bool isAvailable(QString *missing = nullptr);

private:
    LanCallMediaDevices _devices;
    std::shared_ptr<Clock> _clock;
};

} // namespace vantrel
