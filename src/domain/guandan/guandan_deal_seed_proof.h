// The commit-and-reveal rules of a deal seed: each seated player commits to a
// secret nonce before the deal and reveals it afterwards; the seed hash
// covers all four reveals, and anyone can check a reveal against its
// commitment. Pure functions over texts.
#pragma once

#include "platform/insertion_ordered_map.h"

#include <QString>

namespace vantrel {

class GuandanDealSeedProof
{
public:
    static QString algorithm();

    // Lowercase hex SHA-256 of label|marker|room|round|player|nonce.
    static QString commitmentFor(const QString &nonce, const QString &playerId,
                                 const QString &roomId, const QString &roundId);
    // Exact text equality (letter case included).
    static bool verifies(const QString &commitment, const QString &nonce, const QString &playerId,
                         const QString &roomId, const QString &roundId);
    // Over the reveals sorted by player id (UTF-16 code units), whatever the
    // order they arrived in.
    static QString seedHashFor(const InsertionOrderedMap<QString> &reveals, const QString &roomId,
                               const QString &roundId);
    // The first eight hex digits of the seed hash: 0 to 4294967295.
    static quint32 seedFor(const InsertionOrderedMap<QString> &reveals, const QString &roomId,
                           const QString &roundId);
    // `byteCount` secure-random bytes as base64url with "=" padding (44
    // characters for 32 bytes).
    static QString randomNonce(int byteCount = 32);
};

} // namespace vantrel
