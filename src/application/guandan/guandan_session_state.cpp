/*
 * Answers read-only questions about a published table state: who plays, in which seat order, what
 * a hand holds and how the last round ended. Each answer is worked out from the stored fields and
 * returned by value. Missing data comes back as an empty list, nullopt or 0 rather than as an
 * error.
 */
#include "application/guandan/guandan_session_state.h"

#include <algorithm>

namespace vantrel {

QList<GuandanParticipant> GuandanSessionState::players() const
{
    QList<GuandanParticipant> players;
    for (const auto &participant : participants) {
        if (participant.isPlayer())
            players.append(participant);
    }
    return players;
}

QList<GuandanParticipant> inSeatOrder(QList<GuandanParticipant> participants)
{
    // The sort has to be stable: participants with equal seatOrder, such as two without a seat,
    // keep the order they came in.
    std::stable_sort(participants.begin(), participants.end(), [](const auto &a, const auto &b) {
        return seatOrder(a.seat) < seatOrder(b.seat);
    });
    return participants;
}

QList<GuandanParticipant> GuandanSessionState::playersBySeat() const
{
    return inSeatOrder(players());
}

std::optional<GuandanParticipant> GuandanSessionState::participantById(QStringView id) const
{
    for (const auto &participant : participants) {
        if (participant.id == id)
            return participant;
    }
    return std::nullopt;
}

QList<GuandanCard> GuandanSessionState::localHand() const
{
    if (!localPlayerId)
        return {};
    return handsByPlayerId.valueOr(*localPlayerId, {});
}

int GuandanSessionState::handCountFor(QStringView playerId) const
{
    const QString id = playerId.toString();
    // An entry wins even when it is 0, because find gives a pointer to it.
    if (const int *count = handCountsByPlayerId.find(id))
        return *count;
    if (const auto *hand = handsByPlayerId.find(id))
        return int(hand->size());
    return 0;
}

std::optional<GuandanRoundSummary> GuandanSessionState::latestRoundSummary() const
{
    return roundSummaries.isEmpty() ? std::nullopt : std::optional(roundSummaries.last());
}

std::optional<GuandanRoundArchive> GuandanSessionState::latestRoundArchive() const
{
    return roundArchives.isEmpty() ? std::nullopt : std::optional(roundArchives.last());
}

} // namespace vantrel
