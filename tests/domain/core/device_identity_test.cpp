/*
 * Checks the identity a device creates for itself: fresh ids and key pairs, its JSON forms, key
 * repair, the avatar file's version and signatures over canonical JSON. Most tests call create(),
 * copy the result and damage one field, so the untouched original remains as the reference. toJson
 * gives the form for others, without private keys or image path; toStorageJson includes those but
 * drops instanceId, which withRuntimeInstanceId can supply again after a read. The last test
 * exchanges keys and signatures with the openssl program through files in a temporary folder, so
 * it needs that program installed.
 */
#include "domain/core/device_identity.h"
#include "platform/base64url.h"
#include "platform/crypto.h"
#include "platform/json.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Accepts exactly 32 lowercase hex digits, the text form of 16 bytes.
bool isHexId(const QString &text)
{
    return QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(text).hasMatch();
}

// Returns the keys in iteration order. The lists it is compared with are not alphabetical, so
// these tests rely on a Json type that keeps insertion order.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &item : object.items())
        keys << QString::fromStdString(item.key());
    return keys;
}

// DER wrappers around raw Ed25519 keys, for the openssl command line.
QByteArray ed25519PublicDer(const QByteArray &raw)
{
    // The header is constant and DER headers include lengths, so `raw` must be the full 32-byte
    // key. A shorter one gives a file that openssl cannot parse.
    return QByteArray::fromHex("302a300506032b6570032100") + raw;
}
QByteArray ed25519PrivateDer(const QByteArray &raw)
{
    // PKCS#8 stores an Ed25519 private key as its 32-byte seed. A 64-byte form with the public
    // half attached would not fit behind this header.
    return QByteArray::fromHex("302e020100300506032b657004220420") + raw;
}

} // namespace

TEST(DeviceIdentity, CreateMakesFreshIdsAndUsableKeyPairs)
{
    const DeviceIdentity identity = DeviceIdentity::create(QStringLiteral("default"));
    EXPECT_TRUE(isHexId(identity.id));
    EXPECT_TRUE(isHexId(identity.instanceId));
    EXPECT_NE(identity.id, identity.instanceId);
    EXPECT_EQ(identity.platform, QStringLiteral("linux"));
    EXPECT_TRUE(identity.name.startsWith(QStringLiteral("Linux ")));
    // The profile name becomes a suffix of the device name, except for "default", which adds
    // nothing. The "work" profile below shows the other case.
    EXPECT_FALSE(identity.name.endsWith(QStringLiteral(" default")));
    EXPECT_TRUE(
        DeviceIdentity::create(QStringLiteral("work")).name.endsWith(QStringLiteral(" work")));
    // This character lies outside the basic plane and takes two UTF-16 units, so it is built from
    // a string literal and could not be a single QChar.
    EXPECT_EQ(identity.avatarEmoji, QString::fromUtf16(u"\U0001F464"));
    EXPECT_TRUE(identity.hasEncryptionKeyPair());
    EXPECT_TRUE(identity.hasSigningKeyPair());
    // A 32-byte key is 256 bits, and at 6 bits per base64 character that takes 43 characters
    // without padding.
    EXPECT_EQ(identity.publicKey.size(), 43);
    // The stored public halves belong to the private halves.
    EXPECT_EQ(crypto::x25519PublicKey(*identity.decodedPrivateKey()), *identity.decodedPublicKey());
    EXPECT_EQ(crypto::ed25519PublicKey(*identity.decodedSigningPrivateKey()),
              *identity.decodedSigningPublicKey());
}

