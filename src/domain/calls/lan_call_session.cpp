/*
 * Makes a copy of a call record with only the status replaced.
 */
#include "domain/calls/lan_call_session.h"

namespace vantrel {

LanCallSession LanCallSession::copyWith(LanCallStatus newStatus) const
{
    LanCallSession copy = *this;
    copy.status = newStatus;
    return copy;
}

} // namespace vantrel
