// The pure rules of Guandan: recognising the ten kinds of play, the beat
// test, the seeded deal of two decks to four seats, round settlement and the
// level advance. Holds no state; raises GuandanArgumentError only for
// arguments that break its contract.
#pragma once

#include "domain/guandan/guandan_combination.h"

#include <QList>
#include <optional>
#include <utility>

namespace vantrel {

class GuandanRules
{
public:
    using SeatHands = QList<std::pair<GuandanRulesSeat, QList<GuandanRulesCard>>>;
    using PlayerHands = QList<std::pair<GuandanPlayer, QList<GuandanRulesCard>>>;

    // The play the cards form under the context's level rank, or nothing.
    static std::optional<GuandanCombination> recognize(const QList<GuandanRulesCard> &cards,
                                                       const GuandanRuleContext &context);
    // Whether `next` beats `current`.
    static bool canPlayOver(const GuandanCombination &next, const GuandanCombination &current,
                            const GuandanRuleContext &context);

    // The four seats in dealing order each get 27 cards of the two decks
    // shuffled with a generator seeded by `seed` (same seed, same deal).
    static SeatHands dealForSeats(const QList<GuandanRulesSeat> &seats, quint64 seed);
    static PlayerHands dealForPlayers(const QList<GuandanPlayer> &players, quint64 seed);

    // The four seats in going-out order.
    static GuandanRoundSettlement settleFinishedRound(const QList<GuandanRulesSeat> &finishOrder,
                                                      const GuandanRuleContext &context);
    // Held to two..ace: the level never passes ace.
    static GuandanRulesRank advanceLevel(GuandanRulesRank current, int steps);
};

} // namespace vantrel
