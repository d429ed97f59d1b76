// The Hold'em enumerations and their names. Declaration order matters: streets
// are compared by it, hand types take their strength from it.
#pragma once

#include <QString>

namespace vantrel {

enum class TexasHoldemStreet
{
    preflop,
    flop,
    turn,
    river,
    showdown,
    handComplete
};

enum class TexasHoldemActionType
{
    fold,
    check,
    call,
    raise,
    allIn
};

// Strength is the position counted from 1 (highCard 1 ... royalFlush 10).
enum class TexasHoldemHandType
{
    highCard,
    onePair,
    twoPair,
    threeOfAKind,
    straight,
    flush,
    fullHouse,
    fourOfAKind,
    straightFlush,
    royalFlush,
};

enum class TexasHoldemActionFeedEventType
{
    handStarted,
    playerAction,
    streetAdvanced,
    handSettled,
    tableComplete,
};

enum class TexasHoldemAuditEventType
{
    handStarted,
    playerAction,
    streetAdvanced,
    handSettled,
    shuffleProofRevealed,
    tableComplete,
    actionIntentAccepted,
    actionIntentRejected,
    nextHandRequestAccepted,
    nextHandRequestRejected,
};

inline int strengthOf(TexasHoldemHandType type)
{
    return int(type) + 1;
}

// Value names: "preflop", "allIn", "royalFlush", ...
QString toName(TexasHoldemStreet street);
QString toName(TexasHoldemActionType type);
QString toName(TexasHoldemHandType type);
QString toName(TexasHoldemActionFeedEventType type);
QString toName(TexasHoldemAuditEventType type);

// Exact names; anything else is a FormatError with the documented sentence.
TexasHoldemStreet texasHoldemStreetFromName(const QString &name);
TexasHoldemActionType texasHoldemActionTypeFromName(const QString &name);
TexasHoldemActionFeedEventType texasHoldemFeedEventTypeFromName(const QString &name);

} // namespace vantrel
