/*
 * Seals bytes or JSON objects between two devices with AES-GCM, under a key that both sides derive
 * from an X25519 agreement, the purpose and their public keys. encryptJson runs through
 * encryptBytes to an envelope; decryptJson goes back through EncryptedPayload::fromJson,
 * decryptBytes and the parser. Both directions call secretKey, so they work only when both sides
 * pass the same purpose and the same public key texts. The agreed secrets sit in a small
 * process-wide cache guarded by a mutex.
 */
#include "infrastructure/peer/secure_transfer_codec.h"

#include "platform/base64url.h"
#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/secure_random.h"

#include <QMutex>
#include <deque>

namespace vantrel {

namespace {

// An agreement costs two scalar multiplications, and a transfer of thousands
// of small files asks for one per chunk on each side: the last few are kept
// in memory, beside the private keys they come from.
QByteArray agreedSecret(const QByteArray &privateKey, const QByteArray &peerKey)
{
    struct Agreement
    {
        QByteArray privateKey;
        QByteArray peerKey;
        QByteArray secret;
    };
    static QMutex lock;
    static std::deque<Agreement> kept;
    {
        // The lock covers the search only, so other threads do not wait during the costly
        // agreement below. Two threads that miss the same pair at once both compute it and store
        // equal entries.
        const QMutexLocker locker(&lock);
        for (const Agreement &agreement : kept) {
            // Both keys must match, since one process may work with more than one identity.
            if (agreement.privateKey == privateKey && agreement.peerKey == peerKey)
                return agreement.secret;
        }
    }
    QByteArray secret = crypto::x25519SharedSecret(privateKey, peerKey);
    const QMutexLocker locker(&lock);
    kept.push_front({privateKey, peerKey, secret});
    // A hit does not move its entry, so the ninth new agreement drops the one computed longest
    // ago, however often it was used.
    if (kept.size() > 8)
        kept.pop_back();
    return secret;
}

// An empty text counts as missing, just like a value of another type.
QByteArray decodeField(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
        throw FormatError(QStringLiteral("Encrypted payload field is missing."));
    return base64UrlDecode(fromUtf8String(it->get_ref<const std::string &>()));
}

} // namespace

EncryptedPayload EncryptedPayload::fromJson(const Json &json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("Unsupported encryption algorithm."));
    const auto algorithm = json.find("algorithm");
    // The algorithm is settled before the other fields are read, so an envelope of another kind is
    // refused for that reason and not for a field it lacks.
    if (algorithm == json.end() || !algorithm->is_string() ||
        algorithm->get_ref<const std::string &>() != transferEnvelopeAlgorithm) {
        throw FormatError(QStringLiteral("Unsupported encryption algorithm."));
    }
    EncryptedPayload payload;
    payload.nonce = decodeField(json, "nonce");
    payload.cipherText = decodeField(json, "cipherText");
    payload.mac = decodeField(json, "mac");
    // Every envelope this system makes has a 12-byte nonce; anything else is refused
    // rather than handed to the cipher.
    if (payload.nonce.size() != 12)
        throw FormatError(QStringLiteral("Encrypted payload nonce must be 12 bytes."));
    return payload;
}

Json EncryptedPayload::toJson() const
{
    Json json = Json::object();
    json["algorithm"] = transferEnvelopeAlgorithm;
    json["nonce"] = base64UrlEncode(nonce);
    json["cipherText"] = base64UrlEncode(cipherText);
    json["mac"] = base64UrlEncode(mac);
    return json;
}

// Answers whether secretKey would find both keys, without computing an agreement. An exception
// while reading either key counts as no, which keeps the noexcept promise.
bool SecureTransferCodec::canEncrypt(const DeviceIdentity &identity,
                                     const QString &peerPublicKey) noexcept
{
    try {
        return identity.encryptionKeyPair().has_value() &&
               DeviceIdentity::encryptionPublicKeyFromWire(peerPublicKey).has_value();
    } catch (...) {
        return false;
    }
}

