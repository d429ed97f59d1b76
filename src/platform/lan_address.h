// Which addresses and host names belong to the local network: the rule that
// decides fast LAN transfers and the preferred local address.
#pragma once

#include <QHostAddress>
#include <QString>

namespace vantrel {

// An IPv4 address that arrived as IPv6 ("::ffff:a.b.c.d") as IPv4; any other
// address unchanged.
QHostAddress unmappedAddress(const QHostAddress &address);

// 10.0.0.0/8, 172.16.0.0/12 or 192.168.0.0/16.
bool isPrivateIpv4(const QHostAddress &address);

// Loopback, link-local, or a private IPv4 address.
bool isPrivateLanAddress(const QHostAddress &address);

// "localhost", a "*.local" name, or an address (IPv6 also in brackets) that
// isPrivateLanAddress; letter case and surrounding blanks do not matter.
bool isPrivateLanHost(const QString &host);

} // namespace vantrel
