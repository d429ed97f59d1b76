// One physical card of the two decks as the event log carries it, and its
// conversion to the rules library's card by value name.
#pragma once

#include "domain/guandan/guandan_combination.h"
#include "domain/guandan/guandan_enums.h"
#include "platform/json_fwd.h"

#include <QList>
#include <QString>

namespace vantrel {

struct GuandanCard
{
    GuandanSuit suit = GuandanSuit::clubs;
    GuandanRank rank = GuandanRank::two;
    int deckIndex = 0;

    // "0_hearts_10": deck index, suit and rank wire names.
    QString id() const;
    bool isJoker() const { return suit == GuandanSuit::joker; }

    // Unknown wire names read as clubs and two; a card that is not one of
    // the 108 (deck index past 1, a joker rank with a suit) is malformed.
    static GuandanCard fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const GuandanCard &, const GuandanCard &) = default;
};

GuandanRulesCard toRulesCard(const GuandanCard &card);
GuandanCard fromRulesCard(const GuandanRulesCard &card);
QList<GuandanRulesCard> toRulesCards(const QList<GuandanCard> &cards);
GuandanRulesRank toRulesRank(GuandanRank rank);
GuandanRank fromRulesRank(GuandanRulesRank rank);
GuandanRuleContext ruleContextFor(GuandanRank levelRank);

} // namespace vantrel
