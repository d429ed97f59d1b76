/*
 * Checks the shuffle commitment, and the deck built from several sources' entropy, against a
 * separate Python computation, and checks that altered proofs fail. A proof ties a deck, a nonce
 * and optional contributions to a commitment; each contribution ties its own nonce to its source
 * id in a similar way. The helpers build contributions that match, so a test that wants a bad set
 * changes one element of a good one. The oracle test needs a Python interpreter and the fixture
 * script at run time.
 */
#include "domain/holdem/texas_holdem_rules.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/oracles.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Sends the request to the script's standard input and parses what it prints as JSON. The checks
// are EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one.
Json runOracle(const Json &request)
{
    QProcess python;
    python.start(test::systemPython(),
                 {test::fixturePath(QStringLiteral("holdem_shuffle_oracle.py"))});
    EXPECT_TRUE(python.waitForStarted(30000));
    python.write(compactJson(request));
    // Gives the script end of file; one that reads its input to the end would otherwise wait until
    // the timeout.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return parseJson(python.readAllStandardOutput());
}

Json labelsOf(const TexasHoldemCards &cards)
{
    Json labels = Json::array();
    for (const auto &card : cards)
        labels.push_back(card.shortLabel());
    return labels;
}

// Computes the commitment from the nonce it reveals, so the two fit. commitmentFor takes the nonce
// first, while the struct starts with the source id.
TexasHoldemShuffleEntropyContribution revealed(const QString &sourceId, const QString &nonce)
{
    return {sourceId, TexasHoldemShuffleEntropyContribution::commitmentFor(nonce, sourceId), nonce};
}

// The ids stand in descending order, host, device-b, device-a, so reversing the list gives a truly
// different input.
TexasHoldemEntropyContributions threeSources()
{
    // A quote, a backslash, a control character and text beyond ASCII all
    // take part in the digest as a JSON encoder writes them.
    return {revealed(QStringLiteral("host"), QStringLiteral("n\u00f1-\"q\"\\\n")),
            revealed(QStringLiteral("device-b"), QStringLiteral("beta")),
            revealed(QStringLiteral("device-a"), QStringLiteral("\u6d17\u724c"))};
}

} // namespace

TEST(TexasHoldemShuffleProof, PublishedPartsVerifyByAnIndependentComputation)
{
    const TexasHoldemHandState hand = TexasHoldemRules::startHand(
        {{QStringLiteral("a"), QStringLiteral("A"), 0},
         {QStringLiteral("b"), QStringLiteral("B"), 1}},
        0, 10, 20, {{QStringLiteral("a"), 100}, {QStringLiteral("b"), 100}}, 2026);
    // Dereferenced without a check, so startHand has to attach a proof to a seeded hand too.
    const TexasHoldemShuffleProof &proof = *hand.shuffleProof;
    Json request = Json::object();
    request["algorithm"] = proof.algorithm;
    request["nonce"] = proof.nonce;
    request["cards"] = labelsOf(proof.cards);
    EXPECT_EQ(runOracle(request)["commitment"].get<QString>(), proof.commitment);
    EXPECT_TRUE(proof.verify());

    // The entropy path: contributions, their commitments, the deck and the proof.
    const TexasHoldemEntropyContributions contributions = threeSources();
    const TexasHoldemCards deck = TexasHoldemRules::shuffledDeckForEntropy(contributions);
    const TexasHoldemShuffleProof entropyProof =
        TexasHoldemShuffleProof::fromDeck(deck, QStringLiteral("table-nonce"), contributions);
    Json entropyRequest = Json::object();
    entropyRequest["algorithm"] = entropyProof.algorithm;
    entropyRequest["nonce"] = entropyProof.nonce;
    entropyRequest["cards"] = labelsOf(deck);
    // Only ids and nonces are sent, not the commitments, so the ones in the answer cannot be
    // copies of ours.
    Json sources = Json::array();
    for (const auto &c : contributions)
        sources.push_back(
            Json{{"sourceId", toUtf8String(c.sourceId)}, {"nonce", toUtf8String(*c.nonce)}});
    entropyRequest["entropyContributions"] = sources;
    const Json answer = runOracle(entropyRequest);
    EXPECT_EQ(answer["entropyDeck"], labelsOf(deck));
    EXPECT_EQ(answer["commitment"].get<QString>(), entropyProof.commitment);
    ASSERT_EQ(answer["contributions"].size(), 3u);
    // Compared by index, so the oracle must list the contributions in the proof's order, not
    // merely the same set.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(answer["contributions"][i]["commitment"].get<QString>(),
                  entropyProof.entropyContributions[i].commitment);
    }
    EXPECT_TRUE(entropyProof.verify());
}

