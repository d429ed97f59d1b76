/*
 * Derives a deck from contributed nonces, commits to it, and checks such a commitment again later.
 * Contributions are sorted and checked, then hashed with a running counter into the draws of a
 * shuffle; the deck, its nonce and the contributions are hashed in turn into the commitment.
 * Verification repeats these steps and compares, so both sides must build exactly the same JSON
 * text. The functions share no state, and sorting makes the result independent of the order in
 * which contributions arrived.
 */
#include "domain/holdem/texas_holdem_shuffle_proof.h"

#include "domain/gamehub/seeded_random.h"
#include "domain/holdem/texas_holdem_json.h"
#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/secure_random.h"

#include <algorithm>
#include <set>

namespace vantrel {

namespace {

// Hashes the compact JSON text, so a renamed field or a value written differently changes the
// digest, and commitments already given out stop matching.
QString digestOf(const Json &json)
{
    return QString::fromLatin1(crypto::sha256(compactJson(json)).toHex());
}

// Keeps the order of the list, and the digest depends on that order, so callers pass a sorted
// list.
Json contributionPayloads(const TexasHoldemEntropyContributions &contributions)
{
    Json list = Json::array();
    for (const auto &contribution : contributions)
        list.push_back(contribution.commitmentPayload(true));
    return list;
}

// A position in [0, max] drawn from the digests of the base text and a
// counter that the whole shuffle shares; rejection keeps it uniform.
quint32 entropyInt(quint32 max, const QByteArray &base, quint64 &counter)
{
    // Widened before adding one: in 32 bits the largest max would wrap to a range of 0 and the
    // modulo would divide by zero.
    const quint64 range = quint64(max) + 1;
    const quint64 span = quint64(1) << 32;
    // The largest multiple of range that fits in 2^32. For range 52 it is 4294967248; the 48
    // values from there up are drawn again, since they would favour the results 0 to 47.
    const quint64 limit = span - span % range;
    for (;;) {
        const QByteArray text = base + ':' + QByteArray::number(counter);
        const QByteArray digest = crypto::sha256(text);
        // Advanced before the test, so a rejected value leads to a new digest instead of hashing
        // the same text forever.
        ++counter;
        const auto *bytes = reinterpret_cast<const unsigned char *>(digest.constData());
        const quint64 value = (quint64(bytes[0]) << 24) | (quint64(bytes[1]) << 16) |
                              (quint64(bytes[2]) << 8) | quint64(bytes[3]);
        if (value < limit)
            return quint32(value % range);
    }
}

TexasHoldemCards shuffleWithEntropy(TexasHoldemCards deck,
                                    const TexasHoldemEntropyContributions &contributions)
{
    Json base = Json::object();
    base["algorithm"] = QString::fromUtf16(texasHoldemShuffleAlgorithm);
    base["entropyContributions"] = contributionPayloads(contributions);
    const QByteArray baseText = compactJson(base);
    // One counter runs through all positions: restarting it for each would hash the same text
    // again and tie the draws together.
    quint64 counter = 0;
    // The signed index keeps an empty deck out of the loop, as it starts at -1. With 52 cards i
    // runs from 51 to 1, and j may equal i, which leaves the card in place.
    for (qsizetype i = qsizetype(deck.size()) - 1; i >= 1; --i) {
        const quint32 j = entropyInt(quint32(i), baseText, counter);
        std::swap(deck[std::size_t(i)], deck[j]);
    }
    return deck;
}

} // namespace

// The source id is hashed with the nonce, so a commitment copied under another id does not match.
QString TexasHoldemShuffleEntropyContribution::commitmentFor(const QString &nonce,
                                                             const QString &sourceId)
{
    Json json = Json::object();
    json["algorithm"] = QString::fromUtf16(texasHoldemContributionAlgorithm);
    json["sourceId"] = sourceId;
    json["nonce"] = nonce;
    return digestOf(json);
}

Json TexasHoldemShuffleEntropyContribution::commitmentPayload(bool includeNonce) const
{
    Json json = Json::object();
    json["algorithm"] = QString::fromUtf16(texasHoldemContributionAlgorithm);
    json["sourceId"] = sourceId;
    json["commitment"] = commitment;
    if (includeNonce && nonce)
        json["nonce"] = *nonce;
    return json;
}

// Checks the form only; whether the nonce matches the commitment is left to verifyContributions.
// The nonce may be absent, as it is before the reveal.
TexasHoldemShuffleEntropyContribution
TexasHoldemShuffleEntropyContribution::fromJson(const Json &json)
{
    const Json &object = holdem_json::object(json);
    const QString algorithm = holdem_json::requiredText(object, "algorithm");
    if (algorithm != QStringView(texasHoldemContributionAlgorithm))
        throw FormatError(QStringLiteral("Unknown Holdem entropy algorithm ") + algorithm + u'.');
    TexasHoldemShuffleEntropyContribution contribution;
    contribution.sourceId = holdem_json::requiredText(object, "sourceId");
    contribution.commitment = holdem_json::requiredText(object, "commitment");
    contribution.nonce = holdem_json::optionalText(object, "nonce");
    return contribution;
}

// Does not check that the contributions produce this deck; verify() returns false for a proof
// where they do not.
TexasHoldemShuffleProof
TexasHoldemShuffleProof::fromDeck(const TexasHoldemCards &deck, std::optional<QString> nonce,
                                  TexasHoldemEntropyContributions contributions)
{
    TexasHoldemShuffleProof proof;
    proof.nonce = nonce ? *nonce : texas_holdem_shuffle::secureHex();
    proof.entropyContributions = texas_holdem_shuffle::ordered(std::move(contributions));
    proof.cards = deck;
    proof.commitment =
        commitmentFor(proof.algorithm, proof.cards, proof.entropyContributions, proof.nonce);
    return proof;
}

QString TexasHoldemShuffleProof::commitmentFor(const QString &algorithm,
                                               const TexasHoldemCards &cards,
                                               const TexasHoldemEntropyContributions &contributions,
                                               const QString &nonce)
{
    Json json = Json::object();
    json["algorithm"] = algorithm;
    json["nonce"] = nonce;
    Json labels = Json::array();
    for (const TexasHoldemCard &card : cards)
        labels.push_back(card.shortLabel());
    json["cards"] = std::move(labels);
    // Left out entirely without contributions: an empty list would change the digest.
    if (!contributions.empty())
        json["entropyContributions"] =
            contributionPayloads(texas_holdem_shuffle::ordered(contributions));
    return digestOf(json);
}

bool TexasHoldemShuffleProof::verify() const
{
    try {
        if (cards.empty())
            return false;
        if (!texas_holdem_shuffle::verifyContributions(entropyContributions))
            return false;
        // Without contributions the deck cannot be derived again, so only the commitment is
        // checked. The empty test must stay: shuffledDeckForEntropy would otherwise draw a fresh
        // random deck to compare with.
        if (!entropyContributions.empty() &&
            texas_holdem_shuffle::shuffledDeckForEntropy(entropyContributions) != cards)
            return false;
        return commitment == commitmentFor(algorithm, cards, entropyContributions, nonce);
    } catch (const std::exception &) {
        return false;
    }
}

namespace texas_holdem_shuffle {

TexasHoldemEntropyContributions ordered(TexasHoldemEntropyContributions contributions)
{
    std::stable_sort(contributions.begin(), contributions.end(), [](const auto &a, const auto &b) {
        if (a.sourceId != b.sourceId)
            return a.sourceId < b.sourceId;
        return a.commitment < b.commitment;
    });
    return contributions;
}

bool verifyContributions(const TexasHoldemEntropyContributions &contributions)
{
    std::set<QString> seen;
    for (const auto &contribution : contributions) {
        // The nonce must be known to exist before it is dereferenced below. An empty list skips
        // the loop and passes.
        if (contribution.sourceId.trimmed().isEmpty() ||
            contribution.commitment.trimmed().isEmpty() ||
            !seen.insert(contribution.sourceId).second || !contribution.nonce)
            return false;
        if (contribution.commitment != TexasHoldemShuffleEntropyContribution::commitmentFor(
                                           *contribution.nonce, contribution.sourceId))
            return false;
    }
    return true;
}

TexasHoldemCards shuffledDeck(const TexasHoldemEntropyContributions &contributions,
                              std::optional<qint64> seed)
{
    const TexasHoldemEntropyContributions sorted = ordered(contributions);
    if (seed && !sorted.empty())
        throw ArgumentError(QStringLiteral(
            "Provide only one shuffle source: seed, random, or entropyContributions."));
    TexasHoldemCards deck = TexasHoldemCard::standardDeck();
    if (!sorted.empty()) {
        // Checked before the shuffle because an absent nonce would merely be left out of the
        // hashed text and still give a deck.
        if (!verifyContributions(sorted))
            throw ArgumentError(QStringLiteral("Shuffle entropy contributions must be revealed."));
        return shuffleWithEntropy(std::move(deck), sorted);
    }
    if (seed) {
        SeededRandom{*seed}.shuffle(deck);
        return deck;
    }
    // Fisher–Yates from the last position down, every draw from the secure source.
    for (qsizetype i = qsizetype(deck.size()) - 1; i >= 1; --i)
        std::swap(deck[std::size_t(i)], deck[secureRandomBelow(quint32(i + 1))]);
    return deck;
}

TexasHoldemCards shuffledDeckForEntropy(const TexasHoldemEntropyContributions &contributions)
{
    const TexasHoldemEntropyContributions sorted = ordered(contributions);
    if (!verifyContributions(sorted))
        throw ArgumentError(QStringLiteral("Shuffle entropy contributions must be revealed."));
    return shuffledDeck(sorted, std::nullopt);
}

QString secureHex()
{
    return randomHex(32);
}

// Upper case is refused because digests are compared as text and digestOf writes lowercase hex.
bool isLowercaseDigest(const QString &text)
{
    if (text.size() != 64)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

} // namespace texas_holdem_shuffle

} // namespace vantrel
