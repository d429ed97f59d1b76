// The request body bytes that routes hold in memory, shared by every
// connection of one server. A route that takes a whole body into memory
// reserves its length here before the first byte is buffered; the request
// gives its share back when it ends, whichever way it ends. Without one
// budget, many connections each within their own limit add up to more
// memory than the process has.
//
// The budget is shared fairly: one remote address holds at most its share,
// and small bodies (messages, signals, frames of a few kB) keep a reserve
// that large bodies never use, so a device sending large bodies can neither
// take the whole budget nor make another device's message wait or fail.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QtGlobal>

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

        // One budget with no shares and no reserve.
        static Limits single(qint64 total) { return {total, total, 0, 0, 0}; }
    };

    // What one request holds; the request keeps it and gives it back.
    class Hold
    {
    public:
        qint64 bytes() const { return _shared + _reserved; }

    private:
        friend class HttpBodyBudget;
        QHostAddress _address;
        qint64 _shared = 0;
        qint64 _reserved = 0;
    };

    explicit HttpBodyBudget(Limits limits) : _limits(limits) {}

    const Limits &limits() const { return _limits; }
    void setLimits(Limits limits) { _limits = limits; }
    qint64 held() const { return _shared + _reserved; }
    qint64 heldBy(const QHostAddress &address) const;

    // Grows the hold of a request from `address` to `bytes` in all when they
    // fit; false (and the hold as it was) when they do not.
    bool tryHold(Hold &hold, const QHostAddress &address, qint64 bytes);
    void release(Hold &hold);

    // The status and code of a body refused because the budget is spent.
    static constexpr int busyStatus = 503;
    static QString busyCode() { return QStringLiteral("server_busy"); }

private:
    struct Held
    {
        qint64 shared = 0;
        qint64 reserved = 0;
    };

    Limits _limits;
    qint64 _shared = 0;
    qint64 _reserved = 0;
    QHash<QHostAddress, Held> _byAddress;
};

} // namespace vantrel
