#include "presentation/dashboard/settings/receive_pin_digest.h"

#include "platform/text_format.h"

namespace vantrel {

QString newReceivePinSalt()
{
    return newPinSalt();
}

ReceivePinDigest receivePinHash(const QString &pin, const QString &salt)
{
    // The same rule the receiving side checks with.
    return {pinDigest(pin, salt), salt};
}

} // namespace vantrel
