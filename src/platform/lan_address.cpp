/*
 * Decides by number ranges and name forms whether an address or host is local. The address checks
 * first pass through unmappedAddress, so a mapped IPv6 form gets the same answer as its IPv4 form.
 */
#include "platform/lan_address.h"

namespace vantrel {

QHostAddress unmappedAddress(const QHostAddress &address)
{
    // The flag decides, not the number: 0 is also the value of 0.0.0.0.
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4) : address;
}

bool isPrivateIpv4(const QHostAddress &address)
{
    const QHostAddress plain = unmappedAddress(address);
    if (plain.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const quint32 value = plain.toIPv4Address();
    const quint32 first = value >> 24;
    const quint32 second = (value >> 16) & 0xFF;
    return first == 10 || (first == 172 && second >= 16 && second <= 31) ||
           (first == 192 && second == 168);
}

bool isPrivateLanAddress(const QHostAddress &address)
{
    const QHostAddress plain = unmappedAddress(address);
    return plain.isLoopback() || plain.isLinkLocal() || isPrivateIpv4(plain);
}

bool isPrivateLanHost(const QString &host)
{
    QString text = host.trimmed().toLower();
    if (text == u"localhost" || text.endsWith(u".local"))
        return true;
    // A URL writes an IPv6 host in brackets.
    if (text.startsWith(u'[') && text.endsWith(u']'))
        text = text.mid(1, text.size() - 2);
    // Parses without any name lookup, so other host names give false.
    QHostAddress address;
    return address.setAddress(text) && isPrivateLanAddress(address);
}

} // namespace vantrel
