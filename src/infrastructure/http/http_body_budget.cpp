#include "infrastructure/http/http_body_budget.h"

#include "platform/lan_address.h"
#include "platform/reusable_buffers.h"

namespace vantrel {

qint64 HttpBodyBudget::heldBy(const QHostAddress &address) const
{
    const Held held = _byAddress.value(unmappedAddress(address));
    return held.large + held.reserved;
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
    const qint64 addressOthers = fromAddress.large + fromAddress.reserved - hold.bytes();
    const qint64 reservedByAddressOthers = fromAddress.reserved - hold._reserved;
    if (addressOthers + bytes > _limits.perAddress)
        return false;
    const qint64 shared = _shared - hold._shared;
    const qint64 known = _known - hold._known;
    const qint64 reserved = _reserved - hold._reserved;
    // Large bodies of everyone together stay out of the small bodies'
    // reserve; those of unknown addresses out of the known devices' as well.
    const qint64 large = _limits.total - _limits.reserve;
    const bool isKnown = _knownPeers && _knownPeers->contains(key);
    qint64 *bucket = nullptr;
    if (shared + known + bytes <= large &&
        (isKnown || shared + bytes <= large - _limits.knownReserve))
        bucket = isKnown ? &hold._known : &hold._shared;
    else if (bytes <= _limits.smallBody && reserved + bytes <= _limits.reserve &&
             reservedByAddressOthers + bytes <= _limits.reservePerAddress)
        bucket = &hold._reserved;
    else
        return false;
    release(hold);
    *bucket = bytes;
    Held &held = _byAddress[key];
    held.large += hold._shared + hold._known;
    held.reserved += hold._reserved;
    _shared += hold._shared;
    _known += hold._known;
    _reserved += hold._reserved;
    hold._address = key;
    return true;
}

void HttpBodyBudget::release(Hold &hold)
{
    if (hold.bytes() == 0)
        return;
    // The body, and what was read from it, go with the request.
    if (hold.bytes() >= largeBodyBytes)
        releaseFreedMemorySoon();
    const auto it = _byAddress.find(hold._address);
    if (it != _byAddress.end()) {
        it->large -= hold._shared + hold._known;
        it->reserved -= hold._reserved;
        if (it->large <= 0 && it->reserved <= 0)
            _byAddress.erase(it);
    }
    _shared -= hold._shared;
    _known -= hold._known;
    _reserved -= hold._reserved;
    hold._shared = 0;
    hold._known = 0;
    hold._reserved = 0;
}

} // namespace vantrel
