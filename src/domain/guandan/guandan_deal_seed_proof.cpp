/*
 * Hashes a player's nonce into a commitment, recomputes it to check a reveal, and folds the
 * reveals into one hash whose leading digits become the deal seed. Both hashes start from the
 * algorithm label and cover the room and round, so a differing id or label changes the result. No
 * state is kept between calls.
 */
#include "domain/guandan/guandan_deal_seed_proof.h"

#include "domain/guandan/guandan_game_events.h"
#include "platform/crypto.h"
#include "platform/secure_random.h"

#include <QStringList>
#include <algorithm>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// The markers keep the two uses of the hash apart, so a commitment and a seed hash never start
// from the same leading parts.
const QString commitmentMarker = u"commitment"_s;
const QString seedMarker = u"seed"_s;

QString sha256Hex(const QStringList &parts)
{
    return QString::fromLatin1(crypto::sha256(parts.join(u'|').toUtf8()).toHex());
}

} // namespace

QString GuandanDealSeedProof::algorithm()
{
    return QString::fromLatin1(guandanDealSeedAlgorithm);
}

QString GuandanDealSeedProof::commitmentFor(const QString &nonce, const QString &playerId,
                                            const QString &roomId, const QString &roundId)
{
    return sha256Hex({algorithm(), commitmentMarker, roomId, roundId, playerId, nonce});
}

bool GuandanDealSeedProof::verifies(const QString &commitment, const QString &nonce,
                                    const QString &playerId, const QString &roomId,
                                    const QString &roundId)
{
    return commitmentFor(nonce, playerId, roomId, roundId) == commitment;
}

QString GuandanDealSeedProof::seedHashFor(const InsertionOrderedMap<QString> &reveals,
                                          const QString &roomId, const QString &roundId)
{
    QStringList players = reveals.keys();
    // Reveals b:y then a:x are joined as a:x|b:y, the same text as if a had come first.
    std::sort(players.begin(), players.end());
    QStringList parts = {algorithm(), seedMarker, roomId, roundId};
    for (const auto &player : players)
        parts.append(player + u':' + reveals.valueOr(player, {}));
    return sha256Hex(parts);
}

quint32 GuandanDealSeedProof::seedFor(const InsertionOrderedMap<QString> &reveals,
                                      const QString &roomId, const QString &roundId)
{
    // Eight hex digits are 32 bits and fit quint32 exactly: a hash starting with 0000001f gives
    // 31.
    return seedHashFor(reveals, roomId, roundId).left(8).toUInt(nullptr, 16);
}

QString GuandanDealSeedProof::randomNonce(int byteCount)
{
    return QString::fromLatin1(
        secureRandomBytes(byteCount).toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace vantrel
