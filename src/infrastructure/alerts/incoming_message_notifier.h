// Shows a desktop notification for an incoming chat message. Failures never
// reach the caller: the message is recorded whatever happens here.
#pragma once

#include "domain/core/incoming_message.h"

#include <qcoro/qcorotask.h>

namespace vantrel {

class IncomingMessageNotifier
{
public:
    virtual ~IncomingMessageNotifier() = default;
    virtual QCoro::Task<void> initialize() = 0;
    virtual QCoro::Task<void> showIncomingMessage(IncomingMessage message) = 0;
};

} // namespace vantrel