QByteArray SecureTransferCodec::secretKey(const DeviceIdentity &identity, const QString &purpose,
                                          const QString &peerPublicKey)
{
    const auto pair = identity.encryptionKeyPair();
    const auto peerKey = DeviceIdentity::encryptionPublicKeyFromWire(peerPublicKey);
    if (!pair || !peerKey)
        throw VantrelError(QStringLiteral("Encryption key material is unavailable."));
    const QByteArray shared = agreedSecret(pair->privateKey, *peerKey);

    QString first = identity.publicKey;
    QString second = peerPublicKey;
    // Each side sees itself as the identity and the other as the peer. Sorting gives both the same
    // order: with keys "a" and "b", both devices hash "a" and then "b". The texts themselves are
    // hashed, so two spellings of one key would give different secrets.
    if (second < first)
        std::swap(first, second);

    QByteArray material;
    // The zero byte marks where each part ends; without it, purpose "ab" with key "c" and purpose
    // "a" with key "bc" would give the same bytes. It is added as a char because appending the
    // literal "\0" as a C string would add nothing.
    const char zero = '\0';
    material += transferEnvelopeProtocolLabel;
    material += zero;
    material += purpose.toUtf8();
    material += zero;
    material += first.toUtf8();
    material += zero;
    material += second.toUtf8();
    material += zero;
    material += shared;
    // The 32-byte digest serves directly as the AES key. The purpose is part of it, so an envelope
    // sealed for one purpose does not open under another.
    return crypto::sha256(material);
}

EncryptedPayload SecureTransferCodec::encryptBytes(const DeviceIdentity &identity,
                                                   QByteArrayView clear, const QString &purpose,
                                                   const QString &peerPublicKey)
{
    const QByteArray key = secretKey(identity, purpose, peerPublicKey);
    // The key is the same for every message between two devices with one purpose, so each call
    // needs a new nonce; repeating one under the same key breaks AES-GCM.
    const QByteArray nonce = secureRandomBytes(12);
    auto sealed = crypto::aesGcmSeal(key, nonce, clear);
    return EncryptedPayload{nonce, std::move(sealed.cipherText), std::move(sealed.tag)};
}

QByteArray SecureTransferCodec::decryptBytes(const EncryptedPayload &payload,
                                             const DeviceIdentity &identity, const QString &purpose,
                                             const QString &peerPublicKey)
{
    const QByteArray key = secretKey(identity, purpose, peerPublicKey);
    // Repeated here because a payload can be filled in by hand without passing through fromJson.
    if (payload.nonce.size() != 12)
        throw FormatError(QStringLiteral("Encrypted payload nonce must be 12 bytes."));
    return crypto::aesGcmOpen(key, payload.nonce, payload.cipherText, payload.mac);
}

Json SecureTransferCodec::encryptJson(const DeviceIdentity &identity, const QString &purpose,
                                      const QString &peerPublicKey, const Json &object)
{
    return encryptBytes(identity, compactJson(object), purpose, peerPublicKey).toJson();
}

Json SecureTransferCodec::decryptJson(const DeviceIdentity &identity, const QString &purpose,
                                      const QString &peerPublicKey, const Json &envelope,
                                      const std::function<void(qint64)> &reserve)
{
    // Envelope errors come before any key work, so a malformed envelope costs no agreement.
    const EncryptedPayload payload = EncryptedPayload::fromJson(envelope);
    const QByteArray clear = decryptBytes(payload, identity, purpose, peerPublicKey);
    // `reserve` is handed to the parser alone; the decrypted bytes are already in memory by then.
    Json value = parseJson(clear, reserve); // strict UTF-8 and syntax
    // encryptJson does not check what it is given, so an array or bare value sealed there is
    // refused only here.
    if (!value.is_object())
        throw FormatError(QStringLiteral("Encrypted payload must decode to an object."));
    return value;
}

} // namespace vantrel
