// One entry of the action feed that tells the current hand, and one entry of
// the session's append-only audit log. Both tell the same facts of a step of
// the table; the audit entry adds the shuffle commitment and the LAN request.
#pragma once

#include "domain/holdem/texas_holdem_enums.h"
#include "platform/json_fwd.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

// What a feed or audit entry says about one step of the table.
struct TexasHoldemTableEventFacts
{
    std::optional<QString> playerId;
    std::optional<TexasHoldemActionType> actionType;
    // Chips the action moved from the player's stack into the pot.
    std::optional<qint64> chipDelta;
    // The bet the player stands at in the betting round after the action:
    // a raise's target, what a call or an all-in reached.
    std::optional<qint64> targetBet;
    // The street just reached.
    std::optional<TexasHoldemStreet> street;
    std::optional<qint64> potTotal;
    std::optional<QString> dealerPlayerId;
    std::optional<qint64> smallBlind;
    std::optional<qint64> bigBlind;
    QStringList winnerPlayerIds;

    bool operator==(const TexasHoldemTableEventFacts &) const = default;
};

struct TexasHoldemActionFeedEvent : TexasHoldemTableEventFacts
{
    // Position within its hand, from 1; 0 until appended.
    qint64 sequence = 0;
    qint64 handNumber = 0;
    TexasHoldemActionFeedEventType type = TexasHoldemActionFeedEventType::handStarted;
    std::optional<QString> playerName;

    TexasHoldemActionFeedEvent copyWith(qint64 newSequence) const
    {
        TexasHoldemActionFeedEvent copy = *this;
        copy.sequence = newSequence;
        return copy;
    }

    Json toJson() const;
    static TexasHoldemActionFeedEvent fromJson(const Json &json);

    bool operator==(const TexasHoldemActionFeedEvent &) const = default;
};

struct TexasHoldemAuditEvent : TexasHoldemTableEventFacts
{
    // Position in the whole audit log, from 1, never reset.
    qint64 sequence = 0;
    qint64 handNumber = 0;
    TexasHoldemAuditEventType type = TexasHoldemAuditEventType::handStarted;
    std::optional<QString> shuffleCommitment;
    std::optional<QString> actionId;
    std::optional<QString> requestId;
    std::optional<QString> senderDeviceId;
    std::optional<QString> reason;

    TexasHoldemAuditEvent copyWith(qint64 newSequence) const
    {
        TexasHoldemAuditEvent copy = *this;
        copy.sequence = newSequence;
        return copy;
    }

    // The audit log is never read back.
    Json toJson() const;

    bool operator==(const TexasHoldemAuditEvent &) const = default;
};

} // namespace vantrel
