// Call media for tests: a test tone in place of the microphone, a moving test
// picture in place of the camera, and a meter that listens to what arrives
// from the peer instead of a speaker.
#pragma once

#include "infrastructure/media/webrtc_lan_call_media_session.h"
#include "platform/json.h"
#include "support/await.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cmath>
#include <memory>
#include <optional>

namespace vantrel::test {

// The received audio: 48 kHz mono signed 16-bit samples.
class ToneMeter
{
public:
    void add(const QByteArray &samples)
    {
        const auto *values = reinterpret_cast<const qint16 *>(samples.constData());
        const qsizetype count = samples.size() / 2;
        for (qsizetype i = 0; i < count; ++i) {
            _window.append(values[i]);
            if (!_firstSoundMs && std::abs(values[i]) > 3000)
                _firstSoundMs = _clock.isValid() ? _clock.elapsed() : 0;
        }
        if (_window.size() > windowSamples)
            _window.remove(0, _window.size() - windowSamples);
        _received += count;
    }

    qint64 receivedSamples() const { return _received; }

    // The dominant frequency of the newest half second, by zero crossings;
    // none while that window is silent or not yet full.
    std::optional<double> frequency() const
    {
        if (_window.size() < windowSamples)
            return std::nullopt;
        double energy = 0;
        int crossings = 0;
        for (qsizetype i = 0; i < _window.size(); ++i) {
            energy += double(_window[i]) * _window[i];
            if (i > 0 && (_window[i - 1] < 0) != (_window[i] < 0))
                ++crossings;
        }
        if (std::sqrt(energy / double(_window.size())) < 500)
            return std::nullopt;
        return crossings / 2.0 / (double(_window.size()) / 48000.0);
    }

    // For latency: milliseconds from start() to the first loud sample.
    void start()
    {
        _clock.start();
        _firstSoundMs.reset();
    }
    std::optional<qint64> firstSoundMs() const { return _firstSoundMs; }

private:
    static constexpr qsizetype windowSamples = 24000;
    QList<qint16> _window;
    qint64 _received = 0;
    QElapsedTimer _clock;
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
        devices.remoteAudioTap = [meter](const QByteArray &samples) { meter->add(samples); };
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
