// The request body bytes that routes hold in memory, and what they make of
// them (the values read from a JSON body), shared by every connection of one
// server. A route that takes a whole body into memory reserves its length
// here before the first byte is buffered, and the values' before they are
// read; the request gives its share back when it ends, whichever way it
// ends. Without one budget, many connections each within their own limit add
// up to more memory than the process has.
//
// The budget is shared fairly: one remote address holds at most its share,
// and small bodies (messages, signals, frames of a few kB) keep a reserve
// that large bodies never use, so a device sending large bodies can neither
// take the whole budget nor make another device's message wait or fail.
// Addresses cost nothing on a LAN, so many of them can still spend both;
// devices the user knows (by their proven addresses) keep a reserve of their
// own that other addresses together never use.
#pragma once

#include "infrastructure/http/http_known_peers.h"

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace vantrel {

class HttpBodyBudget
{
public:
    struct Limits
    {
        // All held bodies together.
        qint64 total = 0;
        // What one remote address may hold, small bodies included.
        qint64 perAddress = 0;
        // The part of `total` only small bodies may use, and how much of it
        // one address may hold.
        qint64 reserve = 0;
        qint64 reservePerAddress = 0;
        // Bodies up to this length count as small.
        qint64 smallBody = 0;
        // The part of `total` only known devices' bodies may use.
        qint64 knownReserve = 0;

        // One budget with no shares and no reserve.
        static Limits single(qint64 total) { return {total, total, 0, 0, 0, 0}; }
    };

    // What one request holds; the request keeps it and gives it back.
    class Hold
    {
    public:
        qint64 bytes() const { return _shared + _known + _reserved; }

    private:
        friend class HttpBodyBudget;
        QHostAddress _address;
        qint64 _shared = 0;
        qint64 _known = 0;
        qint64 _reserved = 0;
    };

    // A body at least this long leaves enough free memory behind that the
    // allocator is asked to hand it back once the body goes.
    static constexpr qint64 largeBodyBytes = 1024 * 1024;

    explicit HttpBodyBudget(Limits limits) : _limits(limits) {}

    const Limits &limits() const { return _limits; }
    void setLimits(Limits limits) { _limits = limits; }
    // Whose bodies may use the known devices' reserve; none: nobody's.
    void setKnownPeers(std::shared_ptr<const HttpKnownPeers> knownPeers)
    {
        _knownPeers = std::move(knownPeers);
    }
    qint64 held() const { return _shared + _known + _reserved; }
    qint64 heldBy(const QHostAddress &address) const;

    // Grows the hold of a request from `address` to `bytes` in all when they
    // fit; false (and the hold as it was) when they do not.
    bool tryHold(Hold &hold, const QHostAddress &address, qint64 bytes);
    void release(Hold &hold);

    // The status and code of a body refused because the budget is spent.
    static constexpr int busyStatus = 503;
    static QString busyCode() { return QStringLiteral("server_busy"); }

private:
    // What one address holds: large bodies, and small ones in the reserve.
    struct Held
    {
        qint64 large = 0;
        qint64 reserved = 0;
    };

    Limits _limits;
    std::shared_ptr<const HttpKnownPeers> _knownPeers;
    // Large bodies of other addresses, of known devices, and small bodies
    // in the reserve.
    qint64 _shared = 0;
    qint64 _known = 0;
    qint64 _reserved = 0;
    QHash<QHostAddress, Held> _byAddress;
};

} // namespace vantrel
