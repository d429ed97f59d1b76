// Call media for tests: a test tone in place of the microphone, a moving test
// picture in place of the camera, and a meter that listens to what arrives
// from the peer instead of a speaker.
#pragma once

#include "infrastructure/media/webrtc_lan_call_media_session.h"
#include "platform/json.h"
#include "support/await.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace vantrel::test {

// The received audio: 48 kHz mono signed 16-bit samples, kept apart per
// source, as a group call brings one stream per other device and their
// buffers interleave.
class ToneMeter
{
public:
    void add(const void *source, const QByteArray &samples)
    {
        std::lock_guard lock(_mutex);
        if (!_clock.isValid())
            _clock.start();
        Window &window = _windows[source];
        const auto *values = reinterpret_cast<const qint16 *>(samples.constData());
        const qsizetype count = samples.size() / 2;
        for (qsizetype i = 0; i < count; ++i) {
            window.samples.append(values[i]);
            if (!_firstSoundMs && std::abs(values[i]) > 3000)
                _firstSoundMs = _started ? _clock.elapsed() : 0;
        }
        if (window.samples.size() > windowSamples)
            window.samples.remove(0, window.samples.size() - windowSamples);
        window.lastMs = _clock.elapsed();
        _received += count;
    }
    void add(const QByteArray &samples) { add(nullptr, samples); }

    qint64 receivedSamples() const
    {
        std::lock_guard lock(_mutex);
        return _received;
    }

    // The dominant frequency, by zero crossings, of the newest half second of
    // the loudest source still sending; none while every source is silent or
    // none has filled its window yet.
    std::optional<double> frequency() const
    {
        std::lock_guard lock(_mutex);
        std::optional<double> loudest;
        double loudestLevel = 500;
        const qint64 now = _clock.isValid() ? _clock.elapsed() : 0;
        for (const Window &window : _windows) {
            if (window.samples.size() < windowSamples || now - window.lastMs > 1000)
                continue;
            double energy = 0;
            int crossings = 0;
            for (qsizetype i = 0; i < window.samples.size(); ++i) {
                const double value = window.samples[i];
                energy += value * value;
                if (i > 0 && (window.samples[i - 1] < 0) != (window.samples[i] < 0))
                    ++crossings;
            }
            const double level = std::sqrt(energy / double(window.samples.size()));
            if (level < loudestLevel)
                continue;
            loudestLevel = level;
            loudest = crossings / 2.0 / (double(window.samples.size()) / 48000.0);
        }
        return loudest;
    }

    // For latency: milliseconds from start() to the first loud sample.
    void start()
    {
        std::lock_guard lock(_mutex);
        _clock.start();
        _started = true;
        _firstSoundMs.reset();
    }
    std::optional<qint64> firstSoundMs() const
    {
        std::lock_guard lock(_mutex);
        return _firstSoundMs;
    }

private:
    struct Window
    {
        QList<qint16> samples;
        qint64 lastMs = 0;
    };
    static constexpr qsizetype windowSamples = 24000;
    mutable std::mutex _mutex;
    QHash<const void *, Window> _windows;
    qint64 _received = 0;
    QElapsedTimer _clock;
    bool _started = false;
    std::optional<qint64> _firstSoundMs;
};

// A microphone as the audio auto-detection can pick one on a machine without
// any: it opens, then fails as soon as it streams.
inline const QString brokenMicrophone = QStringLiteral("fakesrc");

inline LanCallMediaDevices testCallDevices(int toneHz, std::shared_ptr<ToneMeter> meter,
                                           bool withCamera = false, bool withScreen = false)
{
    LanCallMediaDevices devices;
    devices.microphone =
        QStringLiteral("audiotestsrc is-live=true wave=sine volume=0.4 freq=%1").arg(toneHz);
    if (withCamera)
        devices.cameras = {QStringLiteral("videotestsrc is-live=true pattern=ball")};
    if (withScreen)
        devices.screen = QStringLiteral("videotestsrc is-live=true pattern=snow");
    devices.speaker = QStringLiteral("fakesink sync=false");
    if (meter)
        devices.remoteAudioTap = [meter](const void *source, const QByteArray &samples) {
            meter->add(source, samples);
        };
    return devices;
}

// Waits until the meter hears `hz` (within 5 %).
inline bool hearsTone(const ToneMeter &meter, double hz)
{
    return waitUntil(
        [&] {
            const auto heard = meter.frequency();
            return heard && std::abs(*heard - hz) < hz * 0.05;
        },
        std::chrono::seconds(20));
}

// One side of a call made of a bare media session: what it reported, and the
// local candidates it found for the other side.
struct CallMediaPeer
{
    std::shared_ptr<ToneMeter> meter = std::make_shared<ToneMeter>();
    std::shared_ptr<LanCallMediaSession> session;
    QList<Json> localCandidates;
    QStringList diagnostics;
    QStringList failures;

    void open(LanCallKind kind, int toneHz, bool camera = false, bool screen = false)
    {
        openWith(kind, testCallDevices(toneHz, meter, camera, screen));
    }

    void openWith(LanCallKind kind, LanCallMediaDevices devices)
    {
        WebRtcLanCallMediaFactory factory(std::move(devices));
        LanCallMediaCallbacks callbacks;
        callbacks.onLocalCandidate = [this](Json candidate) { localCandidates.append(candidate); };
        callbacks.onConnectionFailure = [this](QString failure) { failures.append(failure); };
        callbacks.onDiagnostic = [this](QString name, std::optional<QString>) {
            diagnostics.append(name);
        };
        session = await(factory.create(kind, callbacks));
    }

    bool isConnected() const
    {
        return diagnostics.contains(QStringLiteral("media.peer_state.connected"));
    }
};

// Offer, answer, then the candidates each side finds, as the call machines
// hand them over; whether both sides connected.
inline bool negotiate(CallMediaPeer &caller, CallMediaPeer &callee)
{
    const Json offer = await(caller.session->createOffer());
    const Json answer = await(callee.session->createAnswer(offer));
    await(caller.session->acceptAnswer(answer));
    qsizetype fromCaller = 0;
    qsizetype fromCallee = 0;
    return waitUntil(
        [&] {
            for (; fromCaller < caller.localCandidates.size(); ++fromCaller)
                await(callee.session->addCandidate(caller.localCandidates[fromCaller]));
            for (; fromCallee < callee.localCandidates.size(); ++fromCallee)
                await(caller.session->addCandidate(callee.localCandidates[fromCallee]));
            return caller.isConnected() && callee.isConnected();
        },
        std::chrono::seconds(20));
}

} // namespace vantrel::test
