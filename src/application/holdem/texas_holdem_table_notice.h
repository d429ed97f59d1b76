// What a Hold'em table's session has to tell its person in its status line;
// the screens word it in their catalogue.
#pragma once

#include <QString>

namespace vantrel {

enum class TexasHoldemNotice
{
    // Joining the subject's table.
    joining,
    seatedWaiting,
    actionSent,
    waitForLastAction,
    actionResent,
    actionSyncing,
    actionNotConfirmed,
    actionRejected,
    nextHandRequested,
    tableReopened,
    tableClosed,
    tableOffline,
    leftTable,
    // The host went quiet, or answered without the table.
    hostGone,
    joinTimedOut,
    passwordIncorrect,
    tableFull,
    joinRefused,
    refreshingRooms,
    noRooms,
    // The lobby start's refusals.
    passwordNeeded,
    twoPlayersNeeded,
    // Someone keeps guessing this table's password.
    passwordGuessing,
    // Another running copy of this device holds its seat at the table.
    seatHeldElsewhere,
};

// The notice's name in this enumeration ("hostGone"), for logs and tests.
QString texasHoldemNoticeName(TexasHoldemNotice notice);

struct TexasHoldemStatus
{
    TexasHoldemNotice notice;
    // What it is about (the table being joined), when it names something.
    QString subject;

    bool operator==(const TexasHoldemStatus &) const = default;
};

} // namespace vantrel
