// The words of a Drawing Telephone LAN room: what the table tells the person
// and who is away. The game's texts are English in every interface language.
#pragma once

#include "application/drawingtelephone/drawing_telephone_table_news.h"

#include <QString>
#include <QStringList>

namespace vantrel {

class DrawingTelephoneStrings
{
public:
    static QString notice(const DrawingTelephoneNotice &notice);
    static QString error(const DrawingTelephoneError &error);
    // A known refusal in the words of its error; empty for any other.
    static QString refusal(const DrawingTelephoneRefusal &refusal);
    // The heading of a room this device is not in, when nothing says why.
    static QString notInRoom();
    // The line naming the players who are away (their steps go in empty).
    static QString away(const QStringList &names);
    // After a player's name in the room's list.
    static QString awayTag();
    // A step handed in empty for a player who was not there: as the next
    // player's clue, and at the reveal.
    static QString emptyClue();
    static QString emptyStep();
};

} // namespace vantrel
