// The local device's identity: id, name, platform, key pairs, avatar and the
// per-run instance id. Two JSON forms: the wire form every request and
// announcement carries (no private keys, no avatar path) and the stored form
// kept on disk (no instance id).
#pragma once

#include "platform/crypto.h"
#include "platform/json_fwd.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

inline constexpr char16_t defaultAvatarEmoji[] = u"\U0001F464";
inline constexpr char signedPayloadAlgorithm[] = "ed25519-canonical-json-v1";

struct DeviceIdentity
{
    QString id;
    QString name;
    QString platform;
    QString publicKey;
    QDateTime createdAt;
    QString avatarEmoji = QString::fromUtf16(defaultAvatarEmoji);
    std::optional<QString> avatarImagePath;
    std::optional<QString> privateKey;
    std::optional<QString> signingPublicKey;
    std::optional<QString> signingPrivateKey;
    QString instanceId;

    // A new identity with fresh ids and key pairs.
    static DeviceIdentity create(const QString &profile);
    // The platform name and the default device name on this system.
    static QString currentPlatform();
    static QString defaultDeviceName(const QString &profile);

    // Reads the stored form (the wire form too). Throws FormatError.
    static DeviceIdentity fromJson(const Json &json);
    Json toJson() const;
    Json toStorageJson() const;

    // SHA-1 over the avatar's path, size, times and contents; nothing when
    // there is no avatar file.
    std::optional<QString> avatarImageVersion() const;

    struct Changes
    {
        std::optional<QString> avatarEmoji;
        std::optional<QString> avatarImagePath;
        bool clearAvatarImage = false;
        std::optional<QString> name;
    };
    DeviceIdentity copyWith(const Changes &changes) const;

    // Keeps a usable instance id (trimmed) or draws a new one.
    DeviceIdentity withRuntimeInstanceId() const;

    DeviceIdentity ensureLocalKeyPairs() const;
    DeviceIdentity ensureEncryptionKeyPair() const;
    DeviceIdentity ensureSigningKeyPair() const;
    bool hasEncryptionKeyPair() const;
    bool hasSigningKeyPair() const;

    std::optional<QByteArray> decodedPublicKey() const;
    std::optional<QByteArray> decodedPrivateKey() const;
    std::optional<QByteArray> decodedSigningPublicKey() const;
    std::optional<QByteArray> decodedSigningPrivateKey() const;
    std::optional<QByteArray> encryptionPublicKey() const { return decodedPublicKey(); }
    std::optional<QByteArray> signingPublicKeyData() const { return decodedSigningPublicKey(); }
    std::optional<crypto::KeyPair> encryptionKeyPair() const;
    std::optional<crypto::KeyPair> signingKeyPair() const;

    // Peers' keys from their key texts: exactly 32 bytes or nothing.
    static std::optional<QByteArray> encryptionPublicKeyFromWire(const QString &text);
    static std::optional<QByteArray> signingPublicKeyFromWire(const QString &text);

    // Ed25519 signature (key text) over the canonical JSON of `payload`;
    // nothing without a usable signing pair.
    std::optional<QString> signCanonicalJson(const Json &payload) const;
    // Never throws: false for any malformed key, signature or mismatch.
    static bool verifyCanonicalJsonSignature(const Json &payload, const QString &signingPublicKey,
                                             const QString &signature);

    // The map a device signs to answer an identity challenge.
    static Json identityChallengePayload(const QString &challengeNonce, const QString &deviceId,
                                         const std::optional<QString> &instanceId,
                                         const QString &publicKey, const QString &signingPublicKey);

    bool operator==(const DeviceIdentity &) const = default;
};

// The stored form as JSON text indented by two spaces, and back.
QByteArray deviceIdentityToJsonString(const DeviceIdentity &identity);
DeviceIdentity deviceIdentityFromJsonString(const QByteArray &text);

} // namespace vantrel
