/*
 * Seals JSON and raw bytes from one device identity to another and checks what opens again, what
 * is refused and with which error text. Sealing takes the sender's identity, a purpose label and
 * the receiver's public key, and opening takes the mirror image: the receiver's identity, the same
 * label and the sender's public key. The fixture makes new identities for each test and can run a
 * Python program that seals and opens the same envelopes, so the format is also held against code
 * other than the codec itself.
 */
#include "infrastructure/peer/secure_transfer_codec.h"
#include "platform/base64url.h"
#include "platform/json.h"
#include "support/oracles.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

class SecureTransferCodecTest : public ::testing::Test
{
protected:
    DeviceIdentity alice = DeviceIdentity::create(QStringLiteral("default"));
    DeviceIdentity bob = DeviceIdentity::create(QStringLiteral("default"));
    DeviceIdentity eve = DeviceIdentity::create(QStringLiteral("default"));

    // Returns a sentinel when nothing was thrown, so a missing error shows up as a text mismatch
    // in the caller's EXPECT_EQ.
    static QString errorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const std::exception &error) {
            return errorText(error);
        }
        return QStringLiteral("<no error>");
    }

    // Runs the Python oracle with one request.
    static Json oracle(Json request)
    {
        // The label is filled in here, so both implementations work from the codec's own protocol
        // constant.
        request["label"] = transferEnvelopeProtocolLabel;
        const auto result = test::runProgram(
            test::systemPython(), {test::fixturePath(QStringLiteral("envelope_oracle.py"))},
            compactJson(request));
        if (result.exitCode != 0)
            throw std::runtime_error("oracle failed: " + result.err.toStdString());
        // The two operations answer differently: "open" prints bare text, which is wrapped as a
        // JSON string, while "seal" prints an envelope that has to be parsed.
        return request["op"] == "open" ? Json(QString::fromUtf8(result.out))
                                       : parseJson(result.out);
    }
};

} // namespace

TEST_F(SecureTransferCodecTest, BothEndsDeriveOneKeyPerPurpose)
{
    Json message = Json{{"text", "hello"}, {"n", 1}};
    const Json sealed =
        SecureTransferCodec::encryptJson(alice, purpose::message, bob.publicKey, message);
    EXPECT_EQ(sealed.begin().key(), "algorithm");
    // Unpadded base64url turns 12 nonce bytes into 16 characters and 16 mac bytes into 22, as 128
    // bits at 6 per character round up to 22.
    EXPECT_EQ(sealed["nonce"].get<QString>().size(), 16);
    EXPECT_EQ(sealed["mac"].get<QString>().size(), 22);
    EXPECT_EQ(SecureTransferCodec::decryptJson(bob, purpose::message, alice.publicKey, sealed),
              message);

    const Json reply = SecureTransferCodec::encryptJson(bob, purpose::message, alice.publicKey,
                                                        Json{{"ok", true}});
    EXPECT_EQ(SecureTransferCodec::decryptJson(alice, purpose::message, bob.publicKey, reply)["ok"],
              true);

    // Another purpose, a third identity, or a flipped byte anywhere fails authentication.
    EXPECT_ANY_THROW(
        SecureTransferCodec::decryptJson(bob, purpose::callSignal, alice.publicKey, sealed));
    EXPECT_ANY_THROW(
        SecureTransferCodec::decryptJson(eve, purpose::message, alice.publicKey, sealed));
    for (const char *field : {"nonce", "cipherText", "mac"}) {
        Json tampered = sealed;
        // The flip is made on the decoded bytes and encoded again, so the field remains
        // well-formed base64url and the refusal comes from authentication, not from parsing.
        QByteArray bytes = base64UrlDecode(tampered[field].get<QString>());
        bytes[0] = char(bytes[0] ^ 0x01);
        tampered[field] = base64UrlEncode(bytes);
        EXPECT_ANY_THROW(
            SecureTransferCodec::decryptJson(bob, purpose::message, alice.publicKey, tampered))
            << field;
    }
}

