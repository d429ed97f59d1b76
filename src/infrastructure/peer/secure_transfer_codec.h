// Seals and opens payloads between two identities: X25519 agreement, a
// per-purpose AES-256 key from SHA-256, AES-GCM with a random 12-byte nonce.
// Stateless and free of shared mutable state, so large chunks can be sealed
// on a worker thread.
#pragma once

#include "domain/core/device_identity.h"
#include "platform/json_fwd.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace vantrel {

// The label every peer mixes into the key; the same on every copy.
inline constexpr char transferEnvelopeProtocolLabel[] = "vantrel-transfer-envelope-v1";
inline constexpr char transferEnvelopeAlgorithm[] = "x25519-aesgcm-sha256-v1";

namespace purpose {
inline const QString message = QStringLiteral("message");
inline const QString callSignal = QStringLiteral("call_signal");
inline const QString groupCallSignal = QStringLiteral("group_call_signal");
inline const QString annotationEvent = QStringLiteral("annotation_event");
inline const QString guandanFrame = QStringLiteral("guandan_frame");
inline const QString texasHoldemFrame = QStringLiteral("texas_holdem_frame");
inline const QString colorClashFrame = QStringLiteral("color_clash_frame");
inline const QString werewolfFrame = QStringLiteral("werewolf_frame");
inline const QString drawingTelephoneFrame = QStringLiteral("drawing_telephone_frame");
inline const QString guandanEvent = QStringLiteral("guandan_event");
// "<game>_frame_snapshot" for the answer of a snapshot request.
inline QString snapshotOf(const QString &framePurpose)
{
    return framePurpose + QStringLiteral("_snapshot");
}
// "file:<task id>:<offset>" for one uploaded chunk.
inline QString fileChunk(const QString &taskId, qint64 offset)
{
    return QStringLiteral("file:") + taskId + u':' + QString::number(offset);
}
} // namespace purpose

struct EncryptedPayload
{
    QByteArray nonce;
    QByteArray cipherText;
    QByteArray mac;

    // Throws FormatError with the documented texts.
    static EncryptedPayload fromJson(const Json &json);
    Json toJson() const;
};

class SecureTransferCodec
{
public:
    static bool canEncrypt(const DeviceIdentity &identity, const QString &peerPublicKey) noexcept;

    static EncryptedPayload encryptBytes(const DeviceIdentity &identity, QByteArrayView clear,
                                         const QString &purpose, const QString &peerPublicKey);
    static QByteArray decryptBytes(const EncryptedPayload &payload, const DeviceIdentity &identity,
                                   const QString &purpose, const QString &peerPublicKey);

    static Json encryptJson(const DeviceIdentity &identity, const QString &purpose,
                            const QString &peerPublicKey, const Json &object);
    // The opened object; `reserve` is told what its values take before they
    // are read (see parseJson).
    static Json decryptJson(const DeviceIdentity &identity, const QString &purpose,
                            const QString &peerPublicKey, const Json &envelope,
                            const std::function<void(qint64 valueBytes)> &reserve = {});

    // The AES-256 key for this pair and purpose (exposed for interoperability tests).
    static QByteArray secretKey(const DeviceIdentity &identity, const QString &purpose,
                                const QString &peerPublicKey);
};

} // namespace vantrel
