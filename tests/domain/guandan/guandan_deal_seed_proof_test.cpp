// The deal-seed proof against the openssl command line as the SHA-256 oracle.
#include "domain/guandan/guandan_deal_seed_proof.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Hashes the text by feeding its UTF-8 bytes to openssl on standard input. With -r the output
// starts with the hex digest and a space, so the first section is the digest alone. The test needs
// openssl to be installed.
QString opensslSha256(const QString &text)
{
    const auto result =
        test::runProgram(u"openssl"_s, {u"dgst"_s, u"-sha256"_s, u"-r"_s}, text.toUtf8());
    return QString::fromLatin1(result.out).section(u' ', 0, 0);
}

} // namespace

TEST(GuandanDealSeedProof, CommitmentAndSeedHashAreSha256OfTheJoinedTexts)
{
    const QString nonce = u"q83vEjRWeJq83vEjRWeJq83vEjRWeJq83vEjRWeJq80="_s;
    const QString commitment =
        GuandanDealSeedProof::commitmentFor(nonce, u"player-1"_s, u"guandan-1"_s, u"round-1-2"_s);
    // The hashed text has its own order: scheme, purpose, room, round, player, nonce. The call
    // takes the nonce and player first, so swapping arguments changes the digest.
    EXPECT_EQ(commitment, opensslSha256(u"sha256-commit-reveal-v1|commitment|guandan-1|round-1-2|"
                                        "player-1|"_s +
                                        nonce));
    EXPECT_TRUE(GuandanDealSeedProof::verifies(commitment, nonce, u"player-1"_s, u"guandan-1"_s,
                                               u"round-1-2"_s));
    // The digest is compared exactly, so upper-case hex of the same value is refused.
    EXPECT_FALSE(GuandanDealSeedProof::verifies(commitment.toUpper(), nonce, u"player-1"_s,
                                                u"guandan-1"_s, u"round-1-2"_s));
    // The player id is part of the hashed text, so nobody can pass off another player's commitment
    // as their own.
    EXPECT_FALSE(GuandanDealSeedProof::verifies(commitment, nonce, u"player-2"_s, u"guandan-1"_s,
                                                u"round-1-2"_s));

    // Arrival order does not matter; ids differing in case sort upper-case first.
    const InsertionOrderedMap<QString> reveals = {
        {u"b"_s, u"n2"_s}, {u"a"_s, u"n1"_s}, {u"B"_s, u"n3"_s}, {u"c"_s, u"n4"_s}};
    const InsertionOrderedMap<QString> reordered = {
        {u"c"_s, u"n4"_s}, {u"B"_s, u"n3"_s}, {u"a"_s, u"n1"_s}, {u"b"_s, u"n2"_s}};
    const QString seedHash = GuandanDealSeedProof::seedHashFor(reveals, u"room"_s, u"round-2-5"_s);
    EXPECT_EQ(seedHash, GuandanDealSeedProof::seedHashFor(reordered, u"room"_s, u"round-2-5"_s));
    EXPECT_EQ(seedHash,
              opensslSha256(u"sha256-commit-reveal-v1|seed|room|round-2-5|B:n3|a:n1|b:n2|c:n4"_s));
    // The seed is the first eight hex digits read as a 32-bit number; a digest starting with
    // 0000002a would give 42.
    EXPECT_EQ(GuandanDealSeedProof::seedFor(reveals, u"room"_s, u"round-2-5"_s),
              seedHash.left(8).toUInt(nullptr, 16));
}

TEST(GuandanDealSeedProof, NoncesArePaddedBase64UrlOfFreshBytes)
{
    const QString a = GuandanDealSeedProof::randomNonce();
    const QString b = GuandanDealSeedProof::randomNonce();
    // 32 bytes make ten groups of three, or 40 characters, and the two bytes left over make three
    // characters and one "=", 44 in all. Three bytes fill one group exactly, so they give four
    // characters without padding.
    EXPECT_EQ(a.size(), 44);
    EXPECT_TRUE(a.endsWith(u'='));
    EXPECT_NE(a, b);
    EXPECT_EQ(QByteArray::fromBase64(a.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
    EXPECT_EQ(GuandanDealSeedProof::randomNonce(3).size(), 4);
}
