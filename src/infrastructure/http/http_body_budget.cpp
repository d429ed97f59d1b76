#include "infrastructure/http/http_body_budget.h"

#include "platform/lan_address.h"

namespace vantrel {

qint64 HttpBodyBudget::heldBy(const QHostAddress &address) const
{
    const Held held = _byAddress.value(unmappedAddress(address));
    return held.shared + held.reserved;
}

bool HttpBodyBudget::tryHold(Hold &hold, const QHostAddress &address, qint64 bytes)
{
    if (bytes < 0)
        return false;
    if (bytes <= hold.bytes())
        return true;
    // The hold is placed again as a whole: a body that grows may stop being
    // small. What the request holds already counts as free for it.
    const QHostAddress key = unmappedAddress(address);
    const Held fromAddress = _byAddress.value(key);
    const qint64 addressOthers = fromAddress.shared + fromAddress.reserved - hold.bytes();
    const qint64 reservedByAddressOthers = fromAddress.reserved - hold._reserved;
    if (addressOthers + bytes > _limits.perAddress)
        return false;
    qint64 shared = 0;
    qint64 reserved = 0;
    if (_shared - hold._shared + bytes <= _limits.total - _limits.reserve)
        shared = bytes;
    else if (bytes <= _limits.smallBody && _reserved - hold._reserved + bytes <= _limits.reserve &&
             reservedByAddressOthers + bytes <= _limits.reservePerAddress)
        reserved = bytes;
    else
        return false;
    release(hold);
    Held &held = _byAddress[key];
    held.shared += shared;
    held.reserved += reserved;
    _shared += shared;
    _reserved += reserved;
    hold._address = key;
    hold._shared = shared;
    hold._reserved = reserved;
    return true;
}

void HttpBodyBudget::release(Hold &hold)
{
    if (hold.bytes() == 0)
        return;
    const auto it = _byAddress.find(hold._address);
    if (it != _byAddress.end()) {
        it->shared -= hold._shared;
        it->reserved -= hold._reserved;
        if (it->shared <= 0 && it->reserved <= 0)
            _byAddress.erase(it);
    }
    _shared -= hold._shared;
    _reserved -= hold._reserved;
    hold._shared = 0;
    hold._reserved = 0;
}

} // namespace vantrel
