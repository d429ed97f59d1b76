// The remote addresses of devices the user knows, as far as they are proven:
// the addresses of trusted records (they move only after the device answers
// the identity challenge there), and addresses a known device's sealed
// request came from (only the owner of that key can seal it). A request from
// such an address may use the share of the service's budgets (connections,
// body bytes) that requests from other addresses together cannot take:
// addresses and keys cost nothing on a LAN, so no budget may be one that
// anyone can fill by making more of them.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QSet>

namespace vantrel {

class HttpKnownPeers
{
public:
    // Proven addresses remembered, the most recent kept.
    static constexpr qsizetype maxProven = 64;

    bool contains(const QHostAddress &address) const;
    // The addresses of the trusted records, replacing the earlier ones.
    void setTrusted(const QList<QHostAddress> &addresses);
    // A known device's sealed request came from there.
    void noteProven(const QHostAddress &address);

private:
    QSet<QHostAddress> _trusted;
    // Oldest first.
    QList<QHostAddress> _proven;
};

} // namespace vantrel
