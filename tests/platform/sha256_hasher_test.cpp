/*
 * Checks that hashing in pieces equals hashing at once, and that a finished hasher refuses further
 * use.
 */
#include "platform/crypto.h"
#include "platform/secure_random.h"
#include "platform/sha256_hasher.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(Sha256Hasher, PiecesGiveTheDigestOfTheWhole)
{
    const QByteArray data = secureRandomBytes(300000);
    crypto::Sha256Hasher hasher;
    // Uneven piece sizes cross the 64-byte block boundary in every way.
    qsizetype at = 0;
    // Sizes run 1, 4, 13, 40, 121 and so on; qMin cuts the last piece to what is left.
    for (qsizetype piece = 1; at < data.size(); piece = piece * 3 + 1) {
        const qsizetype take = qMin(piece, data.size() - at);
        hasher.add(QByteArrayView(data).sliced(at, take));
        at += take;
    }
    EXPECT_EQ(hasher.finish(), crypto::sha256(data));

    crypto::Sha256Hasher empty;
    EXPECT_EQ(empty.finish().toHex(),
              QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // finish() ends the hasher: adding or finishing again throws.
    EXPECT_THROW(empty.add("x"), crypto::CryptoError);
    EXPECT_THROW(empty.finish(), crypto::CryptoError);
}