TEST(TexasHoldemShuffleProof, TamperingAndIncompleteContributionsFail)
{
    const TexasHoldemShuffleProof proof = TexasHoldemShuffleProof::fromDeck(
        TexasHoldemCard::standardDeck(), QStringLiteral("seed:7"));
    ASSERT_TRUE(proof.verify());
    TexasHoldemShuffleProof swapped = proof;
    // The same cards in another order must fail too, because the commitment covers positions.
    std::swap(swapped.cards[3], swapped.cards[40]);
    TexasHoldemShuffleProof renonced = proof;
    renonced.nonce = QStringLiteral("seed:8");
    TexasHoldemShuffleProof empty = proof;
    empty.cards.clear();
    for (const auto &bad : {swapped, renonced, empty})
        EXPECT_FALSE(bad.verify());

    const TexasHoldemEntropyContributions good = threeSources();
    // The bad sets hold, in turn, a nonce that is not revealed, a blank source id, a source listed
    // twice, and the nonce gamma beside a commitment made for beta. The repeated source gets a
    // commitment that fits, so the duplicate id is the only thing wrong with it.
    auto unrevealed = good;
    unrevealed[0].nonce.reset();
    auto blank = good;
    blank[1].sourceId = QStringLiteral("  ");
    auto repeated = good;
    repeated[2] = revealed(good[0].sourceId, QStringLiteral("other"));
    auto mismatched = good;
    mismatched[1].nonce = QStringLiteral("gamma");
    for (const auto &contributions : {unrevealed, blank, repeated, mismatched}) {
        // The deck comes from the good set, so the attached contributions are what makes verify
        // fail. fromDeck itself must accept them without throwing.
        TexasHoldemShuffleProof withBad = TexasHoldemShuffleProof::fromDeck(
            TexasHoldemRules::shuffledDeckForEntropy(good), QStringLiteral("n"), contributions);
        EXPECT_FALSE(withBad.verify());
        try {
            TexasHoldemRules::shuffledDeckForEntropy(contributions);
            // Reached only when nothing was thrown. ADD_FAILURE is not fatal, so the remaining
            // sets still run.
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.text(),
                      QStringLiteral("Shuffle entropy contributions must be revealed."));
        }
    }

    try {
        // Contributions together with the seed 5 name two sources, and the call has to refuse
        // instead of choosing one.
        texas_holdem_shuffle::shuffledDeck(good, 5);
        ADD_FAILURE() << "two sources accepted";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral(
                      "Provide only one shuffle source: seed, random, or entropyContributions."));
    }
}

TEST(TexasHoldemShuffleProof, ContributionOrderDoesNotMatterAndSecureNoncesDiffer)
{
    TexasHoldemEntropyContributions reversed = threeSources();
    std::reverse(reversed.begin(), reversed.end());
    const TexasHoldemCards deck = TexasHoldemRules::shuffledDeckForEntropy(threeSources());
    EXPECT_EQ(TexasHoldemRules::shuffledDeckForEntropy(reversed), deck);
    EXPECT_EQ(TexasHoldemShuffleProof::fromDeck(deck, QStringLiteral("n"), reversed),
              TexasHoldemShuffleProof::fromDeck(deck, QStringLiteral("n"), threeSources()));

    // Without a nonce argument fromDeck makes a new one on each call, in the form of a lowercase
    // digest. One deck therefore gets two commitments, and equal decks cannot be recognized by
    // comparing them.
    const auto a = TexasHoldemShuffleProof::fromDeck(deck);
    const auto b = TexasHoldemShuffleProof::fromDeck(deck);
    EXPECT_TRUE(texas_holdem_shuffle::isLowercaseDigest(a.nonce));
    EXPECT_NE(a.nonce, b.nonce);
    EXPECT_NE(a.commitment, b.commitment);
}
