/*
 * Translates the Hold'em enums to their text names, and streets, action types and feed event types
 * back again. Writing uses the enum value as a position in a name table; reading searches the same
 * table and turns the position found into the enum value. The two directions therefore agree only
 * while each table lists its names in the enum's declaration order.
 */
#include "domain/holdem/texas_holdem_enums.h"

#include "platform/errors.h"

#include <span>

namespace vantrel {

namespace {

// A street added to the enum needs its name at the same position here; otherwise later names
// shift, or toName reads past the end.
constexpr const char16_t *streetNames[] = {u"preflop", u"flop",     u"turn",
                                           u"river",   u"showdown", u"handComplete"};
constexpr const char16_t *actionNames[] = {u"fold", u"check", u"call", u"raise", u"allIn"};
constexpr const char16_t *handTypeNames[] = {
    u"highCard", u"onePair",   u"twoPair",     u"threeOfAKind",  u"straight",
    u"flush",    u"fullHouse", u"fourOfAKind", u"straightFlush", u"royalFlush"};
constexpr const char16_t *feedNames[] = {u"handStarted", u"playerAction", u"streetAdvanced",
                                         u"handSettled", u"tableComplete"};
// Feed and audit tables cannot be shared: position 4 is tableComplete in the feed but
// shuffleProofRevealed here, which moves tableComplete to 5.
constexpr const char16_t *auditNames[] = {u"handStarted",
                                          u"playerAction",
                                          u"streetAdvanced",
                                          u"handSettled",
                                          u"shuffleProofRevealed",
                                          u"tableComplete",
                                          u"actionIntentAccepted",
                                          u"actionIntentRejected",
                                          u"nextHandRequestAccepted",
                                          u"nextHandRequestRejected"};

// Scans for an exact, case-sensitive match and casts its position: "turn" is at 2 in the street
// table, which is TexasHoldemStreet::turn. The span carries each table's length, so one function
// serves them all.
template<typename E>
E byName(std::span<const char16_t *const> names, const QString &name, const char *failure)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QStringView(names[i]))
            return E(i);
    }
    // The name is joined straight onto the failure text, so that text must end in a space:
    // "Unknown Holdem street River."
    throw FormatError(QString::fromLatin1(failure) + name + u'.');
}

} // namespace

QString toName(TexasHoldemStreet street)
{
    return QString::fromUtf16(streetNames[int(street)]);
}
QString toName(TexasHoldemActionType type)
{
    return QString::fromUtf16(actionNames[int(type)]);
}
QString toName(TexasHoldemHandType type)
{
    return QString::fromUtf16(handTypeNames[int(type)]);
}
QString toName(TexasHoldemActionFeedEventType type)
{
    return QString::fromUtf16(feedNames[int(type)]);
}
QString toName(TexasHoldemAuditEventType type)
{
    return QString::fromUtf16(auditNames[int(type)]);
}

TexasHoldemStreet texasHoldemStreetFromName(const QString &name)
{
    // The enum type is spelled out because it appears only in the return type and cannot be
    // deduced.
    return byName<TexasHoldemStreet>(streetNames, name, "Unknown Holdem street ");
}

TexasHoldemActionType texasHoldemActionTypeFromName(const QString &name)
{
    return byName<TexasHoldemActionType>(actionNames, name, "Unknown Holdem action type ");
}

TexasHoldemActionFeedEventType texasHoldemFeedEventTypeFromName(const QString &name)
{
    return byName<TexasHoldemActionFeedEventType>(feedNames, name,
                                                  "Unknown Holdem feed event type ");
}

} // namespace vantrel