TEST(DeviceIdentity, WireAndStoredForms)
{
    DeviceIdentity identity = DeviceIdentity::create(QStringLiteral("default"));
    // No file needs to exist here. Since there is none, the wire form below has no
    // avatarImageVersion key.
    identity.avatarImagePath = QStringLiteral("/nowhere/avatar.png");
    const Json wire = identity.toJson();
    EXPECT_EQ(keysOf(wire), (QStringList{u"id"_qs, u"name"_qs, u"platform"_qs, u"publicKey"_qs,
                                         u"createdAt"_qs, u"avatarEmoji"_qs, u"signingPublicKey"_qs,
                                         u"instanceId"_qs, u"version"_qs}));
    EXPECT_EQ(wire["version"], 2);
    EXPECT_TRUE(wire["createdAt"].get<QString>().endsWith(u'Z'));

    const Json stored = identity.toStorageJson();
    // Compared with the wire form, instanceId is gone and the image path and both private keys are
    // added at the end. This form therefore contains secrets and must not be sent in place of
    // toJson.
    EXPECT_EQ(keysOf(stored),
              (QStringList{u"id"_qs, u"name"_qs, u"platform"_qs, u"publicKey"_qs, u"createdAt"_qs,
                           u"avatarEmoji"_qs, u"signingPublicKey"_qs, u"version"_qs,
                           u"avatarImagePath"_qs, u"privateKey"_qs, u"signingPrivateKey"_qs}));

    // An instance id of nothing but spaces counts as none, so the key is left out instead of being
    // written blank.
    DeviceIdentity blank = identity;
    blank.instanceId = QStringLiteral("   ");
    EXPECT_FALSE(blank.toJson().contains("instanceId"));
    // back() returns the value of the last key, so this shows that version still closes the object
    // when instanceId is dropped.
    EXPECT_EQ(blank.toJson().back(), 2);

    const DeviceIdentity read = DeviceIdentity::fromJson(stored);
    EXPECT_EQ(read.id, identity.id);
    EXPECT_EQ(read.privateKey, identity.privateKey);
    EXPECT_EQ(read.avatarImagePath, identity.avatarImagePath);
    // Comparing milliseconds since the epoch tests the instant itself, however the two QDateTime
    // values represent it.
    EXPECT_EQ(read.createdAt.toMSecsSinceEpoch(), identity.createdAt.toMSecsSinceEpoch());
    // The stored form has no instanceId, so it reads back empty although the original had one.
    EXPECT_EQ(read.instanceId, QString());
}

TEST(DeviceIdentity, ReaderIsStrictAboutRequiredKeys)
{
    const Json good = DeviceIdentity::create(QStringLiteral("default")).toStorageJson();
    struct Case
    {
        const char *key;
        Json value; // null means "remove"
        bool fails;
    };
    // A key may be optional and still be checked: avatarEmoji can be absent but not a number. A
    // missing privateKey is accepted, a createdAt without a time zone still parses, and unknown
    // keys are ignored.
    const Case cases[] = {
        {"id", nullptr, true},
        {"name", 5, true},
        {"publicKey", Json::array(), true},
        {"createdAt", "not a date", true},
        {"createdAt", "2024-01-01T10:00:00", false},
        {"avatarEmoji", nullptr, false},
        {"avatarEmoji", 1, true},
        {"privateKey", nullptr, false},
        {"signingPublicKey", true, true},
        {"instanceId", 7, true},
        {"unknownKey", "ignored", false},
    };
    for (const auto &c : cases) {
        // Each row works on a fresh copy, so one row's damage cannot cause the failure expected of
        // the next.
        Json json = good;
        if (c.value.is_null())
            json.erase(c.key);
        else
            json[c.key] = c.value;
        if (c.fails) {
            EXPECT_THROW(DeviceIdentity::fromJson(json), FormatError) << c.key;
        } else {
            EXPECT_NO_THROW(DeviceIdentity::fromJson(json)) << c.key;
        }
    }
    Json noEmoji = good;
    noEmoji.erase("avatarEmoji");
    EXPECT_EQ(DeviceIdentity::fromJson(noEmoji).avatarEmoji, QString::fromUtf16(u"\U0001F464"));
    // Valid JSON that is not an object and text that breaks off must both surface as FormatError,
    // so a caller has one exception type to handle.
    EXPECT_THROW(deviceIdentityFromJsonString("[1,2]"), FormatError);
    EXPECT_THROW(deviceIdentityFromJsonString("{\"id\":"), FormatError);
}

