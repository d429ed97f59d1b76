/*
 * Gives each notice its name by using its value as an index.
 */
#include "application/holdem/texas_holdem_table_notice.h"

#include <array>

namespace vantrel {

QString texasHoldemNoticeName(TexasHoldemNotice notice)
{
    // Must keep the enumeration's order: a notice inserted there needs its name at the same place
    // here, or later ones get a neighbour's name. A value beyond the list makes at() throw.
    static constexpr std::array<const char *, 24> names{
        "joining",           "seatedWaiting",    "actionSent",         "waitForLastAction",
        "actionResent",      "actionSyncing",    "actionNotConfirmed", "actionRejected",
        "nextHandRequested", "tableReopened",    "tableClosed",        "tableOffline",
        "leftTable",         "hostGone",         "joinTimedOut",       "passwordIncorrect",
        "tableFull",         "joinRefused",      "refreshingRooms",    "noRooms",
        "passwordNeeded",    "twoPlayersNeeded", "passwordGuessing",   "seatHeldElsewhere",
    };
    return QString::fromLatin1(names.at(std::size_t(notice)));
}

} // namespace vantrel
