// The plays the hint button steps through: groups built from the hand by
// fixed patterns, kept when the rules recognise them and they beat the play
// on the table, ordered from the plainest to the strongest, without repeats.
#pragma once

#include "application/guandan/guandan_session_state.h"

namespace vantrel {

QList<QList<GuandanCard>> guandanHintCandidates(const GuandanSessionState &state,
                                                const QString &playerId);
// Every group of the hand worth judging, in building order.
QList<QList<GuandanCard>> guandanHintCardGroups(const QList<GuandanCard> &hand);

} // namespace vantrel