TEST(DeviceIdentity, KeyRepairAndInstanceIds)
{
    const DeviceIdentity identity = DeviceIdentity::create(QStringLiteral("default"));

    DeviceIdentity shortKey = identity;
    // This text decodes without trouble but gives 31 bytes, one fewer than an X25519 key has. The
    // pair check must therefore look at the decoded length, not just at whether a value is
    // present.
    shortKey.publicKey = base64UrlEncode(QByteArray(31, 'x'));
    EXPECT_FALSE(shortKey.hasEncryptionKeyPair());
    // Repair returns a new identity and treats the two pairs separately: the broken encryption
    // pair is replaced whole, while the signing pair and the id stay as they were.
    const DeviceIdentity repaired = shortKey.ensureLocalKeyPairs();
    EXPECT_TRUE(repaired.hasEncryptionKeyPair());
    EXPECT_NE(repaired.privateKey, identity.privateKey); // both halves replaced
    EXPECT_EQ(repaired.signingPrivateKey, identity.signingPrivateKey);
    EXPECT_EQ(repaired.id, identity.id);

    // The mirror case: losing just the public signing half is enough to have the signing pair
    // remade, and the encryption pair is kept.
    DeviceIdentity noSigning = identity;
    noSigning.signingPublicKey.reset();
    const DeviceIdentity signingRepaired = noSigning.ensureLocalKeyPairs();
    EXPECT_TRUE(signingRepaired.hasSigningKeyPair());
    EXPECT_EQ(signingRepaired.privateKey, identity.privateKey);
    // With both pairs intact nothing changes, so calling this repeatedly does not rotate keys.
    EXPECT_EQ(identity.ensureLocalKeyPairs(), identity);

    DeviceIdentity padded = identity;
    // An existing instance id is trimmed and kept; an empty one is replaced by a new hex id.
    padded.instanceId = QStringLiteral("  abc  ");
    EXPECT_EQ(padded.withRuntimeInstanceId().instanceId, QStringLiteral("abc"));
    padded.instanceId.clear();
    EXPECT_TRUE(isHexId(padded.withRuntimeInstanceId().instanceId));

    const DeviceIdentity renamed = identity.copyWith({.avatarEmoji = QStringLiteral("x"),
                                                      .avatarImagePath = QStringLiteral("/a.png"),
                                                      .name = QStringLiteral("New")});
    EXPECT_EQ(renamed.name, QStringLiteral("New"));
    EXPECT_EQ(renamed.avatarImagePath, QStringLiteral("/a.png"));
    // The clear flag wins over a path given in the same call. A flag is needed because an unset
    // field in the changes means "keep", as the last check shows, and so cannot express removal.
    EXPECT_EQ(
        renamed.copyWith({.avatarImagePath = QStringLiteral("/b.png"), .clearAvatarImage = true})
            .avatarImagePath,
        std::nullopt);
    EXPECT_EQ(renamed.copyWith({}).avatarImagePath, QStringLiteral("/a.png"));
}

TEST(DeviceIdentity, AvatarImageVersionFollowsTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("avatar.png"));
    DeviceIdentity identity = DeviceIdentity::create(QStringLiteral("default"));
    identity.avatarImagePath = path;
    EXPECT_EQ(identity.avatarImageVersion(), std::nullopt); // nothing there yet
    EXPECT_FALSE(identity.toJson().contains("avatarImageVersion"));

    test::writeFile(path, "first");
    const auto first = identity.avatarImageVersion();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), 40);
    // With the file untouched, a second call must give the same text, or the version would be
    // useless for noticing changes.
    EXPECT_EQ(identity.avatarImageVersion(), first);
    EXPECT_EQ(identity.toJson()["avatarImageVersion"].get<QString>(), *first);

    // "first" and "other" are both five bytes long, so size alone cannot tell the two files apart.
    test::writeFile(path, "other"); // same size, other contents
    EXPECT_NE(identity.avatarImageVersion(), first);

    // Taken after the second write, so the modification time is the one thing that differs in the
    // next comparison.
    const auto before = identity.avatarImageVersion();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Qt sets file times through an open file, hence the open call before this. Going back a full
    // hour gives a difference that even a file system with coarse timestamps records.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    file.close();
    EXPECT_NE(identity.avatarImageVersion(), before); // times count too

    // A path of nothing but spaces is treated like no path at all.
    identity.avatarImagePath = QStringLiteral("   ");
    EXPECT_EQ(identity.avatarImageVersion(), std::nullopt);
}

TEST(DeviceIdentity, ChallengePayloadOrderAndTrimming)
{
    const Json payload = DeviceIdentity::identityChallengePayload(
        QStringLiteral("nonce"), QStringLiteral("dev"), QStringLiteral(" inst "),
        QStringLiteral("pk"), QStringLiteral("spk"));
    // The optional instanceId comes last, and its value is trimmed, so " inst " becomes "inst".
    EXPECT_EQ(keysOf(payload),
              (QStringList{u"purpose"_qs, u"version"_qs, u"challengeNonce"_qs, u"deviceId"_qs,
                           u"publicKey"_qs, u"signingPublicKey"_qs, u"instanceId"_qs}));
    EXPECT_EQ(payload["purpose"], "identity-challenge-response");
    EXPECT_EQ(payload["instanceId"], "inst");
    // A blank instance id and an absent one must give the same result: no key at all, instead of
    // an empty string or null.
    EXPECT_FALSE(DeviceIdentity::identityChallengePayload(QStringLiteral("n"), QStringLiteral("d"),
                                                          QStringLiteral("  "), QStringLiteral("p"),
                                                          QStringLiteral("s"))
                     .contains("instanceId"));
    EXPECT_FALSE(DeviceIdentity::identityChallengePayload(QStringLiteral("n"), QStringLiteral("d"),
                                                          std::nullopt, QStringLiteral("p"),
                                                          QStringLiteral("s"))
                     .contains("instanceId"));
}