TEST_F(SecureTransferCodecTest, FileChunkLabelsCarryTaskAndOffset)
{
    EXPECT_EQ(purpose::fileChunk(QStringLiteral("abc"), 0), QStringLiteral("file:abc:0"));
    // The offset is written out in full decimal digits; 16777216 is 16 MiB.
    EXPECT_EQ(purpose::fileChunk(QStringLiteral("abc"), 16777216),
              QStringLiteral("file:abc:16777216"));
    EXPECT_EQ(purpose::snapshotOf(purpose::colorClashFrame),
              QStringLiteral("color_clash_frame_snapshot"));
    const QByteArray chunk(70000, 'z');
    const auto sealed = SecureTransferCodec::encryptBytes(
        alice, chunk, purpose::fileChunk(QStringLiteral("t"), 0), bob.publicKey);
    // Nonce and mac travel in fields of their own, so the cipher text is exactly as long as the
    // clear bytes, here 70000.
    EXPECT_EQ(sealed.cipherText.size(), chunk.size());
    EXPECT_EQ(SecureTransferCodec::decryptBytes(
                  sealed, bob, purpose::fileChunk(QStringLiteral("t"), 0), alice.publicKey),
              chunk);
    // The offset is part of the label, so a chunk sealed for offset 0 does not open as the chunk
    // at offset 1.
    EXPECT_ANY_THROW(SecureTransferCodec::decryptBytes(
        sealed, bob, purpose::fileChunk(QStringLiteral("t"), 1), alice.publicKey));
}

TEST_F(SecureTransferCodecTest, ReportsTheDocumentedErrors)
{
    const Json sealed =
        SecureTransferCodec::encryptJson(alice, purpose::message, bob.publicKey, Json::object());
    const auto openWith = [&](Json envelope) {
        return errorOf([&] {
            SecureTransferCodec::decryptJson(bob, purpose::message, alice.publicKey, envelope);
        });
    };
    Json noAlgorithm = sealed;
    noAlgorithm.erase("algorithm");
    // The nonce is spoiled as well, which pins the order of checks: the algorithm is looked at
    // first, so its error wins over the one for the nonce.
    noAlgorithm["nonce"] = "!!!";
    EXPECT_EQ(openWith(noAlgorithm), QStringLiteral("Unsupported encryption algorithm."));
    Json otherAlgorithm = sealed;
    otherAlgorithm["algorithm"] = "x25519-aesgcm-sha256-v2";
    EXPECT_EQ(openWith(otherAlgorithm), QStringLiteral("Unsupported encryption algorithm."));
    // An empty string, a null and a number all count as a missing field, the same as if the key
    // were absent.
    for (const Json &bad : {Json(""), Json(nullptr), Json(5)}) {
        Json envelope = sealed;
        envelope["cipherText"] = bad;
        EXPECT_EQ(openWith(envelope), QStringLiteral("Encrypted payload field is missing."));
    }
    Json shortNonce = sealed;
    shortNonce["nonce"] = base64UrlEncode(QByteArray(8, 'n'));
    EXPECT_EQ(openWith(shortNonce), QStringLiteral("Encrypted payload nonce must be 12 bytes."));

    // Padded fields still read.
    Json padded = sealed;
    // The clear text "{}" is 2 bytes, which makes 3 characters and one "=", and the 16-byte mac
    // takes two.
    padded["cipherText"] = QString(padded["cipherText"].get<QString>() + QStringLiteral("="));
    padded["mac"] = QString(padded["mac"].get<QString>() + QStringLiteral("=="));
    EXPECT_NO_THROW(
        SecureTransferCodec::decryptJson(bob, purpose::message, alice.publicKey, padded));

    // This envelope is genuine and authenticates; the array inside is turned down only after
    // decryption, when the clear text is parsed.
    const Json list =
        SecureTransferCodec::encryptBytes(alice, "[1,2]", purpose::message, bob.publicKey).toJson();
    EXPECT_EQ(openWith(list), QStringLiteral("Encrypted payload must decode to an object."));

    // Works on a copy, so the fixture's alice keeps her private key for the sealing further down.
    DeviceIdentity noPrivate = alice;
    noPrivate.privateKey.reset();
    EXPECT_EQ(errorOf([&] {
                  SecureTransferCodec::encryptJson(noPrivate, purpose::message, bob.publicKey,
                                                   Json::object());
              }),
              QStringLiteral("Encryption key material is unavailable."));
    EXPECT_EQ(errorOf([&] {
                  SecureTransferCodec::encryptJson(alice, purpose::message, QString(),
                                                   Json::object());
              }),
              QStringLiteral("Encryption key material is unavailable."));
}

