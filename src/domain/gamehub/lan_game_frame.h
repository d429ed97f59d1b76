// What every game's frame envelope holds: one received game frame with the
// sender that the request named. The games' own envelope types derive from
// it so that each game has a distinct type on its frame stream.
#pragma once

#include "platform/json.h"

#include <QString>
#include <optional>

namespace vantrel {

// Where a pushed frame stands among its sender's: the run that sealed it and
// that run's counter, which grows with every frame the run seals. Of two
// frames of one run, the one with the lower counter was sent first, however
// the network delivered them.
struct LanFrameSeal
{
    QString run;
    qint64 sequence = 0;

    bool operator==(const LanFrameSeal &) const = default;
};

struct LanGameFrame
{
    QString senderDeviceId = QStringLiteral("unknown");
    QString senderName = QStringLiteral("Unknown device");
    Json frame = Json::object();
    std::optional<QString> senderEndpoint;
    std::optional<QString> senderInstanceId;
    std::optional<QString> senderPlatform;
    std::optional<QString> senderPublicKey;
    // The address the frame's request came from, as this device's service
    // saw it (not what the sender claims); absent for pulled frames.
    std::optional<QString> remoteAddress;
    // The nonce of the sealed envelope the frame came in: no two envelopes
    // share one, so a request sent again as it was shows by it.
    std::optional<QString> envelopeNonce;
    // The seal the frame was pushed under; absent for pulled frames.
    std::optional<LanFrameSeal> seal;

    // "senderDeviceId", "senderName", "payload" (the frame), then the sender's
    // endpoint, instance id, platform and public key, each only when set. The
    // same form for every room game (the remote address and the envelope's
    // nonce stay local).
    Json toJson() const;

    bool operator==(const LanGameFrame &) const = default;
};

// The same frame in a game's own envelope type.
template<typename Envelope> Envelope lanFrameAs(const LanGameFrame &frame)
{
    Envelope envelope;
    static_cast<LanGameFrame &>(envelope) = frame;
    return envelope;
}

} // namespace vantrel
