/*
 * Builds, reads, writes and completes a device's identity record, and signs or checks JSON with
 * its keys. Keys stay in the record as base64url text and are decoded on demand, so a damaged key
 * shows up later as a missing one rather than at load time. Both JSON forms start from toJson; the
 * stored form then drops the instance id and adds the private parts. After loading from storage,
 * withRuntimeInstanceId supplies the instance id that the stored form leaves out. Methods that
 * alter an identity return a changed copy and leave the original as it was.
 */
#include "domain/core/device_identity.h"

#include "platform/base64url.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/secure_random.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace vantrel {

namespace {

constexpr qsizetype keyBytes = 32;
constexpr qsizetype signatureBytes = 64;

// Missing text and text that does not decode to 32 bytes both come back as nothing, so callers
// cannot tell an absent key from a damaged one.
std::optional<QByteArray> decodeOptionalKey(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return decodeKeyText(*text, keyBytes);
}

// Both times are microseconds since the Unix epoch, whichever platform branch filled them.
struct FileTimes
{
    qint64 modifiedMicros = 0;
    qint64 changedMicros = 0;
};

std::optional<FileTimes> fileTimes(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Seconds become microseconds and nanoseconds are cut down to them: 5 s and 1500 ns give
    // 5000000 + 1 = 5000001.
    return FileTimes{qint64(info.st_mtim.tv_sec) * 1000000 + info.st_mtim.tv_nsec / 1000,
                     qint64(info.st_ctim.tv_sec) * 1000000 + info.st_ctim.tv_nsec / 1000};
#else
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return FileTimes{info.lastModified().toMSecsSinceEpoch() * 1000,
                     info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch() * 1000};
#endif
}

} // namespace

QString DeviceIdentity::currentPlatform()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

QString DeviceIdentity::defaultDeviceName(const QString &profile)
{
#ifdef Q_OS_WIN
    QString name = QStringLiteral("Windows ") + QSysInfo::machineHostName();
#else
    QString name = QStringLiteral("Linux ") + QSysInfo::machineHostName();
#endif
    // On a Linux host called box, profile work gives "Linux box work", while profile default gives
    // just "Linux box".
    if (profile != u"default")
        name += u' ' + profile;
    return name;
}

DeviceIdentity DeviceIdentity::create(const QString &profile)
{
    DeviceIdentity identity;
    identity.id = randomHex(16);
    identity.name = defaultDeviceName(profile);
    identity.platform = currentPlatform();
    const auto encryption = crypto::generateX25519();
    const auto signing = crypto::generateEd25519();
    identity.publicKey = base64UrlEncode(encryption.publicKey);
    identity.privateKey = base64UrlEncode(encryption.privateKey);
    identity.signingPublicKey = base64UrlEncode(signing.publicKey);
    identity.signingPrivateKey = base64UrlEncode(signing.privateKey);
    identity.createdAt = QDateTime::currentDateTime();
    identity.instanceId = randomHex(16);
    return identity;
}

// Only id, name, platform, publicKey and createdAt are read as required, because the wire form
// lacks the private keys and the avatar path. Key texts are taken as they are, without a decoding
// check. The version and avatarImageVersion that toJson writes are not read back.
DeviceIdentity DeviceIdentity::fromJson(const Json &json)
{
    requireObject(json, "identity");
    DeviceIdentity identity;
    identity.id = readString(json, "id");
    identity.name = readString(json, "name");
    identity.platform = readString(json, "platform");
    identity.publicKey = readString(json, "publicKey");
    identity.createdAt = readDateTime(json, "createdAt");
    identity.avatarEmoji =
        readOptionalString(json, "avatarEmoji").value_or(QString::fromUtf16(defaultAvatarEmoji));
    identity.avatarImagePath = readOptionalString(json, "avatarImagePath");
    identity.privateKey = readOptionalString(json, "privateKey");
    identity.signingPublicKey = readOptionalString(json, "signingPublicKey");
    identity.signingPrivateKey = readOptionalString(json, "signingPrivateKey");
    identity.instanceId = readOptionalString(json, "instanceId").value_or(QString());
    return identity;
}

