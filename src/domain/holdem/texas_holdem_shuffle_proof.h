// The commitment to a hand's deck: published while the hand runs, opened once
// it is settled, so that every seat can check the deck it was dealt from.
#pragma once

#include "domain/holdem/texas_holdem_card.h"
#include "platform/json_fwd.h"

#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

inline constexpr char16_t texasHoldemShuffleAlgorithm[] = u"vantrel-holdem-shuffle-v1-sha256";
inline constexpr char16_t texasHoldemContributionAlgorithm[] =
    u"vantrel-holdem-shuffle-contribution-v1-sha256";

struct TexasHoldemShuffleEntropyContribution
{
    QString sourceId;
    // 64 lowercase hex digits: the digest of the nonce, published first.
    QString commitment;
    std::optional<QString> nonce;

    static QString commitmentFor(const QString &nonce, const QString &sourceId);
    // {"algorithm", "sourceId", "commitment", "nonce" (when asked for and known)}.
    Json commitmentPayload(bool includeNonce) const;
    // Reads the payload form; "algorithm" must be the contribution algorithm.
    static TexasHoldemShuffleEntropyContribution fromJson(const Json &json);

    bool operator==(const TexasHoldemShuffleEntropyContribution &) const = default;
};

using TexasHoldemEntropyContributions = std::vector<TexasHoldemShuffleEntropyContribution>;

struct TexasHoldemShuffleProof
{
    QString algorithm = QString::fromUtf16(texasHoldemShuffleAlgorithm);
    QString commitment;
    QString nonce;
    // The whole deck in dealing order, before any card was dealt or burnt.
    TexasHoldemCards cards;
    TexasHoldemEntropyContributions entropyContributions;

    // Commits to `deck`; a missing nonce is drawn from the secure source.
    static TexasHoldemShuffleProof fromDeck(const TexasHoldemCards &deck,
                                            std::optional<QString> nonce = std::nullopt,
                                            TexasHoldemEntropyContributions contributions = {});
    static QString commitmentFor(const QString &algorithm, const TexasHoldemCards &cards,
                                 const TexasHoldemEntropyContributions &contributions,
                                 const QString &nonce);
    // Never raises: every failed check is false.
    bool verify() const;

    bool operator==(const TexasHoldemShuffleProof &) const = default;
};

namespace texas_holdem_shuffle {

// Sorted by source id, then commitment (UTF-16 code units).
TexasHoldemEntropyContributions ordered(TexasHoldemEntropyContributions contributions);
// Every contribution revealed, named once and matching its commitment.
bool verifyContributions(const TexasHoldemEntropyContributions &contributions);
// A standard deck shuffled from exactly one source: the seed, the revealed
// contributions, or (neither given) the secure random source.
TexasHoldemCards shuffledDeck(const TexasHoldemEntropyContributions &contributions,
                              std::optional<qint64> seed);
// The deck that revealed contributions produce.
TexasHoldemCards shuffledDeckForEntropy(const TexasHoldemEntropyContributions &contributions);
// 32 secure random bytes as 64 lowercase hex digits.
QString secureHex();
// 64 characters, each 0-9 or a-f.
bool isLowercaseDigest(const QString &text);

} // namespace texas_holdem_shuffle

} // namespace vantrel
