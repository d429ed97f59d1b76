// The lineup rule a table deals and calls with.
#pragma once

#include "domain/guandan/guandan_participant.h"

#include <QList>

namespace vantrel {

// Exactly four players, each with a seat and a team id, four distinct seats,
// and two team ids of two players each. Team ids are taken as they stand.
bool guandanLineupIsComplete(const QList<GuandanParticipant> &players);

} // namespace vantrel