TEST(DeviceIdentity, SignaturesVerifyHereAndWithOpenssl)
{
    QTemporaryDir dir;
    const DeviceIdentity identity = DeviceIdentity::create(QStringLiteral("default"));
    // The keys are out of alphabetical order, and the values include a non-ASCII letter, a
    // newline, a boolean and a null, which are places where JSON writers tend to differ.
    Json payload = Json{{"z", 1},
                        {"a", QString::fromUtf16(u"caf\u00e9\n")},
                        {"list", Json::array({true, nullptr})}};
    const auto signature = identity.signCanonicalJson(payload);
    ASSERT_TRUE(signature.has_value());
    // An Ed25519 signature has 64 bytes, or 512 bits, which takes 86 base64 characters without
    // padding.
    EXPECT_EQ(signature->size(), 86);
    EXPECT_TRUE(DeviceIdentity::verifyCanonicalJsonSignature(payload, *identity.signingPublicKey,
                                                             *signature));

    // Key order does not matter; content does.
    Json reordered = Json{{"list", Json::array({true, nullptr})},
                          {"a", QString::fromUtf16(u"caf\u00e9\n")},
                          {"z", 1}};
    EXPECT_TRUE(DeviceIdentity::verifyCanonicalJsonSignature(reordered, *identity.signingPublicKey,
                                                             *signature));
    reordered["z"] = 2;
    EXPECT_FALSE(DeviceIdentity::verifyCanonicalJsonSignature(reordered, *identity.signingPublicKey,
                                                              *signature));
    // Malformed input must give false, not an exception: first a signature one byte short, then a
    // key one byte short, then text outside the base64url alphabet.
    EXPECT_FALSE(DeviceIdentity::verifyCanonicalJsonSignature(
        payload, *identity.signingPublicKey, base64UrlEncode(QByteArray(63, 's'))));
    EXPECT_FALSE(DeviceIdentity::verifyCanonicalJsonSignature(
        payload, base64UrlEncode(QByteArray(31, 'k')), *signature));
    EXPECT_FALSE(DeviceIdentity::verifyCanonicalJsonSignature(payload, QStringLiteral("???"),
                                                              QStringLiteral("???")));
    DeviceIdentity unsigned_ = identity;
    unsigned_.signingPrivateKey.reset();
    // Without a private key, signing reports an empty result, so callers have to check before they
    // use the signature.
    EXPECT_EQ(unsigned_.signCanonicalJson(payload), std::nullopt);

    // openssl verifies our signature over the canonical bytes.
    const QString message = dir.filePath(QStringLiteral("message.json"));
    const QString publicDer = dir.filePath(QStringLiteral("public.der"));
    const QString signatureFile = dir.filePath(QStringLiteral("signature.bin"));
    // The file must hold exactly the canonical bytes that were signed. The same payload written
    // with other spacing or key order would fail to verify.
    test::writeFile(message, canonicalJson(payload));
    test::writeFile(publicDer, ed25519PublicDer(*identity.decodedSigningPublicKey()));
    // openssl expects the raw 64 bytes, so the base64url text is decoded first.
    test::writeFile(signatureFile, base64UrlDecode(*signature));
    // -rawin tells pkeyutl that the input is the message itself and not a digest, which Ed25519
    // needs because it signs the whole message.
    const auto verified = test::runProgram(
        QStringLiteral("openssl"),
        {u"pkeyutl"_qs, u"-verify"_qs, u"-pubin"_qs, u"-inkey"_qs, publicDer, u"-keyform"_qs,
         u"DER"_qs, u"-rawin"_qs, u"-in"_qs, message, u"-sigfile"_qs, signatureFile});
    EXPECT_EQ(verified.exitCode, 0) << verified.out.toStdString() << verified.err.toStdString();

    // A signature made by openssl with our key verifies here.
    const QString privateDer = dir.filePath(QStringLiteral("private.der"));
    const QString opensslSignature = dir.filePath(QStringLiteral("openssl.sig"));
    test::writeFile(privateDer, ed25519PrivateDer(*identity.decodedSigningPrivateKey()));
    const auto signedByOpenssl = test::runProgram(
        QStringLiteral("openssl"),
        {u"pkeyutl"_qs, u"-sign"_qs, u"-inkey"_qs, privateDer, u"-keyform"_qs, u"DER"_qs,
         u"-rawin"_qs, u"-in"_qs, message, u"-out"_qs, opensslSignature});
    // This has to stop the test on failure, because the next step reads the signature file that
    // openssl was asked to write.
    ASSERT_EQ(signedByOpenssl.exitCode, 0) << signedByOpenssl.err.toStdString();
    EXPECT_TRUE(DeviceIdentity::verifyCanonicalJsonSignature(
        payload, *identity.signingPublicKey, base64UrlEncode(test::readFile(opensslSignature))));
}
