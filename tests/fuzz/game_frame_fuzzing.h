// What the game frame fuzzers share: an envelope from a named sender with a
// key, and a call whose VantrelError (the refusal of a malformed frame) is
// the expected outcome. Any other exception or signal is a finding.
#pragma once

#include "platform/errors.h"
#include "platform/json.h"

namespace vantrel::fuzz {

template<typename Envelope> Envelope envelopeOf(const Json &frame, const char *sender)
{
    Envelope envelope;
    envelope.senderDeviceId = QString::fromLatin1(sender);
    envelope.frame = frame;
    envelope.senderPublicKey = QStringLiteral("key");
    return envelope;
}

template<typename F> void guarded(F &&f)
{
    try {
        f();
    } catch (const VantrelError &) {
    }
}

// The input as JSON, or nothing.
inline std::optional<Json> parsed(const uint8_t *data, size_t size)
{
    try {
        return parseJson(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const VantrelError &) {
        return std::nullopt;
    }
}

} // namespace vantrel::fuzz