TEST_F(SecureTransferCodecTest, CanEncryptNeedsBothKeysOfExactLength)
{
    EXPECT_TRUE(SecureTransferCodec::canEncrypt(alice, bob.publicKey));
    EXPECT_FALSE(SecureTransferCodec::canEncrypt(alice, QString()));
    // One byte short and one byte long of the 32 an X25519 public key has: the length must match
    // exactly, not merely reach a minimum.
    EXPECT_FALSE(SecureTransferCodec::canEncrypt(alice, base64UrlEncode(QByteArray(31, 'k'))));
    EXPECT_FALSE(SecureTransferCodec::canEncrypt(alice, base64UrlEncode(QByteArray(33, 'k'))));
    DeviceIdentity noPrivate = alice;
    noPrivate.privateKey.reset();
    EXPECT_FALSE(SecureTransferCodec::canEncrypt(noPrivate, bob.publicKey));
}

TEST_F(SecureTransferCodecTest, InteroperatesWithAnIndependentImplementation)
{
    // Sealed here, opened by the oracle with bob's keys.
    const QByteArray clear = QByteArrayLiteral("{\"text\":\"caf\xC3\xA9\"}");
    const auto sealed =
        SecureTransferCodec::encryptBytes(alice, clear, purpose::message, bob.publicKey);
    const Json opened = oracle(Json{{"op", "open"},
                                    {"purpose", "message"},
                                    {"privateKey", *bob.privateKey},
                                    {"publicKey", bob.publicKey},
                                    {"peerPublicKey", alice.publicKey},
                                    {"envelope", sealed.toJson()}});
    // The oracle hands the clear bytes back as base64url, so the two UTF-8 bytes of the accented
    // letter are compared exactly, whatever the text encoding of its output.
    EXPECT_EQ(base64UrlDecode(opened.get<QString>()), clear);

    // Sealed by the oracle as bob, opened here as alice.
    const Json envelope = oracle(Json{{"op", "seal"},
                                      {"purpose", "annotation_event"},
                                      {"privateKey", *bob.privateKey},
                                      {"publicKey", bob.publicKey},
                                      {"peerPublicKey", alice.publicKey},
                                      {"clear", base64UrlEncode(clear)}});
    // The oracle was given the purpose as the plain string "annotation_event", so this opens only
    // if purpose::annotationEvent spells the same label.
    EXPECT_EQ(SecureTransferCodec::decryptJson(alice, purpose::annotationEvent, bob.publicKey,
                                               envelope)["text"],
              toUtf8String(QString::fromUtf16(u"caf\u00e9")));
    Json flipped = envelope;
    QByteArray mac = base64UrlDecode(flipped["mac"].get<QString>());
    // Flips the top bit of the last mac byte, where the earlier test flipped the first one, so a
    // comparison that stopped short of the full 16 bytes would be noticed. Changing the last
    // character of the text would be less certain: it carries 2 bits of the mac and 4 spare ones.
    mac[15] = char(mac[15] ^ 0x80);
    flipped["mac"] = base64UrlEncode(mac);
    EXPECT_ANY_THROW(
        SecureTransferCodec::decryptJson(alice, purpose::annotationEvent, bob.publicKey, flipped));
}