Json DeviceIdentity::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["platform"] = platform;
    json["publicKey"] = publicKey;
    json["createdAt"] = createdAt;
    json["avatarEmoji"] = avatarEmoji;
    // The version is worked out from the file on each call, so building this JSON reads the whole
    // avatar image from disk.
    if (const auto version = avatarImageVersion())
        json["avatarImageVersion"] = *version;
    if (signingPublicKey)
        json["signingPublicKey"] = *signingPublicKey;
    if (const QString trimmed = instanceId.trimmed(); !trimmed.isEmpty())
        json["instanceId"] = trimmed;
    json["version"] = 2;
    return json;
}

Json DeviceIdentity::toStorageJson() const
{
    Json json = toJson();
    // The instance id belongs to one run; storing it would make the next run keep it, since
    // withRuntimeInstanceId only draws a new one when the field is blank.
    json.erase("instanceId");
    if (avatarImagePath)
        json["avatarImagePath"] = *avatarImagePath;
    // From here on the JSON can hold private keys, so it must not be used where the wire form is
    // meant.
    if (privateKey)
        json["privateKey"] = *privateKey;
    if (signingPrivateKey)
        json["signingPrivateKey"] = *signingPrivateKey;
    return json;
}

std::optional<QString> DeviceIdentity::avatarImageVersion() const
{
    if (!avatarImagePath)
        return std::nullopt;
    const QString path = avatarImagePath->trimmed();
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const auto times = fileTimes(path);
    QFile file(path);
    if (!times || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // A zero byte after each field keeps neighbours apart: without it, size 12 with time 3 and
    // size 1 with time 23 would both feed "123" into the hash.
    const char zero = '\0';
    hash.addData(path.toUtf8());
    hash.addData(QByteArrayView(&zero, 1));
    hash.addData(QByteArray::number(info.size()));
    hash.addData(QByteArrayView(&zero, 1));
    hash.addData(QByteArray::number(times->modifiedMicros));
    hash.addData(QByteArrayView(&zero, 1));
    hash.addData(QByteArray::number(times->changedMicros));
    hash.addData(QByteArrayView(&zero, 1));
    // Streams the file through the hash instead of loading it whole; a read error drops the
    // partial result.
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

DeviceIdentity DeviceIdentity::copyWith(const Changes &changes) const
{
    DeviceIdentity copy = *this;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.avatarEmoji)
        copy.avatarEmoji = *changes.avatarEmoji;
    // Clearing wins when both are set. The flag is needed because an unset avatarImagePath in
    // Changes already means keep the current one.
    if (changes.clearAvatarImage)
        copy.avatarImagePath.reset();
    else if (changes.avatarImagePath)
        copy.avatarImagePath = changes.avatarImagePath;
    return copy;
}

DeviceIdentity DeviceIdentity::withRuntimeInstanceId() const
{
    DeviceIdentity copy = *this;
    const QString trimmed = instanceId.trimmed();
    copy.instanceId = trimmed.isEmpty() ? randomHex(16) : trimmed;
    return copy;
}

DeviceIdentity DeviceIdentity::ensureLocalKeyPairs() const
{
    return ensureEncryptionKeyPair().ensureSigningKeyPair();
}

// Either half failing to decode replaces both, since a fresh private key cannot match an old
// public key. An identity read from the wire form has no private key, so calling this on it would
// give it a different public key.
DeviceIdentity DeviceIdentity::ensureEncryptionKeyPair() const
{
    if (hasEncryptionKeyPair())
        return *this;
    DeviceIdentity copy = *this;
    const auto pair = crypto::generateX25519();
    copy.publicKey = base64UrlEncode(pair.publicKey);
    copy.privateKey = base64UrlEncode(pair.privateKey);
    return copy;
}

DeviceIdentity DeviceIdentity::ensureSigningKeyPair() const
{
    if (hasSigningKeyPair())
        return *this;
    DeviceIdentity copy = *this;
    const auto pair = crypto::generateEd25519();
    copy.signingPublicKey = base64UrlEncode(pair.publicKey);
    copy.signingPrivateKey = base64UrlEncode(pair.privateKey);
    return copy;
}

// Checks only that both halves decode to the right length, not that they belong together.
bool DeviceIdentity::hasEncryptionKeyPair() const
{
    return decodedPublicKey() && decodedPrivateKey();
}

bool DeviceIdentity::hasSigningKeyPair() const
{
    return decodedSigningPublicKey() && decodedSigningPrivateKey();
}

std::optional<QByteArray> DeviceIdentity::decodedPublicKey() const
{
    return decodeKeyText(publicKey, keyBytes);
}
std::optional<QByteArray> DeviceIdentity::decodedPrivateKey() const
{
    return decodeOptionalKey(privateKey);
}
std::optional<QByteArray> DeviceIdentity::decodedSigningPublicKey() const
{
    return decodeOptionalKey(signingPublicKey);
}
std::optional<QByteArray> DeviceIdentity::decodedSigningPrivateKey() const
{
    return decodeOptionalKey(signingPrivateKey);
}

std::optional<crypto::KeyPair> DeviceIdentity::encryptionKeyPair() const
{
    auto publicBytes = decodedPublicKey();
    auto privateBytes = decodedPrivateKey();
    if (!publicBytes || !privateBytes)
        return std::nullopt;
    // KeyPair takes the private half first; both arguments have the same type, so swapping them
    // would still compile.
    return crypto::KeyPair{*privateBytes, *publicBytes};
}

std::optional<crypto::KeyPair> DeviceIdentity::signingKeyPair() const
{
    auto publicBytes = decodedSigningPublicKey();
    auto privateBytes = decodedSigningPrivateKey();
    if (!publicBytes || !privateBytes)
        return std::nullopt;
    return crypto::KeyPair{*privateBytes, *publicBytes};
}

std::optional<QByteArray> DeviceIdentity::encryptionPublicKeyFromWire(const QString &text)
{
    return decodeKeyText(text, keyBytes);
}

std::optional<QByteArray> DeviceIdentity::signingPublicKeyFromWire(const QString &text)
{
    return decodeKeyText(text, keyBytes);
}

std::optional<QString> DeviceIdentity::signCanonicalJson(const Json &payload) const
{
    const auto pair = signingKeyPair();
    if (!pair)
        return std::nullopt;
    // A CryptoError becomes the same empty result as a missing pair; an exception of another type
    // passes through to the caller.
    try {
        return base64UrlEncode(crypto::ed25519Sign(pair->privateKey, canonicalJson(payload)));
    } catch (const crypto::CryptoError &) {
        return std::nullopt;
    }
}

// Static, so signingPublicKey here is the caller's argument and not the member of the same name.
// Both texts must decode to their exact lengths, 32 and 64 bytes, before the signature is checked.
bool DeviceIdentity::verifyCanonicalJsonSignature(const Json &payload,
                                                  const QString &signingPublicKey,
                                                  const QString &signature)
{
    const auto key = decodeKeyText(signingPublicKey, keyBytes);
    const auto signatureBytesDecoded = decodeKeyText(signature, signatureBytes);
    if (!key || !signatureBytesDecoded)
        return false;
    return crypto::ed25519Verify(*key, canonicalJson(payload), *signatureBytesDecoded);
}

// Signer and verifier must build this map from the same values, since the signature covers its
// canonical JSON and one differing field makes it fail.
Json DeviceIdentity::identityChallengePayload(const QString &challengeNonce,
                                              const QString &deviceId,
                                              const std::optional<QString> &instanceId,
                                              const QString &publicKey,
                                              const QString &signingPublicKey)
{
    Json payload = Json::object();
    payload["purpose"] = "identity-challenge-response";
    payload["version"] = 1;
    payload["challengeNonce"] = challengeNonce;
    payload["deviceId"] = deviceId;
    payload["publicKey"] = publicKey;
    payload["signingPublicKey"] = signingPublicKey;
    // The key is absent for a missing or blank id and trimmed otherwise, so " ab " and "ab" give
    // the same payload.
    if (instanceId && !instanceId->trimmed().isEmpty())
        payload["instanceId"] = instanceId->trimmed();
    return payload;
}

QByteArray deviceIdentityToJsonString(const DeviceIdentity &identity)
{
    return indentedJson(identity.toStorageJson());
}

DeviceIdentity deviceIdentityFromJsonString(const QByteArray &text)
{
    return DeviceIdentity::fromJson(requireObject(parseJson(text), "identity document"));
}

} // namespace vantrel
