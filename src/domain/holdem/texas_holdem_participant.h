// One person or robot who may sit at a Hold'em table for a whole session.
#pragma once

#include <QString>

namespace vantrel {

struct TexasHoldemParticipant
{
    QString participantId;
    // The player's identity in every hand, snapshot, feed entry and frame.
    QString playerId;
    QString name;
    // Orders the participants; unique within the table.
    int seatIndex = 0;

    bool operator==(const TexasHoldemParticipant &) const = default;
};

} // namespace vantrel
