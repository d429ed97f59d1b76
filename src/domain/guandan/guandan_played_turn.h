// One play lying on the table.
#pragma once

#include "domain/guandan/guandan_card.h"

namespace vantrel {

struct GuandanPlayedTurn
{
    QString playerId;
    QList<GuandanCard> cards;
    // A combination pattern name ("single" ... "joker_bomb"); readers take any text.
    QString pattern;
    // The sequence of the play event.
    qint64 sequence = 0;

    static GuandanPlayedTurn fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const GuandanPlayedTurn &, const GuandanPlayedTurn &) = default;
};

} // namespace vantrel
