// Raised when a user connects with a connection offer whose expiry has passed.
// It carries no text: screens show their own sentence for it.
#pragma once

#include "platform/errors.h"

namespace vantrel {

class ExpiredConnectionOfferException : public VantrelError
{
public:
    ExpiredConnectionOfferException() : VantrelError(QString()) {}
};

} // namespace vantrel
