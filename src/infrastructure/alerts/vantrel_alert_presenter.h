// What the application controller uses to draw the user's attention: the
// incoming-message sound, the ring of an incoming call and the application
// badge. None of its operations ever fails an operation of the controller.
#pragma once

#include "domain/calls/lan_call_session.h"

#include <qcoro/qcorotask.h>

namespace vantrel {

class VantrelAlertPresenter
{
public:
    virtual ~VantrelAlertPresenter() = default;

    virtual QCoro::Task<void> initialize() = 0;
    virtual QCoro::Task<void> playIncomingMessageSound() = 0;
    // Rings for the call until stopped; only the call id is read.
    virtual QCoro::Task<void> startIncomingCallAlert(LanCallSession session) = 0;
    virtual QCoro::Task<void> stopIncomingCallAlert() = 0;
    virtual QCoro::Task<void> setBadgeCount(int count) = 0;
};

} // namespace vantrel
