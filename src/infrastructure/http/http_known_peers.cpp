/*
 * Tells whether a remote address belongs to a known device, from a set of trusted addresses and a
 * bounded list of proven ones. Addresses pass through keyOf both when stored and when looked up,
 * so the two forms compare equal, and null addresses are neither stored nor matched.
 */
#include "infrastructure/http/http_known_peers.h"

#include "platform/lan_address.h"

namespace vantrel {

namespace {

// One device, whatever form its address takes on a connection.
QHostAddress keyOf(const QHostAddress &address)
{
    QHostAddress key = unmappedAddress(address);
    key.setScopeId(QString());
    return key;
}

} // namespace

bool HttpKnownPeers::contains(const QHostAddress &address) const
{
    if (address.isNull())
        return false;
    const QHostAddress key = keyOf(address);
    return _trusted.contains(key) || _proven.contains(key);
}

void HttpKnownPeers::setTrusted(const QList<QHostAddress> &addresses)
{
    _trusted.clear();
    for (const QHostAddress &address : addresses) {
        if (!address.isNull())
            _trusted.insert(keyOf(address));
    }
}

void HttpKnownPeers::noteProven(const QHostAddress &address)
{
    if (address.isNull())
        return;
    const QHostAddress key = keyOf(address);
    // Taking the address out first moves a repeated one to the newest end: it never fills two
    // places, and the trimming below drops the address proven longest ago.
    _proven.removeOne(key);
    _proven.append(key);
    while (_proven.size() > maxProven)
        _proven.removeFirst();
}

} // namespace vantrel
