// Raised when a user connects with a connection offer whose expiry has passed.
// It carries no text: screens show their own sentence for it.
#pragma once

#include "platform/errors.h"

namespace vantrel {

class ExpiredConnectionOfferError : public VantrelError
{
public:
    ExpiredConnectionOfferError() : VantrelError(QString()) {}
};

} // namespace vantrel
