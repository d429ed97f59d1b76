/*
 * Checks AES-GCM that works inside the caller's buffer, against the copying form and against its
 * own opening in pieces. Random data is sealed, opened and compared, then a tag, a byte or a
 * length is changed and the opening must throw. The piecewise opener carries state from call to
 * call: pieces go in order, and finish comes last with the tag. Bytes are decrypted before that
 * check, so they must not be used until finish returns.
 */
#include "platform/aes_gcm_in_place.h"
#include "platform/crypto.h"
#include "platform/secure_random.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(AesGcmInPlace, MatchesTheCopyingFormsAndRefusesATamperedChunk)
{
    const QByteArray key = secureRandomBytes(32);
    const QByteArray nonce = secureRandomBytes(12);
    // An empty message has a tag but no cipher text, 1 byte is less than a 16-byte block, and
    // 100000 bytes fill exactly 6250 blocks.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(100000)}) {
        SCOPED_TRACE(size);
        const QByteArray plain = secureRandomBytes(size);
        QByteArray data = plain;
        const QByteArray tag = crypto::aesGcmSealInPlace(key, nonce, data);
        // The same key and nonce are reused so that both forms must give equal bytes. Real
        // messages need a fresh nonce each.
        const crypto::Sealed copied = crypto::aesGcmSeal(key, nonce, plain);
        EXPECT_EQ(data, copied.cipherText);
        EXPECT_EQ(tag, copied.tag);

        QByteArray opened = data;
        crypto::aesGcmOpenInPlace(key, nonce, opened, tag);
        EXPECT_EQ(opened, plain);

        QByteArray badTag = tag;
        badTag[0] = char(badTag[0] ^ 1);
        QByteArray again = data;
        EXPECT_THROW(crypto::aesGcmOpenInPlace(key, nonce, again, badTag), crypto::CryptoError);
        // An empty message has no byte to flip; the index would be -1.
        if (size > 0) {
            QByteArray flipped = data;
            flipped[size - 1] = char(flipped[size - 1] ^ 1);
            EXPECT_THROW(crypto::aesGcmOpenInPlace(key, nonce, flipped, tag), crypto::CryptoError);
        }
    }
    QByteArray data("x");
    // 16 bytes would be a valid AES-128 key, so this shows that the shorter key size is refused
    // too.
    EXPECT_THROW(crypto::aesGcmSealInPlace(key.left(16), nonce, data), crypto::CryptoError);
    EXPECT_THROW(crypto::aesGcmSealInPlace(key, nonce.left(8), data), crypto::CryptoError);
}

TEST(AesGcmInPlace, OpeningPieceByPieceAsTheyArriveMatchesOpeningWhole)
{
    const QByteArray key = secureRandomBytes(32);
    const QByteArray nonce = secureRandomBytes(12);
    const QByteArray plain = secureRandomBytes(300007);
    QByteArray sealed = plain;
    const QByteArray tag = crypto::aesGcmSealInPlace(key, nonce, sealed);
    // Pieces of every alignment, as a socket delivers them.
    const auto openInPieces = [&](QByteArray data, const QByteArray &withTag) {
        crypto::AesGcmInPlaceOpener opener(key, nonce);
        qsizetype at = 0;
        // Pieces grow as 1, 10, 37, 118 and so on, so they start at offsets 0, 1, 11, 48 and 166,
        // on and off block borders. The eleventh takes the remaining 167184 bytes.
        for (qsizetype piece = 1; at < data.size(); piece = piece * 3 + 7) {
            const qsizetype length = std::min(piece, data.size() - at);
            opener.open(data.data() + at, length);
            at += length;
        }
        opener.finish(withTag);
        return data;
    };
    EXPECT_EQ(openInPieces(sealed, tag), plain);

    QByteArray badTag = tag;
    badTag[3] = char(badTag[3] ^ 4);
    EXPECT_THROW(openInPieces(sealed, badTag), crypto::CryptoError);
    QByteArray flipped = sealed;
    // This byte lies in the last piece, which starts at offset 132823.
    flipped[150000] = char(flipped[150000] ^ 1);
    EXPECT_THROW(openInPieces(flipped, tag), crypto::CryptoError);
    // One missing byte at the end must fail too, though every byte present is genuine.
    EXPECT_THROW(openInPieces(sealed.left(sealed.size() - 1), tag), crypto::CryptoError);
    EXPECT_THROW(crypto::AesGcmInPlaceOpener(key.left(16), nonce), crypto::CryptoError);
}
